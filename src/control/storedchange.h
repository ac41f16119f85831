#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "control/guarded.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

// The stored fields one change of the settings writes: each a record's field and its new text.
// They go to the database in one transaction (one synced write, every field or none), and the
// records take the new texts only once it has committed, so that a change the database refuses
// (a full disk) changes nothing and is reported once.
class StoredChange {
public:
    // `what` names the change in the log line of a failed store ("store", "restore").
    explicit StoredChange(const char* what = "store") : what_(what) {}

    // A field of a single-row table's record.
    template <class Record>
    StoredChange& set(Record& record, std::string Record::*field, std::string value) {
        return add(record, 0, recordTable<Record>().find(field), std::move(value));
    }
    // A field of record `row` of a list.
    template <class Record>
    StoredChange& set(std::vector<Record>& records, int row, std::string Record::*field,
                      std::string value) {
        return add(records[static_cast<size_t>(row)], row, recordTable<Record>().find(field),
                   std::move(value));
    }
    // A field of a record that database row `row` holds.
    template <class Record>
    StoredChange& setRow(Record& record, int row, const std::string& column, std::string value) {
        return add(record, row, recordTable<Record>().find(column), std::move(value));
    }
    // Entry `entry` of a list field of record `row` of a list.
    template <class Record>
    StoredChange& set(std::vector<Record>& records, int row, std::vector<std::string> Record::*list,
                      size_t entry, std::string value) {
        return add(records[static_cast<size_t>(row)], row, recordTable<Record>().find(list, entry),
                   std::move(value));
    }
    // A field of a guarded single-row record.
    template <class Record>
    StoredChange& set(Guarded<Record>& guarded, std::string Record::*field, std::string value) {
        guardedBy(guarded.mutex_);
        return add(guarded.value_, 0, recordTable<Record>().find(field), std::move(value));
    }
    // A field of record `row` of a guarded list.
    template <class Record>
    StoredChange& set(Guarded<std::vector<Record>>& guarded, int row, std::string Record::*field,
                      std::string value) {
        guardedBy(guarded.mutex_);
        return add(guarded.value_[static_cast<size_t>(row)], row, recordTable<Record>().find(field),
                   std::move(value));
    }
    // Entry `entry` of a list field of record `row` of a guarded list.
    template <class Record>
    StoredChange& set(Guarded<std::vector<Record>>& guarded, int row,
                      std::vector<std::string> Record::*list, size_t entry, std::string value) {
        guardedBy(guarded.mutex_);
        return add(guarded.value_[static_cast<size_t>(row)], row,
                   recordTable<Record>().find(list, entry), std::move(value));
    }
    // A field, by column, of the guarded record that database row `row` holds.
    template <class Record>
    StoredChange& setRow(Guarded<std::vector<Record>>& guarded, int row, const std::string& column,
                         std::string value) {
        guardedBy(guarded.mutex_);
        return add(guarded.value_[static_cast<size_t>(row)], row,
                   recordTable<Record>().find(column), std::move(value));
    }
    // A field, by column, of a record inside a guarded value (`pick` finds it there, as an
    // output's EQ band inside its output) that database row `row` holds.
    template <class Value, class Pick>
    StoredChange& setRow(Guarded<Value>& guarded, Pick pick, int row, const std::string& column,
                         std::string value) {
        guardedBy(guarded.mutex_);
        auto& record = pick(guarded.value_);
        using Record = std::decay_t<decltype(record)>;
        return add(record, row, recordTable<Record>().find(column), std::move(value));
    }
    // Rows made elsewhere (a checked section of a configuration, as the settings store writes
    // it), and what the guarded value takes under its lock once they are stored.
    template <class Value, class Take>
    StoredChange& addRows(std::vector<Sqlite3Base::RowChange> rows, Guarded<Value>& guarded,
                          Take take) {
        guardedBy(guarded.mutex_);
        for (Sqlite3Base::RowChange& row : rows)
            rows_.push_back(std::move(row));
        Value& value = guarded.value_;
        applies_.push_back([&value, take] { take(value); });
        return *this;
    }
    // A checked section of a configuration (a record or a list of records) and the rows that
    // store it: the guarded value takes the section's restored fields once they are stored.
    template <class Value>
    StoredChange& restore(std::vector<Sqlite3Base::RowChange> rows, Guarded<Value>& guarded,
                          const Value& section) {
        return addRows(std::move(rows), guarded,
                       [section](Value& held) { copyRestored(section, held); });
    }
    bool empty() const { return rows_.empty(); }
    // Stores every field, then hands each to its record under the locks of the guarded records
    // it names: false, nothing changed, when the database refused them (it logs why). Nothing to
    // store is success.
    bool commit() {
        if (!ok_ || rows_.empty())
            return ok_;
        if (!Sqlite3Base::GetInstance().storeRows(rows_, what_))
            return false;
        // The locks are leaves, taken here together in one order (their addresses).
        std::sort(locks_.begin(), locks_.end());
        std::vector<std::unique_lock<std::mutex>> held;
        for (std::mutex* lock : locks_)
            held.emplace_back(*lock);
        for (const auto& apply : applies_)
            apply();
        return true;
    }

private:
    template <class Record>
    static void copyRestored(const Record& from, Record& to) {
        recordTable<Record>().copyRestored(from, to);
    }
    template <class Record>
    static void copyRestored(const std::vector<Record>& from, std::vector<Record>& to) {
        recordTable<Record>().copyRestored(from, to);
    }
    template <class Record>
    StoredChange& add(Record& record, int row, const SettingField<Record>* setting,
                      std::string value) {
        if (!setting) {
            LOG_ERROR("%s: no such setting", recordTable<Record>().name);
            ok_ = false;
            return *this;
        }
        rowOf(recordTable<Record>().name, row).values.push_back({setting->column, value});
        applies_.push_back([&record, setting, value] { setting->access.set(record, value); });
        return *this;
    }
    void guardedBy(std::mutex& lock) {
        if (std::find(locks_.begin(), locks_.end(), &lock) == locks_.end())
            locks_.push_back(&lock);
    }
    // The change of that row, one statement for all of its fields.
    Sqlite3Base::RowChange& rowOf(const char* table, int row) {
        for (auto& change : rows_) {
            if (change.id == row && std::strcmp(change.table, table) == 0)
                return change;
        }
        rows_.push_back({table, row, {}});
        return rows_.back();
    }

    const char* what_;
    std::vector<Sqlite3Base::RowChange> rows_;
    std::vector<std::function<void()>> applies_;
    std::vector<std::mutex*> locks_;
    bool ok_ = true;
};
