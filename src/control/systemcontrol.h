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
#include "hardware/adc/adchandle2d.h"

class ApiBroadcaster;
class DuckingProcess;
class InputHandle_2D;
class OutputHandle_2D;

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
    // Fills the web page's hidden model element with the model of the strap, unless it names a
    // model already: true when the page was read (and, if changed, written).
    bool modifyHtmlFile(const std::string& path);
    // A new web login token from the kernel's random source; empty, which refuses every web
    // login, when no randomness is at hand.
    void RefreshToken();
    // The work of SIGTERM and SIGUSR1, on the thread that SignalRelay runs.
    void HandleSignal(int signal);

    // Device identity, the login account and the remote-access switches
    // (systemcontrol_accounts.cpp). A password arrives as the stored SHA-512 crypt text
    // (foundation/passwordhash.h), never in the clear; it is written to "/etc/shadow" as it is.
    int setDeviceName(const std::string& name);
    bool IsSystemUserExist(const std::string& userName);
    // The account exists afterwards, with this password.
    void CheckUserAndPassword(const std::string& userName, const std::string& passwordHash);
    void CreateSystemUser(const std::string& userName, const std::string& passwordHash);
    void ModifySystemUserPassword(const std::string& userName, const std::string& passwordHash);
    // Points the "Match User" line after the marker at the user: false when the configuration
    // could not be read or written.
    bool ModifySystemUserSSHConfig(const std::string& userName);
    void DeleteSystemUser(const std::string& userName);
    // Store the switch only; the callers start and stop the services.
    int SetSshEnabled(const std::string& enabled);
    int SetTelnetEnabled(const std::string& enabled);

    // Network and serial port (systemcontrol_network.cpp).
    // `network` from the live interface.
    int UpdateNetworkInfo();
    // Switches eth0 to DHCP now, unless the DHCP setting is "on" already.
    void setNetWorkDhcpEnable();
    // "on" or "off", memory only: 0, or -1 for another text.
    int SetDhcpEnabled(const std::string& dhcp);
    // "dhcp" means DHCP on, any other mode off; always 0.
    int SetIpMode(const std::string& mode);
    // True when the text's leading number is one of the serial rates the port offers.
    static bool IsAllowedBaudRate(const std::string& baudRate);
    // Each checks and stores one serial value: 0, or -1 when refused (nothing stored).
    int setSercBaudRate(const std::string& baudRate);
    int setSercDataBits(const std::string& dataBits);
    int setSercParity(const std::string& parity);
    int setSercStopBits(const std::string& stopBits);
    // Reopens the serial control port with the stored values.
    void ApplySerialPortSettings();

    // Web notifications (systemcontrol_notify.cpp).
    enum NotifyKind {
        TemperatureType = 0,
        VoltageType = 1,
        UpdateWebPageType = 2,  // the text names a settings group
        MessageType = 3,        // the text is a message for the user
        PowerProtected = 4,
    };
    // Pushes one notification to the web clients while a web user is logged in; 0.
    int notifyWebPageInfo(int kind, const std::string& text);
    // notifyWebPageInfo while broadcasting is enabled; 0.
    int NotifyWebPageOnChange(int kind, const std::string& text);
    // The power state and the temperature reach the web clients whoever is logged in; 0.
    int NotifyPowerStatus(int on);
    int NotifyTemperature();
    // Degrees Celsius while the DSP is ready, else -1.
    int GetTemperature();
    // "days:hh:mm:ss" since boot.
    std::string GetUptime();
    static std::string FormatUptime(int seconds);
    // The whole seconds since boot as the kernel reports them: false when unreadable.
    static bool ReadUptime(std::string& seconds);

    // Ducking (systemcontrol_ducking.cpp). Inputs 0..5; a stereo pair's settings follow its
    // first input's mode.
    // Starts the ducking thread: 1, or 0 when it cannot be started.
    int StartDuckingProcess();
    void SetInputDuckingGain(int input, float attenuation);
    void SetDuckingEnable(int input, int enable, int force);
    // 1 when at least one input's value was stored, else 0.
    int SetDuckingDepth(int input, int value, int force);
    int SetDuckingThreshold(int input, int value, int force);
    int SetDuckingAttackTime(int input, int value, int force);
    int SetDuckingReleaseTime(int input, int value, int force);
    int SetDuckingParameter(int input, const std::string& name, int value, int force);
    void SaveDuckingSettings(int input);
    void SetDuckingDefault();
    // The input's last signal presence, 0 or 1 (0 for an input above 5 or before init).
    int GetInputSignalState(unsigned input);
    void ClearInputSignalState(unsigned input);

    int GetModelType() const { return modelType; }

    // The millisecond clock of the ducking thread; wraps at 2^32.
    static uint32_t NowMs();
    static uint32_t ElapsedMs(uint32_t start);

    template <class F>
    auto withRecords(F&& f) -> decltype(f()) {
        std::lock_guard<std::mutex> lock(recordsMutex);
        return f();
    }

    ADCHandle2d adc;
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
    std::unique_ptr<InputHandle_2D> inputHandle;
    std::unique_ptr<OutputHandle_2D> outputHandle;
    std::string uptime;
    std::string dantePlugged = "false";
    std::string volcConnected = "false";
    std::string ampMode = "4 Ohm";
    std::atomic<int> temperature{0};
    std::atomic<int> fsCheckProgress{0};
    std::string token;  // empty while no web login can be granted
    std::mutex settingsMutex;
    UsbUpdateState usbUpdate;
    std::string blink = "disabled";
    std::string danteCard = "2";
    std::atomic<bool> skipSystemReport{false};
    std::atomic<bool> inputChanging{false};
    std::atomic<bool> dspReady{false};
    std::unique_ptr<ApiBroadcaster> broadcaster;
    std::unique_ptr<DuckingProcess> ducking;
    std::atomic<int> modelType{0};  // 0 Z100, 1 Z200

    std::mutex recordsMutex;

private:
    SystemControl();
    // Passwords that older firmware stored in the clear become crypt texts.
    void HashStoredPasswords();
    // The identity, network and serial settings the unit starts with, at debug level.
    void logStartState();
    ~SystemControl();
};

// Brings a database of any older schema to the current one (systemcontrol_upgrade.cpp).
void UpgradeDatabaseSchema();
