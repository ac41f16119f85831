#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/settingchange.h"

// When the other ports show what a port asked.
enum class Show : uint8_t {
    WhenStored,   // a commit inside the ask succeeded (nothing new to store counts), none refused
    WhenChanged,  // a commit inside the ask stored a field, none refused
    Always,       // unless a store inside the ask was refused
    WhenTaken,    // the line's field was stored with the text given
    // unless the hub refused the text given: the line's field is left as it was, and the text
    // given is not the one it holds
    UnlessRefused,
};

// What a port asked of a row that no single field stands for.
enum class Operation : uint8_t { None, HighPassReset, LowPassReset, EqReset };

// A line a port asked to change: the table line whose field it names (null for an operation),
// the row, the text the port gave, and the text the field held when the line was named (read
// for UnlessRefused).
struct AskedLine {
    const void* line;
    int row;
    std::string given;
    Operation operation = Operation::None;
    std::string before;
};

// What a port asked, and what was stored while it was being done.
struct Asked {
    Show show;
    std::vector<AskedLine> lines;
    // What the commits inside the ask stored.
    std::vector<SettingChange> changes;
    // A commit inside the ask succeeded, one with nothing new to store included.
    bool committed = false;
    // A commit inside the ask was refused by the database.
    bool notStored = false;

    // Whether the other ports show the line.
    bool shows(const AskedLine& line) const {
        if (notStored)
            return false;
        switch (show) {
            case Show::WhenStored:
                return committed;
            case Show::WhenChanged:
                return !changes.empty();
            case Show::Always:
                return true;
            case Show::WhenTaken: {
                const FieldChange* field = stored(line.line, line.row);
                return field && field->after == line.given;
            }
            case Show::UnlessRefused: {
                const FieldChange* field = stored(line.line, line.row);
                if (field && field->after != field->before)
                    return true;
                return line.given == (field ? field->before : line.before);
            }
        }
        return false;
    }
    // The text the line's field holds after the ask: as stored inside it, else the text given
    // (shown only when it is the text the field held).
    const std::string& after(const AskedLine& line) const {
        const FieldChange* field = stored(line.line, line.row);
        return field ? field->after : line.given;
    }
    // The last stored change of that line on that row inside the ask, or null.
    const FieldChange* stored(const void* line, int row) const {
        for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
            if (const FieldChange* field = change->find(line, row))
                return field;
        }
        return nullptr;
    }
};
