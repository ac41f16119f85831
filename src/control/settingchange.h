#pragma once

#include <string>
#include <vector>

// One stored field: the table line that stores it (its SettingField, compared by address) and
// its texts just before and just after the change.
struct FieldChange {
    const void* line;
    std::string before;
    std::string after;
};

// The stored fields of one row: a record of a list by its row, a single-row table's as row 0.
struct ChangedRow {
    const char* table;
    int row;
    std::vector<FieldChange> fields;
};

// One committed change of the settings: its rows in the order they were stored.
struct SettingChange {
    std::vector<ChangedRow> rows;

    // The change of that table line on that row, or null when the change did not store it.
    const FieldChange* find(const void* line, int row) const {
        for (const ChangedRow& changed : rows) {
            if (changed.row != row)
                continue;
            for (const FieldChange& field : changed.fields) {
                if (field.line == line)
                    return &field;
            }
        }
        return nullptr;
    }
};
