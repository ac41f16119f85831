#include "interfaces/web/serialportconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/ask.h"
#include "control/networkcontrol.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "interfaces/web/putmembers.h"

namespace {

struct Parity {
    const char* letter;
    const char* word;
};

constexpr Parity kParities[] = {{"N", "None"}, {"O", "Odd"}, {"E", "Even"}};

const char* parityWord(const std::string& letter) {
    for (const Parity& parity : kParities) {
        if (letter == parity.letter)
            return parity.word;
    }
    return "None";
}

// Any word but "Odd" and "Even" asks for no parity.
std::string parityLetter(const std::string& word) {
    for (const Parity& parity : kParities) {
        if (word == parity.word)
            return parity.letter;
    }
    return "N";
}

// The settings the group shows, each under its web key.
std::vector<const SettingField<SerialPortSetting>*> groupMembers() {
    std::vector<const SettingField<SerialPortSetting>*> members;
    for (const auto& setting : recordTable<SerialPortSetting>().fields) {
        if (setting.webKey)
            members.push_back(&setting);
    }
    return members;
}

}  // namespace

int SerialPortConfigure::GetConfigure(cJSON* response) {
    addType(response, "serial_port_settings");
    if (!webUserLoggedIn()) {
        addLoginStatus(response);
        return -1;
    }
    if (faces.network.GetNetworkInfo().ipAddress.empty())
        faces.network.UpdateNetworkInfo();
    const SerialPortSetting serial = faces.network.GetSerialPortSetting();
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    for (const auto* member : groupMembers()) {
        const std::string value = member->access.get(serial);
        const bool parity = member->access.isText(&SerialPortSetting::parity);
        cJSON_AddStringToObject(response, member->webKey,
                                parity ? parityWord(value) : value.c_str());
    }
    return 0;
}

int SerialPortConfigure::SetConfigure(cJSON* request, cJSON* response) {
    // The token of a login with the factory credentials changes nothing: only a logged-in web
    // user may.
    if (!webUserLoggedIn())
        return 0;
    LOG_DEBUG("Serial Port Configuration");
    std::vector<NetworkControl::SerialValue> values;
    int result = 0;
    {
        // A value the hub refused is not shown to the other ports; the reply shows what is
        // stored. They are told before the port is reopened, so that a text connection on the
        // port itself hears them.
        Ask ask(feed, Show::WhenTaken);
        for (const auto* member : groupMembers()) {
            std::string value;
            if (!PutText(request, member->webKey, value))
                continue;
            LOG_DEBUG("%s: %s", member->webKey, LogExcerpt(value).c_str());
            if (member->access.isText(&SerialPortSetting::parity))
                value = parityLetter(value);
            values.emplace_back(member->access.text(), value);
            ask.line(*member, 0, value);
        }
        // The values in one store; one the database refused changes nothing, not even the port.
        result = faces.network.SetSerialValues(values);
    }
    if (result == kNotStored)
        return answerNotStored(response, "serial_port_settings");
    faces.network.ApplySerialPortSettings();
    addType(response, "serial_port_settings");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    return 0;
}
