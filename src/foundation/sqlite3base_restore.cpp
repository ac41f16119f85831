#include "foundation/sqlite3base.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "control/systemcontrol.h"
#include "foundation/logging.h"
#include "foundation/sqlite3statement.h"
#include "foundation/textnumber.h"

// A restored section is either taken whole or refused whole: it is checked completely before
// anything is written, its rows are written in one transaction, and the hub's records change
// only once that transaction has been committed. The database lock and the hub's records lock are
// never held together. The audio sections hold the hub's settings lock throughout, so that a
// setter storing one of their values meanwhile cannot leave database and records apart.

namespace {

constexpr size_t kEqBands = 5;
constexpr size_t kMixerInputs = 6;
constexpr int kMaxPort = 65535;

constexpr const char* kGainColumns[kMixerInputs] = {"gain_in1", "gain_in2", "gain_in3",
                                                    "gain_in4", "gain_in5", "gain_in6"};
constexpr const char* kMuteColumns[kMixerInputs] = {"mute_in1", "mute_in2", "mute_in3",
                                                    "mute_in4", "mute_in5", "mute_in6"};

bool isOneOf(const std::string& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text == word; });
}

template <class T>
size_t recordCount(std::vector<T> SystemControl::*records) {
    SystemControl& hub = SystemControl::getInstance();
    return hub.withRecords([&] { return (hub.*records).size(); });
}

enum class PortCheck { Valid, Empty, NotANumber, OutOfRange };

// A port counts by its leading decimal number (blanks and a sign may come first); the text
// itself is what gets stored.
PortCheck checkPort(const std::string& text) {
    if (text.empty())
        return PortCheck::Empty;
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = strtol(start, &end, 10);
    if (end == start)
        return PortCheck::NotANumber;
    if (errno == ERANGE || number < 1 || number > kMaxPort)
        return PortCheck::OutOfRange;
    return PortCheck::Valid;
}

// The checks that the SSH and telnet sections share; the messages name the service.
bool serviceSectionValid(const char* service, const std::string& enabled, const std::string& port) {
    if (!isOneOf(enabled, {"enabled", "disabled"})) {
        LOG_DEBUG("%s enable is not enabled or disabled", service);
        return false;
    }
    switch (checkPort(port)) {
        case PortCheck::Empty:
            LOG_DEBUG("%s port is empty", service);
            return false;
        case PortCheck::NotANumber:
            fprintf(stderr, "%s\n", strerror(EINVAL));
            return false;
        case PortCheck::OutOfRange:
            LOG_DEBUG("%s port is invalid", service);
            return false;
        case PortCheck::Valid:
            break;
    }
    return true;
}

}  // namespace

bool Sqlite3Base::writeRows(const std::vector<RowUpdate>& rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) {
        LOG_ERROR("restore: no database is open");
        return false;
    }
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        LOG_ERROR("restore: cannot begin a transaction: %s", sqlite3_errmsg(db_));
        return false;
    }
    const auto writeRow = [this](const RowUpdate& row) {
        if (row.note)
            LOG_DEBUG("%s", row.note);
        std::string sql = std::string("UPDATE ") + row.table + " SET ";
        for (size_t i = 0; i < row.values.size(); ++i) {
            sql += i > 0 ? ", " : "";
            sql += row.values[i].column;
            sql += " = ?";
        }
        sql += " WHERE id = ?;";
        Sqlite3Statement update(db_, sql);
        bool bound = update.ok();
        int parameter = 1;
        for (const ColumnValue& cell : row.values)
            bound = bound && update.bindText(parameter++, cell.value) == SQLITE_OK;
        bound = bound && update.bindInt(parameter, row.id) == SQLITE_OK;
        if (bound && row.logSql)
            LOG_DEBUG("sql: %s", update.expandedSql().c_str());
        if (bound && update.step() == SQLITE_DONE)
            return true;
        LOG_ERROR("restore of %s row %d failed: %s", row.table, row.id, sqlite3_errmsg(db_));
        return false;
    };
    const bool written = std::all_of(rows.begin(), rows.end(), writeRow);
    if (written && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (written)
        LOG_ERROR("restore: cannot commit: %s", sqlite3_errmsg(db_));
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

int Sqlite3Base::restoreSystemTable(SystemSetting devInfo) {
    if (!isOneOf(devInfo.trigger, {"on", "off"}) || !isOneOf(devInfo.trigger_mode, {"no", "nc"}) ||
        !isOneOf(devInfo.trigger_operation, {"network_standby", "low_power_standby", "mute"}))
        return -1;
    LOG_DEBUG("start update system setting...");
    if (!writeRows({{"systemsetting",
                     0,
                     {{"trigger", devInfo.trigger},
                      {"trigger_mode", devInfo.trigger_mode},
                      {"trigger_operation", devInfo.trigger_operation}}}}))
        return -1;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] {
        hub.system.trigger = devInfo.trigger;
        hub.system.trigger_mode = devInfo.trigger_mode;
        hub.system.trigger_operation = devInfo.trigger_operation;
    });
    return 0;
}

int Sqlite3Base::restoreStandbyTable(StandbySetting standbyInfo) {
    LOG_DEBUG("start update system setting...");
    if (!writeRows({{"standby_settings",
                     0,
                     {{"network_standby", standbyInfo.network_standby},
                      {"network_standby_time", standbyInfo.network_standby_time},
                      {"low_power_standby", standbyInfo.low_power_standby},
                      {"low_power_standby_time", standbyInfo.low_power_standby_time},
                      {"audio_signal_detect", standbyInfo.audio_signal_detect}}}}))
        return -1;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] { hub.standby = standbyInfo; });
    return 0;
}

int Sqlite3Base::restoreInputTable(std::vector<InputSetting> inputInfo) {
    SystemControl& hub = SystemControl::getInstance();
    std::lock_guard<std::mutex> settings(hub.settingsMutex);
    LOG_DEBUG("start update input setting...");
    const size_t count = std::min(inputInfo.size(), recordCount(&SystemControl::inputs));
    std::vector<RowUpdate> rows;
    for (size_t k = 0; k < count; ++k) {
        const InputSetting& input = inputInfo[k];
        rows.push_back({"inputsetting",
                        static_cast<int>(k),
                        {{"input_gain", input.input_gain},
                         {"input_mode", input.input_mode},
                         {"analog_type", input.analog_type},
                         {"mute", input.mute},
                         {"phantom_power", input.phantom_power}}});
    }
    if (!writeRows(rows))
        return -1;
    hub.withRecords([&] {
        for (size_t k = 0; k < count && k < hub.inputs.size(); ++k) {
            InputSetting& record = hub.inputs[k];
            record.input_gain = inputInfo[k].input_gain;
            record.input_mode = inputInfo[k].input_mode;
            record.analog_type = inputInfo[k].analog_type;
            record.mute = inputInfo[k].mute;
            record.phantom_power = inputInfo[k].phantom_power;
        }
    });
    return 0;
}

int Sqlite3Base::restoreOtherOutputTable(std::vector<OtherOutputSetting> otherOutputInfo) {
    SystemControl& hub = SystemControl::getInstance();
    return hub.withRecords([&] {
        if (otherOutputInfo.size() != hub.otherOutputs.size())
            return -1;
        for (size_t k = 0; k < otherOutputInfo.size(); ++k) {
            OtherOutputSetting& record = hub.otherOutputs[k];
            record.output_gain = otherOutputInfo[k].output_gain;
            record.output_mute = otherOutputInfo[k].output_mute;
            record.output_mode = otherOutputInfo[k].output_mode;
        }
        return 0;
    });
}

int Sqlite3Base::restoreMixerTable(std::vector<MixerSetting> mixerInfo) {
    SystemControl& hub = SystemControl::getInstance();
    std::lock_guard<std::mutex> settings(hub.settingsMutex);
    if (mixerInfo.size() != recordCount(&SystemControl::mixers))
        return -1;
    // Every mixer output is read and applied as six gains and six mutes.
    for (size_t k = 0; k < mixerInfo.size(); ++k) {
        const MixerSetting& mixer = mixerInfo[k];
        if (mixer.gain_in.size() != kMixerInputs || mixer.mute_in.size() != kMixerInputs) {
            LOG_DEBUG("mixer[%zu] has %zu gains and %zu mutes, not %zu of each", k,
                      mixer.gain_in.size(), mixer.mute_in.size(), kMixerInputs);
            return -1;
        }
    }
    LOG_DEBUG("start update mixer setting...");
    std::vector<RowUpdate> rows;
    for (size_t k = 0; k < mixerInfo.size(); ++k) {
        RowUpdate row{"mixersetting", static_cast<int>(k), {}};
        for (size_t i = 0; i < kMixerInputs; ++i)
            row.values.push_back({kGainColumns[i], mixerInfo[k].gain_in[i]});
        for (size_t i = 0; i < kMixerInputs; ++i)
            row.values.push_back({kMuteColumns[i], mixerInfo[k].mute_in[i]});
        rows.push_back(std::move(row));
    }
    if (!writeRows(rows))
        return -1;
    hub.withRecords([&] {
        for (size_t k = 0; k < mixerInfo.size() && k < hub.mixers.size(); ++k)
            hub.mixers[k] = std::move(mixerInfo[k]);
    });
    return 0;
}

int Sqlite3Base::restoreDspOadjTable(std::vector<OutputSetting> outputInfo) {
    SystemControl& hub = SystemControl::getInstance();
    std::lock_guard<std::mutex> settings(hub.settingsMutex);
    const size_t count = std::min(outputInfo.size(), recordCount(&SystemControl::outputs));
    // Every output is read and applied as five EQ bands, stored in rows 5 * output + band.
    for (size_t k = 0; k < count; ++k) {
        if (outputInfo[k].bands.size() != kEqBands) {
            LOG_DEBUG("output[%zu] has %zu EQ bands, not %zu", k, outputInfo[k].bands.size(),
                      kEqBands);
            return -1;
        }
    }
    std::vector<RowUpdate> rows;
    for (size_t k = 0; k < count; ++k) {
        const OutputSetting& output = outputInfo[k];
        rows.push_back({"oadjsetting",
                        static_cast<int>(k),
                        {{"h_enabled", output.h_enabled},
                         {"h_slope", output.h_slope},
                         {"h_freq", output.h_freq},
                         {"l_enabled", output.l_enabled},
                         {"l_slope", output.l_slope},
                         {"l_freq", output.l_freq},
                         {"delay", output.delay},
                         {"atte_level", output.atte_level},
                         {"atte_mute", output.atte_mute}},
                        "start update dsp oadj setting...",
                        true});
        for (size_t b = 0; b < kEqBands; ++b) {
            const EqBandSetting& band = output.bands[b];
            rows.push_back({"eqinfosetting",
                            static_cast<int>(b + kEqBands * k),
                            {{"enabled", band.enabled},
                             {"freq", band.freq},
                             {"quratio", band.quratio},
                             {"gain", band.gain}},
                            b == 0 ? "start update eqinfo setting..." : nullptr});
        }
    }
    if (!writeRows(rows))
        return -1;
    hub.withRecords([&] {
        for (size_t k = 0; k < count && k < hub.outputs.size(); ++k)
            hub.outputs[k] = std::move(outputInfo[k]);
    });
    return 0;
}

int Sqlite3Base::restoreDuckingTable(std::vector<DuckingSetting> duckingInfo) {
    SystemControl& hub = SystemControl::getInstance();
    std::lock_guard<std::mutex> settings(hub.settingsMutex);
    LOG_DEBUG("start update ducking setting...");
    for (size_t k = 0; k < duckingInfo.size(); ++k) {
        const DuckingSetting& d = duckingInfo[k];
        LOG_DEBUG("ducking[%d],%s,%s,%s,%s,%s", static_cast<int>(k), d.enabled.c_str(),
                  d.depth.c_str(), d.threshold.c_str(), d.attack_time.c_str(),
                  d.release_time.c_str());
    }
    if (duckingInfo.size() != recordCount(&SystemControl::duckings)) {
        LOG_DEBUG("ducking size is not equal");
        return -1;
    }
    std::vector<RowUpdate> rows;
    for (size_t k = 0; k < duckingInfo.size(); ++k) {
        const DuckingSetting& d = duckingInfo[k];
        rows.push_back({"duckingsetting",
                        static_cast<int>(k),
                        {{"enabled", d.enabled},
                         {"depth", d.depth},
                         {"threshold", d.threshold},
                         {"attack_time", d.attack_time},
                         {"release_time", d.release_time}}});
    }
    if (!writeRows(rows))
        return -1;
    hub.withRecords([&] {
        for (size_t k = 0; k < duckingInfo.size() && k < hub.duckings.size(); ++k)
            hub.duckings[k] = std::move(duckingInfo[k]);
    });
    return 0;
}

// The configuration file carries neither the SSH user nor its password: the hub keeps the
// ones it holds, as the database does.
int Sqlite3Base::restoreSshTable(SshSetting sshInfo) {
    LOG_DEBUG("start update ssh setting...");
    LOG_DEBUG("sshInfo:%s,%s,%s,%s", sshInfo.enabled.c_str(), sshInfo.port.c_str(),
              sshInfo.username.c_str(), "");
    if (!serviceSectionValid("ssh", sshInfo.enabled, sshInfo.port))
        return -1;
    if (!writeRows({{"ssh_setting", 0, {{"enabled", sshInfo.enabled}, {"port", sshInfo.port}}}}))
        return -1;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] {
        hub.ssh.enabled = sshInfo.enabled;
        hub.ssh.port = sshInfo.port;
    });
    return 0;
}

// Nor does it carry the telnet user, password or time-out: the hub keeps those too.
int Sqlite3Base::restoreTelnetTable(TelnetSetting telnetInfo) {
    LOG_DEBUG("start update telnet setting...");
    LOG_DEBUG("telnetInfo:%s,%s,%s,%s", telnetInfo.enabled.c_str(), telnetInfo.port.c_str(),
              telnetInfo.username.c_str(), "");
    if (!serviceSectionValid("telnet", telnetInfo.enabled, telnetInfo.port))
        return -1;
    if (!writeRows({{"telnet_setting",
                     0,
                     {{"enabled", telnetInfo.enabled},
                      {"port", telnetInfo.port},
                      {"needLogin", telnetInfo.needLogin}}}}))
        return -1;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] {
        hub.telnet.enabled = telnetInfo.enabled;
        hub.telnet.port = telnetInfo.port;
        hub.telnet.needLogin = telnetInfo.needLogin;
    });
    return 0;
}

int Sqlite3Base::restoreSerialPortTable(SerialPortSetting serialPortInfo) {
    LOG_DEBUG("start update serial port setting...");
    LOG_DEBUG("serialPortInfo:%s,%s,%s,%s", serialPortInfo.baudrate.c_str(),
              serialPortInfo.databits.c_str(), serialPortInfo.parity.c_str(),
              serialPortInfo.stopbits.c_str());
    if (!SystemControl::IsAllowedBaudRate(serialPortInfo.baudrate)) {
        LOG_DEBUG("serial port baudrate is invalid");
        return -1;
    }
    if (serialPortInfo.databits != "8") {
        LOG_DEBUG("serial port databits is invalid");
        return -1;
    }
    if (!isOneOf(serialPortInfo.parity, {"N", "E", "O"})) {
        LOG_DEBUG("serial port parity is invalid");
        return -1;
    }
    if (!isOneOf(serialPortInfo.stopbits, {"1", "2"})) {
        LOG_DEBUG("serial port stopbits is invalid");
        return -1;
    }
    if (!writeRows({{"serial_port_setting",
                     0,
                     {{"baudrate", serialPortInfo.baudrate},
                      {"databits", serialPortInfo.databits},
                      {"parity", serialPortInfo.parity},
                      {"stopbits", serialPortInfo.stopbits}}}}))
        return -1;
    SystemControl& hub = SystemControl::getInstance();
    hub.withRecords([&] {
        hub.serialPort.baudrate = serialPortInfo.baudrate;
        hub.serialPort.databits = serialPortInfo.databits;
        hub.serialPort.parity = serialPortInfo.parity;
        hub.serialPort.stopbits = serialPortInfo.stopbits;
    });
    hub.ApplySerialPortSettings();
    return 0;
}
