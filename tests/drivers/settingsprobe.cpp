// Drives the settings store from outside the daemon, for the black-box tests:
//   settingsprobe load    the hub's database start-up; prints the loaded records as JSON
//   settingsprobe write   stores settings in a loop, printing each number once it is stored
//   settingsprobe clear   the factory-reset wipe; prints its result
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "../unit/control/hubparts.h"
#include "control/systemcontrol.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"
#include "interfaces/text/apibroadcaster.h"

namespace {

using nlohmann::json;

// Builds a JSON object keyed by column name from the fields that the record's table lists, so a
// column added to that table shows up here by itself. It takes the record by plain reference,
// which is why load() keeps the records it passes here in variables that are not const.
template <class T>
json record(T& value) {
    json fields = json::object();
    for (const auto& field : recordTable<T>().fields) {
        // at() may give a null pointer instead of a text. Such a field is left out of the object,
        // not printed as null or as an empty text.
        if (const std::string* text = field.access.at(value))
            fields[field.column] = *text;
    }
    return fields;
}

template <class T>
json records(std::vector<T>& values) {
    // Starting from an explicit array makes an empty vector print as [] and not as null.
    json list = json::array();
    for (auto& value : values)
        list.push_back(record(value));
    return list;
}

int load() {
    SystemControl& hub = SystemControl::getInstance();
    HubLinks links;
    // The broadcaster is the only link set here. Its own enabled flag is printed below as
    // broadcaster_enabled, beside the stored broadcast_enable, so that a reader can compare the
    // two.
    links.texts = &ApiBroadcaster::getInstance();
    hub.connect(links);
    hub.VelmorModelCheck();
    hub.LoadSettings();
    std::vector<InputSetting> inputs = hub.faces().inputs.GetInputSettings();
    std::vector<OutputSetting> outputRecords = hub.faces().outputs.GetOutputSettings();
    std::vector<OtherOutputSetting> otherOutputs = hub.faces().outputs.GetOtherOutputSettings();
    std::vector<DuckingSetting> duckings = hub.faces().ducking.GetDuckingSettings();
    std::vector<MixerSetting> mixers = hub.faces().mixer.GetMixerSettings();
    // The number of output groups is read from the hub's part itself through HubParts, while the
    // other values come through faces().
    const size_t outputGroups = HubParts::outputs(hub).groups.get().size();
    const NetworkInfo network = hub.faces().network.GetNetworkInfo();
    const UserRecord user = hub.faces().accounts.GetUserRecord();
    const ConfigSetting config = hub.faces().network.GetConfigSetting();
    SshSetting ssh = hub.faces().accounts.GetSshSetting();
    TelnetSetting telnet = hub.faces().accounts.GetTelnetSetting();
    SerialPortSetting serialPort = hub.faces().network.GetSerialPortSetting();
    SystemSetting systemRecord = hub.faces().device.GetSystemSetting();
    StandbySetting standby = hub.faces().standby.GetStandbySetting();
    // As the text commands read it.
    json standbyApi = json::object();
    // The table gives only the names here: each value is asked of the hub by the field's text word
    // and stored under the field's column.
    for (const auto& field : recordTable<StandbyApiSetting>().fields)
        standbyApi[field.column] = hub.faces().standby.GetSettingByWord(field.textWord);
    json outputs = records(outputRecords);
    // outputs was built from outputRecords in order, so index k means the same output in both. The
    // bands are a vector inside the record and are added as a nested list.
    for (size_t k = 0; k < outputRecords.size(); ++k)
        outputs[k]["bands"] = records(outputRecords[k].bands);
    json system = record(systemRecord);
    // The firmware version is set by name, whatever the table's fields have put into the object.
    system["firmware_version"] = systemRecord.firmware_version;
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, so
    // each inner pair of braces is one key with its value.
    const json loaded = {
        {"modelType", hub.faces().device.GetModelType()},
        {"system", system},
        {"network",
         {{"ipAddress", network.ipAddress},
          {"netmask", network.netmask},
          {"gateway", network.gateway},
          {"macAddress", network.macAddress},
          {"dhcp", network.dhcp},
          {"dns", network.dns}}},
        {"user",
         {{"username", user.username},
          {"passwd", user.passwd},
          {"status", user.status},
          {"changetype", user.changetype},
          {"failnumber", user.failnumber},
          {"locktime", user.locktime}}},
        {"config",
         {{"broadcast_enable", config.broadcast_enable},
          {"clip_hold_time", config.clip_hold_time}}},
        {"broadcaster_enabled", ApiBroadcaster::getInstance().enabled.load()},
        {"inputs", records(inputs)},
        {"duckings", records(duckings)},
        {"mixers", records(mixers)},
        {"outputs", outputs},
        {"otherOutputs", records(otherOutputs)},
        {"outputGroups", outputGroups},
        {"ssh", record(ssh)},
        {"telnet", record(telnet)},
        {"serialPort", record(serialPort)},
        {"standby", record(standby)},
        {"standbyApi", standbyApi},
    };
    printf("%s\n", loaded.dump(1).c_str());
    return 0;
}

// Each number is printed only once both of its writes have returned.
int write() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    // The loop has no end: the process runs until it is stopped from outside. Once 7 has been
    // printed, the writes of "user7" and "name7" have returned; a stop before the next print may
    // leave number 8 stored in full, in part or not at all.
    for (int i = 1;; ++i) {
        const std::string n = std::to_string(i);
        // The same number goes into several fields of one record, so a record mixed from two
        // rounds would show differing numbers.
        db.updateUserSetting(UserRecord{"user" + n, "pass" + n, 0, i, i, n});
        db.updateField(&SystemSetting::devicename, 0, "name" + n);
        printf("%d\n", i);
        // Standard output into a pipe is buffered in blocks. Without the flush, numbers already
        // counted as stored would be lost when the process is killed.
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Without an argument the command is the empty text, which matches none of the three and ends
    // in the usage line with status 2.
    const char* command = argc > 1 ? argv[1] : "";
    if (strcmp(command, "load") == 0)
        return load();
    if (strcmp(command, "write") == 0)
        return write();
    if (strcmp(command, "clear") == 0) {
        // The wipe works on the database directly, without starting the hub. Its result is only
        // printed: the exit status is 0 whatever it is.
        printf("%d\n", Sqlite3Base::GetInstance().clearUserData());
        return 0;
    }
    fprintf(stderr, "usage: settingsprobe load|write|clear\n");
    return 2;
}
