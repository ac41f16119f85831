#include "interfaces/web/serialportconfigure.h"

#include <string>
#include <vector>

#include <cjson/cJSON.h>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/printabletext.h"
#include "foundation/settingtables.h"
#include "interfaces/text/apibroadcaster.h"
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

// The settings the group shows, each under its web key, and announces by its text word.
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
    SystemControl& hub = SystemControl::getInstance();
    if (hub.GetNetworkInfo().ipAddress.empty())
        hub.UpdateNetworkInfo();
    const SerialPortSetting serial = hub.GetSerialPortSetting();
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
    SystemControl& hub = SystemControl::getInstance();
    LOG_DEBUG("Serial Port Configuration");
    std::vector<SystemControl::SerialValue> values;
    std::vector<const char*> words;
    for (const auto* member : groupMembers()) {
        std::string value;
        if (!PutText(request, member->webKey, value))
            continue;
        LOG_DEBUG("%s: %s", member->webKey, LogExcerpt(value).c_str());
        if (member->access.isText(&SerialPortSetting::parity))
            value = parityLetter(value);
        values.emplace_back(member->access.text(), value);
        words.push_back(member->textWord);
    }
    // The values in one store; one the database refused changes nothing, not even the port.
    if (hub.SetSerialValues(values) == SystemControl::kNotStored)
        return answerNotStored(response, "serial_port_settings");
    // A value the hub refused is not announced; the reply shows what is stored.
    const SerialPortSetting stored = hub.GetSerialPortSetting();
    for (size_t k = 0; k < values.size(); ++k) {
        if (stored.*values[k].first == values[k].second)
            broadcaster->broadcast("%s %s\r\n", words[k], values[k].second.c_str());
    }
    // The lines above reach a text connection on the port itself before it is reopened.
    hub.ApplySerialPortSettings();
    addType(response, "serial_port_settings");
    cJSON_AddNumberToObject(response, "status", kStatusOk);
    return 0;
}
