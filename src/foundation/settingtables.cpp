/*
 * Ties the columns of the settings tables to record members, defaults, file keys, rules and the
 * words of web pages and text commands, one recordTable specialisation per record type. A
 * specialisation builds its table on the first call and hands out a reference to it from then on.
 * The builder calls chained on a field return changed copies, and the last copy goes into the
 * table. The helpers above the tables supply defaults that depend on the row, refusals that log,
 * and rules that several fields share. Field order is column order, and the default rows follow
 * it.
 */
#include "foundation/settingtables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/constants.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/settingwords.h"

namespace {

using Check = FieldRule::Check;

// The row is ignored; the parameter is there to fit DefaultText's function pointer. When hashing
// fails the text is empty, and verifyPassword refuses every password against an empty text.
std::string factoryPasswordHash(int) {
    return hashPassword(kFactoryPassword);
}

// The factory password's hash, made anew for every default row.
DefaultText factoryPassword() {
    // The true marks the default as derived, so defaultRecord skips the field and only defaultRow
    // pays for a hash. Two hashes of the same password differ by their salts: compare through
    // verifyPassword, not text with text.
    return DefaultText(&factoryPasswordHash, true);
}

// Default for a column that repeats its own row number: row 3 holds "3".
std::string rowNumber(int row) {
    return std::to_string(row);
}

// The position in the array is the row number, so row 2 is "linel". Reordering the names would
// change what new devices store, while the rows of existing databases keep their old order.
std::string otherOutputName(int row) {
    static const char* const kNames[] = {"ampl", "ampr", "linel", "liner", "dantel", "danter"};
    // The bound 6 is the length of kNames and has to change with it. A row outside 0..5 gets an
    // empty name instead of a read past the array.
    return row >= 0 && row < 6 ? kNames[row] : "";
}

// The amplifier pair starts lower than the line and network outputs.
std::string otherOutputGain(int row) {
    // Rows 0 and 1 are "ampl" and "ampr" in otherOutputName, so the two functions rely on the same
    // row order. Row 1 gives "-21", row 2 gives "0".
    return row < 2 ? "-21" : "0";
}

// Even mixer outputs take inputs 1, 3 and 5, odd ones 2, 4 and 6 ("1" is muted).
template <int Input>
std::string mixerMuteByRow(int row) {
    // Input and row both count from 0. For row 0, Input 0 gives 0 % 2 = 0, passing, and Input 1
    // gives 1, muted; for row 1 the two swap. The input is a template argument because
    // DefaultText's function pointer is handed the row alone.
    return (Input + row) % 2 ? "1" : "0";
}

// Row 5 * output + band: the bands' frequencies repeat for each output.
std::string eqBandFreq(int row) {
    static const char* const kFreqs[] = {"100", "500", "1000", "5000", "10000"};
    // Row 7 is band 2 of output 1: 7 % 5 = 2 picks "1000". The divisor has to equal both the
    // number of frequencies and kEqBandsPerOutput.
    return kFreqs[row % 5];
}

// The text must equal one of the words exactly, so a different case or a trailing blank is
// refused. The caller supplies the Refusal, which lets each service log under its own name.
FieldRule serviceSwitch(FieldRule::Refusal refusal) {
    return FieldRule::words(textsOf<Switch>(), refusal);
}

// A port counts by its leading decimal number (blanks and a sign may come first); the text
// itself is what gets stored.
FieldRule servicePort(FieldRule::Refusal refusal) {
    // "70000" is a number outside the range and gives Check::Refused, while an empty text gives
    // Check::Empty before any number is read. refusePort words these cases differently.
    return FieldRule::leadingInt(1, 65535, refusal);
}

// Shared by the port rules of both services. Refusal is a plain function pointer and cannot carry
// the service's name, so each table passes a small lambda that adds it. The last branch stands for
// Check::Refused: accepts() returns before it reports when the result is Ok.
void refusePort(const char* service, Check check) {
    if (check == Check::Empty)
        LOG_DEBUG("%s port is empty", service);
    else if (check == Check::NotANumber)
        fprintf(stderr, "%s\n", strerror(EINVAL));
    else
        LOG_DEBUG("%s port is invalid", service);
}

// The reason is left unused, so an empty text, a text without a number and a number out of range
// all log this same line with the value in quotes.
void refuseDepth(Check, const std::string& value) {
    LOG_DEBUG("ducking depth \"%s\" is not within 0..60 dB", value.c_str());
}

// A crosspoint gain of mixer input `input` (0..5): -60..10 dB.
SettingField<MixerSetting> mixerGain(const char* column, size_t input) {
    // The lambda captures nothing, which is what lets it convert to the function pointer that
    // FieldRule stores. A capture of `input` to name the crosspoint would no longer compile here.
    const FieldRule range = FieldRule::decimal(-60.0f, 10.0f, [](Check, const std::string& value) {
        LOG_DEBUG("mixer gain \"%s\" is not within -60..10 dB", value.c_str());
    });
    // The six gains share the file key, the web key and the text word, and differ by column and
    // list entry. A lookup by "gain" or "MIXER" therefore stops at the first of them, gain_in1;
    // the others are reached with find() by list and entry.
    return field<MixerSetting>(column, {&MixerSetting::gain_in, input}, "0")
        .inFile("gain")
        .checkedBy(range)
        .onWeb("gain")
        .inText("MIXER");
}

// A crosspoint mute of mixer input `input` (0..5): "1" muted, "0" passing.
SettingField<MixerSetting> mixerMute(const char* column, size_t input, DefaultText byRow) {
    // The default comes in as a parameter because each input needs its own instance of
    // mixerMuteByRow. No rule is attached, so the field keeps the default FieldRule, which accepts
    // every text.
    return field<MixerSetting>(column, {&MixerSetting::mute_in, input}, byRow)
        .inFile("mute")
        .onWeb("mute")
        .inText("MixerMute");
}

// A filter's corner or a band's centre: 20 Hz to 20 kHz.
FieldRule audioFrequency() {
    // Shared by h_freq, l_freq and the EQ bands' freq, so a new range applies to all three.
    // Without a Refusal, accepts() answers false and logs nothing.
    return FieldRule::leadingInt(20, 20000);
}

// Whole sections of 6 dB per octave.
FieldRule filterSlope() {
    // The list does the narrowing: 20 lies within 6..30 but is not listed and is refused. A
    // steeper slope needs both a new entry and a higher upper bound, because allows() tests the
    // two together.
    return FieldRule::leadingInt(6, 30, nullptr, {6, 12, 18, 24, 30});
}

// The words come from FilterSwitch, not from Switch: a filter stores "disable" where a standby
// mode stores "disabled", and check() takes neither for the other.
FieldRule filterSwitch() {
    return FieldRule::words(textsOf<FilterSwitch>());
}

// What the standby setters take; a restore takes the file's text as it is.
FieldRule standbySwitch() {
    // The same words as serviceSwitch, but without a Refusal, so a refused text leaves no log line
    // from the rule.
    return FieldRule::words(textsOf<Switch>());
}

// The minutes of the auto-standby countdown a text command may type; the setters and the web
// pages take any number.
FieldRule typedStandbyMinutes() {
    // Handed to inText(), it becomes the field's typedRule: typedLow() and typedHigh() then give 0
    // and 100, while the field's main rule still accepts everything.
    return FieldRule::leadingInt(0, 100);
}

}  // namespace

// No field here has a file key or a restore mode, so copyRestored() leaves the account untouched.
// The three int columns go to int members, where set() stores the leading number, or 0 when there
// is none. The two time stamps have an empty access: default rows give them "0", set() turns them
// down and get() returns an empty text.
template <>
const RecordTable<UserRecord>& recordTable() {
    using R = UserRecord;
    // A static local is initialised once, and a second thread that arrives meanwhile waits for it.
    // Since the table is const and lives until the program ends, the field pointers that find()
    // returns can be kept.
    static const RecordTable<R> table{
        "usersetting",
        1,
        {
            field<R>("username", &R::username, "admin").onWeb("username"),
            field<R>("passwd", &R::passwd, factoryPassword()),
            field<R>("changetype", &R::changetype, "0").ofType("int"),
            // Nobody counts as logged in after a start, whatever was stored.
            field<R>("status", &R::status, "0").ofType("int"),
            field<R>("failnumber", &R::failnumber, "0").ofType("int"),
            field<R>("locktime", &R::locktime, "0"),
            field<R>("logintime", {}, "0").ofType("timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP"),
            field<R>("updatetime", {}, "0").ofType("timestamp NOT NULL DEFAULT CURRENT_TIMESTAMP"),
        }};
    return table;
}

// The identity fields' defaults (MAC address, name and model code) come from the unit itself.
template <>
const RecordTable<SystemSetting>& recordTable() {
    using R = SystemSetting;
    // Several columns carry two different values: the default is for a new device, the one in
    // addedAs() for rows that existed before the column did. Volume starts at "50" on a new device
    // but at "20" in an upgraded row, and trigger at "off" against "on". The two Presence fields
    // stand last, so field order still matches the columns of a database to which they were
    // appended. firmware_version has no field, so fill() and row() pass it by.
    static const RecordTable<R> table{
        "systemsetting",
        1,
        {
            field<R>("macaddress", &R::macaddress, ""),
            field<R>("devicename", &R::devicename, "").onWeb("hostname"),
            field<R>("devicemodel", &R::devicemodel, "").onWeb("model"),
            field<R>("autoonmethod", &R::autoonmethod, "0"),
            field<R>("powerondelay", &R::powerondelay, ""),
            field<R>("flashpowerswitch", &R::flashpowerswitch, "0"),
            field<R>("serialnumber", &R::serialnumber, "").onWeb("serial_number"),
            field<R>("current_ie_dsp_preset", &R::current_ie_dsp_preset, "0"),
            field<R>("current_eq_preset", &R::current_eq_preset, "0"),
            field<R>("audiosense_enable", &R::audiosense_enable, "1"),
            field<R>("powerbutton_enable", &R::powerbutton_enable, "1"),
            field<R>("volume", &R::volume, "50").addedAs(Upgrade::Later, "20").onWeb("volume"),
            field<R>("autostandby", &R::autostandby, "enabled")
                .addedAs(Upgrade::Later, "enabled")
                .onWeb("autostandby"),
            field<R>("autostandby_time", &R::autostandby_time, "15")
                .addedAs(Upgrade::Later, "15")
                .checkedBy(FieldRule::leadingInt(0, 240))
                .onWeb("standby_time"),
            field<R>("trigger", &R::trigger, "off")
                .addedAs(Upgrade::Later, "on")
                .inFile("trigger")
                .checkedBy(FieldRule::words(textsOf<OnOff>()))
                .onWeb("trigger")
                .inText("Trigger"),
            field<R>("trigger_mode", &R::trigger_mode, "no")
                .addedAs(Upgrade::Later, "no")
                .inFile("triggeMode")
                .checkedBy(FieldRule::words(textsOf<TriggerMode>()))
                .onWeb("trigger_mode")
                .inText("TriggerMode"),
            field<R>("serc_baudrate", &R::serc_baudrate, "9600").addedAs(Upgrade::Later, "9600"),
            field<R>("serc_parity", &R::serc_parity, "N").addedAs(Upgrade::Later, "N"),
            field<R>("serc_stopbit", &R::serc_stopbit, "1").addedAs(Upgrade::Later, "0"),
            field<R>("serc_flowctrl", &R::serc_flowctrl, "disable")
                .addedAs(Upgrade::Later, "disable"),
            field<R>("trigger_operation", &R::trigger_operation, "network_standby")
                .addedAs(Upgrade::Presence, "network_standby")
                .inFile("triggeOperation")
                .checkedBy(FieldRule::words(textsOf<TriggerOperation>()))
                .onWeb("trigger_operation")
                .inText("TriggerOperation"),
            field<R>("audio_signal_detect_level", &R::audio_signal_detect_level, "2")
                .addedAs(Upgrade::Presence, "2")
                .onWeb("audio_signal_detect_level"),
        }};
    return table;
}

// The rules are attached with checkedBy(), so they bind a restore too: restorable() turns the
// record down at the first field that fails. The name, the trim and the threshold have no file
// key, and copyRestored() keeps the values the record already has.
template <>
const RecordTable<InputSetting>& recordTable() {
    using R = InputSetting;
    // A new device's threshold is "-80", while rows of a database that lacked the column take
    // "-60". The default name is the four-letter text "null", not a null pointer.
    static const RecordTable<R> table{
        "inputsetting",
        6,
        {
            field<R>("input_name", &R::input_name, "null"),
            field<R>("input_level_trim", &R::input_level_trim, "0"),
            field<R>("input_gain", &R::input_gain, "0")
                .inFile("gain")
                .checkedBy(FieldRule::decimal(-60, 10))
                .onWeb("gain")
                .inText("InputGain"),
            field<R>("input_mode", &R::input_mode, "stereo")
                .inFile("mode")
                .checkedBy(FieldRule::words(textsOf<ChannelMode>()))
                .onWeb("mode")
                .inText("InputMode"),
            field<R>("analog_type", &R::analog_type, "balance")
                .inFile("type")
                .checkedBy(FieldRule::words(textsOf<AnalogType>()))
                .onWeb("analogtype")
                .inText("InputType"),
            field<R>("input_threshold", &R::input_threshold, "-80").addedAs(Upgrade::Later, "-60"),
            field<R>("mute", &R::mute, "off")
                .addedAs(Upgrade::Presence, "off")
                .inFile("mute")
                .checkedBy(FieldRule::words(textsOf<OnOff>()))
                .onWeb("mute")
                .inText("InputMute"),
            field<R>("phantom_power", &R::phantom_power, "off")
                .addedAs(Upgrade::Presence, "off")
                .inFile("phantomPower")
                .checkedBy(FieldRule::words(textsOf<OnOff>()))
                .onWeb("phantom_power")
                .inText("InputPhantom"),
        }};
    return table;
}

// The restore gives the other outputs' values to the records only: they reach the database
// when their setters next store them.
template <>
const RecordTable<OtherOutputSetting>& recordTable() {
    using R = OtherOutputSetting;
    // A function's address as the default selects DefaultText's per-row constructor, so at(row)
    // calls it with the row number: row 0 becomes "ampl" at "-21", row 5 "danter" at "0". None of
    // the fields has a rule, so restorable() accepts every record of this type.
    static const RecordTable<R> table{
        "otheroutputsetting",
        6,
        {
            field<R>("output_name", &R::output_name, &otherOutputName),
            field<R>("output_gain", &R::output_gain, &otherOutputGain)
                .inFile("gain")
                .onWeb("gain")
                .inText("OutputGain"),
            field<R>("output_mute", &R::output_mute, "unmute")
                .inFile("mute")
                .onWeb("mute")
                .inText("OutputMute"),
            field<R>("output_mode", &R::output_mode, "stereo").inFile("mode").onWeb("mode"),
        }};
    return table;
}

// The file carries a mixer output's crosspoints as one entry per input, with the keys of its
// two lists.
template <>
const RecordTable<MixerSetting>& recordTable() {
    using R = MixerSetting;
    // Columns count the inputs from 1 and list entries from 0: gain_in6 is entry 5. A mute's entry
    // and the argument of its mixerMuteByRow must be the same number, or a new device would mute
    // the wrong input. defaultRecord() grows both lists to six entries as it goes. fill() does not
    // grow them, so it drops the values of a record whose lists are still empty; start from a
    // default record.
    static const RecordTable<R> table{"mixersetting",
                                      6,
                                      {
                                          field<R>("outputid", &R::outputid, &rowNumber),
                                          mixerGain("gain_in1", 0),
                                          mixerGain("gain_in2", 1),
                                          mixerGain("gain_in3", 2),
                                          mixerGain("gain_in4", 3),
                                          mixerGain("gain_in5", 4),
                                          mixerGain("gain_in6", 5),
                                          mixerMute("mute_in1", 0, &mixerMuteByRow<0>),
                                          mixerMute("mute_in2", 1, &mixerMuteByRow<1>),
                                          mixerMute("mute_in3", 2, &mixerMuteByRow<2>),
                                          mixerMute("mute_in4", 3, &mixerMuteByRow<3>),
                                          mixerMute("mute_in5", 4, &mixerMuteByRow<4>),
                                          mixerMute("mute_in6", 5, &mixerMuteByRow<5>),
                                      }};
    return table;
}

// Depth is stored as a size and shown negated: a stored 20 is shown as -20, and a typed -20 is
// stored as 20. Negation also swaps the ends of the range. The bounds 0 and 60 become 0 and -60,
// and typedLow() and typedHigh() sort them into -60..0.
template <>
const RecordTable<DuckingSetting>& recordTable() {
    using R = DuckingSetting;
    // The ranges given to inText() go into typedRule and leave `rule` accepting everything. Depth
    // has no typed range of its own, so typedBound() falls back on its main rule.
    static const RecordTable<R> table{
        "duckingsetting",
        6,
        {
            field<R>("enabled", &R::enabled, "disable").inFile("enabled").onWeb("enable"),
            // Attenuation in dB: a negative depth would boost the input.
            field<R>("depth", &R::depth, "20")
                .inFile("depth")
                .checkedBy(FieldRule::leadingInt(0, 60, &refuseDepth))
                .shownNegated()
                .onWeb("depth")
                .inText("depth"),
            // The text command holds a threshold and the times to narrower ranges than the web
            // pages and the configuration file.
            field<R>("threshold", &R::threshold, "-30")
                .inFile("threshold")
                .onWeb("threshold")
                .inText("threshold", FieldRule::leadingInt(-60, 0)),
            field<R>("attack_time", &R::attack_time, "100")
                .inFile("attackTime")
                .onWeb("attack_time")
                .inText("attack", FieldRule::leadingInt(1, 5000)),
            field<R>("release_time", &R::release_time, "1000")
                .inFile("releaseTime")
                .onWeb("release_time")
                .inText("release", FieldRule::leadingInt(1, 5000)),
        }};
    return table;
}

// The restore gives the filters' gains to the records only. A filter's gain has no range (the
// DSP does not use it); a restored file need not meet the setters' ranges.
template <>
const RecordTable<OutputSetting>& recordTable() {
    using R = OutputSetting;
    // The h_ and l_ fields share the web keys "enable", "slope" and "freq", so findWebKey()
    // returns the h_ field for each; reach the l_ fields with find() by member. atte_level is
    // stored with its sign, -80..0, unlike the ducking depth, and so is not shown negated. The
    // record's bands have no field here: they are rows of eqinfosetting, and defaultRecord()
    // leaves the list empty.
    static const RecordTable<R> table{
        "oadjsetting",
        6,
        {
            field<R>("h_enabled", &R::h_enabled, "disable")
                .inFile("hpbfEnable")
                .limitedTo(filterSwitch())
                .onWeb("enable")
                .inText("OutHPBFEnable"),
            field<R>("h_slope", &R::h_slope, "6")
                .inFile("hpbfSlope")
                .limitedTo(filterSlope())
                .onWeb("slope")
                .inText("OutHPBFSlope"),
            field<R>("h_freq", &R::h_freq, "100")
                .inFile("hpbfFreq")
                .limitedTo(audioFrequency())
                .onWeb("freq")
                .inText("OutHPBFFreq"),
            field<R>("h_gain", &R::h_gain, "0").inFile("hpbfGain"),
            field<R>("l_enabled", &R::l_enabled, "disable")
                .inFile("lpbfEnable")
                .limitedTo(filterSwitch())
                .onWeb("enable")
                .inText("OutLPBFEnable"),
            field<R>("l_slope", &R::l_slope, "6")
                .inFile("lpbfSlope")
                .limitedTo(filterSlope())
                .onWeb("slope")
                .inText("OutLPBFSlope"),
            field<R>("l_freq", &R::l_freq, "12000")
                .inFile("lpbfFreq")
                .limitedTo(audioFrequency())
                .onWeb("freq")
                .inText("OutLPBFFreq"),
            field<R>("l_gain", &R::l_gain, "0").inFile("lpbfGain"),
            field<R>("delay", &R::delay, "0")
                .inFile("delayms")
                .limitedTo(FieldRule::decimal(0.0f, 30.0f))
                .onWeb("delay")
                .inText("OutDelay")
                .bySubCommand("delay"),
            field<R>("atte_level", &R::atte_level, "0")
                .inFile("atteLevel")
                .limitedTo(FieldRule::decimal(-80.0f, 0.0f))
                .onWeb("level")
                .inText("OutAttenuation"),
            field<R>("atte_mute", &R::atte_mute, "unmute").inFile("atteMute").onWeb("mute"),
        }};
    return table;
}

// Five rows per output: row 5 * output + band.
template <>
const RecordTable<EqBandSetting>& recordTable() {
    using R = EqBandSetting;
    // The 30 rows are 6 outputs of 5 bands. Band 3 of output 2 is row 5 * 2 + 3 = 13, and
    // eqBandFreq(13) gives it "5000". Changing the number of outputs or bands means changing this
    // count as well, or default rows would be missing.
    static const RecordTable<R> table{"eqinfosetting",
                                      30,
                                      {
                                          field<R>("uuid", &R::uuid, "0"),
                                          field<R>("enabled", &R::enabled, "disable")
                                              .inFile("enable")
                                              .onWeb("enable")
                                              .inText("OutEQEnable"),
                                          field<R>("freq", &R::freq, &eqBandFreq)
                                              .inFile("freq")
                                              .limitedTo(audioFrequency())
                                              .onWeb("freq")
                                              .inText("OutEQFreq"),
                                          field<R>("quratio", &R::quratio, "1")
                                              .inFile("qratio")
                                              .limitedTo(FieldRule::leadingInt(1, 15))
                                              .onWeb("qratio")
                                              .inText("OutEQQRatio"),
                                          field<R>("gain", &R::gain, "0")
                                              .inFile("gain")
                                              .limitedTo(FieldRule::leadingInt(-36, 12))
                                              .onWeb("gain")
                                              .inText("OutEQAmp"),
                                      }};
    return table;
}

// Only the switch and the port have a file key. The login name and the password hash have none, so
// a restore keeps those of the unit.
template <>
const RecordTable<SshSetting>& recordTable() {
    using R = SshSetting;
    // The port's column is an int in the database, but the record keeps it as text, and the rule
    // judges that text.
    static const RecordTable<R> table{
        "ssh_setting",
        1,
        {
            field<R>("enabled", &R::enabled, "enabled")
                .inFile("sshEnable")
                .checkedBy(serviceSwitch([](Check, const std::string&) {
                    // A words rule answers Ok or Refused and nothing else, so the Check argument
                    // has nothing to add to the message.
                    LOG_DEBUG("ssh enable is not enabled or disabled");
                }))
                .onWeb("ssh")
                .inText("SSH"),
            field<R>("port", &R::port, "22")
                .ofType("int")
                .inFile("sshPort")
                .checkedBy(
                    servicePort([](Check check, const std::string&) { refusePort("ssh", check); })),
            field<R>("username", &R::username, "admin"),
            field<R>("password", &R::password, factoryPassword()),
        }};
    return table;
}

// The login name and hash stay out of the file here too. The timeout has no file key either, so
// restorable() does not test it and its range of 1..60000 matters to the setters alone. Being
// Tested, it is in the creating statement and is still looked for at every start; a table without
// it gets "300" in its rows.
template <>
const RecordTable<TelnetSetting>& recordTable() {
    using R = TelnetSetting;
    static const RecordTable<R> table{
        "telnet_setting",
        1,
        {
            field<R>("enabled", &R::enabled, "enabled")
                .inFile("telnetEnable")
                .checkedBy(serviceSwitch([](Check, const std::string&) {
                    LOG_DEBUG("telnet enable is not enabled or disabled");
                }))
                .onWeb("telnet")
                .inText("Telnet"),
            field<R>("port", &R::port, "23")
                .ofType("int")
                .inFile("telnetPort")
                .checkedBy(servicePort(
                    [](Check check, const std::string&) { refusePort("telnet", check); }))
                .inText("IPPort"),
            field<R>("username", &R::username, "admin"),
            field<R>("password", &R::password, factoryPassword()),
            field<R>("needLogin", &R::needLogin, "on").inFile("needLogin").inText("IPLogin"),
            // Seconds a telnet connection has to log in.
            field<R>("timeout", &R::timeout, "300")
                .addedAs(Upgrade::Tested, "300")
                .checkedBy(FieldRule::leadingInt(1, 60000))
                .inText("IPTimeout"),
        }};
    return table;
}

// The file carries the flow control, which a restore leaves as it is.
template <>
const RecordTable<SerialPortSetting>& recordTable() {
    using R = SerialPortSetting;
    // A baud rate has to lie within 0..115200 and be on the list, so 300 is refused although it is
    // in range. Each checked field has a message of its own because restorable() stops at the
    // first refusal: the log names that field, and later ones go untested.
    static const RecordTable<R> table{
        "serial_port_setting",
        1,
        {
            field<R>("baudrate", &R::baudrate, "115200")
                .inFile("baudrate")
                .checkedBy(FieldRule::leadingInt(
                    0, 115200,
                    [](Check, const std::string&) { LOG_DEBUG("serial port baudrate is invalid"); },
                    {4800, 9600, 14400, 19200, 38400, 57600, 115200}))
                .onWeb("baudrate")
                .inText("SerialBaud"),
            field<R>("databits", &R::databits, "8")
                .inFile("databits")
                .checkedBy(FieldRule::words({"8"},
                                            [](Check, const std::string&) {
                                                // The only word is "8", and it is compared as text,
                                                // so "08" or "8 " is refused although the number
                                                // would be the same.
                                                LOG_DEBUG("serial port databits is invalid");
                                            }))
                .onWeb("databits")
                .inText("SerialData"),
            field<R>("parity", &R::parity, "N")
                .inFile("parity")
                .checkedBy(FieldRule::words(
                    textsOf<Parity>(),
                    [](Check, const std::string&) { LOG_DEBUG("serial port parity is invalid"); }))
                .onWeb("parity")
                .inText("SerialParity"),
            field<R>("stopbits", &R::stopbits, "1")
                .inFile("stopbits")
                .checkedBy(FieldRule::words({"1", "2"},
                                            [](Check, const std::string&) {
                                                // Words rather than a number rule: a leading-number
                                                // test could let a text with something after the
                                                // digit through.
                                                LOG_DEBUG("serial port stopbits is invalid");
                                            }))
                .onWeb("stopbits")
                .inText("SerialStop"),
            field<R>("flowctrl", &R::flowctrl, "disable").inFile("flowctrl", Restore::None),
        }};
    return table;
}

// Both delays answer to the text word "NoSignalTime", so findTextWord() always returns
// network_standby_time. Code that means the low-power delay has to look it up by its member.
template <>
const RecordTable<StandbySetting>& recordTable() {
    using R = StandbySetting;
    // The two delays differ by default, 15 minutes for network standby and 30 for low power.
    // Neither has a main rule, and audio_signal_detect has none either, so their restored texts
    // are taken as they are.
    static const RecordTable<R> table{
        "standby_settings",
        1,
        {
            field<R>("network_standby", &R::network_standby, "enabled")
                .inFile("networkStandby")
                .limitedTo(standbySwitch())
                .onWeb("network_standby"),
            field<R>("network_standby_time", &R::network_standby_time, "15")
                .inFile("networkStandbyTime")
                .onWeb("network_standby_time")
                .inText("NoSignalTime", typedStandbyMinutes()),
            field<R>("low_power_standby", &R::low_power_standby, "disabled")
                .inFile("lowPowerStandby")
                .limitedTo(standbySwitch())
                .onWeb("low_power_standby"),
            field<R>("low_power_standby_time", &R::low_power_standby_time, "30")
                .inFile("lowPowerStandbyTime")
                .onWeb("low_power_standby_time")
                .inText("NoSignalTime", typedStandbyMinutes()),
            field<R>("audio_signal_detect", &R::audio_signal_detect, "enabled")
                .inFile("audioSignalDetect")
                .onWeb("audio_signal_detect"),
        }};
    return table;
}

// Neither field has a file key or a web key: a restore leaves both alone, and findWebKey() finds
// nothing in this table. The rules compare case too, so "Net" passes and "net" does not.
template <>
const RecordTable<StandbyApiSetting>& recordTable() {
    using R = StandbyApiSetting;
    static const RecordTable<R> table{"standby_api_settings",
                                      1,
                                      {
                                          field<R>("pwctrl", &R::pwctrl, "on")
                                              .checkedBy(FieldRule::words(textsOf<OnOff>()))
                                              .inText("PWCTRL"),
                                          // The text commands type the modes as stored.
                                          field<R>("stbymode", &R::stbymode, "Net")
                                              .checkedBy(FieldRule::words(textsOf<StandbyMode>()))
                                              .inText("StbyMode"),
                                      }};
    return table;
}

// The options of the text connections in the key/value table config_settings: each field is
// a key (its column), in the order a start adds the missing ones.
template <>
const RecordTable<ConfigSetting>& recordTable() {
    using R = ConfigSetting;
    // The order of the words "1" and "0" matters, because switchWord() takes the first as on. It
    // also fits the bool member, which get() writes as "1" or "0" and set() turns on for "1"
    // alone. set() applies no rule: for the hold time a text without a number would become 0,
    // below the range 1..60, so the text has to be checked first.
    static const RecordTable<R> table{
        "config_settings",
        1,
        {
            // "1" while changes are announced to the other text connections and the web clients.
            field<R>("broadcast_enable", &R::broadcast_enable, "1")
                .checkedBy(FieldRule::words({"1", "0"}))
                .inText("Broadcast"),
            // Seconds that an input's clip indication is held.
            field<R>("clip_hold_time", &R::clip_hold_time, "10")
                .checkedBy(FieldRule::leadingInt(1, 60))
                .onWeb("clip_hold")
                .inText("ClipHold"),
        }};
    return table;
}

// The static network address in config_settings, after the options: each field a key, held
// in a network record as the interface is to take it.
template <>
const RecordTable<NetworkInfo>& recordTable() {
    using R = NetworkInfo;
    // The table name is the same as that of the options, so a lookup by name cannot tell the two
    // apart; the record type does. macAddress and dhcp have no field and stay empty in a default
    // record. The default address and gateway lie in one subnet under the default netmask, so
    // change the three together.
    static const RecordTable<R> table{
        "config_settings",
        1,
        {
            field<R>("static_ip", &R::ipAddress, "192.168.1.254")
                .onWeb("static_ip")
                .inText("IPAddr"),
            field<R>("static_netmask", &R::netmask, "255.255.255.0")
                .onWeb("static_netmask")
                .inText("Netmask"),
            field<R>("static_gateway", &R::gateway, "192.168.1.1")
                .onWeb("static_gateway")
                .inText("Gateway"),
            field<R>("static_dns", &R::dns, "192.168.1.1").onWeb("static_dnsserver"),
        }};
    return table;
}
