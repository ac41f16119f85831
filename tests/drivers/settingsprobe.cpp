// Drives the settings store from outside the daemon, for the black-box tests:
//   settingsprobe load    the hub's database start-up; prints the loaded records as JSON
//   settingsprobe write   stores settings in a loop, printing each number once it is stored
//   settingsprobe clear   the factory-reset wipe; prints its result
#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "control/systemcontrol.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"
#include "interfaces/text/apibroadcaster.h"

namespace {

using nlohmann::json;

template <class T>
json record(T& value) {
    json fields = json::object();
    for (const auto& field : recordTable<T>().fields) {
        if (const std::string* text = field.access.at(value))
            fields[field.column] = *text;
    }
    return fields;
}

template <class T>
json records(std::vector<T>& values) {
    json list = json::array();
    for (auto& value : values)
        list.push_back(record(value));
    return list;
}

int load() {
    SystemControl& hub = SystemControl::getInstance();
    HubLinks links;
    links.texts = &ApiBroadcaster::getInstance();
    hub.connect(links);
    hub.VelmorModelCheck();
    hub.LoadSettings();
    const int modelType = hub.GetModelType();
    const json loaded = hub.withRecords([&hub, modelType]() -> json {
        json outputs = records(hub.outputs);
        for (size_t k = 0; k < hub.outputs.size(); ++k)
            outputs[k]["bands"] = records(hub.outputs[k].bands);
        json system = record(hub.system);
        system["firmware_version"] = hub.system.firmware_version;
        return {
            {"modelType", modelType},
            {"system", system},
            {"network",
             {{"ipAddress", hub.network.ipAddress},
              {"netmask", hub.network.netmask},
              {"gateway", hub.network.gateway},
              {"macAddress", hub.network.macAddress},
              {"dhcp", hub.network.dhcp},
              {"dns", hub.network.dns}}},
            {"user",
             {{"username", hub.user.username},
              {"passwd", hub.user.passwd},
              {"status", hub.user.status},
              {"changetype", hub.user.changetype},
              {"failnumber", hub.user.failnumber},
              {"locktime", hub.user.locktime}}},
            {"config",
             {{"broadcast_enable", hub.config.broadcast_enable},
              {"clip_hold_time", hub.config.clip_hold_time}}},
            {"broadcaster_enabled", ApiBroadcaster::getInstance().enabled.load()},
            {"inputs", records(hub.inputs)},
            {"duckings", records(hub.duckings)},
            {"mixers", records(hub.mixers)},
            {"outputs", outputs},
            {"otherOutputs", records(hub.otherOutputs)},
            {"outputGroups", hub.outputGroups.size()},
            {"ssh", record(hub.ssh)},
            {"telnet", record(hub.telnet)},
            {"serialPort", record(hub.serialPort)},
            {"standby", record(hub.standby)},
            {"standbyApi", record(hub.standbyApi)},
        };
    });
    printf("%s\n", loaded.dump(1).c_str());
    return 0;
}

// Each number is printed only once both of its writes have returned.
int write() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    for (int i = 1;; ++i) {
        const std::string n = std::to_string(i);
        db.updateUserSetting(UserRecord{"user" + n, "pass" + n, 0, i, i, n});
        db.updateTableRowValue("systemsetting", "devicename", "name" + n, "0");
        printf("%d\n", i);
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "";
    if (strcmp(command, "load") == 0)
        return load();
    if (strcmp(command, "write") == 0)
        return write();
    if (strcmp(command, "clear") == 0) {
        printf("%d\n", Sqlite3Base::GetInstance().clearUserData());
        return 0;
    }
    fprintf(stderr, "usage: settingsprobe load|write|clear\n");
    return 2;
}
