// The factory-test commands: the table of codes, names and handlers, and the handlers.
#include "interfaces/factory/ftmtest.h"

#include "foundation/logging.h"

namespace {

constexpr char kOk[] = "OK";

}  // namespace

// A row per code. The test station names a command; a name that no row has runs code 0.
const FTMtest::Command FTMtest::kCommands[] = {
    {0, "", &FTMtest::FtmHandshake},
};

void FTMtest::InitCommandMap() {
    for (const Command& command : kCommands) {
        if (command.name)
            commandMap[command.name] = command.code;
    }
}

void FTMtest::AppVelmor_Msg_Handle(int code, const std::string& argument) {
    LOG_DEBUG("FTMComLength: %d", code);
    for (const Command& command : kCommands) {
        if (command.code == code) {
            (this->*command.handler)(argument);
            return;
        }
    }
}

void FTMtest::FtmHandshake(const std::string&) {
    LOG_DEBUG("CMD_FTM_HANDSHAKE");
    FTM_MODEM_ENABLED = true;
    SendReply(kOk, sizeof kOk - 1);
}
