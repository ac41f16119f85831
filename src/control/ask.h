#pragma once

#include <string>

#include "control/asked.h"
#include "foundation/recordtable.h"

class ChangeFeed;

// A port's request of one change, open on its thread around the setters that make it: the
// commits inside it are gathered instead of being published alone, and the whole is published
// as one Asked when it closes (nothing when it named no line). Asks do not nest.
class Ask {
public:
    Ask(const ChangeFeed& feed, Show show);
    ~Ask();
    Ask(const Ask&) = delete;
    Ask& operator=(const Ask&) = delete;

    template <class Record>
    Ask& line(const SettingField<Record>& setting, int row, std::string given = {},
              std::string before = {}) {
        asked_.lines.push_back(
            {&setting, row, std::move(given), Operation::None, std::move(before)});
        return *this;
    }
    Ask& operation(Operation operation, int row) {
        asked_.lines.push_back({nullptr, row, {}, operation, {}});
        return *this;
    }

    // The ask open on this thread, or null.
    static Ask* open();
    void take(SettingChange change);
    void refuse() { asked_.notStored = true; }

private:
    const ChangeFeed& feed_;
    Asked asked_;
};
