#include "control/systemcontrol.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/constants.h"
#include "control/duckingprocess.h"
#include "control/shadowfile.h"
#include "control/signalrelay.h"
#include "control/textfile.h"
#include "foundation/constants.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/sqlite3base.h"
#include "foundation/tools.h"
#include "hardware/audio/inputhandle_2d.h"
#include "hardware/audio/outputhandle_2d.h"
#include "interfaces/factory/ftmtest.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicontrol.h"

namespace {

constexpr int kStartTemperature = 25;
constexpr int kChannels = 6;
constexpr int kEqBands = 5;
// 32 hexadecimal digits: the kernel's random uuid without its dashes.
constexpr size_t kTokenLength = 32;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

int SystemControl::init() {
    SetGpioValue(kAmpEnableGpio, 0);
    VelmorModelCheck();
    std::system(kRemountRw);
    modifyHtmlFile(kWebPagePath);
    std::system(kRemountRo);
    temperature = kStartTemperature;
    SignalRelay::getInstance().Install({SIGTERM, SIGUSR1});

    LoadSettings();
    LOG_INFO("init_db end");
    RefreshToken();

    std::string userName, passwordHash, sshEnabled;
    withRecords([&] {
        userName = user.username;
        passwordHash = user.passwd;
        sshEnabled = ssh.enabled;
    });
    CheckUserAndPassword(userName, passwordHash);
    if (sshEnabled == "disabled")
        Tools::StopSshd();

    inputHandle = std::make_unique<InputHandle_2D>();
    outputHandle = std::make_unique<OutputHandle_2D>();
    // After the output handle: the ducking thresholds are its linear values.
    ducking = std::make_unique<DuckingProcess>(this);

    // The telnet-port text command server runs while the stored telnet switch is on. It starts
    // only now: its handlers reach the handles and the ducking object.
    ApiControl& telnetServer = ApiControl::getInstance();
    if (withRecords([this] { return telnet.enabled == "enabled"; })) {
        if (!telnetServer.isRunning())
            telnetServer.start();
    } else {
        telnetServer.requestStop();
    }

    LOG_INFO("init ok...");
    logStartState();

    FTMtest::getInstance();
    ApplySerialPortSettings();
    return 0;
}

void SystemControl::logStartState() {
    std::string userName;
    SystemSetting identity;
    NetworkInfo net;
    SerialPortSetting serial;
    withRecords([&] {
        userName = user.username;
        identity = system;
        net = network;
        serial = serialPort;
    });
    LOG_DEBUG("user: %s", userName.c_str());
    LOG_DEBUG("fw version:%s", identity.firmware_version.c_str());
    LOG_DEBUG("devicename: %s, devicemodel: %s", identity.devicename.c_str(),
              identity.devicemodel.c_str());
    LOG_DEBUG("mac: %s", net.macAddress.c_str());
    LOG_DEBUG("serialnumber: %s", identity.serialnumber.c_str());
    LOG_DEBUG("netinfo: ip[%s],netmask[%s],gateway[%s],dns[%s],dhcpenable[%s]",
              net.ipAddress.c_str(), net.netmask.c_str(), net.gateway.c_str(), net.dns.c_str(),
              net.dhcp.c_str());
    LOG_DEBUG("serialPortInfo [baudrate,databits,parity,stopbits] ---> [%s,%s,%s,%s]",
              serial.baudrate.c_str(), serial.databits.c_str(), serial.parity.c_str(),
              serial.stopbits.c_str());
}

bool SystemControl::modifyHtmlFile(const std::string& path) {
    std::string page;
    if (!readTextFile(path, page)) {
        fprintf(stderr, "cannot open file: %s\n", path.c_str());
        return false;
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < page.size();) {
        const size_t end = std::min(page.find('\n', start), page.size());
        lines.push_back(page.substr(start, end - start));
        start = end + 1;
    }

    const std::string tag = kModelMarkTag;
    const char* model = modelType == 0 ? kModelMarkZ100 : kModelMarkZ200;
    bool found = false;
    bool changed = false;
    for (std::string& line : lines) {
        const size_t at = line.find(tag);
        if (at == std::string::npos)
            continue;
        found = true;
        if (line.find(kModelMarkZ100) != std::string::npos ||
            line.find(kModelMarkZ200) != std::string::npos)
            continue;
        // Into the element itself: its closing tag is the first one after the opening tag.
        const size_t close = line.find("</div>", at + tag.size());
        if (close != std::string::npos) {
            line.insert(close, model);
            changed = true;
        }
    }
    if (!found) {
        fprintf(stderr, "The target div tag was not found\n");
        return false;
    }
    if (!changed) {
        LOG_DEBUG("The target div already contains Z100 or Z200 and no modification is needed");
        return true;
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (replaceTextFile(path, text) == FileReplace::Failed) {
        fprintf(stderr, "Unable to write to the file: %s\n", path.c_str());
        return false;
    }
    return true;
}

void SystemControl::RefreshToken() {
    std::string uuid;
    std::string fresh;
    if (readTextFile(kRandomUuidPath, uuid)) {
        for (const char c : uuid) {
            if (isxdigit(static_cast<unsigned char>(c)))
                fresh += c;
        }
    }
    if (fresh.size() != kTokenLength) {
        LOG_ERROR("no randomness for a web login token: web logins are refused");
        fresh.clear();
    }
    withRecords([&] { token = fresh; });
}

void SystemControl::HandleSignal(int signal) {
    if (signal == SIGUSR1) {
        LOG_INFO("eth0 connect signal:%d", signal);
        UpdateNetworkInfo();
    } else {
        LOG_INFO("unsupport signal:%d", signal);
    }
}

void SystemControl::VelmorModelCheck() {
    ExportGpio(kModelStrapGpio);
    SetDirectionIn(kModelStrapGpio);
    const int level = ReadGpioValue(kModelStrapGpio);
    if (level == '1') {
        modelType = 0;
        LOG_INFO("Model Type: Z100");
    } else if (level == '0') {
        modelType = 1;
        LOG_INFO("Model Type: Z200");
    }
}

int SystemControl::LoadSettings() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    SetDefaultSystemInfo();

    db.create_tables();
    UpgradeDatabaseSchema();
    db.init_tables();
    SystemSetting systemDefaults;
    NetworkInfo networkNow;
    withRecords([&] {
        systemDefaults = system;
        networkNow = network;
    });
    db.init_systemsettting(systemDefaults, networkNow);
    db.init_configs(config);
    InitDefaultChannelSettings();

    db.readUserSetting(user);
    db.readSystemAndInputTables(system, network, inputs, mixers, duckings);
    db.readDspOadjTable(outputs);
    db.readSshTable(ssh);
    db.readTelnetTable(telnet);
    db.readSerialPortTable(serialPort);
    db.readStandbyTable(standby);
    db.readStandbyApiTable(standbyApi);
    db.readOtherOutputTable(otherOutputs);
    HashStoredPasswords();

    UpdateModelNames();
    broadcaster->enabled = withRecords([this] { return config.broadcast_enable; });

    const std::string serialNumber = Tools::readSerialNumber();
    withRecords([&] { system.serialnumber = serialNumber; });
    db.updateTableRowValue("systemsetting", "serialnumber", serialNumber, "0");

    const std::string deviceName = withRecords([this] { return system.devicename; });
    if (std::unique_ptr<FILE, FileCloser> file{fopen(kDeviceNameFile, "we")})
        fwrite(deviceName.data(), 1, deviceName.size(), file.get());

    withRecords([this] {
        // The auto-standby countdown follows the standby policy, whatever was stored.
        if (standby.network_standby == "enabled") {
            system.autostandby = "enabled";
            system.autostandby_time = standby.network_standby_time;
        } else if (standby.low_power_standby == "enabled") {
            system.autostandby = "enabled";
            system.autostandby_time = standby.low_power_standby_time;
        } else {
            system.autostandby = "disabled";
        }
        if (system.autoonmethod == "1")
            system.autoonmethod = "0";
    });
    return 0;
}

int SystemControl::SetDefaultSystemInfo() {
    const std::string firmwareVersion = Tools::GetOsVersion();
    const char* modelCode = modelType == 0 ? kModelCodeZ100 : kModelCodeZ200;
    withRecords([&] {
        system.devicename = modelCode;
        system.devicemodel = modelCode;
        system.autoonmethod = "0";
        system.serialnumber = "";
        system.firmware_version = firmwareVersion;
        system.current_ie_dsp_preset = "0";
        system.current_eq_preset = "0";
        network.dhcp = "off";
        system.flashpowerswitch = "0";
        system.audiosense_enable = "1";
        system.powerbutton_enable = "1";
        system.volume = "50";
        system.autostandby = "enabled";
        system.autostandby_time = "15";
        system.trigger = "off";
        system.trigger_mode = "no";
        system.trigger_operation = "network_standby";
        system.serc_baudrate = "9600";
        system.serc_parity = "N";
        system.serc_stopbit = "1";
        system.serc_flowctrl = "disable";
        system.audio_signal_detect_level = "2";

        serialPort = {"115200", "8", "N", "1", "disable"};
        telnet.port = "23";
        telnet.enabled = "enabled";
        ssh.port = "22";
        ssh.enabled = "enabled";
        standby.network_standby = "enabled";
        standby.network_standby_time = "15";
        standby.low_power_standby = "disabled";
        standby.low_power_standby_time = "30";
        standbyApi = {"on", "Net"};
    });
    UpdateNetworkInfo();
    withRecords([this] { system.macaddress = network.macAddress; });
    return 0;
}

void SystemControl::InitDefaultChannelSettings() {
    OutputSetting output;
    for (int band = 0; band < kEqBands; ++band)
        output.bands.push_back(EqBandSetting{std::to_string(band), "", "", "", ""});
    const OutputGroupSetting group{"0", "",  "0",   "0",  "0",  "off", "stereo",
                                   "0", "0", "off", "50", "50", "100", "0"};
    const MixerSetting mixer{std::vector<std::string>(kChannels, "0"),
                             std::vector<std::string>(kChannels, "0"), ""};

    // Exactly six records per list (one output group) whatever was there: index k is row k.
    withRecords([&] {
        otherOutputs.clear();
        for (int k = 0; k < kChannels; ++k)
            otherOutputs.push_back({"", k < 2 ? "-21" : "0", "", "stereo"});
        inputs.assign(kChannels, InputSetting{});
        duckings.assign(kChannels, DuckingSetting{"disable", "20", "-30", "100", "1000"});
        outputs.assign(kChannels, output);
        outputGroups.assign(1, group);
        mixers.assign(kChannels, mixer);
        changedItems = {{"backup", 1}, {"restore", 2}, {"export_logs", 3}};
    });
}

void SystemControl::UpdateModelNames() {
    static const struct {
        const char* old;
        const char* current;
    } kRenamed[] = {
        {"KQ-ZEPH-Z100", kModelCodeZ100},
        {"KQ-ZEPH-Z200", kModelCodeZ200},
    };
    // Memory first under the hub's lock, then the database without it.
    const auto rename = [this](std::string SystemSetting::*field, const char* column) {
        const char* current = withRecords([&]() -> const char* {
            for (const auto& model : kRenamed) {
                if (system.*field == model.old) {
                    system.*field = model.current;
                    return model.current;
                }
            }
            return nullptr;
        });
        if (current)
            Sqlite3Base::GetInstance().updateTableRowValue("systemsetting", column, current, "0");
    };
    rename(&SystemSetting::devicemodel, "devicemodel");
    rename(&SystemSetting::devicename, "devicename");
}

void SystemControl::HashStoredPasswords() {
    const struct {
        const char* table;
        const char* column;
        std::string* password;
    } kStored[] = {
        {"usersetting", "passwd", &user.passwd},
        {"ssh_setting", "password", &ssh.password},
        {"telnet_setting", "password", &telnet.password},
    };
    for (const auto& stored : kStored) {
        const std::string text = withRecords([&] { return *stored.password; });
        // An empty text is no password anyone set: it stays, and refuses every login.
        if (text.empty() || isPasswordHash(text))
            continue;
        const std::string hash = hashPassword(text);
        if (hash.empty()) {
            LOG_ERROR("no randomness to hash the password of %s", stored.table);
            continue;
        }
        withRecords([&] { *stored.password = hash; });
        Sqlite3Base::GetInstance().updateTableRowValue(stored.table, stored.column, hash, "0");
        LOG_INFO("the password of %s is now kept as a hash", stored.table);
    }
}
