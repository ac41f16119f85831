#include "interfaces/text/textlines.h"

#include <string>

#include "foundation/settingtables.h"
#include "interfaces/text/duckinglines.h"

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
    Given,         // the text the page gave
    GivenSwitch,   // 1 when the page gave the on word, else 0
    StoredSwitch,  // 1 when the field now holds the on word, else 0
    Done,          // 1: the operation was done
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

std::string valueOf(const Shape& shape, const Asked& asked, const AskedLine& line) {
    switch (shape.value) {
        case Value::Given:
            return line.given;
        case Value::GivenSwitch:
            return line.given == shape.on ? "1" : "0";
        case Value::StoredSwitch: {
            const FieldChange* field = asked.stored(line.line, line.row);
            return field && field->after == shape.on ? "1" : "0";
        }
        case Value::Done:
            return "1";
    }
    return line.given;
}

}  // namespace

bool askedTextLine(const Asked& asked, const AskedLine& line, std::string& text) {
    Shape shape;
    const bool shown = line.operation == Operation::None ? shapeOf(line.line, shape)
                                                         : operationShape(line.operation, shape);
    if (!shown)
        return false;
    const std::string value = valueOf(shape, asked, line);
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
