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

#include "control/accountscontrol.h"
#include "control/accountsettings.h"
#include "control/adcreadings.h"
#include "control/boardreports.h"
#include "control/crosspointchange.h"
#include "control/devicecontrol.h"
#include "control/devicestate.h"
#include "control/duckingcontrol.h"
#include "control/duckingsettings.h"
#include "control/fieldreach.h"
#include "control/guarded.h"
#include "control/hardware_input_opt.h"
#include "control/hubfaces.h"
#include "control/hublinks.h"
#include "control/inputscontrol.h"
#include "control/inputsettings.h"
#include "control/mixercontrol.h"
#include "control/mixersettings.h"
#include "control/networkcontrol.h"
#include "control/networksettings.h"
#include "control/notstored.h"
#include "control/outputhandle.h"
#include "control/outputscontrol.h"
#include "control/outputsettings.h"
#include "control/policyedit.h"
#include "control/poweronsteps.h"
#include "control/standbycontrol.h"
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
class SystemControl : public StandbyEvents,
                      public InputsControl,
                      public OutputsControl,
                      public MixerControl,
                      public DuckingControl,
                      public StandbyControl,
                      public AccountsControl,
                      public NetworkControl,
                      public DeviceControl,
                      public PowerOnSteps,
                      public BoardReports {
public:
    static SystemControl& getInstance();

    // Start-up (systemcontrol_startup.cpp): called once by main before its threads start.
    int init();
    // The defaults, the database's schema, upgrades and default rows, then the stored settings.
    int LoadSettings();
    // modelType from the model strap; unchanged when the strap cannot be read.
    void VelmorModelCheck();
    // Fills the web page's hidden model element with the model of the strap, unless it names a
    // model already: true when the page was read (and, if changed, written).
    bool modifyHtmlFile(const std::string& path);
    // The work of SIGTERM and SIGUSR1, on the thread that SignalRelay runs.
    void HandleSignal(int signal);

    void CreateSystemUser(const std::string& userName, const std::string& passwordHash);
    // Points the "Match User" line after the marker at the user: false when the configuration
    // could not be read or written.
    bool ModifySystemUserSSHConfig(const std::string& userName);

    // The address, mask, gateway and DNS server the interface is about to take, in memory only.
    void SetNetworkAddress(const std::string& address, const std::string& netmask,
                           const std::string& gateway, const std::string& dns);

    // The web pages are shown the firmware update's state again while a web user is logged in.
    void notifyWebUpdateStatus();
    static std::string FormatUptime(int seconds);

    // Ducking (systemcontrol_ducking.cpp). Inputs 0..5; a stereo pair's settings follow its
    // first input's mode. The records are the ducking part's, under its own lock.
    void SetInputDuckingGain(int input, float attenuation);

    // How a stored input field reaches the unit, after its setter's change and again at every
    // power-on: from the input's record, under the locks the step takes itself (settingsMutex;
    // a pair's mode then the ducking process's alone), so a setter runs it once its change is
    // stored and settingsMutex released. The table (systemcontrol_input.cpp) names every field
    // once, in the order of the power-on.
    struct InputApply {
        enum class Step {
            // Before the line output of the input's number takes its stored volume.
            BeforeLineVolume,
            AfterLineVolume,
            // The input's re-apply leaves it: the table says how it reaches the unit.
            Elsewhere,
        };
        Step step;
        // 1 when the unit took the stored value, 0 when it did not (a text it cannot apply, the
        // DSP not ready), kNotStored when the text it stores for one that is none was refused.
        // Null for a field applied elsewhere.
        int (*apply)(SystemControl& hub, int input);
    };
    using InputReach = FieldReach<InputSetting, InputApply>;
    static const std::vector<InputReach>& inputReaches();

    // "on" or "off"; switched at once, whatever the DSP: 0, or -1 for an input outside 0..3.
    int SetInputPhantomPower(int input, const std::string& power, int force);
    bool IsInputChanging() const;

    // How a stored output field reaches the DSP, after its setter's change and again at every
    // power-on: from the records, under settingsMutex, to the DSP while it is ready. A stored
    // number that is none counts as its default; `numbers` notes it. The tables
    // (systemcontrol_output.cpp) name every field of an output's record and of a band's once, in
    // the order of the power-on, which applies an output's bands after its own fields.
    using OutputReach = FieldReach<OutputSetting, void (*)(SystemControl& hub, OutputHandle& dsp,
                                                           int output, StoredNumbers& numbers)>;
    using BandReach =
        FieldReach<EqBandSetting, void (*)(SystemControl& hub, OutputHandle& dsp, int output,
                                           int band, StoredNumbers& numbers)>;
    static const std::vector<OutputReach>& outputReaches();
    static const std::vector<BandReach>& bandReaches();
    // At power-on each output group's volume goes back to its turn-on volume: the groups' gain
    // offsets, in group order.
    std::vector<std::string> TurnOnOutputGroups();

    // Standby, trigger and power (systemcontrol_power.cpp).
    int TriggerInputActive();
    int TriggerMuteActive();
    // How a stored change of a policy field reaches the unit: at once, once the setter has
    // stored it with every value tied to it, and again at every power-on. A table for each of
    // the system row (its trigger and standby fields), the standby record and the standby API
    // record (systemcontrol_power.cpp) names every policy field of its record once.
    struct PolicyEffect {
        // Empty: the unit reads the value where it counts.
        std::optional<StandbyCause> now;
        // Null: the power-on does nothing for it.
        void (SystemControl::*atPowerOn)();
    };
    template <class Record>
    using PolicyReach = FieldReach<Record, PolicyEffect>;
    template <class Record>
    static const std::vector<PolicyReach<Record>>& policyReaches();
    void UpdateDanteCardState();

    // The hub's faces, as main hands them to the ports.
    HubFaces faces();

    // What the hub reaches outside its layer: main connects the board's before init(), a unit
    // test its fakes. The network-audio module follows once it has had its power-up pulse.
    void connect(const HubLinks& links);
    void connectDante(DanteModule* module);
    // Installs the audio chain's objects: init() those the links' maker makes, a unit test its
    // own (or none). The old ducking process ends before the handles it used go.
    void SetAudioChain(std::unique_ptr<OutputHandle> output,
                       std::unique_ptr<HARDWARE_INPUT_OPT> input,
                       std::unique_ptr<DuckingProcess> duckingProcess);

    void CloseTelnetConnections();
    void SendFactoryReply(const std::string& text);

    void SetFsCheckProgress(int percent);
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

    std::mutex settingsMutex;
    std::mutex policyMutex;

private:
    // The interfaces the hub implements, reached through them alone: the ports through faces(),
    // the board's parts through the interfaces they are given.

    // The faces the ports are given (control/hubfaces.h), each as its header describes it.
    // InputsControl
    int GetInputSignalState(unsigned input) override;
    void ClearInputSignalState(unsigned input) override;
    int SetInputGain(int input, float dB, int force) override;
    int SetInputMute(const std::vector<int>& inputs, int mute) override;
    int SetAnalogInputMode(int input, const std::string& mode, int force) override;
    int SetInputAnalogType(int input, AnalogType type, int force) override;
    int SetInputAnalogType(const std::vector<int>& inputs, AnalogType type, int force) override;
    int SwitchInputAnalogType(const std::vector<int>& inputs, AnalogType type) override;
    int SwitchInputStage(const std::vector<int>& inputs, std::optional<AnalogType> type,
                         std::optional<OnOff> phantom) override;
    int SaveInputSettings(int input) override;
    InputSetting GetInputSetting(int input) override;
    std::vector<InputSetting> GetInputSettings() override;
    bool InputPairStereo(int input) override;
    void SetInputChanging(bool changing) override;
    void SetAmpPhantomPower(int input, int on) override;
    int GetAmpPhantomPower() override;
    void SetClipDetectEnable(bool on) override;
    void clearClipChannel(unsigned input) override;
    // OutputsControl
    int SetOutputEQ(int output, int band, const std::string& key,
                    const std::string& value) override;
    int UpdateOutputEqInfo(int output, int band, const std::string& key,
                           const std::string& value) override;
    int ApplyOutputEqBand(int output, int band) override;
    int ApplyOutputEq(int output) override;
    int SetOutputHpbf(int output, const std::string& key, const std::string& value) override;
    int SetOutputLpbf(int output, const std::string& key, const std::string& value) override;
    int SaveOutputHpf(int output) override;
    int SaveOutputLpf(int output) override;
    int SetOutputNumber(int output, const SettingField<OutputSetting>& field, float value) override;
    int SetOutputAttenuator(int output, float dB) override;
    int SetOutputAttenuatorMute(int output, int mute) override;
    OutputSetting GetOutputSetting(int output) override;
    std::vector<OutputSetting> GetOutputSettings() override;
    OtherOutputSetting GetOtherOutputSetting(int output) override;
    std::vector<OtherOutputSetting> GetOtherOutputSettings() override;
    int SetOutputVolume(int output, float dB) override;
    int SetOutputVolume(const std::vector<int>& outputs, float dB) override;
    int SetOutputVolumeUnmuted(const std::vector<int>& outputs, float dB) override;
    int SetSystemVolume(int step) override;
    int WriteOutputGroupVolume(int group, float dB) override;
    int SetOtherOutputMute(int output, int mute) override;
    int SetOtherOutputMute(const std::vector<int>& outputs, int mute) override;
    int SetOtherOutputMode(int output, const std::string& mode) override;
    void ShowMuteLed(int output, MuteLed rule, int mute) override;
    void setAmpMute(int mute) override;
    void setAmpOutputMute(int mute) override;
    void muteoutput(int mute) override;
    // MixerControl
    int SetMixerGain(int inputMask, int outputMask, float dB) override;
    int SetMixerMute(int inputMask, int outputMask, int mute) override;
    int SetMixerCrosspoints(const CrosspointChange& change) override;
    int SetMixerDefault(const std::vector<int>& pairs) override;
    std::string GetMixerGain(int input, int mixerOutput) override;
    std::string GetMixerMute(int input, int mixerOutput) override;
    std::vector<MixerSetting> GetMixerSettings() override;
    // DuckingControl
    int SetDuckingEnable(int input, int enable, int force) override;
    int SetDuckingParameter(int input, const std::string& name, int value, int force) override;
    int SetDuckingDefault() override;
    std::vector<DuckingSetting> GetDuckingSettings() override;
    DuckingSetting GetDuckingSetting(int input) override;
    // StandbyControl
    int TriggerStandbyActive() override;
    int SetTriggerMode(const std::string& mode) override;
    int SetTriggerOperation(const std::string& operation) override;
    int SetTrigger(const std::string& value) override;
    int SetNetworkStandby(const std::string& value) override;
    int SetLowPowerStandby(const std::string& value) override;
    int SetLowPowerStandby(const std::string& value, ModeFollows follows) override;
    int SetNetworkStandbyTime(const std::string& minutes) override;
    int SetLowPowerStandbyTime(const std::string& minutes) override;
    int SetAutoStandby(const std::string& value) override;
    int SetAutoStandbyTime(const std::string& minutes) override;
    int SetAudioSignalDetect(const std::string& value) override;
    int SetAudioSignalDetectLevel(const std::string& level) override;
    int SetStandbyApiPwctrl(const std::string& value) override;
    std::string GetStandbyApiMode() override;
    int SetStandbyMode(const std::string& mode) override;
    std::string GetSettingByWord(const std::string& word) override;
    StandbySetting GetStandbySetting() override;
    void ReconsiderTrigger() override;
    int powerControlInterface(int on) override;
    int rebootDevice() override;
    int resetDevice() override;
    bool IsPowerOn() override;
    bool IsAmpProtected() override;
    int device_poweron() override;
    int device_poweroff() override;
    void sendEvent(int state) override;
    // AccountsControl
    int setDeviceName(const std::string& name) override;
    bool IsSystemUserExist(const std::string& userName) override;
    void CheckUserAndPassword(const std::string& userName,
                              const std::string& passwordHash) override;
    void ModifySystemUserPassword(const std::string& userName,
                                  const std::string& passwordHash) override;
    void DeleteSystemUser(const std::string& userName) override;
    int SetSshEnabled(const std::string& enabled) override;
    int SetTelnetEnabled(const std::string& enabled) override;
    UserRecord GetUserRecord() const override;
    SshSetting GetSshSetting() const override;
    TelnetSetting GetTelnetSetting() const override;
    int SetUserRecord(const UserRecord& user) override;
    void KeepUserRecord(const UserRecord& user) override;
    bool WebUserLoggedIn() const override;
    // NetworkControl
    int UpdateNetworkInfo() override;
    NetworkInfo GetNetworkInfo() const override;
    SerialPortSetting GetSerialPortSetting() const override;
    void ClearNetworkAddress() override;
    void setNetWorkDhcpEnable() override;
    int SetDhcpEnabled(const std::string& dhcp) override;
    int SetIpMode(const std::string& mode) override;
    int SetSerialValues(const std::vector<SerialValue>& values) override;
    int SetStaticAddress(const std::string& address, const std::string& netmask,
                         const std::string& gateway, const std::string& dns) override;
    NetworkInfo GetStaticAddress() const override;
    int SetTelnetValue(std::string TelnetSetting::*field, const std::string& value) override;
    int SetBroadcastEnable(bool on) override;
    int SetClipHoldTime(int seconds) override;
    ConfigSetting GetConfigSetting() const override;
    void ApplySerialPortSettings() override;
    int NotifyWebPageOnChange(Concern concern) override;
    // DeviceControl
    int GetTemperature() override;
    std::string GetUptime() override;
    int firmwareUpdate(const std::string& name) override;
    void SetBlink(const std::string& text) override;
    void SetUpgrading(int upgrading) override;
    int GetModelType() const override { return modelType; }
    SystemSetting GetSystemSetting() override;
    void UpdateSerialNumber(const std::string& serialNumber) override;
    void UpdateMacAddress(const std::string& address) override;
    DanteModule* GetDanteModule() override;
    bool GetVolcConnected() override;
    void SetLedState(int slot, int value) override;
    bool IsDspReady() const override;
    void SkipNextSystemReport() override;
    bool TakeSkippedSystemReport() override;
    int GetReportedTemperature() const override;
    int GetFsCheckProgress() const override;
    DeviceState GetDeviceState() const override;
    UsbUpdateState GetUsbUpdateState() const override;
    // The hardware's interfaces (control/poweronsteps.h, control/boardreports.h).
    // PowerOnSteps
    int StartDuckingProcess() override;
    void SetDspReady(bool ready) override;
    bool ReloadDspEveryPower() override;
    int OutputAdjustmentsInit() override;
    void ReapplyOutputVolume(int output) override;
    int DuckingInit() override;
    void reapplyPolicy() override;
    void SetDantePlugged(int plugged) override;
    int MuteLedState(MuteLed rule, int mute) override;
    int SetOutputLimiter(int output, float dB) override;
    void SetDeviceMute(int status) override;
    // BoardReports
    void notifyWebGroup(Concern concern) override;
    void notifyWebMessage(const std::string& text) override;
    int NotifyPowerStatus(int on) override;
    int NotifyTemperature() override;
    void SetReportedTemperature(int degrees) override;
    void Announce(const std::string& line) override;
    void SetVolcConnected(bool connected) override;
    int SetSystemVolumeByVolc(int step) override;
    void RestoreSystemVolumeAfterVolcRemoval() override;
    void SetAmpMode(const std::string& mode) override;
    void ReportSwitchMode(int code) override;
    void ReportTriggerIn() override;
    // What the power manager reports to the policy (control/standbyevents.h).
    void TriggerEdge() override;
    void SignalReport(bool present) override;
    void CountdownExpired(bool signalPresent) override;
    void Startup() override;
    void PoweredOn() override;
    WakeSources WakeSourcesWanted() override;
    bool LowPowerTriggerHolds() override;
    int32_t GetSignalDetectThreshold() override;

    SystemControl();

    // LoadSettings' steps: the records of a new device, the channels' default rows, the old
    // model names renamed.
    int SetDefaultSystemInfo();
    void InitDefaultChannelSettings();
    void UpdateModelNames();
    // The outputs' records from the database, as at start-up.
    void LoadOutputSettings();
    // Broadcast mode of the text connections (TextAnnouncer); off without any.
    bool BroadcastEnabled();
    // Memory and the ducking thread's detect threshold: 1, or 0 for an input outside 0..5.
    int SetInputThreshold(int input, float dB, int force);
    // One band column in the database, then in memory; the caller holds settingsMutex. 0 (also
    // for a band or column there is not), or kNotStored.
    int SetEqBandField(int output, int band, const std::string& column, const std::string& value);
    int SetStandbyApiMode(const std::string& mode);

    // The signal processor and the input stage: null before init().
    OutputHandle* GetOutputHandle();
    HARDWARE_INPUT_OPT* GetInputHandle();
    // The signal processor while it is ready for writes, else null.
    OutputHandle* readyDsp();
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

    // The reaches of the changed fields (inputReaches) on the input, for a caller that does not
    // hold settingsMutex: the last one's result.
    int reachInput(int input, const std::vector<std::string InputSetting::*>& changed);
    // The bodies of the input, mixer and output setters, for a caller that holds
    // settingsMutex.
    // The type of each input of the list that does not hold it, in one store: false when not
    // stored.
    bool storeAnalogTypes(const std::vector<int>& inputs, const std::string& type);
    // The input's stored mode, for both inputs of its pair, stored for the partner too, then to
    // the DSP while it is ready: 1, 0 for a text that is no mode, or kNotStored.
    int applyInputMode(int input);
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
    // The output's stored level to the DSP with the mute, or muted while the device mute holds.
    void writeAttenuatorLocked(int output, int mute);
    int updateOutputEqInfoLocked(int output, int band, const std::string& key,
                                 const std::string& value);
    int setOutputFilter(int output, bool highPass, const std::string& key,
                        const std::string& value);
    int resetOutputFilter(int output, bool highPass);
    // The reaches of the changed fields (outputReaches, bandReaches), for a caller that holds
    // settingsMutex: a stored number that is none is logged.
    void reachOutput(int output, const std::vector<std::string OutputSetting::*>& changed);
    void reachBand(int output, int band, const std::vector<std::string EqBandSetting::*>& changed);
    // After a pair's mode changed: the first input of each stereo pair gives both its ducking
    // values.
    void reapplyStereoDucking();
    // The ducking setters' bodies, for a caller that holds the ducking process's lock.
    int setDuckingEnableLocked(int input, int enable, int force);
    int setDuckingParameterLocked(int input, const std::string& name, int value, int force);
    // DuckingInit's steps for one input.
    void reapplyInput(int input);
    void reapplyInputFields(int input, InputApply::Step step);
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

template <>
const std::vector<SystemControl::PolicyReach<SystemSetting>>&
SystemControl::policyReaches<SystemSetting>();
template <>
const std::vector<SystemControl::PolicyReach<StandbySetting>>&
SystemControl::policyReaches<StandbySetting>();
template <>
const std::vector<SystemControl::PolicyReach<StandbyApiSetting>>&
SystemControl::policyReaches<StandbyApiSetting>();

// Brings a database of any older schema to the current one (systemcontrol_upgrade.cpp). The
// system row's columns it adds take the values of the identity and network given.
void UpgradeDatabaseSchema(const SystemSetting& system, const NetworkInfo& network);
