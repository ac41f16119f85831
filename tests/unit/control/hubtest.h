#pragma once

#include <memory>
#include <string>
#include <tuple>

#include "../foundation/boardfiles.h"
#include "../foundation/logcapture.h"
#include "../foundation/settingsdb.h"

#include "control/configpagehandle.h"
#include "control/systemcontrol.h"
#include "daemonhub.h"
#include "foundation/passwordhash.h"
#include "foundation/settingtables.h"

// The hub connected to the board as the daemon's start-up connects it.
inline void connectBoard(SystemControl& hub) {
    hub.connect(daemonHubLinks());
    connectHubUsers(hub);
    connectDanteModule(hub);
}

// The same on a program's first use of the hub: later, a test connects its fakes and the board
// again itself.
inline void connectBoardOnce(SystemControl& hub) {
    static bool connected = false;
    if (!connected)
        connectBoard(hub);
    connected = true;
}

// The hub as the start-up leaves it on a new device (settings loaded, services untouched, no
// firmware update seen), connected to the board unless a test has connected it to its fakes.
// The tests of one program share the hub: each starts from this.
inline SystemControl& freshHub() {
    const LogCapture logging;  // sets up logging on first use
    settingsdb::fresh();
    SystemControl& hub = SystemControl::getInstance();
    connectBoardOnce(hub);
    hub.LoadSettings();
    hub.changeUsbUpdateState([](UsbUpdateState& state) { state = UsbUpdateState{}; });
    hub.SetFsCheckProgress(0);
    return hub;
}

// A SHA-512 crypt text of a password, made once per test binary.
inline const std::string& sampleHash() {
    static const std::string hash = hashPassword("sample password");
    return hash;
}

// A web user logged in, or none, as the hub holds it (a login's flag, never stored).
inline void setWebLogin(SystemControl& hub, bool on) {
    UserRecord user = hub.faces().accounts.GetUserRecord();
    user.status = on ? 1 : 0;
    hub.faces().accounts.KeepUserRecord(user);
}

// The standby API record as the text commands read it, each field by its word.
inline StandbyApiSetting heldStandbyApi(SystemControl& hub) {
    StandbyApiSetting record;
    for (const SettingField<StandbyApiSetting>& field : recordTable<StandbyApiSetting>().fields)
        field.access.set(record, hub.faces().standby.GetSettingByWord(field.textWord));
    return record;
}

// One section of a backup restored as the web page restores a file: the hub's settings as its
// backup takes them now, that section replaced. 0 when every section was restored, -1 when the
// section was refused or nothing could be stored.
template <class Section>
int restoreSection(const Section& section) {
    ConfigSnapshot s = ConfigPageHandle::getInstance().Snapshot();
    std::get<Section&>(std::tie(s.devInfo, s.standbyInfo, s.inputInfo, s.otherOutputInfo,
                                s.mixerInfo, s.outputInfo, s.duckingInfo, s.sshInfo, s.telnetInfo,
                                s.serialPortInfo)) = section;
    return SystemControl::getInstance().RestoreConfiguration(s, false) ==
                   SystemControl::RestoreResult::Restored
               ? 0
               : -1;
}
