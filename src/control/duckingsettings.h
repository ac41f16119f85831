#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/fieldreach.h"
#include "control/guarded.h"
#include "control/storedchange.h"
#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

class DuckingProcess;

// The ducking settings of the six inputs: their records under their own lock, the changes that
// store them, and how each stored value reaches the ducking process, at once and again at every
// power-on. Every field is described in its table (foundation/settingtables.cpp); only the
// way a value reaches the process is said here.
class DuckingSettings {
public:
    static constexpr int kInputs = 6;

    // A stored parameter value on its way to the ducking process, whose lock the caller holds.
    struct Target {
        DuckingProcess& process;
        int input;
        int value;
        // The input's level sits at a microphone's.
        bool microphone;
    };
    // How each stored field reaches the process beyond the restart of the input's raise that
    // every parameter change makes; null where nothing more is done. Every field once.
    using Reach = FieldReach<DuckingSetting, void (*)(const Target& target)>;
    static const std::vector<Reach>& reaches();
    // A numeric field, which the setters take by its column, and its reach.
    struct Parameter {
        const SettingField<DuckingSetting>* field;
        void (*reach)(const Target& target);
    };

    static bool validInput(int input);
    // Every field but the source switch, in the table's order.
    static const std::vector<Parameter>& parameters();
    // The parameter of the column; null for another name.
    static const Parameter* parameter(const std::string& column);

    std::vector<DuckingSetting> get() const { return records.get(); }
    // A copy of the records when they have changed since the version `seen`, which then becomes
    // the present one: whether they had.
    bool getIfChanged(uint64_t& seen, std::vector<DuckingSetting>& copy) const {
        return records.getIfChanged(seen, copy);
    }
    // A copy of the input's record; an empty one outside the records.
    DuckingSetting get(int input) const;
    void set(std::vector<DuckingSetting> loaded) { records.set(std::move(loaded)); }
    // Whether any input is a ducking source.
    bool anySource() const;
    // Adds the text to the change for each target whose field holds another text (for every
    // target when forced): the targets it reaches.
    std::vector<int> change(StoredChange& change, const std::vector<int>& targets,
                            std::string DuckingSetting::*field, const std::string& text,
                            bool force);
    // Adds every field of every input that differs from a new device's.
    void changeToDefaults(StoredChange& change);
    // A checked section of a configuration and the rows that store it, into the change: the
    // records take the restored fields once it is stored.
    void addRestored(StoredChange& change, std::vector<Sqlite3Base::RowChange> rows,
                     const std::vector<DuckingSetting>& section) {
        change.restore(std::move(rows), records, section);
    }

private:
    Guarded<std::vector<DuckingSetting>> records;
};
