#include "interfaces/text/textlines.h"

#include <string>

#include "foundation/settingtables.h"

namespace {

// Where the line puts the row it names.
enum class Layout {
    None,         // "<word> <value>"
    OutputInput,  // "<word> O<row> I<entry> <value>", row and entry from 1
};

// What the line shows of the field.
enum class Value {
    Given,  // the text the page gave
};

struct Shape {
    const char* word = nullptr;
    Layout layout = Layout::None;
    Value value = Value::Given;
    size_t entry = 0;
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
        shape = {setting->textWord, Layout::None, Value::Given, 0};
        return true;
    }
    return false;
}

}  // namespace

bool askedTextLine(const AskedLine& line, std::string& text) {
    Shape shape;
    if (!shapeOf(line.line, shape))
        return false;
    const std::string& value = line.given;
    switch (shape.layout) {
        case Layout::None:
            text = std::string(shape.word) + " " + value;
            break;
        case Layout::OutputInput:
            text = std::string(shape.word) + " O" + std::to_string(line.row + 1) + " I" +
                   std::to_string(shape.entry + 1) + " " + value;
            break;
    }
    return true;
}
