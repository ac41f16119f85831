/*
 * Turns a request's type word into a new command object. The word is looked up in a constant table
 * whose entries pair it with a creating function; that function builds the object with the hub's
 * faces, and the word is then stored in the object. No state is kept between calls, so each
 * request gets an object of its own.
 */
#include "interfaces/web/createconfigure.h"

#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "interfaces/web/configconfigure.h"
#include "interfaces/web/duckingconfigure.h"
#include "interfaces/web/eqsettingsconfigure.h"
#include "interfaces/web/factoryresetconfigure.h"
#include "interfaces/web/firmwareupdateconfigure.h"
#include "interfaces/web/firmwareupdaterequestconfigure.h"
#include "interfaces/web/heartbeatrequestconfigure.h"
#include "interfaces/web/inputconfigure.h"
#include "interfaces/web/loginconfigure.h"
#include "interfaces/web/logoutconfigure.h"
#include "interfaces/web/mixerconfigure.h"
#include "interfaces/web/modifypasswdconfigure.h"
#include "interfaces/web/modifyusernameconfigure.h"
#include "interfaces/web/otheroutputconfigure.h"
#include "interfaces/web/outputconfigure.h"
#include "interfaces/web/poweronconfigure.h"
#include "interfaces/web/rebootconfigure.h"
#include "interfaces/web/serialnumberconfigure.h"
#include "interfaces/web/serialportconfigure.h"
#include "interfaces/web/systemconfigure.h"

namespace {

// Each instantiation has the same signature whatever class it builds, which lets one table hold
// them all as plain function pointers. A class listed there must derive from Configure and be
// constructible from the faces alone.
template <class Command>
std::shared_ptr<Configure> make(const HubFaces& faces) {
    return std::make_shared<Command>(faces);
}

struct CommandWord {
    const char* word;
    std::shared_ptr<Configure> (*create)(const HubFaces& faces);
};

// Two words may share a class: "reboot" and "device_reboot" both create a RebootConfigure. The
// scan takes the first match, so a word repeated further down would never be reached.
constexpr CommandWord kCommands[] = {
    {"login", make<LoginConfigure>},
    {"logout", make<LogoutConfigure>},
    {"password", make<ModifyPasswdConfigure>},
    {"user_name", make<ModifyUsernameConfigure>},
    {"heartbeat_request", make<HeartbeatRequestConfigure>},
    {"configure", make<ConfigConfigure>},
    {"eq_settings", make<EqSettingsConfigure>},
    {"factory_reset", make<FactoryResetConfigure>},
    {"factory", make<FactoryResetConfigure>},
    {"firmware_update", make<FirmwareUpdateConfigure>},
    {"firmware_update_request", make<FirmwareUpdateRequestConfigure>},
    {"device_reboot", make<RebootConfigure>},
    {"reboot", make<RebootConfigure>},
    {"power_status", make<PoweronConfigure>},
    {"sn_info", make<SerialNumberConfigure>},
    {"system_settings", make<SystemConfigure>},
    {"input_settings", make<InputConfigure>},
    {"other_output_settings", make<OtherOutputConfigure>},
    {"mixer_settings", make<MixerConfigure>},
    {"output_settings", make<OutputConfigure>},
    {"ducking_settings", make<DuckingConfigure>},
    {"serial_port_settings", make<SerialPortConfigure>},
};

}  // namespace

std::shared_ptr<Configure> createConfigure(const std::string& type, const HubFaces& faces) {
    LOG_DEBUG("input type : %s", LogExcerpt(type).c_str());
    for (const CommandWord& command : kCommands) {
        if (type != command.word)
            continue;
        std::shared_ptr<Configure> object = command.create(faces);
        // Set here because the constructors take only the faces: type is still empty while a
        // constructor runs and must not be read there.
        object->type = type;
        return object;
    }
    // An unknown word creates nothing, so the caller must test the result before using it.
    return nullptr;
}
