/*
 * Answers the control socket's requests by looking up the verb in one table and running its
 * handler. The reply starts out as ok, the handler adds its results, and an exception throws that
 * reply away for an error. Handlers read their arguments through small checking helpers, which
 * throw VerbError on a bad one. Many verbs act on the Board object; those for key events, the mode
 * switch, detect lines and ADC codes go through the inputs functions and leave the board argument
 * unused.
 */
#include "control.h"

#include <limits>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "board.h"
#include "boardinputs.h"
#include "panel.h"

namespace ampboard {

namespace {

using nlohmann::json;

// A request the simulator refuses; its text is the answer's "error".
struct VerbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr uint64_t kMaxRegisters = 4096;
constexpr uint64_t kMaxMemoryWords = 16384;
constexpr uint64_t kMaxLogEvents = 5000;
constexpr uint64_t kDefaultLogEvents = 1000;

// Reads an optional whole number. A missing key gives the fallback, which is not itself checked
// against max. The parser stores a literal without sign or fraction as unsigned, so 5 passes while
// -5, 5.0 and "5" are refused.
uint64_t number(const json& request, const char* key, uint64_t fallback, uint64_t max) {
    if (!request.contains(key))
        return fallback;
    const json& value = request[key];
    if (!value.is_number_unsigned() || value.get<uint64_t>() > max)
        throw VerbError(std::string("\"") + key + "\" must be a whole number from 0 to " +
                        std::to_string(max));
    return value.get<uint64_t>();
}

uint64_t required(const json& request, const char* key, uint64_t max) {
    if (!request.contains(key))
        throw VerbError(std::string("\"") + key + "\" is missing");
    return number(request, key, 0, max);
}

std::string text(const json& request, const char* key) {
    if (!request.contains(key) || !request[key].is_string())
        throw VerbError(std::string("\"") + key + "\" must be a text");
    return request[key].get<std::string>();
}

Chip& chipOf(const Board& board, const json& request) {
    const std::string name = text(request, "chip");
    Chip* chip = board.chip(name);
    if (!chip)
        throw VerbError("no chip \"" + name + "\"");
    return *chip;
}

// The common fields go in first, then the chip's own describe() adds to the same object: the codec
// its "reset", the DSP its "page".
json describe(const Chip& chip) {
    json out = {{"name", chip.name()}, {"powered", chip.powered()}, {"answers", chip.answers()}};
    chip.describe(out);
    return out;
}

// Declared ahead because kVerbs points at help while help's body walks kVerbs.
void help(Board&, const json&, json& reply);

void ping(Board&, const json&, json&) {}

void reset(Board& board, const json&, json&) {
    board.reset();
}

void chips(Board& board, const json&, json& reply) {
    reply["chips"] = json::array();
    for (const Chip* chip : board.chips())
        reply["chips"].push_back(describe(*chip));
}

void power(Board& board, const json& request, json& reply) {
    Chip& chip = chipOf(board, request);
    if (!request.contains("on") || !request["on"].is_boolean())
        throw VerbError("\"on\" must be true or false");
    chip.setPowered(request["on"].get<bool>());
    reply["chip"] = describe(chip);
}

void gpiopreset(Board& board, const json& request, json&) {
    const std::string action = text(request, "action");
    if (!board.runPowerScript(action))
        throw VerbError("the power script has no verb \"" + action + "\"");
}

// Leaves the range check to the chip, whose out_of_range text becomes the answer's error. The DSP
// takes start 0xF899 with count 1, for example, but refuses start 0xFFFF with count 2, as that run
// ends past its last register.
void regs(Board& board, const json& request, json& reply) {
    Chip& chip = chipOf(board, request);
    const uint64_t start = required(request, "start", 0xFFFF);
    const uint64_t count = number(request, "count", 1, kMaxRegisters);
    try {
        reply["values"] =
            chip.registers(static_cast<unsigned>(start), static_cast<unsigned>(count));
    } catch (const std::out_of_range& e) {
        throw VerbError(e.what());
    }
}

// The casts lose nothing, because the callers cap the address at 0xFFFF and the count at
// kMaxMemoryWords. A run then ends at 0xFFFF + 0x4000 = 0x13FFF at most, so the sums in
// DspChip::memory can't wrap.
std::vector<uint32_t> dspWords(const Board& board, uint64_t address, uint64_t count) {
    try {
        return board.dsp.memory(static_cast<uint32_t>(address), static_cast<uint32_t>(count));
    } catch (const std::out_of_range& e) {
        throw VerbError(e.what());
    }
}

// A count of 1 brings back exactly one word or throws, so front() has an element to read.
void dspParam(Board& board, const json& request, json& reply) {
    reply["value"] = dspWords(board, required(request, "addr", 0xFFFF), 1).front();
}

void dspMemory(Board& board, const json& request, json& reply) {
    const std::vector<uint32_t> words = dspWords(board, required(request, "addr", 0xFFFF),
                                                 number(request, "count", 1, kMaxMemoryWords));
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    // Splits each word high byte first whatever the host's byte order: 0x00800000 becomes 00 80 00
    // 00. The shift is signed because the loop ends when it drops to -8.
    for (const uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    }
    reply["hex"] = toHex(bytes.data(), bytes.size());
}

void dspSet(Board& board, const json& request, json&) {
    try {
        board.dsp.setMemory(static_cast<uint32_t>(required(request, "addr", 0xFFFF)),
                            static_cast<uint32_t>(required(request, "value", 0xFFFFFFFF)));
    } catch (const std::out_of_range& e) {
        throw VerbError(e.what());
    }
}

void dspSafeloads(Board& board, const json& request, json& reply) {
    reply["commits"] =
        board.dsp.commitsSince(number(request, "since", 0, std::numeric_limits<uint64_t>::max()));
}

// Taken before an action, this number serves as "since" for log, dsp.safeloads or panel, to list
// just what followed.
void mark(Board& board, const json&, json& reply) {
    reply["mark"] = board.log.last();
}

void exchanges(Board& board, const json&, json& reply) {
    reply["exchanges"] = json::object();
    for (const BusNodeModel* node : board.nodes())
        reply["exchanges"][node->name()] = node->exchanges();
}

void log(Board& board, const json& request, json& reply) {
    const uint64_t since = number(request, "since", 0, std::numeric_limits<uint64_t>::max());
    const uint64_t max = number(request, "max", kDefaultLogEvents, kMaxLogEvents);
    const std::string bus = request.contains("bus") ? text(request, "bus") : "";
    // Merges the log's own object into the reply, so its keys sit beside "ok".
    reply.update(board.log.since(since, max, bus));
}

// Compares with the two ADCs directly and not through chipOf, because setClipFlags needs an
// AdcChip; another kind of chip is refused even when the board has it.
void adcClip(Board& board, const json& request, json& reply) {
    const std::string name = text(request, "chip");
    AdcChip* adc = name == board.adc1.name()   ? &board.adc1
                   : name == board.adc2.name() ? &board.adc2
                                               : nullptr;
    if (!adc)
        throw VerbError("no ADC \"" + name + "\"");
    adc->setClipFlags(static_cast<uint8_t>(required(request, "flags", 0xFF)));
    reply["chip"] = describe(*adc);
}

void inputClip(Board& board, const json& request, json& reply) {
    const uint64_t input = required(request, "input", 4);
    if (input < 1)
        throw VerbError("\"input\" must be 1 to 4");
    if (!request.contains("clip") || !request["clip"].is_boolean())
        throw VerbError("\"clip\" must be true or false");
    // Inputs 1 and 2 are the first ADC's, 3 and 4 the second's.
    AdcChip& adc = input <= 2 ? board.adc1 : board.adc2;
    // The index within the ADC is 0 or 1: input 3 gives (3 - 1) % 2 = 0 and input 4 gives 1, both
    // on adc2.
    adc.setInputClip(static_cast<int>((input - 1) % 2), request["clip"].get<bool>());
    reply["chip"] = describe(adc);
}

void panel(Board& board, const json& request, json& reply) {
    reply["panel"] = panelNow(board.leds);
    // The presence of "since" decides, not its value, so a since of 0 still brings the list of
    // updates.
    if (!request.contains("since"))
        return;
    const uint64_t since = number(request, "since", 0, std::numeric_limits<uint64_t>::max());
    reply["updates"] = json::array();
    for (const LedChip::Update& update : board.leds.updatesSince(since))
        reply["updates"].push_back(
            {{"seq", update.seq}, {"us", update.us}, {"panel", panelLeds(update.shown)}});
}

void wakeup(Board& board, const json&, json& reply) {
    reply["armed"] = json::array();
    for (int source = 1; source <= BoardWatch::kWakeSources; ++source)
        reply["armed"].push_back(board.watch.armed(source));
    reply["suspended"] = board.watch.suspended();
    reply["suspends"] = board.watch.suspends();
    reply["resumes"] = board.watch.resumes();
}

void wake(Board& board, const json& request, json& reply) {
    const uint64_t source = required(request, "source", BoardWatch::kWakeSources);
    reply["woke"] = board.watch.wake(static_cast<int>(source));
}

constexpr uint64_t kMaxGpio = 1023;

void gpioGet(Board& board, const json& request, json& reply) {
    const int pin = static_cast<int>(required(request, "pin", kMaxGpio));
    const int level = board.watch.level(pin);
    if (level < 0)
        throw VerbError("GPIO " + std::to_string(pin) + " has no level");
    reply["level"] = level;
}

void gpioHold(Board& board, const json& request, json&) {
    board.watch.hold(static_cast<int>(required(request, "pin", kMaxGpio)),
                     static_cast<int>(required(request, "level", 1)));
}

bool flag(const json& request, const char* key) {
    if (!request.contains(key) || !request[key].is_boolean())
        throw VerbError(std::string("\"") + key + "\" must be true or false");
    return request[key].get<bool>();
}

// Turns a failed change of an input into an error. The text completes "could not ", so it has to
// start with a verb, as in "could not set GPIO 265".
void check(bool done, const std::string& what) {
    if (!done)
        throw VerbError("could not " + what);
}

void adcRaw(Board&, const json& request, json&) {
    const auto channel = static_cast<int>(required(request, "channel", inputs::kAdcChannels - 1));
    check(inputs::setAdcRaw(channel, static_cast<long>(required(request, "raw", 0xFFFFFF))),
          "write the ADC channel's raw file");
}

// The amplifier's DC-error line and its protect input; the VolC accessory's detect line.
constexpr int kDcErrorGpio = 265;
constexpr int kVolcDetectGpio = 1;
constexpr int kProtectKeyCode = 104;

void dcError(Board&, const json& request, json&) {
    check(inputs::setLine(kDcErrorGpio, flag(request, "on") ? 1 : 0), "set GPIO 265");
}

// The two signals have opposite senses: with "on" true the file value is 1 and the event value 0.
// Naming one in "only" lets them disagree, for instance a file that reads protected with no event
// sent. A wrong "only" is refused before either is written.
void protect(Board&, const json& request, json&) {
    // The status file reads 1 while protected; the key event's value 1 is the idle input.
    const bool on = flag(request, "on");
    const std::string only = request.contains("only") ? text(request, "only") : "";
    if (!only.empty() && only != "value" && only != "event")
        throw VerbError("\"only\" must be \"value\" or \"event\"");
    // The file goes first, so a program that reads it on receiving the event finds the new value.
    // If setting it fails, check() throws and no event is sent.
    if (only != "event")
        check(inputs::setKeys({{"protect", on ? 1 : 0}}), "set the gpio-keys value \"protect\"");
    if (only != "value")
        check(inputs::sendKeyEvent(kProtectKeyCode, on ? 0 : 1), "write the key event");
}

// The output-mode switch's positions: the gpio-keys value of each (the active one reads 0)
// and its key code.
struct ModePosition {
    const char* name;
    const char* key;
    int code;
};
// The first entry has a second use: modeSwitch sends its key code with value 0 for "none".
constexpr ModePosition kModePositions[] = {{"100V", "sw_100v", 105},
                                           {"70V", "sw_70v", 106},
                                           {"8 Ohm", "sw_8o", 107},
                                           {"4 Ohm", "sw_4o", 108}};

// Sets the four values in one call and then sends one key event. For "70V" sw_70v becomes 0, the
// other three 1, and event 106 goes out with value 1. For "none" chosen stays null, all four
// become 1, and event 105 goes out with value 0.
void modeSwitch(Board&, const json& request, json&) {
    const std::string position = text(request, "position");
    const ModePosition* chosen = nullptr;
    // chosen points into the table itself, so both loops go by reference; a copy would have
    // another address and the comparison below would never match.
    for (const ModePosition& candidate : kModePositions) {
        if (position == candidate.name)
            chosen = &candidate;
    }
    if (!chosen && position != "none")
        throw VerbError("no switch position \"" + position + "\"");
    std::map<std::string, int> keys;
    for (const ModePosition& candidate : kModePositions)
        keys[candidate.key] = &candidate == chosen ? 0 : 1;
    check(inputs::setKeys(keys), "set the switches' gpio-keys values");
    // Between positions: the last switch let go.
    check(chosen ? inputs::sendKeyEvent(chosen->code, 1)
                 : inputs::sendKeyEvent(kModePositions[0].code, 0),
          "write the key event");
}

void volc(Board&, const json& request, json&) {
    check(inputs::setLine(kVolcDetectGpio, flag(request, "plugged") ? 1 : 0), "set GPIO 1");
}

// The key codes whose input the gpio-keys status file also shows, with the value it reads then:
// the key event's value (0 pressed, present or active). The reset key (100) has none.
struct KeyInput {
    int code;
    const char* name;
};
constexpr KeyInput kKeyInputs[] = {{101, "ipreset_key"},   {102, "dan_det"},       {109, "trig_in"},
                                   {110, "input_detect4"}, {111, "input_detect3"}, {113, "acdet"}};
constexpr int kResetKeyCode = 100;

// Unlike in protect, the file value and the event carry the same number: code 102 with value 0
// sets dan_det to 0 and sends event 102 with 0.
void key(Board&, const json& request, json&) {
    const int code = static_cast<int>(required(request, "code", 0xFFFF));
    if (!request.contains("value") || !request["value"].is_number_integer())
        throw VerbError("\"value\" must be a whole number");
    const int value = request["value"].get<int>();
    const char* name = nullptr;
    for (const KeyInput& input : kKeyInputs) {
        if (input.code == code)
            name = input.name;
    }
    // A null name is accepted for the reset key alone, which has no file value: it skips setKeys
    // and just sends its event.
    if (!name && code != kResetKeyCode)
        throw VerbError("no key " + std::to_string(code) + " (100 to 102, 109 to 111, 113)");
    if (name)
        check(inputs::setKeys({{name, value}}),
              std::string("set the gpio-keys value \"") + name + "\"");
    check(inputs::sendKeyEvent(code, value), "write the key event");
}

// run receives the reply with "ok" already true and throws to refuse the request. arguments and
// summary are text for help; requests are not checked against them.
struct Verb {
    const char* name;
    const char* arguments;
    const char* summary;
    void (*run)(Board&, const json&, json&);
};

// Serves both the dispatch and help. Names are matched exactly and must be unique, as the lookup
// goes through to the end and keeps the last match.
const Verb kVerbs[] = {
    {"help", "", "the verbs", help},
    {"ping", "", "nothing: an answer shows the simulator is up", ping},
    {"reset", "", "the board as at start: no supply, nothing held, log emptied", reset},
    {"chips", "", "every chip: name, supply, whether it answers, its state", chips},
    {"power", "chip, on", "switches one chip's supply", power},
    {"gpiopreset", "action",
     "a verb of the board power script: poweron, powerondsp, poweroff, poweroffWithoutdsp, "
     "poweroffBeforeUpgrade",
     gpiopreset},
    {"regs", "chip, start, count=1", "a chip's registers (the DSP's control registers from 0xF000)",
     regs},
    {"dsp.param", "addr", "one DSP parameter word (data memory, absolute address)", dspParam},
    {"dsp.memory", "addr, count=1",
     "DSP memory words as hex, high byte first (data 0x0000 up, program 0xC000 up)", dspMemory},
    {"dsp.set", "addr, value",
     "sets one DSP data word (absolute address), as the running design sets its signal levels",
     dspSet},
    {"dsp.safeloads", "since=0", "the safeload windows committed after a mark", dspSafeloads},
    {"mark", "", "the number of the newest bus event", mark},
    {"log", "since=0, max=1000, bus",
     "bus events after a mark (\"data\" and \"received\" hold up to 64 bytes, \"len\" all), "
     "with the board's around them: GPIO levels (bus \"gpio\"), power script verbs "
     "(\"script\"), wake-up device commands (\"exirq_sw0\"), suspend and resume (\"power\")",
     log},
    {"exchanges", "",
     "the request/reply exchanges each bus node has served since the simulator started (a "
     "combined transfer is one)",
     exchanges},
    {"adc.clip", "chip, flags", "the clip flags an ADC reports in register 0x61", adcClip},
    {"wakeup", "",
     "the wake-up device's sources 1 to 3 (audio detectors, trigger) armed or not, whether the "
     "board is suspended, its suspends and resumes",
     wakeup},
    {"wake", "source",
     "an edge on wake-up source 1 to 3: wakes the suspended board when the source is armed "
     "(\"woke\")",
     wake},
    {"gpio.get", "pin",
     "a GPIO line's level as getgpiovalue.sh reads it: held (the amplifier's ready lines 199 and "
     "200), else its value file's",
     gpioGet},
    {"gpio.hold", "pin, level", "holds an input line's level (0 or 1) for getgpiovalue.sh",
     gpioHold},
    {"adc", "channel, raw",
     "the raw code (12 bits: 3300 mV over 4096) of a housekeeping ADC channel: 1 and 3 the "
     "temperature sensors, 2 the 75 V rail behind a divider of 11 (the board power script sets "
     "it), 5 the VolC knob",
     adcRaw},
    {"dcerror", "on", "the amplifier's DC-error line (GPIO 265) raised or dropped", dcError},
    {"protect", "on, only",
     "the amplifier's protect input: its gpio-keys value \"protect\" (1 protected) and key event "
     "104 (value 0 protected, 1 released); with only \"value\" or \"event\", that one alone",
     protect},
    {"modeswitch", "position",
     "the output-mode switch to \"100V\", \"70V\", \"8 Ohm\", \"4 Ohm\" or \"none\" (between "
     "positions): the gpio-keys values sw_100v, sw_70v, sw_8o, sw_4o (the active one 0) and a "
     "key event 105 to 108",
     modeSwitch},
    {"volc", "plugged", "the VolC accessory plugged in or out: its detect line, GPIO 1", volc},
    {"key", "code, value",
     "a key event (value 0 a press, any other a release): the reset key 100, and with its "
     "gpio-keys value set to the event's first: the IP-reset key 101 (ipreset_key), the Dante "
     "card detect 102 (dan_det, 0 a card), the trigger input 109 (trig_in), the input detectors "
     "110 (input_detect4, inputs 1 and 2) and 111 (input_detect3, inputs 3 and 4; above 0 "
     "signal), mains detect 113 (acdet, 0 lost)",
     key},
    {"input.clip", "input, clip",
     "analogue input 1 to 4 clipping or not: its ADC's register 0x61 shows 0x10 while either of "
     "its inputs clips",
     inputClip},
    {"panel", "since",
     "the front panel as drawn: each LED's colour and brightness (0 to 255) and the power LED's "
     "lines; with since, also every update write after that mark with its time (\"us\")",
     panel},
};

void help(Board&, const json&, json& reply) {
    reply["verbs"] = json::array();
    for (const Verb& verb : kVerbs)
        reply["verbs"].push_back(
            {{"verb", verb.name}, {"arguments", verb.arguments}, {"summary", verb.summary}});
}

}  // namespace

// Text that isn't JSON, a bad argument and a failed write all end in the catch below, so the
// caller gets an answer line for them too.
std::string runControlRequest(Board& board, const std::string& line) {
    json reply = {{"ok", true}};
    try {
        const json request = json::parse(line);
        if (!request.is_object() || !request.contains("verb") || !request["verb"].is_string())
            throw VerbError("a request is an object with a \"verb\"");
        const std::string name = request["verb"].get<std::string>();
        const Verb* verb = nullptr;
        for (const Verb& candidate : kVerbs) {
            if (name == candidate.name)
                verb = &candidate;
        }
        if (!verb)
            throw VerbError("no verb \"" + name + "\" (try \"help\")");
        verb->run(board, request, reply);
    } catch (const std::exception& e) {
        // Replaces the whole reply, so results added before the throw are dropped. Changes already
        // made stay: when modeswitch fails at its key event, the gpio-keys values remain set.
        reply = {{"ok", false}, {"error", e.what()}};
    }
    // An indent of -1 keeps the answer on one line, as the protocol needs; line breaks inside
    // texts are escaped. This call is outside the try, so the replace handler matters: bytes that
    // aren't valid UTF-8 become U+FFFD, where the default handler would throw.
    return reply.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace ampboard
