#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "control/accountsettings.h"
#include "control/adcreadings.h"
#include "control/crosspointchange.h"
#include "control/devicestate.h"
#include "control/duckingsettings.h"
#include "control/guarded.h"
#include "control/hardware_input_opt.h"
#include "control/hublinks.h"
#include "control/inputsettings.h"
#include "control/mixersettings.h"
#include "control/networksettings.h"
#include "control/outputgroupsetting.h"
#include "control/outputhandle.h"
#include "control/outputsettings.h"
#include "control/policyedit.h"
#include "control/standbydecision.h"
#include "control/standbyevents.h"
#include "control/standbypolicy.h"
#include "control/storedchange.h"
#include "control/systemsettings.h"
#include "control/usbupdatestate.h"
#include "foundation/configsnapshot.h"
#include "foundation/networkinfo.h"
#include "foundation/settingrecords.h"
#include "foundation/sqlite3base.h"

class DuckingProcess;

// The settings hub: every user setting as the text the database holds, the device identity,
// the flags that gate hardware writes and web notifications.
//
// What it reaches outside its layer, it reaches through interfaces it owns (control/hublinks.h:
// the power manager and its request queue and policy, the amplifier's and the input stage's
// switches, the panel LEDs, the maker of the audio chain, the network-audio module, the text
// connections, the web pages, the text servers and the serial port). main connects the board's
// before init(); a unit test connects fakes. Without one (a null pointer) nothing is sent there.
//
// Locking. The records are shared by every thread. Each part keeps its records under its own
// leaf lock (control/guarded.h), as does the device's state; hold one only to copy or change
// its value, never while calling out of the hub (database, hardware, broadcasts, other locks).
// The flags are atomic. `settingsMutex` serialises the store-and-apply of the EQ, filter,
// attenuator, mixer, input, output volume and ducking records; it is taken before the database lock
// and `i2c_mutex`, and never together with the ducking process's lock. `policyMutex` serialises the
// standby and trigger setters, so that the values they tie together change together; it is taken
// before `settingsMutex`.
class SystemControl : public StandbyEvents {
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
    // Store the switch only; the callers start and stop the services. These three: 0, or
    // kNotStored (nothing changed).
    int SetSshEnabled(const std::string& enabled);
    int SetTelnetEnabled(const std::string& enabled);
    // Copies of the records.
    UserRecord GetUserRecord() const;
    SshSetting GetSshSetting() const;
    TelnetSetting GetTelnetSetting() const;
    // Stores the web account's record, then holds it: 0, or kNotStored (nothing changed).
    int SetUserRecord(const UserRecord& user);
    // Holds the record without storing it: what must hold even when the database cannot store
    // it (a failed login's count, the logged-in flag).
    void KeepUserRecord(const UserRecord& user);
    // A web user is logged in.
    bool WebUserLoggedIn() const;

    // Network and serial port (systemcontrol_network.cpp).
    // The network record from the live interface.
    int UpdateNetworkInfo();
    // Copies of the records.
    NetworkInfo GetNetworkInfo() const;
    SerialPortSetting GetSerialPortSetting() const;
    // The address, mask, gateway and DNS server the interface is about to take, in memory only.
    void SetNetworkAddress(const std::string& address, const std::string& netmask,
                           const std::string& gateway, const std::string& dns);
    // Forgets the address while DHCP is about to give a new one, in memory only.
    void ClearNetworkAddress();
    // Switches eth0 to DHCP now, unless the DHCP setting is "on" already.
    void setNetWorkDhcpEnable();
    // "on" or "off", memory only: 0, or -1 for another text.
    int SetDhcpEnabled(const std::string& dhcp);
    // "dhcp" means DHCP on, any other mode off; always 0.
    int SetIpMode(const std::string& mode);
    // True when the text's leading number is one of the serial rates the port offers.
    static bool IsAllowedBaudRate(const std::string& baudRate);
    // True when the serial value's setter would take the text.
    static bool IsAllowedSerialValue(std::string SerialPortSetting::*field,
                                     const std::string& value);
    // Each checks and stores one serial value: 0, or -1 when refused (nothing stored).
    int setSercBaudRate(const std::string& baudRate);
    int setSercDataBits(const std::string& dataBits);
    int setSercParity(const std::string& parity);
    int setSercStopBits(const std::string& stopBits);
    // Each accepted value of the list, in one store: 0, -1 when one was refused (the others
    // are stored), kNotStored (nothing stored).
    using SerialValue = std::pair<std::string SerialPortSetting::*, std::string>;
    int SetSerialValues(const std::vector<SerialValue>& values);
    // The static address, mask, gateway and DNS server, in one store, then in the network
    // record (an empty text leaves its value): 0, or kNotStored.
    int SetStaticAddress(const std::string& address, const std::string& netmask,
                         const std::string& gateway, const std::string& dns);
    // The stored static address, mask, gateway and DNS server; a new device's for one not
    // stored.
    NetworkInfo GetStaticAddress() const;
    // One telnet setting (port, login switch, time-out): 0, or kNotStored.
    int SetTelnetValue(std::string TelnetSetting::*field, const std::string& value);
    // Whether the text connections hear each other's changes: 0, or kNotStored.
    int SetBroadcastEnable(bool on);
    // Seconds an input's clip indication is held, 1..60: 0, -1 for other values, kNotStored.
    int SetClipHoldTime(int seconds);
    // A copy of the options.
    ConfigSetting GetConfigSetting() const;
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
    // Broadcast mode of the text connections (TextAnnouncer); off without any.
    bool BroadcastEnabled();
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
    // first input's mode. The records are the ducking part's, under its own lock.
    // Starts the ducking thread: 1, or 0 when it cannot be started.
    int StartDuckingProcess();
    void SetInputDuckingGain(int input, float attenuation);
    // Each setter stores what it changes in one store before the ducking process takes it:
    // kNotStored (nothing changed) when the database refused it.
    // 0.
    int SetDuckingEnable(int input, int enable, int force);
    // 1 when at least one input's value was stored, else 0.
    int SetDuckingDepth(int input, int value, int force);
    int SetDuckingThreshold(int input, int value, int force);
    int SetDuckingAttackTime(int input, int value, int force);
    int SetDuckingReleaseTime(int input, int value, int force);
    int SetDuckingParameter(int input, const std::string& name, int value, int force);
    // Every input's defaults, in one store: 0, or kNotStored.
    int SetDuckingDefault();
    // Copies of the ducking records: all six, or one input's (empty outside 0..5).
    std::vector<DuckingSetting> GetDuckingSettings();
    DuckingSetting GetDuckingSetting(int input);
    // The input's last signal presence, 0 or 1 (0 for an input above 5 or before init).
    int GetInputSignalState(unsigned input);
    void ClearInputSignalState(unsigned input);

    // Power-on re-application of every stored input, mixer and ducking value, input by input
    // (systemcontrol_reapply.cpp); then the ducking step runs. 0.
    int DuckingInit();
    // How a stored input field reaches the hardware again at every power-on: the step that
    // applies its stored value with force under the lock its setter takes, through the body the
    // setter uses. The table (systemcontrol_input.cpp) names every field once, in the order of
    // the power-on.
    struct InputReach {
        enum class Step {
            // Before the line output of the input's number takes its stored volume.
            BeforeLineVolume,
            AfterLineVolume,
            // The input's re-apply leaves it: the table says how it reaches the unit.
            Elsewhere,
        };
        std::string InputSetting::*field;
        Step step;
        // Null for a field re-applied elsewhere.
        void (*reapply)(SystemControl& hub, int input);
    };
    static const std::vector<InputReach>& inputReaches();

    // Inputs and mixer (systemcontrol_input.cpp, systemcontrol_mixer.cpp). Inputs 0..5 form
    // the pairs 0-1, 2-3, 4-5; a pair whose first input is "stereo" takes gain, mode and
    // ducking changes on both inputs. Only inputs 0..3 have phantom power and a type.
    // Each setter stores what it changes before it applies it: kNotStored (nothing changed,
    // neither the records nor the unit) when the database refused it. A forced re-apply of
    // what is stored stores nothing.
    // -60..10 dB: 1 stored, 0 refused.
    int SetInputGain(int input, float dB, int force);
    // Nonzero mutes; the partner does not follow. 0.
    int SetInputMute(int input, int mute);
    // The same for each input of the list, in one store.
    int SetInputMute(const std::vector<int>& inputs, int mute);
    // "on" or "off"; switched at once, whatever the DSP: 0, or -1 for an input outside 0..3.
    int SetInputPhantomPower(int input, const std::string& power, int force);
    // Memory and the ducking thread's detect threshold: 1, or 0 for an input outside 0..5.
    int SetInputThreshold(int input, float dB, int force);
    // "stereo" or "mono" for both inputs of the pair: 1 stored, 0 refused or unchanged.
    int SetAnalogInputMode(int input, const std::string& mode, int force);
    // "microphone", "balance" or "unbalance": 1 when applied to the DSP, else 0.
    int SetInputAnalogType(int input, const std::string& type, int force);
    // The same for each input of the list, in one store: the result of the last input.
    int SetInputAnalogType(const std::vector<int>& inputs, const std::string& type, int force);
    // The same without force and without writing the gain again.
    int UpdateInputAnalogType(int input, const std::string& type);
    // Inputs counted from 1: the type changes under a fade out and back in. 0, or kNotStored
    // when a change was not stored.
    int SwitchInputAnalogType(const std::vector<int>& inputs, const std::string& type);
    // The same for a type and a phantom power ("on"/"off") at once; an empty text leaves that
    // setting. A phantom change runs inside the input mute cycle: the amplifier, outputs 3 and 4
    // and the input stage silent and input clip detection off (it stays off: the caller turns it
    // on again once the inputs have settled), and waits for the supply to settle.
    int SwitchInputStage(const std::vector<int>& inputs, const std::string& type,
                         const std::string& phantom);
    // Persists input_gain and input_threshold, and for inputs 0..3 input_mode and analog_type:
    // 0, or kNotStored.
    int SaveInputSettings(int input);
    // Copies of the stored input records (inputs 0..5).
    InputSetting GetInputSetting(int input);
    std::vector<InputSetting> GetInputSettings();
    // Whether the pair of the input is stereo (its first input's mode).
    bool InputPairStereo(int input);
    // The flag of a web input change running: the ducking process leaves the input LEDs alone.
    void SetInputChanging(bool changing);
    bool IsInputChanging() const;
    // Crosspoints by masks (bit i input i, bit o mixer output o), stored in one store, then
    // to the DSP. A gain is -60..10 dB: 0, -1 when refused, kNotStored (nothing changed).
    int SetMixerGain(int inputMask, int outputMask, float dB);
    int SetMixerMute(int inputMask, int outputMask, int mute);
    // A gain and a mute at once, in one store (the gain first to the DSP): as SetMixerGain.
    int SetMixerCrosspoints(const CrosspointChange& change);
    // 0, or kNotStored.
    int SaveMixerSettings(int input, int mixerOutput);
    // Mixer output pair 0, 1 or 2: even outputs take inputs 0, 2, 4, odd ones 1, 3, 5, in one
    // store. 0, or kNotStored.
    int SetMixerDefault(int pair);
    // The same for each pair of the list, in one store.
    int SetMixerDefault(const std::vector<int>& pairs);
    // A copy of one crosspoint's text; empty outside 0..5.
    std::string GetMixerGain(int input, int mixerOutput);
    std::string GetMixerMute(int input, int mixerOutput);
    // A copy of every mixer output's record.
    std::vector<MixerSetting> GetMixerSettings();
    // The linear (8.24) level of audio_signal_detect_level.
    int32_t GetSignalDetectThreshold();

    // Output processing (systemcontrol_output.cpp). Outputs 0..5, EQ bands 0..4. Each setter
    // stores what it changes in one store before it applies it: kNotStored (nothing changed)
    // when the database refused it.
    // Key "enabled", "freq", "quratio" or "gain": 1 stored (and applied), 0 refused.
    int SetOutputEQ(int output, int band, const std::string& key, const std::string& value);
    int UpdateOutputEqInfo(int output, int band, const std::string& key, const std::string& value);
    int ApplyOutputEqBand(int output, int band);
    // The output's five bands back to their defaults: 1, or 0 for an output outside 0..5.
    int ApplyOutputEq(int output);
    // One band column in the database, then in memory; the caller holds settingsMutex. 0 (also
    // for a band or column there is not), or kNotStored.
    int SetEqBandField(int output, int band, const std::string& column, const std::string& value);
    // Key "enabled", "slope", "freq" or "gain": 1 stored and applied, 0 refused or unchanged.
    int SetOutputHpbf(int output, const std::string& key, const std::string& value);
    int SetOutputLpbf(int output, const std::string& key, const std::string& value);
    // The filter back to its defaults. 0.
    int SaveOutputHpf(int output);
    int SaveOutputLpf(int output);
    // 0..30 ms: 1 stored, 0 refused or unchanged.
    int SetOutputDelay(int output, float ms);
    // -80..0 dB: 1 stored, 0 refused or unchanged (the DSP is written either way).
    int SetOutputAttenuator(int output, float dB);
    // 1, or 0 for an output outside 0..5.
    int SetOutputAttenuatorMute(int output, int mute);
    // The trigger's whole-device mute (1) or its release (0): every output muted in the DSP
    // over its own mute, which stays stored as it is; releasing writes the stored mutes again.
    // While it holds, the outputs' mute changes are stored but the DSP keeps them muted.
    void SetDeviceMute(int status);
    // -80..0 dB to the DSP, not stored. 0.
    int SetOutputLimiter(int output, float dB);
    // Every stored output value to the DSP at power-on. 1.
    int OutputAdjustmentsInit();
    // The outputs' records from the database, as at start-up.
    void LoadOutputSettings();
    // Copies of the outputs' records (outputs 0..5).
    OutputSetting GetOutputSetting(int output);
    std::vector<OutputSetting> GetOutputSettings();
    OtherOutputSetting GetOtherOutputSetting(int output);
    std::vector<OtherOutputSetting> GetOtherOutputSettings();
    std::vector<OutputGroupSetting> GetOutputGroups();
    // At power-on each output group's volume goes back to its turn-on volume: the groups' gain
    // offsets, in group order.
    std::vector<std::string> TurnOnOutputGroups();

    // Volume and the VolC accessory (systemcontrol_volume.cpp).
    // -108.52..0 dB: 0, -1 when refused, kNotStored when not stored (nothing changed).
    int SetOutputVolume(int output, float dB);
    // The same for each output of the list, in one store.
    int SetOutputVolume(const std::vector<int>& outputs, float dB);
    // The volume of each output of the list and its unmute, in one store: as SetOutputVolume.
    int SetOutputVolumeUnmuted(const std::vector<int>& outputs, float dB);
    // At power-on: the output's held volume to the DSP, stored as its "%f" text. A store that
    // fails is logged, and the volume applied all the same. A held text that is no number counts
    // as the output's default; one out of range is left.
    void ReapplyOutputVolume(int output);
    // The amplifier volume step, clamped to 0..100; step 0 mutes. 0, or kNotStored when the
    // mute was not stored (nothing changed).
    int SetSystemVolume(int step);
    // The same for the VolC knob: announced on the text connections, never stored. 0.
    int SetSystemVolumeByVolc(int step);
    void RestoreSystemVolumeAfterVolcRemoval();
    // The nearest step of the volume table; a tie goes to the lower step.
    static int FindVolumeStep(float dB);
    // An output group's volume as OutputHandle::SetOutPutVolume takes it, straight to the
    // signal processor whether or not it is ready (the microphone set-up): nothing stored. 0.
    int WriteOutputGroupVolume(int group, const std::string& level);
    // 1, 0 for an output outside 0..5, or kNotStored.
    int SetOtherOutputMute(int output, int mute);
    // The same for each output of the list, in one store.
    int SetOtherOutputMute(const std::vector<int>& outputs, int mute);
    // "stereo" or "mono", stored for both outputs of the pair of `output`: 1, 0 when refused,
    // or kNotStored.
    int SetOtherOutputMode(int output, const std::string& mode);
    // Which mute the front panel's mute LED shows after a change of an amplifier output's mute
    // (outputs 0 and 1; the others have no LED). The callers show the amplifier differently:
    enum class MuteLed {
        // A change that names its outputs (the text commands, the volume step): the mute it set.
        Named,
        // The power-on and the web output page show the amplifier as a whole: lit only while
        // both amplifier outputs are muted.
        BothMuted,
        // The web volume page shows speaker lines: a bridged amplifier (70 V, 100 V) or a stereo
        // pair is one line, whose mute is the one set; two single channels light it only while
        // both are muted.
        SpeakerLine,
    };
    // 1 lit or 0 dark by the rule, once the mute has been set.
    int MuteLedState(MuteLed rule, int mute);
    // That on the LED after a change of the output's mute; outputs above 1 leave it.
    void ShowMuteLed(int output, MuteLed rule, int mute);

    // Standby, trigger and power (systemcontrol_power.cpp).
    int TriggerInputActive();
    int TriggerStandbyActive();
    int TriggerMuteActive();
    // How a stored change of a policy field reaches the unit, by the column of the field a
    // setter is named for: at once, once the setter has stored it with every value tied to it,
    // and again at every power-on. The table names every field of the standby records and the
    // system row's trigger and standby fields once.
    struct PolicyReach {
        const char* column;
        // Empty: the unit reads the value where it counts.
        std::optional<StandbyCause> now;
        // Null: the power-on does nothing for it.
        void (SystemControl::*atPowerOn)();
    };
    static const std::vector<PolicyReach>& policyReaches();
    // At every power-on, once the amplifier's mode is set: what the stored policy asks of the
    // unit as it comes on.
    void reapplyPolicy();
    // Each setter stores every value it changes in one store; kNotStored when that store
    // failed, and then nothing changed, neither the records nor the unit.
    // "no", "NO", "nc" or "NC", stored in lower case; others are ignored. 0.
    int SetTriggerMode(const std::string& mode);
    // 1 changed, 0 refused or unchanged.
    int SetTriggerOperation(const std::string& operation);
    // 0.
    int SetTrigger(const std::string& value);
    // "enabled" or "disabled": 0, -1 refused or unchanged, kNotStored.
    int SetNetworkStandby(const std::string& value);
    // When the text commands' standby mode follows a low-power standby switched off: with the
    // standby values, or stored "Off" again even when the standby already was off (the web
    // page's switch, a second store).
    enum class ModeFollows : uint8_t { Values, Always };
    int SetLowPowerStandby(const std::string& value);
    int SetLowPowerStandby(const std::string& value, ModeFollows follows);
    // Minutes (the leading whole number): 0, or -1 for a text that is no number.
    int SetNetworkStandbyTime(const std::string& minutes);
    int SetLowPowerStandbyTime(const std::string& minutes);
    // 0.
    int SetAutoStandby(const std::string& value);
    // 0..240 minutes: 1 changed, 0 otherwise.
    int SetAutoStandbyTime(const std::string& minutes);
    // 0.
    int SetAudioSignalDetect(const std::string& value);
    int SetAudioSignalDetectLevel(const std::string& level);
    int SetStandbyApiPwctrl(const std::string& value);
    int SetStandbyApiMode(const std::string& mode);
    // What every setter returns when the database refused its store (nothing changed), and
    // only then: its other refusals have other results.
    static constexpr int kNotStored = -2;
    std::string GetStandbyApiMode();
    // The text commands' standby mode "Eco", "Net" or "Off", with the standby it selects, in
    // one store: 0, -1 for another mode, or kNotStored (nothing changed).
    int SetStandbyMode(const std::string& mode);
    // The stored text of the trigger or standby setting the text commands name by the word
    // ("Trigger", "StbyMode", ...); empty for another word.
    std::string GetSettingByWord(const std::string& word);
    // Copies of the standby records.
    StandbySetting GetStandbySetting();
    StandbyApiSetting GetStandbyApiSetting();
    // The trigger's effect applied anew, as its contact type may have changed: the text, web
    // and factory setters of the trigger's mode call it once they are done.
    void ReconsiderTrigger();
    // What the power manager reports to the policy (control/standbyevents.h).
    void TriggerEdge() override;
    void SignalReport(bool present) override;
    void CountdownExpired(bool signalPresent) override;
    void Startup() override;
    void PoweredOn() override;
    WakeSources WakeSourcesWanted() override;
    bool LowPowerTriggerHolds() override;
    // Nonzero powers on, 0 off, on the calling thread: the sequence's result.
    int powerControlInterface(int on);
    // Powers off and reboots: the reboot command's exit status.
    int rebootDevice();
    // Factory reset: powers off, removes the login user, wipes the user data, reboots. 0.
    int resetDevice();
    void SetDantePlugged(int plugged);

    // Firmware update (systemcontrol_update.cpp). Installs the uploaded file "/tmp/" + name
    // (a plain file name) and restarts the device: 0 once the restart has begun; on the newer
    // platform the installer's result (0 for success, the caller restarts). Otherwise the
    // unit may power on again.
    int firmwareUpdate(const std::string& name);
    void UpdateDanteCardState();

    // What makes the LED thread blink the whole front panel (systemcontrol_panel.cpp): the
    // blink setting ("enabled" blinks; the text is kept as given, in memory only) and the
    // firmware update's upgrading flag (1 blinks). Each wakes the LED thread.
    void SetBlink(const std::string& text);
    void SetUpgrading(int upgrading);

    int GetModelType() const { return modelType; }
    // A copy of the system row (the identity, the volume step, the countdown and the trigger).
    SystemSetting GetSystemSetting();
    // The record takes what flash now holds; the database keeps its own.
    void UpdateSerialNumber(const std::string& serialNumber);
    void UpdateMacAddress(const std::string& address);

    // What the hub reaches outside its layer: main connects the board's before init(), a unit
    // test its fakes. The network-audio module follows once it has had its power-up pulse.
    void connect(const HubLinks& links);
    void connectDante(DanteModule* module);
    // The audio chain's objects: init() makes them with the links' maker, a unit test gives its
    // own (or none). The old ducking process ends before the handles it used go.
    void SetAudioChain(std::unique_ptr<OutputHandle> output,
                       std::unique_ptr<HARDWARE_INPUT_OPT> input,
                       std::unique_ptr<DuckingProcess> duckingProcess);
    // The network-audio module: null until start-up has handed it over.
    DanteModule* GetDanteModule();

    // The layers around the hub as the other layers reach them (systemcontrol_links.cpp), each
    // as its interface describes it. Without a link nothing is sent, and a reading is false or 0.
    bool IsPowerOn();
    bool IsAmpProtected();
    int device_poweron();
    int device_poweroff();
    void sendEvent(int state);
    void setAmpMute(int mute);
    void setAmpOutputMute(int mute);
    void muteoutput(int mute);
    bool GetVolcConnected();
    void SetAmpPhantomPower(int input, int on);
    int GetAmpPhantomPower();
    void SetClipDetectEnable(bool on);
    void clearClipChannel(unsigned input);
    void SetLedState(int slot, int value);
    void Announce(const std::string& line);
    void CloseTelnetConnections();
    void SendFactoryReply(const std::string& text);
    void ReportTriggerIn();
    void ReportSwitchMode(int code);

    // The device's state besides its settings (systemcontrol_devicestate.cpp).
    // Set while the signal processor takes writes: from the end of the power-on's DSP start to
    // the power-off.
    bool IsDspReady() const;
    void SetDspReady(bool ready);
    // A web request for a power change skips the one system report that would show the old
    // state: the next TakeSkippedSystemReport is true, the one after false again.
    void SkipNextSystemReport();
    bool TakeSkippedSystemReport();
    // The last temperature the monitoring reported, in degrees Celsius.
    int GetReportedTemperature() const;
    void SetReportedTemperature(int degrees);
    // The file system check's progress in percent.
    int GetFsCheckProgress() const;
    void SetFsCheckProgress(int percent);
    DeviceState GetDeviceState() const;
    void SetAmpMode(const std::string& mode);
    void SetVolcConnected(bool connected);
    UsbUpdateState GetUsbUpdateState() const;
    // f(UsbUpdateState&) under the state's own lock: its result.
    template <class F>
    auto changeUsbUpdateState(F&& f) -> decltype(f(std::declval<UsbUpdateState&>())) {
        return usbUpdate.write(std::forward<F>(f));
    }

    // The restore of a configuration file (systemcontrol_restore.cpp): each section that the
    // database's checks take (Sqlite3Base::restore...) is stored, all in one transaction, and
    // only then taken by the records; the serial port section also reopens the port. Call it
    // without settingsMutex and policyMutex, which it takes.
    enum class RestoreResult {
        Restored,     // every section
        SomeRefused,  // the sections the checks took; the refused ones keep their values
        Refused,      // a section was refused where all were asked for: nothing changed
        NotStored,    // the database refused to store them: nothing changed
    };
    // With `whole`, one refused section refuses them all.
    RestoreResult RestoreConfiguration(const ConfigSnapshot& snapshot, bool whole);
    // One section alone: 0, or -1 when refused or not stored (nothing changed).
    int RestoreSection(const SystemSetting& section);
    int RestoreSection(const StandbySetting& section);
    int RestoreSection(const std::vector<InputSetting>& section);
    int RestoreSection(const std::vector<OtherOutputSetting>& section);
    int RestoreSection(const std::vector<MixerSetting>& section);
    int RestoreSection(const std::vector<OutputSetting>& section);
    int RestoreSection(const std::vector<DuckingSetting>& section);
    int RestoreSection(const SshSetting& section);
    int RestoreSection(const TelnetSetting& section);
    int RestoreSection(const SerialPortSetting& section);

    std::mutex settingsMutex;
    std::mutex policyMutex;

private:
    SystemControl();

    // A serial value that meets its rule is stored: 0, or -1 (logged).
    int setSerial(std::string SerialPortSetting::*field, const std::string& value,
                  const char* setter);

    // The signal processor and the input stage: null before init().
    OutputHandle* GetOutputHandle();
    HARDWARE_INPUT_OPT* GetInputHandle();
    // The signal processor while it is ready for writes, else null.
    OutputHandle* readyDsp();
    // The text to every web client.
    void pushToWeb(const std::string& text);
    // A section that the database's checks take, into the restore's change: false when it is
    // refused.
    bool addRestored(StoredChange& change, const SystemSetting& section);
    bool addRestored(StoredChange& change, const StandbySetting& section);
    bool addRestored(StoredChange& change, const std::vector<InputSetting>& section);
    bool addRestored(StoredChange& change, const std::vector<OtherOutputSetting>& section);
    bool addRestored(StoredChange& change, const std::vector<MixerSetting>& section);
    bool addRestored(StoredChange& change, const std::vector<OutputSetting>& section);
    bool addRestored(StoredChange& change, const std::vector<DuckingSetting>& section);
    bool addRestored(StoredChange& change, const SshSetting& section);
    bool addRestored(StoredChange& change, const TelnetSetting& section);
    bool addRestored(StoredChange& change, const SerialPortSetting& section);
    // Stores the restore's change, and reopens the serial port when it holds its section: false
    // when not stored.
    bool commitRestored(StoredChange& change, bool serialPort);
    template <class Section>
    int restoreOne(const Section& section);

    // The bodies of the input, mixer and output setters, for a caller that holds
    // settingsMutex.
    int setInputMuteLocked(const std::vector<int>& inputs, int mute);
    // Forced (the power-on): applied even when its text could not be stored.
    int setInputGainLocked(int input, float dB, bool force);
    // 1 changed, 0 unchanged, kNotStored.
    int setAnalogInputModeLocked(int input, const std::string& mode, int force);
    // The type of each input of the list in one store, then applied to each that changed (each
    // when forced): the last input's result, or kNotStored.
    int setInputAnalogTypeLocked(const std::vector<int>& inputs, const std::string& type, int force,
                                 bool update);
    // The type of each input of the list that does not hold it, in one store: false when not
    // stored.
    bool storeAnalogTypes(const std::vector<int>& inputs, const std::string& type);
    // The type's settings to the input stage and the DSP while it is ready: 1 applied, else 0.
    int applyAnalogType(int input, const std::string& type, bool update);
    // The input mute cycle's start and end around a phantom power change.
    void beginInputMuteCycle();
    void endInputMuteCycle();
    // The change's crosspoints, stored, then to the DSP: 0, or -1 when refused or not stored.
    int setMixerCrosspointsLocked(const CrosspointChange& change);
    // The changes in one store: false when not stored.
    bool storeCrosspoints(const std::vector<CrosspointChange>& changes);
    void applyCrosspoints(const CrosspointChange& change);
    // The volume to the DSP while it is ready.
    void setOutputVolumeLocked(int output, float dB);
    // After a stored volume change of the outputs: the web page learns of it once.
    void pushVolumeChange(const std::vector<int>& outputs, float dB);
    // The outputs' mute columns, stored, then to the DSP: false when not stored.
    bool setOtherOutputMuteLocked(const std::vector<int>& outputs, int mute);
    bool storeOutputMutes(const std::vector<int>& outputs, int mute);
    void writeOutputMuteLocked(int output, int mute);
    int setOutputAttenuatorLocked(int output, float dB);
    int setOutputAttenuatorMuteLocked(int output, int mute);
    // The output's stored level to the DSP with the mute, or muted while the device mute holds.
    void writeAttenuatorLocked(int output, int mute);
    int updateOutputEqInfoLocked(int output, int band, const std::string& key,
                                 const std::string& value);
    void applyOutputEqBandLocked(int output, int band);
    int setOutputFilter(int output, bool highPass, const std::string& key,
                        const std::string& value);
    void applyOutputFilter(int output, bool highPass);
    int resetOutputFilter(int output, bool highPass);
    // After a pair's mode changed: the first input of each stereo pair gives both its ducking
    // values.
    void reapplyStereoDucking();
    // The ducking setters' bodies, for a caller that holds the ducking process's lock.
    int setDuckingEnableLocked(int input, int enable, int force);
    int setDuckingParameterLocked(int input, const std::string& name, int value, int force);
    // DuckingInit's steps for one input.
    void reapplyInput(int input);
    void reapplyInputFields(int input, InputReach::Step step);
    void reapplyDucking(int input);
    void reapplyMixerRow(int mixerOutput);
    // The identity, network and serial settings the unit starts with, at debug level.
    void logStartState();
    ~SystemControl();

    // A change of the standby policy on the records as they are.
    PolicyEdit policyEdit();
    // The policy as it is held, for a change stored without an edit.
    PolicyStep heldPolicy();
    // The unit follows the stored change of the field (policyReaches).
    template <class Record>
    void reachPolicy(std::string Record::*field, const PolicyStep& step);
    // The policy as it is held now.
    StandbyPolicyState heldStandbyState();
    // What the policy decides for the cause, run: power requests to the queue, the rest to the
    // power manager.
    void decideAndRun(StandbyCause cause, const StandbyPolicyState& before,
                      const StandbyPolicyState& now, bool signalPresent = false);
    void decideAndRun(StandbyCause cause, bool signalPresent = false);
    // The trigger's mute, for a unit that comes on with the input active.
    void applyTriggerMuteAtPowerOn();

    InputSettings inputSettings;
    OutputSettings outputSettings;
    DuckingSettings duckingSettings;
    AccountSettings accounts;
    NetworkSettings networkSettings;
    MixerSettings mixer;
    SystemSettings systemSettings;
    StandbyPolicy standbyPolicy;
    // The policy's words as last read, read again only when one of their records has changed:
    // the ducking pass reports its signal 100 times a second.
    struct HeldStandbyState {
        std::mutex mutex;
        uint64_t systemSeen = 0;
        uint64_t standbySeen = 0;
        StandbyPolicyState state;
    } heldStandby;

    // The unit tests' way to states that no setter makes.
    friend struct HubParts;
    // The power-on's preset start and the ducking thread use the handles the hub owns.
    friend class ConfigPageHandle;
    friend class DuckingProcess;

    // The links (connect), the audio chain (init) and the device's state.
    HubLinks links;
    std::unique_ptr<AdcReadings> adc;
    std::unique_ptr<HARDWARE_INPUT_OPT> inputHandle;
    std::unique_ptr<OutputHandle> outputHandle;
    std::unique_ptr<DuckingProcess> ducking;
    std::atomic<bool> dspReady{false};
    std::atomic<bool> skipSystemReport{false};
    std::atomic<int> temperature{0};
    std::atomic<int> fsCheckProgress{0};
    std::atomic<int> modelType{0};  // 0 Z100, 1 Z200
    Guarded<DeviceState> device;
    Guarded<UsbUpdateState> usbUpdate;
    // The uptime last read, for when it cannot be read.
    Guarded<std::string> uptime;
};

// Brings a database of any older schema to the current one (systemcontrol_upgrade.cpp).
void UpgradeDatabaseSchema();

// The hub, as the layers above it reach it.
inline SystemControl& hub() {
    return SystemControl::getInstance();
}
