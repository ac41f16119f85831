#include "control/systemcontrol.h"

#include <cstdio>
#include <memory>

#include "control/constants.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/sqlite3base.h"
#include "foundation/tools.h"
#include "interfaces/text/apibroadcaster.h"
#include "interfaces/text/apicontrol.h"

namespace {

constexpr int kStartTemperature = 25;
constexpr int kChannels = 6;
constexpr int kEqBands = 5;

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

int SystemControl::init() {
    SetGpioValue(kAmpEnableGpio, 0);
    VelmorModelCheck();
    temperature = kStartTemperature;

    LoadSettings();
    LOG_INFO("init_db end");

    // The telnet-port text command server runs while the stored telnet switch is on.
    ApiControl& telnetServer = ApiControl::getInstance();
    if (withRecords([this] { return telnet.enabled == "enabled"; })) {
        if (!telnetServer.isRunning())
            telnetServer.start();
    } else {
        telnetServer.requestStop();
    }

    LOG_INFO("init ok...");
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
    return 0;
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

    UpdateModelNames();
    broadcaster->enabled = withRecords([this] { return config.broadcast_enable; });

    const std::string serialNumber = Tools::readSerialNumber();
    withRecords([&] { system.serialnumber = serialNumber; });
    db.updateTableRowValue("systemsetting", "serialnumber", serialNumber, "0");

    const std::string deviceName = withRecords([this] { return system.devicename; });
    if (std::unique_ptr<FILE, FileCloser> file{fopen(kDeviceNameFile, "w")})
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
