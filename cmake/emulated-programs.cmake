# A cross-built tree keeps its programs in target-bin/ and puts in bin/ one small script per
# program that runs it under the target's emulator, so that the simulated board (which puts
# bin/ on its PATH) and the tests start the same names as on a native build. The program gets the
# name it was started by as its argv[0], as it would natively (the board's command stub tells
# its commands apart by it).
function(amp_emulated_programs directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bin/${target}
                 CONTENT "#!/bin/sh\nexec ${emulator} -0 \"$0\" $<TARGET_FILE:${target}> \"$@\"\n"
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        amp_emulated_programs(${subdirectory})
    endforeach()
endfunction()

amp_emulated_programs(${CMAKE_SOURCE_DIR})
