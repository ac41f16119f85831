#include "interfaces/web/createconfigure.h"

#include "foundation/logging.h"
#include "interfaces/web/duckingconfigure.h"
#include "interfaces/web/firmwareupdateconfigure.h"
#include "interfaces/web/heartbeatrequestconfigure.h"
#include "interfaces/web/inputconfigure.h"
#include "interfaces/web/loginconfigure.h"
#include "interfaces/web/mixerconfigure.h"
#include "interfaces/web/otheroutputconfigure.h"
#include "interfaces/web/outputconfigure.h"
#include "interfaces/web/serialportconfigure.h"
#include "interfaces/web/systemconfigure.h"

namespace {

template <class Command>
std::shared_ptr<Configure> make() {
    return std::make_shared<Command>();
}

struct CommandWord {
    const char* word;
    // Null while the word's command class is still to be written: the word is answered as
    // one that names no command.
    std::shared_ptr<Configure> (*create)();
};

constexpr CommandWord kCommands[] = {
    {"login", make<LoginConfigure>},
    {"logout", nullptr},
    {"password", nullptr},
    {"user_name", nullptr},
    {"heartbeat_request", make<HeartbeatRequestConfigure>},
    {"configure", nullptr},
    {"eq_settings", nullptr},
    {"factory_reset", nullptr},
    {"factory", nullptr},
    {"firmware_update", make<FirmwareUpdateConfigure>},
    {"firmware_update_request", nullptr},
    {"device_reboot", nullptr},
    {"reboot", nullptr},
    {"power_status", nullptr},
    {"sn_info", nullptr},
    {"system_settings", make<SystemConfigure>},
    {"input_settings", make<InputConfigure>},
    {"other_output_settings", make<OtherOutputConfigure>},
    {"mixer_settings", make<MixerConfigure>},
    {"output_settings", make<OutputConfigure>},
    {"ducking_settings", make<DuckingConfigure>},
    {"serial_port_settings", make<SerialPortConfigure>},
};

}  // namespace

std::shared_ptr<Configure> createConfigure(const std::string& type) {
    LOG_DEBUG("input type : %s", type.c_str());
    for (const CommandWord& command : kCommands) {
        if (type != command.word)
            continue;
        if (!command.create)
            return nullptr;
        std::shared_ptr<Configure> object = command.create();
        object->type = type;
        return object;
    }
    return nullptr;
}
