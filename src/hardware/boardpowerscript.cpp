/*
 * Builds the script's command line and runs it through the shell.
 */
#include "hardware/boardpowerscript.h"

#include <string>

#include "foundation/shellcommand.h"
#include "hardware/constants.h"

// The verb must not be null; "poweron" gives the script path, a space, then "poweron".
void runBoardPowerScript(const char* verb) {
    runShellCommand(std::string(kBoardPowerScript) + " " + verb);
}
