# The board's target: 32-bit ARM (armhf) Linux, built with clang for that target against the
# armhf multiarch packages and the C and C++ runtimes of Debian's cross toolchain (scripts/setup
# installs both), and run under qemu-arm-static, which finds the armhf loader and libraries under
# the host's own root. clang compiles it in about two thirds of the time the cross gcc takes.
#
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake   (scripts/test --armhf)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_CXX_COMPILER_TARGET arm-linux-gnueabihf)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -L /)
# The library architecture leads CMake's package search to /usr/lib/arm-linux-gnueabihf;
# pkg-config reads the target's .pc files only (armhf-pkgconfig/ stands in for the one package
# whose -dev part cannot be installed for armhf beside the host's).
set(ENV{PKG_CONFIG_LIBDIR}
    ${CMAKE_CURRENT_LIST_DIR}/armhf-pkgconfig:/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
