#include "interfaces/text/textlines.h"

#include <string>

#include "foundation/settingtables.h"
#include "foundation/settingwords.h"
#include "interfaces/text/duckinglines.h"
#include "interfaces/text/triggeroperationwords.h"

namespace {

// Where the line puts the row it names.
enum class Layout {
    None,         // "<word> <value>"
    Row,          // "<word> <row> <value>", row from 1
    OutputInput,  // "<word> O<row> I<entry> <value>", row and entry from 1
    OutputBand,   // "<word> <output> <band> <value>" of an EQ band's row, both from 1
};

// What the line shows of the field.
enum class Value {
    Given,                   // the text the page gave
    GivenSwitch,             // 1 when the page gave the on word, else 0
    Stored,                  // the text the field now holds
    StoredSwitch,            // 1 when the field now holds the on word, else 0
    StoredTriggerOperation,  // the text port's word of the operation the field now holds
    Done,                    // 1: the operation was done
};

struct Shape {
    std::string word;
    Layout layout = Layout::None;
    Value value = Value::Given;
    size_t entry = 0;
    const char* on = "";
};

template <class Record>
const SettingField<Record>* fieldAt(const void* line) {
    for (const auto& setting : recordTable<Record>().fields) {
        if (&setting == line)
            return &setting;
    }
    return nullptr;
}

// How the text port shows each table line a web page changes: its word (the field's text word
// unless the port names it otherwise), where the row goes and what value it shows.
bool shapeOf(const void* line, Shape& shape) {
    if (const auto* setting = fieldAt<MixerSetting>(line)) {
        const bool gain = setting->access.list() == &MixerSetting::gain_in;
        shape = {gain ? "MixerGain" : setting->textWord, Layout::OutputInput, Value::Given,
                 setting->access.entry()};
        return true;
    }
    if (const auto* setting = fieldAt<SerialPortSetting>(line)) {
        shape = {setting->textWord, Layout::None, Value::Given};
        return true;
    }
    if (const auto* setting = fieldAt<OtherOutputSetting>(line)) {
        const bool mute = setting->access.isText(&OtherOutputSetting::output_mute);
        shape = {setting->textWord, Layout::Row, mute ? Value::StoredSwitch : Value::Given, 0,
                 "mute"};
        return true;
    }
    if (const auto* setting = fieldAt<InputSetting>(line)) {
        const bool onOff = setting->access.isText(&InputSetting::mute) ||
                           setting->access.isText(&InputSetting::phantom_power);
        shape = {setting->textWord, Layout::Row, onOff ? Value::GivenSwitch : Value::Given, 0,
                 "on"};
        return true;
    }
    if (const auto* setting = fieldAt<SystemSetting>(line)) {
        if (setting->access.isText(&SystemSetting::trigger_operation))
            shape = {setting->textWord, Layout::None, Value::StoredTriggerOperation};
        else if (setting->access.isText(&SystemSetting::trigger) ||
                 setting->access.isText(&SystemSetting::trigger_mode))
            shape = {setting->textWord, Layout::None, Value::Stored};
        else
            return false;
        return true;
    }
    if (const auto* setting = fieldAt<StandbySetting>(line)) {
        // The switch and the minutes of each auto standby, under the name of its kind.
        struct Kind {
            std::string StandbySetting::*field;
            const char* word;
            Value value;
        };
        static const Kind kinds[] = {
            {&StandbySetting::network_standby, "NoSignalSet Network", Value::StoredSwitch},
            {&StandbySetting::network_standby_time, "NoSignalTime Network", Value::Stored},
            {&StandbySetting::low_power_standby, "NoSignalSet Lowpower", Value::StoredSwitch},
            {&StandbySetting::low_power_standby_time, "NoSignalTime Lowpower", Value::Stored},
        };
        for (const Kind& kind : kinds) {
            if (setting->access.isText(kind.field)) {
                shape = {kind.word, Layout::None, kind.value, 0, textOf(Switch::Enabled)};
                return true;
            }
        }
        return false;
    }
    if (const auto* setting = fieldAt<TelnetSetting>(line)) {
        if (!setting->access.isText(&TelnetSetting::enabled))
            return false;
        shape = {setting->textWord, Layout::None, Value::StoredSwitch, 0, textOf(Switch::Enabled)};
        return true;
    }
    if (const auto* setting = fieldAt<SshSetting>(line)) {
        if (!setting->access.isText(&SshSetting::enabled))
            return false;
        shape = {setting->textWord, Layout::None, Value::StoredSwitch, 0, textOf(Switch::Enabled)};
        return true;
    }
    // The options and the static address keep the text given, under their words (the DNS
    // server has none).
    if (const auto* setting = fieldAt<ConfigSetting>(line)) {
        shape = {setting->textWord, Layout::None, Value::Given};
        return true;
    }
    if (const auto* setting = fieldAt<NetworkInfo>(line)) {
        if (!setting->textWord)
            return false;
        shape = {setting->textWord, Layout::None, Value::Given};
        return true;
    }
    if (const auto* setting = fieldAt<DuckingSetting>(line)) {
        if (setting->access.isText(&DuckingSetting::enabled))
            shape = {kDuckingEnabledWord, Layout::Row, Value::GivenSwitch, 0, "enable"};
        else
            shape = {duckingLineWord(*setting), Layout::Row, Value::Given};
        return true;
    }
    if (const auto* setting = fieldAt<OutputSetting>(line)) {
        const auto& access = setting->access;
        const bool onOff =
            access.isText(&OutputSetting::h_enabled) || access.isText(&OutputSetting::l_enabled);
        // The page's attenuator line has its own word, not the text command's.
        shape = {access.isText(&OutputSetting::atte_level) ? "OutAttenuator" : setting->textWord,
                 Layout::Row, onOff ? Value::GivenSwitch : Value::Given, 0, "enable"};
        return true;
    }
    if (const auto* setting = fieldAt<EqBandSetting>(line)) {
        const bool onOff = setting->access.isText(&EqBandSetting::enabled);
        shape = {setting->textWord, Layout::OutputBand, onOff ? Value::GivenSwitch : Value::Given,
                 0, "enable"};
        return true;
    }
    return false;
}

// How the text port shows an operation a web page asked for.
bool operationShape(Operation operation, Shape& shape) {
    switch (operation) {
        case Operation::HighPassReset:
            shape = {"OutHPBFReset", Layout::Row, Value::Done};
            return true;
        case Operation::LowPassReset:
            shape = {"OutLPBFReset", Layout::Row, Value::Done};
            return true;
        case Operation::EqReset:
            shape = {"OutEQReset", Layout::Row, Value::Done};
            return true;
        case Operation::None:
            break;
    }
    return false;
}

// False when the line shows no value for what the field holds.
bool valueOf(const Shape& shape, const Asked& asked, const AskedLine& line, std::string& value) {
    switch (shape.value) {
        case Value::Given:
            value = line.given;
            return true;
        case Value::GivenSwitch:
            value = line.given == shape.on ? "1" : "0";
            return true;
        case Value::Stored:
            value = asked.after(line);
            return true;
        case Value::StoredSwitch:
            value = asked.after(line) == shape.on ? "1" : "0";
            return true;
        case Value::StoredTriggerOperation: {
            const char* word = typedTriggerOperation(asked.after(line));
            if (word)
                value = word;
            return word != nullptr;
        }
        case Value::Done:
            value = "1";
            return true;
    }
    return false;
}

}  // namespace

bool askedTextLine(const Asked& asked, const AskedLine& line, std::string& text) {
    Shape shape;
    std::string value;
    const bool shown = line.operation == Operation::None ? shapeOf(line.line, shape)
                                                         : operationShape(line.operation, shape);
    if (!shown || !valueOf(shape, asked, line, value))
        return false;
    switch (shape.layout) {
        case Layout::None:
            text = shape.word + " " + value;
            break;
        case Layout::Row:
            text = shape.word + " " + std::to_string(line.row + 1) + " " + value;
            break;
        case Layout::OutputInput:
            text = shape.word + " O" + std::to_string(line.row + 1) + " I" +
                   std::to_string(shape.entry + 1) + " " + value;
            break;
        case Layout::OutputBand:
            text = shape.word + " " + std::to_string(line.row / kEqBandsPerOutput + 1) + " " +
                   std::to_string(line.row % kEqBandsPerOutput + 1) + " " + value;
            break;
    }
    return true;
}

const char* noticeTextLine(const Notice& notice) {
    switch (notice.kind) {
        case Notice::Kind::Rebooting:
            return "Reboot";
        case Notice::Kind::FactoryResetting:
            return "Mreset";
        case Notice::Kind::PowerAsked:
            return notice.on ? "Pwr on" : "Pwr off";
        case Notice::Kind::Blink:
            return notice.on ? "Blink on" : "Blink off";
        case Notice::Kind::DhcpAsked:
            return "IPDHCP 1";
        case Notice::Kind::StaticAsked:
            return "IPDHCP 0";
        case Notice::Kind::Shown:
            return nullptr;
    }
    return nullptr;
}
