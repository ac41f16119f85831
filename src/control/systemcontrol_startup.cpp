/*
 * Brings the hub from power-up to running: it finds the model, marks the web page, loads the
 * settings, builds the audio chain and starts the front ends. LoadSettings fills the records with
 * defaults first and then lays the stored values over them, so the database calls that take
 * records as arguments have something to work with. The model type read at the start decides the
 * page mark and the default model codes, so it has to be known before both. Failures along the way
 * are mostly logged, and startup carries on.
 */
#include "control/systemcontrol.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "control/constants.h"
#include "control/duckingprocess.h"
#include "control/guardedload.h"
#include "control/signalrelay.h"
#include "foundation/constants.h"
#include "foundation/gpio.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "foundation/shellcommand.h"
#include "foundation/sqlite3base.h"
#include "foundation/textfile.h"
#include "foundation/tools.h"

namespace {

constexpr int kStartTemperature = 25;

// Lets a unique_ptr own a FILE. The pointer does not call its deleter when null, so a failed fopen
// never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

int SystemControl::init() {
    SetGpioValue(kAmpEnableGpio, 0);
    VelmorModelCheck();
    // The root file system is writable only around the page edit. A failed remount is logged and
    // the next step still runs.
    if (runShellCommand(kRemountRw) != 0)
        LOG_ERROR("cannot remount the root file system read-write: %s", kRemountRw);
    modifyHtmlFile(kWebPagePath);
    if (runShellCommand(kRemountRo) != 0)
        LOG_ERROR("cannot remount the root file system read-only: %s", kRemountRo);
    temperature = kStartTemperature;
    SignalRelay::getInstance().Install(*this, {SIGTERM, SIGUSR1});

    LoadSettings();
    LOG_INFO("init_db end");

    // A copy of the record; the two references below point into it, so it must outlive their use.
    const UserRecord user = accounts.user.get();
    const std::string& userName = user.username;
    const std::string& passwordHash = user.passwd;
    const std::string sshEnabled = accounts.ssh.get().enabled;
    // Without a stored user (no settings database) there is no account to look after.
    if (userName.empty())
        LOG_ERROR("no login user is stored: the system account is left as it is");
    else
        CheckUserAndPassword(userName, passwordHash);
    // Only a stored word that reads as Disabled stops the daemon; any other word leaves it as it
    // is.
    if (wordOf<Switch>(sshEnabled) == Switch::Disabled)
        Tools::StopSshd();

    // With no audio chain linked, no handles, readings or ducking object are made here and the
    // rest of init still runs. The ducking object is given the hub itself, so it relies on the hub
    // outliving it.
    if (links.audioChain) {
        std::unique_ptr<HARDWARE_INPUT_OPT> input = links.audioChain->CreateInputHandle();
        std::unique_ptr<OutputHandle> output = links.audioChain->CreateOutputHandle();
        adc = links.audioChain->CreateAdcReadings();
        SetAudioChain(
            std::move(output), std::move(input),
            std::make_unique<DuckingProcess>(this, links.audioChain->CreateDuckingEnvironment()));
    }

    // The telnet-port text command server runs while the stored telnet switch is on. It starts
    // only now: its handlers reach the handles and the ducking object.
    const bool telnetOn = wordOf<Switch>(accounts.telnet.get().enabled) == Switch::Enabled;
    // Called with false as well, so the front ends are told the switch's state either way.
    if (links.frontEnds)
        links.frontEnds->RunTelnetServer(telnetOn);

    LOG_INFO("init ok...");
    logStartState();

    ApplySerialPortSettings();
    return 0;
}

void SystemControl::logStartState() {
    const std::string userName = accounts.user.get().username;
    const SystemSetting identity = systemSettings.get();
    const NetworkInfo net = networkSettings.network.get();
    const SerialPortSetting serial = networkSettings.serialPort.get();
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

// Inserts the model mark into the lines that hold the tag. It returns true without writing when
// there is nothing to change, so a page marked at an earlier start is not rewritten. It returns
// false when the page cannot be read, has no tag or cannot be replaced.
bool SystemControl::modifyHtmlFile(const std::string& path) {
    std::string page;
    if (!readTextFile(path, page)) {
        fprintf(stderr, "cannot open file: %s\n", path.c_str());
        return false;
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < page.size();) {
        // min turns "no newline found" into the end of the page. For "a\nb" the passes give "a" (0
        // to 1) and "b" (2 to 3), then start is 4 and the loop ends; "a\n" gives just "a".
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
        // Either model's mark counts as present, which keeps a second mark from being added at
        // each start.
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
    // Every line gets a newline back, so a page that lacked a final one gains it on the first
    // rewrite.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    if (replaceTextFile(path, text) == FileReplace::Failed) {
        fprintf(stderr, "Unable to write to the file: %s\n", path.c_str());
        return false;
    }
    return true;
}

// SIGUSR1 refreshes the network record; any other signal is only logged.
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
    // The reading is compared with the characters '0' and '1', not with numbers. Any other result
    // leaves modelType at the value it had.
    if (level == '1') {
        modelType = 0;
        LOG_INFO("Model Type: Z100");
    } else if (level == '0') {
        modelType = 1;
        LOG_INFO("Model Type: Z200");
    }
}

// The order matters: defaults, then tables created, upgraded and seeded from those defaults, then
// the stored values read over them, and last the corrections that depend on what was stored.
int SystemControl::LoadSettings() {
    Sqlite3Base& db = Sqlite3Base::GetInstance();
    SetDefaultSystemInfo();

    db.create_tables();
    UpgradeDatabaseSchema(systemSettings.get(), networkSettings.network.get());
    db.init_tables();
    db.init_systemsettting(systemSettings.get(), networkSettings.network.get());
    networkSettings.load();
    InitDefaultChannelSettings();

    accounts.load();
    // Working copies that the database read fills and that are put back below; whatever the read
    // leaves alone returns unchanged. The input records are filled in place through loadGuarded
    // instead.
    NetworkInfo network = networkSettings.network.get();
    SystemSetting storedSystem = systemSettings.get();
    std::vector<MixerSetting> mixers = mixer.records();
    std::vector<DuckingSetting> duckings = duckingSettings.get();
    loadGuarded(inputSettings.records(), [&](std::vector<InputSetting>& inputs) {
        db.readSystemAndInputTables(storedSystem, network, inputs, mixers, duckings);
    });
    networkSettings.network.set(network);
    systemSettings.record().set(storedSystem);
    mixer.load(std::move(mixers));
    duckingSettings.set(duckings);
    LoadOutputSettings();
    loadGuarded(standbyPolicy.standby(), [&db](StandbySetting& b) { db.readStandbyTable(b); });
    loadGuarded(standbyPolicy.api(), [&db](StandbyApiSetting& a) { db.readStandbyApiTable(a); });
    accounts.hashStoredPasswords();

    // Runs after the stored system record is set, so it sees the stored names, and before the
    // device name file is written, so that file gets the renamed value.
    UpdateModelNames();
    if (links.texts)
        links.texts->SetBroadcastEnabled(networkSettings.config.get().broadcast_enable);

    // The unit's serial number is the flash's, also where the database cannot store it.
    const std::string serialNumber = Tools::readSerialNumber();
    // The store is tried only when the values differ, so an ordinary start writes nothing; hold is
    // reached only when that store fails.
    if (systemSettings.field(&SystemSetting::serialnumber) != serialNumber &&
        !systemSettings.store(&SystemSetting::serialnumber, serialNumber))
        systemSettings.hold(&SystemSetting::serialnumber, serialNumber);

    const std::string deviceName = systemSettings.field(&SystemSetting::devicename);
    // The "e" in the mode closes the descriptor in programs this process starts. The name is
    // written without a trailing newline, and a failed open just skips the step.
    if (std::unique_ptr<FILE, FileCloser> file{fopen(kDeviceNameFile, "we")})
        fwrite(deviceName.data(), 1, deviceName.size(), file.get());

    const StandbySetting standby = standbyPolicy.getStandby();
    // Network standby wins over low-power standby: with both enabled and times of 20 and 5, the
    // countdown becomes 20. With neither enabled the countdown is switched off but its time keeps
    // the stored value.
    systemSettings.record().write([&standby](SystemSetting& system) {
        // The auto-standby countdown follows the standby policy, whatever was stored.
        if (wordOf<Switch>(standby.network_standby) == Switch::Enabled) {
            system.autostandby = textOf(Switch::Enabled);
            system.autostandby_time = standby.network_standby_time;
        } else if (wordOf<Switch>(standby.low_power_standby) == Switch::Enabled) {
            system.autostandby = textOf(Switch::Enabled);
            system.autostandby_time = standby.low_power_standby_time;
        } else {
            system.autostandby = textOf(Switch::Disabled);
        }
        // A stored KeepDsp does not survive loading: from here on the record says ReloadDsp.
        if (wordOf<AutoOnMethod>(system.autoonmethod) == AutoOnMethod::KeepDsp)
            system.autoonmethod = textOf(AutoOnMethod::ReloadDsp);
    });
    return 0;
}

// The records of a new device; the password fields stay empty until they are loaded.
int SystemControl::SetDefaultSystemInfo() {
    const std::string firmwareVersion = Tools::GetOsVersion();
    // Model type 0 selects the Z100 code and any other value Z200, the same split modifyHtmlFile
    // makes. The code serves as both device name and model until the stored record replaces them.
    const char* modelCode = modelType == 0 ? kModelCodeZ100 : kModelCodeZ200;
    SystemSetting system = recordTable<SystemSetting>().defaultRecord(0);
    system.devicename = modelCode;
    system.devicemodel = modelCode;
    system.firmware_version = firmwareVersion;
    systemSettings.record().set(std::move(system));
    standbyPolicy.standby().set(recordTable<StandbySetting>().defaultRecord(0));
    standbyPolicy.api().set(recordTable<StandbyApiSetting>().defaultRecord(0));
    networkSettings.setDefaults();
    accounts.setDefaults();
    // Must follow setDefaults, which would otherwise overwrite the refreshed network record; the
    // address is then copied into the system record.
    UpdateNetworkInfo();
    systemSettings.hold(&SystemSetting::macaddress, networkSettings.network.get().macAddress);
    return 0;
}

// LoadSettings calls this before it copies the mixer and ducking records, so the database read
// starts from a full set of default rows.
void SystemControl::InitDefaultChannelSettings() {
    // One record per row of a new device (one output group) whatever was there: index k is
    // row k.
    outputSettings.setDefaults();
    inputSettings.records().set(recordTable<InputSetting>().defaultRecords());
    duckingSettings.set(recordTable<DuckingSetting>().defaultRecords());
    mixer.load(recordTable<MixerSetting>().defaultRecords());
}

// Replaces the old model codes in both the model and the device name. Only an exact match is
// renamed, so a name that merely contains an old code stays.
void SystemControl::UpdateModelNames() {
    static const struct {
        const char* old;
        const char* current;
    } kRenamed[] = {
        {"KQ-ZEPH-Z100", kModelCodeZ100},
        {"KQ-ZEPH-Z200", kModelCodeZ200},
    };
    // Memory first under the hub's lock, then the database without it.
    const auto rename = [this](std::string SystemSetting::*field) {
        // The lambda returns the new code, or null when nothing matched. It points at a constant
        // rather than into the record, so it can be used after the lock is released.
        const char* current =
            systemSettings.record().write([&](SystemSetting& system) -> const char* {
                for (const auto& model : kRenamed) {
                    if (system.*field == model.old) {
                        system.*field = model.current;
                        return model.current;
                    }
                }
                return nullptr;
            });
        // Without a rename the database is not touched, so later starts make no write here.
        if (current)
            Sqlite3Base::GetInstance().updateField(field, 0, current);
    };
    rename(&SystemSetting::devicemodel);
    rename(&SystemSetting::devicename);
}
