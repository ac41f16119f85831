/*
 * Starts real programs and checks what the parent learns and what the child inherits: a failed
 * start gives -1 and a log line, and a child given a terminal tests its own surroundings and
 * answers through its exit status.
 */
#include "foundation/childprocess.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "logcapture.h"

namespace {

TEST(ChildProcess, AProgramThatCannotRunIsNoChildAndIsLogged) {
    LogCapture log;
    EXPECT_EQ(-1, startChild({"/nonexistent/program"}));
    EXPECT_EQ(-1, startChild({"no-such-program-on-path"}));
    EXPECT_TRUE(log.has("error", "cannot start /nonexistent/program: No such file or directory"));
    EXPECT_TRUE(
        log.has("error", "cannot start no-such-program-on-path: No such file or directory"));
}

TEST(ChildProcess, ATerminalIsTheChildsControllingTerminalAndAllItsStandardDescriptors) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    // The far side can be opened only after grantpt and unlockpt. O_NOCTTY keeps the test process
    // from taking the terminal as its own.
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    ChildStdio stdio;
    stdio.terminal = terminal;
    // The shell leads a session of its own whose terminal is the one given; it holds nothing
    // of the parent's but the three standard descriptors.
    const std::string check =
        "read -r pid comm state ppid pgrp session tty rest < /proc/self/stat; "
        "[ \"$session\" = $$ ] && [ \"$tty\" != 0 ] && [ -t 0 ] && [ -t 1 ] && [ -t 2 ] && "
        "[ ! -e /proc/self/fd/" +
        std::to_string(master) + " ] && " + "[ ! -e /proc/self/fd/" + std::to_string(terminal) +
        " ]";
    const pid_t child = startChild({"/bin/sh", "-c", check}, stdio);
    ASSERT_GT(child, 0);
    EXPECT_EQ(0, waitChild(child));
    // Closed only after the wait, since closing the master hangs up the terminal and could kill
    // the shell mid-check.
    close(terminal);
    close(master);
}

}  // namespace
