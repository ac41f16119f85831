#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "control/changefeed.h"
#include "control/guarded.h"
#include "control/settingchange.h"
#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/sqlite3base.h"

// The stored fields one change of the settings writes: each a record's field and its new text.
// They go to the database in one transaction (one synced write, every field or none), and the
// records take the new texts only once it has committed, so that a change the database refuses
// (a full disk) changes nothing and is reported once. A committed change is published once on
// the settings' feed, each field with its texts before and after.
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
        guardedBy(guarded);
        return add(guarded.value_, 0, recordTable<Record>().find(field), std::move(value));
    }
    // A field of a guarded single-row record by its table line (a flag or a number, as the
    // key/value options hold them).
    template <class Record>
    StoredChange& set(Guarded<Record>& guarded, const SettingField<Record>& setting,
                      std::string value) {
        guardedBy(guarded);
        return add(guarded.value_, 0, &setting, std::move(value));
    }
    // A field of record `row` of a guarded list.
    template <class Record>
    StoredChange& set(Guarded<std::vector<Record>>& guarded, int row, std::string Record::*field,
                      std::string value) {
        guardedBy(guarded);
        return add(guarded.value_[static_cast<size_t>(row)], row, recordTable<Record>().find(field),
                   std::move(value));
    }
    // Entry `entry` of a list field of record `row` of a guarded list.
    template <class Record>
    StoredChange& set(Guarded<std::vector<Record>>& guarded, int row,
                      std::vector<std::string> Record::*list, size_t entry, std::string value) {
        guardedBy(guarded);
        return add(guarded.value_[static_cast<size_t>(row)], row,
                   recordTable<Record>().find(list, entry), std::move(value));
    }
    // A field, by column, of the guarded record that database row `row` holds.
    template <class Record>
    StoredChange& setRow(Guarded<std::vector<Record>>& guarded, int row, const std::string& column,
                         std::string value) {
        guardedBy(guarded);
        return add(guarded.value_[static_cast<size_t>(row)], row,
                   recordTable<Record>().find(column), std::move(value));
    }
    // A field, by column, of a record inside a guarded value (`pick` finds it there, as an
    // output's EQ band inside its output) that database row `row` holds.
    template <class Value, class Pick>
    StoredChange& setRow(Guarded<Value>& guarded, Pick pick, int row, const std::string& column,
                         std::string value) {
        guardedBy(guarded);
        auto& record = pick(guarded.value_);
        using Record = std::decay_t<decltype(record)>;
        return add(record, row, recordTable<Record>().find(column), std::move(value));
    }
    // Rows made elsewhere (a checked section of a configuration, as the settings store writes
    // it), and what the guarded value takes under its lock once they are stored.
    template <class Value, class Take>
    StoredChange& addRows(std::vector<Sqlite3Base::RowChange> rows, Guarded<Value>& guarded,
                          Take take) {
        guardedBy(guarded);
        const size_t first = rows_.size();
        for (Sqlite3Base::RowChange& row : rows)
            rows_.push_back(std::move(row));
        const size_t last = rows_.size();
        Value& value = guarded.value_;
        applies_.push_back([this, &value, take, first, last](SettingChange& change) {
            std::vector<std::string> before;
            for (size_t k = first; k < last; ++k)
                readRow(value, rows_[k], before);
            take(value);
            size_t next = 0;
            for (size_t k = first; k < last; ++k)
                changedRow(change, rows_[k], value, before, next);
        });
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
        if (ok_ && rows_.empty()) {
            ChangeFeed::settings().committed({});
            return true;
        }
        if (!ok_ || !Sqlite3Base::GetInstance().storeRows(rows_, what_)) {
            ChangeFeed::settings().refused();
            return false;
        }
        SettingChange change;
        for (const Sqlite3Base::RowChange& row : rows_)
            change.rows.push_back({row.table, row.id, {}});
        {
            // The locks are leaves, taken here together in one order (their addresses).
            std::sort(locks_.begin(), locks_.end());
            std::vector<std::unique_lock<std::mutex>> held;
            for (const GuardedLock& lock : locks_)
                held.emplace_back(*lock.mutex);
            for (const auto& apply : applies_)
                apply(change);
            for (const GuardedLock& lock : locks_)
                ++*lock.version;
        }
        ChangeFeed::settings().committed(std::move(change));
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
        const char* table = recordTable<Record>().name;
        rowOf(table, row).values.push_back({setting->column, value});
        applies_.push_back([&record, setting, value, table, row](SettingChange& change) {
            std::string before = setting->access.get(record);
            setting->access.set(record, value);
            fieldsOf(change, table, row).push_back({setting, std::move(before), value});
        });
        return *this;
    }
    static std::vector<FieldChange>& fieldsOf(SettingChange& change, const char* table, int row) {
        for (ChangedRow& changed : change.rows) {
            if (changed.row == row && std::strcmp(changed.table, table) == 0)
                return changed.fields;
        }
        change.rows.push_back({table, row, {}});
        return change.rows.back().fields;
    }
    // The record of a stored row inside a value made of records of one table, or null when
    // the row is of another table (an output's EQ band, stored beside its output).
    template <class Record>
    static const Record* recordOf(const Record& record, const Sqlite3Base::RowChange& row) {
        return std::strcmp(row.table, recordTable<Record>().name) == 0 ? &record : nullptr;
    }
    template <class Record>
    static const Record* recordOf(const std::vector<Record>& records,
                                  const Sqlite3Base::RowChange& row) {
        const bool inside = row.id >= 0 && static_cast<size_t>(row.id) < records.size() &&
                            std::strcmp(row.table, recordTable<Record>().name) == 0;
        return inside ? &records[static_cast<size_t>(row.id)] : nullptr;
    }
    // The texts the value holds in the row's columns, in their order.
    template <class Value>
    static void readRow(const Value& value, const Sqlite3Base::RowChange& row,
                        std::vector<std::string>& texts) {
        const auto* record = recordOf(value, row);
        if (!record)
            return;
        for (const Sqlite3Base::ColumnValue& column : row.values) {
            const auto* setting =
                recordTable<std::decay_t<decltype(*record)>>().find(column.column);
            texts.push_back(setting ? setting->access.get(*record) : std::string());
        }
    }
    // A stored row as the change shows it: each column's table line with the texts before
    // (taken by readRow, from `next` on) and after. A row of another table than the value's
    // shows its columns with no table line and the stored texts after.
    template <class Value>
    static void changedRow(SettingChange& change, const Sqlite3Base::RowChange& row,
                           const Value& value, const std::vector<std::string>& before,
                           size_t& next) {
        std::vector<FieldChange>& fields = fieldsOf(change, row.table, row.id);
        const auto* record = recordOf(value, row);
        for (const Sqlite3Base::ColumnValue& column : row.values) {
            if (!record) {
                fields.push_back({nullptr, {}, column.value});
                continue;
            }
            const auto* setting =
                recordTable<std::decay_t<decltype(*record)>>().find(column.column);
            fields.push_back(
                {setting, before[next++], setting ? setting->access.get(*record) : column.value});
        }
    }
    // A guarded value the change writes to: its lock, and its version, which the change moves on.
    struct GuardedLock {
        std::mutex* mutex;
        uint64_t* version;
        bool operator<(const GuardedLock& other) const {
            return std::less<std::mutex*>()(mutex, other.mutex);
        }
        bool operator==(const GuardedLock& other) const { return mutex == other.mutex; }
    };
    template <class T>
    void guardedBy(Guarded<T>& guarded) {
        const GuardedLock lock{&guarded.mutex_, &guarded.version_};
        if (std::find(locks_.begin(), locks_.end(), lock) == locks_.end())
            locks_.push_back(lock);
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
    std::vector<std::function<void(SettingChange&)>> applies_;
    std::vector<GuardedLock> locks_;
    bool ok_ = true;
};
