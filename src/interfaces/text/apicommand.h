#pragma once

#include <functional>
#include <string>

#include "control/hubfaces.h"

class ApiBroadcaster;

// One text command connection, whatever carries it (a TCP connection, the serial port):
// parses one line at a time, runs the handler of the command it names and answers through
// the carrier's write.
//
// Handlers. The command table (apicommand_table.cpp) holds the 42 names with their help texts
// and handlers; an entry whose handler is not built yet answers "Invalid command". To add a
// handler: declare `void ApiXxx(const std::string& args);` below, define it in an
// apicommand_<concern>.cpp of its own and put `&ApiCommand::ApiXxx` in its table entry. The
// argument text is exactly what followed the command word (usually a blank, then the words).
// Replies go through reply (this connection only) or replyAndBroadcast (a change: every other
// connection learns of it while broadcast mode is on); every reply line ends in "\r\n". A
// handler reaches the hub through the faces the connection was built with, and hands its
// helpers the face they need.
class ApiCommand {
public:
    using Handler = void (ApiCommand::*)(const std::string& args);
    struct Command {
        const char* name;
        const char* help;
        Handler handler;
    };
    static constexpr int kCommandCount = 42;
    // Shared by every connection: the table never changes.
    static const Command kCommands[kCommandCount];

    ApiCommand(ApiBroadcaster* broadcaster, const HubFaces& faces)
        : broadcaster(broadcaster), faces(faces) {}
    virtual ~ApiCommand() = default;
    ApiCommand(const ApiCommand&) = delete;
    ApiCommand& operator=(const ApiCommand&) = delete;

    // The carrier's write: the byte count written, or -1.
    virtual int write(const char* data, int length) = 0;

    // One collected line (zero-terminated, count bytes before the zero). A tab in it is a
    // blank to the handler.
    void handleCommand(const char* text, int count);
    void runCommand(int index, const std::string& args);

    void reply(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void replyAndBroadcast(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "Word value" for the stored trigger or standby setting the word names
    // (apicommand_power.cpp).
    void replySetting(const char* word);

    // A handler's work that may take long (a power-on, the pause before a shutdown), then what
    // answers it. A carrier whose thread serves other connections too runs `work` on a thread
    // of its own and `then` back on its thread, and holds this connection's later lines until
    // then; by default both run here, one after the other. `then` may be empty.
    using Step = std::function<void()>;
    virtual void runAside(Step work, Step then);

    void ApiHelp(const std::string& args);
    // SERC (apicommand_serial.cpp), and CSpara, its twin that no table entry reaches: it
    // answers its asker alone and pushes nothing.
    void ApiSercSet(const std::string& args);
    void ApiCsParaSet(const std::string& args);

    // Power, standby and trigger (apicommand_power.cpp).
    void ApiPwOn(const std::string& args);
    void ApiPwOff(const std::string& args);
    void ApiPwSta(const std::string& args);
    void ApiStndby(const std::string& args);
    void ApiStbyModeSet(const std::string& args);
    void ApiNoSignalSet(const std::string& args);
    void ApiNoSignalTimeSet(const std::string& args);
    void ApiTriggerSet(const std::string& args);
    void ApiMreset(const std::string& args);
    void ApiReboot(const std::string& args);
    // Device information (apicommand_device.cpp).
    void ApiVersion(const std::string& args);
    void ApiType(const std::string& args);
    void ApiSystemStatus(const std::string& args);
    void ApiIpCfg(const std::string& args);
    // Network and services (apicommand_network.cpp).
    void ApiIpDhcpSet(const std::string& args);
    void ApiIpStaticSet(const std::string& args);
    void ApiIpPortSet(const std::string& args);
    void ApiSshSet(const std::string& args);
    void ApiTelnetSet(const std::string& args);
    // The Dante module's receive channels (apicommand_dante.cpp).
    void ApiConnectDante(const std::string& args);
    void ApiConnectStatus(const std::string& args);
    void ApiDisconnect(const std::string& args);
    void ApiDanteInserted(const std::string& args);
    // Front-panel blink, broadcast mode and clip hold (apicommand_panel.cpp).
    void ApiBlinkSet(const std::string& args);
    void ApiBroadcastSet(const std::string& args);
    void ApiClipHoldSet(const std::string& args);
    // Handlers that no table entry reaches yet (apicommand_unlisted.cpp): an entry can name
    // any of them without further changes. Each answers the asking connection only.
    void ApiPower(const std::string& args);
    void ApiLock(const std::string& args);
    void ApiUnlock(const std::string& args);
    void ApiIpLoginSet(const std::string& args);
    void ApiPwCtrlSet(const std::string& args);
    void ApiIpTimeoutSet(const std::string& args);

    // Audio commands, one file per family: apicommand_input.cpp (INPUT, InputMode, InputGain,
    // InputMute, InputType, InputPhantom, InputSignal; ApiMicGainSet), apicommand_output.cpp
    // (OUTPUT; ApiVolumeSet, ApiVoutMuteSet), apicommand_mixer.cpp (MIXER, MixerMute),
    // apicommand_oadj.cpp (OADJ), apicommand_ducking.cpp (DUCKING), apicommand_preset.cpp.
    // The handlers after a semicolon have no table entry: no line reaches them.
    void ApiInputSet(const std::string& args);
    void ApiInputModeGet(const std::string& args);
    void ApiInputGainGet(const std::string& args);
    void ApiInputMuteSet(const std::string& args);
    void ApiInputTypeGet(const std::string& args);
    void ApiInputPhantomGet(const std::string& args);
    void ApiInputSignalGet(const std::string& args);
    void ApiOutputSet(const std::string& args);
    void ApiMixerSet(const std::string& args);
    void ApiMixerMuteSet(const std::string& args);
    void ApiOadjSet(const std::string& args);
    void ApiDuckingSet(const std::string& args);
    void ApiMicGainSet(const std::string& args);
    void ApiVolumeSet(const std::string& args);
    void ApiVoutMuteSet(const std::string& args);
    void ApiPresetSave(const std::string& args);
    void ApiPresetClear(const std::string& args);
    void ApiPresetRecall(const std::string& args);

protected:
    // A carrier joins the broadcaster at the end of its constructor and leaves it at the
    // start of its destructor: a fan-out from another thread then never reaches a connection
    // whose write is not there yet, or no longer.
    void joinBroadcaster();
    void leaveBroadcaster();

    ApiBroadcaster* const broadcaster;
    const HubFaces faces;
};

// The line as typed: backspaces applied (one removes the character before it), then one
// trailing line feed and after it one trailing carriage return removed.
std::string EditLine(const char* text, size_t length);

// Parsers shared by the handlers; none touches the connection.
std::string TrimWhitespace(const std::string& text);
// 0 for empty text; -1 unless every character is a decimal digit and the value fits an int.
int ParseDecimal(const std::string& text);
// What follows the first occurrence of key, up to the next blank; empty when key is absent.
std::string GetKeyValue(const std::string& text, const std::string& key);
bool func_isInt(const std::string& text, int& value);
bool func_isFloat(const std::string& text, float& value);
