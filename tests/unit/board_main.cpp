#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

// Present only inside a simulated board: tests run shell commands such as
// "mount -o remount,ro /" and "reboot" that must never reach a real machine.
static constexpr const char* kBoardMarker = "/.simulated-board";

int main(int argc, char** argv) {
    if (access(kBoardMarker, F_OK) != 0) {
        fprintf(stderr, "%s: refusing to run outside the simulated board (sim/board -- %s)\n",
                argv[0], argv[0]);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
