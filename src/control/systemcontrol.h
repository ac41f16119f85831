#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "control/settingrecords.h"
#include "foundation/networkinfo.h"

class ApiBroadcaster;

// The settings hub: every user setting as the text the database holds, the device identity,
// the flags that gate hardware writes and web notifications.
//
// Locking. The records are shared by every thread. `recordsMutex` guards every record and
// text member; it is a leaf: hold it only to copy or change members (withRecords), never
// while calling out of the hub (database, hardware, broadcasts, other locks). The flags are
// atomic. `settingsMutex` serialises the store-and-apply of the EQ, filter, attenuator,
// mixer, input and ducking records; it is taken before the database lock and `i2c_mutex`,
// and never together with the ducking process's lock.
class SystemControl {
public:
    static SystemControl& getInstance();

    // Start-up (systemcontrol_startup.cpp): called once by main before its threads start.
    int init();
    // The defaults, the database's schema, upgrades and default rows, then the stored settings.
    int LoadSettings();
    int SetDefaultSystemInfo();
    void InitDefaultChannelSettings();
    void UpdateModelNames();
    // modelType from the model strap; unchanged when the strap cannot be read.
    void VelmorModelCheck();

    // Network (systemcontrol_network.cpp): `network` from the live interface.
    int UpdateNetworkInfo();

    int GetModelType() const { return modelType; }

    // The millisecond clock of the ducking thread; wraps at 2^32.
    static uint32_t NowMs();
    static uint32_t ElapsedMs(uint32_t start);

    template <class F>
    auto withRecords(F&& f) -> decltype(f()) {
        std::lock_guard<std::mutex> lock(recordsMutex);
        return f();
    }

    std::vector<OtherOutputSetting> otherOutputs;
    SerialPortSetting serialPort;
    TelnetSetting telnet;
    SshSetting ssh;
    StandbySetting standby;
    StandbyApiSetting standbyApi;
    NetworkInfo network;
    SystemSetting system;
    UserRecord user;
    ConfigSetting config;
    std::vector<InputSetting> inputs;
    std::vector<OutputGroupSetting> outputGroups;
    std::vector<DuckingSetting> duckings;
    std::vector<MixerSetting> mixers;
    std::vector<OutputSetting> outputs;
    std::map<std::string, int> changedItems;
    std::string uptime;
    std::string dantePlugged = "false";
    std::string volcConnected = "false";
    std::string ampMode = "4 Ohm";
    std::atomic<int> temperature{0};
    std::atomic<int> fsCheckProgress{0};
    std::string token;
    std::mutex settingsMutex;
    UsbUpdateState usbUpdate;
    std::string blink = "disabled";
    std::string danteCard = "2";
    std::atomic<bool> skipSystemReport{false};
    std::atomic<bool> inputChanging{false};
    std::atomic<bool> dspReady{false};
    std::unique_ptr<ApiBroadcaster> broadcaster;
    std::atomic<int> modelType{0};  // 0 Z100, 1 Z200

    std::mutex recordsMutex;

private:
    SystemControl();
    ~SystemControl();
};

// Brings a database of any older schema to the current one (systemcontrol_upgrade.cpp).
void UpgradeDatabaseSchema();
