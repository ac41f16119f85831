#include "foundation/settingsschema.h"

#include "foundation/constants.h"
#include "foundation/passwordhash.h"

namespace {

constexpr const char* kTimestamp = "timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP";

std::vector<ColumnSchema> textColumns(std::initializer_list<const char*> names) {
    std::vector<ColumnSchema> columns;
    for (const char* name : names)
        columns.push_back({name, "text"});
    return columns;
}

std::vector<TableSchema> makeTables() {
    std::vector<TableSchema> tables;
    tables.push_back({"usersetting",
                      {{"username", "text"},
                       {"passwd", "text"},
                       {"changetype", "int"},
                       {"status", "int"},
                       {"failnumber", "int"},
                       {"locktime", "text"},
                       {"logintime", kTimestamp},
                       {"updatetime", kTimestamp}}});
    TableSchema system{"systemsetting", textColumns({"macaddress",
                                                     "devicename",
                                                     "devicemodel",
                                                     "autoonmethod",
                                                     "powerondelay",
                                                     "flashpowerswitch",
                                                     "serialnumber",
                                                     "current_ie_dsp_preset",
                                                     "current_eq_preset",
                                                     "audiosense_enable",
                                                     "powerbutton_enable",
                                                     "volume",
                                                     "autostandby",
                                                     "autostandby_time",
                                                     "trigger",
                                                     "trigger_mode",
                                                     "serc_baudrate",
                                                     "serc_parity",
                                                     "serc_stopbit",
                                                     "serc_flowctrl"})};
    system.columns.push_back({"trigger_operation", "text", false});
    system.columns.push_back({"audio_signal_detect_level", "text", false});
    tables.push_back(system);
    TableSchema input{"inputsetting",
                      textColumns({"input_name", "input_level_trim", "input_gain", "input_mode",
                                   "analog_type", "input_threshold"})};
    input.columns.push_back({"mute", "text", false});
    input.columns.push_back({"phantom_power", "text", false});
    tables.push_back(input);
    tables.push_back({"otheroutputsetting",
                      textColumns({"output_name", "output_gain", "output_mute", "output_mode"})});
    tables.push_back(
        {"mixersetting", textColumns({"outputid", "gain_in1", "gain_in2", "gain_in3", "gain_in4",
                                      "gain_in5", "gain_in6", "mute_in1", "mute_in2", "mute_in3",
                                      "mute_in4", "mute_in5", "mute_in6"})});
    tables.push_back({"duckingsetting", textColumns({"enabled", "depth", "threshold", "attack_time",
                                                     "release_time"})});
    tables.push_back({"oadjsetting", textColumns({"h_enabled", "h_slope", "h_freq", "h_gain",
                                                  "l_enabled", "l_slope", "l_freq", "l_gain",
                                                  "delay", "atte_level", "atte_mute"})});
    tables.push_back(
        {"eqinfosetting", textColumns({"uuid", "enabled", "freq", "quratio", "gain"})});
    tables.push_back(
        {"ssh_setting",
         {{"enabled", "text"}, {"port", "int"}, {"username", "text"}, {"password", "text"}}});
    tables.push_back({"telnet_setting",
                      {{"enabled", "text"},
                       {"port", "int"},
                       {"username", "text"},
                       {"password", "text"},
                       {"needLogin", "text"},
                       {"timeout", "text"}}});
    tables.push_back({"serial_port_setting",
                      textColumns({"baudrate", "databits", "parity", "stopbits", "flowctrl"})});
    tables.push_back({"standby_settings",
                      textColumns({"network_standby", "network_standby_time", "low_power_standby",
                                   "low_power_standby_time", "audio_signal_detect"})});
    tables.push_back({"standby_api_settings", textColumns({"pwctrl", "stbymode"})});
    return tables;
}

using Rows = std::vector<std::vector<std::string>>;

Rows repeat(const std::vector<std::string>& row, int count) {
    return Rows(static_cast<size_t>(count), row);
}

Rows otherOutputRows() {
    const char* names[] = {"ampl", "ampr", "linel", "liner", "dantel", "danter"};
    Rows rows;
    for (int output = 0; output < 6; ++output)
        rows.push_back({names[output], output < 2 ? "-21" : "0", "unmute", "stereo"});
    return rows;
}

// Even mixer outputs take inputs 1, 3 and 5, odd ones 2, 4 and 6 ("1" is muted).
Rows mixerRows() {
    Rows rows;
    for (int output = 0; output < 6; ++output) {
        std::vector<std::string> row{std::to_string(output)};
        row.insert(row.end(), 6, "0");
        for (int input = 0; input < 6; ++input)
            row.push_back((input + output) % 2 ? "1" : "0");
        rows.push_back(row);
    }
    return rows;
}

Rows eqRows() {
    const char* freqs[] = {"100", "500", "1000", "5000", "10000"};
    Rows rows;
    for (int output = 0; output < 6; ++output) {
        for (const char* freq : freqs)
            rows.push_back({"0", "disable", freq, "1", "0"});
    }
    return rows;
}

}  // namespace

const std::vector<TableSchema>& settingsTables() {
    static const std::vector<TableSchema> tables = makeTables();
    return tables;
}

const TableSchema* findSettingsTable(const std::string& name) {
    for (const auto& table : settingsTables()) {
        if (name == table.name)
            return &table;
    }
    return nullptr;
}

const std::vector<ColumnAddition>& presenceColumns() {
    static const std::vector<ColumnAddition> columns = {
        {"inputsetting", "mute", "off"},
        {"inputsetting", "phantom_power", "off"},
        {"systemsetting", "trigger_operation", "network_standby"},
        {"systemsetting", "audio_signal_detect_level", "2"},
        {"telnet_setting", "timeout", "300"},
    };
    return columns;
}

const std::vector<ColumnAddition>& versionBoundColumns() {
    static const std::vector<ColumnAddition> columns = {
        {"inputsetting", "input_threshold", "-60"},  {"systemsetting", "volume", "20"},
        {"systemsetting", "autostandby", "enabled"}, {"systemsetting", "autostandby_time", "15"},
        {"systemsetting", "trigger", "on"},          {"systemsetting", "trigger_mode", "no"},
        {"systemsetting", "serc_baudrate", "9600"},  {"systemsetting", "serc_parity", "N"},
        {"systemsetting", "serc_stopbit", "0"},      {"systemsetting", "serc_flowctrl", "disable"},
    };
    return columns;
}

const char* additionDefault(const std::string& table, const std::string& column) {
    for (const auto* list : {&presenceColumns(), &versionBoundColumns()}) {
        for (const auto& addition : *list) {
            if (table == addition.table && column == addition.column)
                return addition.value;
        }
    }
    return nullptr;
}

std::vector<std::vector<std::string>> defaultRows(const std::string& table) {
    if (table == "usersetting")
        return {{"admin", hashPassword(kFactoryPassword), "0", "0", "0", "0", "0", "0"}};
    if (table == "inputsetting")
        return repeat({"null", "0", "0", "stereo", "balance", "-80", "off", "off"}, 6);
    if (table == "otheroutputsetting")
        return otherOutputRows();
    if (table == "mixersetting")
        return mixerRows();
    if (table == "duckingsetting")
        return repeat({"disable", "20", "-30", "100", "1000"}, 6);
    if (table == "oadjsetting")
        return repeat(
            {"disable", "6", "100", "0", "disable", "6", "12000", "0", "0", "0", "unmute"}, 6);
    if (table == "eqinfosetting")
        return eqRows();
    if (table == "ssh_setting")
        return {{"enabled", "22", "admin", hashPassword(kFactoryPassword)}};
    if (table == "telnet_setting")
        return {{"enabled", "23", "admin", hashPassword(kFactoryPassword), "on", "300"}};
    if (table == "serial_port_setting")
        return {{"115200", "8", "N", "1", "disable"}};
    if (table == "standby_settings")
        return {{"enabled", "15", "disabled", "30", "enabled"}};
    if (table == "standby_api_settings")
        return {{"on", "Net"}};
    return {};
}

std::vector<std::string> systemSettingRow(const SystemSetting& system, const NetworkInfo& network) {
    return {network.macAddress,
            system.devicename,
            system.devicemodel,
            system.autoonmethod,
            system.powerondelay,
            system.flashpowerswitch,
            system.serialnumber,
            system.current_ie_dsp_preset,
            system.current_eq_preset,
            system.audiosense_enable,
            system.powerbutton_enable,
            system.volume,
            system.autostandby,
            system.autostandby_time,
            system.trigger,
            system.trigger_mode,
            system.serc_baudrate,
            system.serc_parity,
            system.serc_stopbit,
            system.serc_flowctrl,
            system.trigger_operation,
            system.audio_signal_detect_level};
}
