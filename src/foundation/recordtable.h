#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/textnumber.h"

// The description of a stored settings record: for each field its database column, the member
// that holds it, the text of a new device's row, its key in the configuration file and what a
// restore does with it, and the rule a value must meet. The schema, the default rows, the
// loaders, the single-value updates, the restore and the configuration file are all driven by
// these tables, so that a setting is described in one place (foundation/settingtables.h).

// Where a record holds one column's value: a text member, an int member, a flag member (stored as
// "1" or "0"), or one entry of a list member. A column that the record does not hold (the user
// row's time stamps) has none.
template <class Record>
class FieldAccess {
public:
    FieldAccess() = default;
    FieldAccess(std::string Record::*text) : text_(text) {}
    FieldAccess(int Record::*number) : number_(number) {}
    FieldAccess(bool Record::*flag) : flag_(flag) {}
    FieldAccess(std::vector<std::string> Record::*list, size_t entry)
        : list_(list), entry_(entry) {}

    bool holds() const { return text_ || number_ || flag_ || list_; }
    bool isText(std::string Record::*text) const { return text_ && text_ == text; }
    bool isEntry(std::vector<std::string> Record::*list, size_t entry) const {
        return list_ && list_ == list && entry_ == entry;
    }
    // The text member of a text field, else null.
    std::string Record::*text() const { return text_; }
    // The list member and entry of a list field, else null.
    std::vector<std::string> Record::*list() const { return list_; }
    size_t entry() const { return entry_; }

    // The record's text, or null for an int, a flag, a column it does not hold or a missing entry.
    std::string* at(Record& record) const {
        if (text_)
            return &(record.*text_);
        if (list_ && entry_ < (record.*list_).size())
            return &(record.*list_)[entry_];
        return nullptr;
    }
    // The record's value as text; empty when the record does not hold the column (or a list
    // lacks the entry).
    std::string get(const Record& record) const {
        if (text_)
            return record.*text_;
        if (number_)
            return std::to_string(record.*number_);
        if (flag_)
            return record.*flag_ ? "1" : "0";
        if (list_ && entry_ < (record.*list_).size())
            return (record.*list_)[entry_];
        return "";
    }
    // Sets the value; a list that lacks the entry keeps its size unless `grow` is set. An int
    // takes the text's leading number, or 0; a flag is set by "1" alone. False when the record
    // holds no place for it.
    bool set(Record& record, const std::string& value, bool grow = false) const {
        if (text_) {
            record.*text_ = value;
        } else if (number_) {
            int number = 0;
            parseLeadingInt(value, number);
            record.*number_ = number;
        } else if (flag_) {
            record.*flag_ = value == "1";
        } else if (list_) {
            std::vector<std::string>& entries = record.*list_;
            if (entry_ >= entries.size()) {
                if (!grow)
                    return false;
                entries.resize(entry_ + 1);
            }
            entries[entry_] = value;
        } else {
            return false;
        }
        return true;
    }

private:
    std::string Record::*text_ = nullptr;
    int Record::*number_ = nullptr;
    bool Record::*flag_ = nullptr;
    std::vector<std::string> Record::*list_ = nullptr;
    size_t entry_ = 0;
};

// The text a field holds in a new device's rows: one text, or one that depends on the row.
// A derived default (the factory password's hash) is made when a default row is written; a
// record built from the defaults leaves that field empty.
class DefaultText {
public:
    DefaultText(const char* text) : text_(text) {}
    DefaultText(std::string (*perRow)(int row), bool derived = false)
        : perRow_(perRow), derived_(derived) {}

    std::string at(int row) const { return perRow_ ? perRow_(row) : text_; }
    bool derived() const { return derived_; }

private:
    const char* text_ = "";
    std::string (*perRow_)(int) = nullptr;
    bool derived_ = false;
};

// What a value must be to be restored from a configuration file or set through the hub.
class FieldRule {
public:
    enum class Check { Ok, Empty, NotANumber, Refused };
    // Called for a refused value (with why), to log it in the words of its section.
    using Refusal = void (*)(Check check, const std::string& value);

    FieldRule() = default;
    // One of the words, exactly.
    static FieldRule words(std::vector<std::string> words, Refusal refusal = nullptr);
    // The leading integer, within [low, high] and, when given, one of the allowed numbers.
    static FieldRule leadingInt(long long low, long long high, Refusal refusal = nullptr,
                                std::vector<long long> allowed = {});
    // The leading decimal number, within [low, high].
    static FieldRule decimal(float low, float high, Refusal refusal = nullptr);

    bool any() const { return kind_ == Kind::Any; }
    // The words of a words rule, in the order given; empty for the others.
    const std::vector<std::string>& allowedWords() const { return words_; }
    // A switch's stored word: the first of its two words for on, the second for off.
    const std::string& switchWord(bool on) const { return words_.at(on ? 0 : 1); }
    // The bounds of a number rule (0 for the others), for the texts that name the range.
    double low() const { return low_; }
    double high() const { return high_; }
    Check check(const std::string& text) const;
    // A number as a setter takes it.
    bool allows(double number) const;
    // check() that reports a refusal through the rule's Refusal: true when the text passes.
    bool accepts(const std::string& text) const;

private:
    enum class Kind { Any, Words, LeadingInt, Decimal };

    Kind kind_ = Kind::Any;
    std::vector<std::string> words_;
    std::vector<long long> allowed_;
    double low_ = 0;
    double high_ = 0;
    Refusal refusal_ = nullptr;
};

// What a restore of the configuration file does with a field.
enum class Restore {
    None,    // nothing (the file does not carry the field, or the restore leaves it)
    Stored,  // the database column and the record take the file's value
};

// How a column reaches a database written by an older program.
enum class Upgrade {
    InSchema,  // in the creating statement; added with its default row values when missing
    Later,     // in the creating statement; a missing column's rows take `addedDefault`
    Presence,  // not in the creating statement: appended at every start when missing, its rows
               // taking `addedDefault`
    Tested,    // in the creating statement, yet tested and appended like Presence
};

template <class Record>
struct SettingField {
    SettingField(const char* column, FieldAccess<Record> access, DefaultText defaultText)
        : column(column), access(access), defaultText(defaultText) {}

    const char* column;
    FieldAccess<Record> access;
    DefaultText defaultText;
    // The configuration file's key, or null when the file does not carry the field.
    const char* fileKey = nullptr;
    Restore restore = Restore::None;
    FieldRule rule;
    const char* type = "text";
    Upgrade upgrade = Upgrade::InSchema;
    const char* addedDefault = nullptr;
    // The key of its web settings group, or null when the web pages do not show it.
    const char* webKey = nullptr;
    // The word a text command names it by, or null when no text command does.
    const char* textWord = nullptr;
    // False for a rule only the setters keep to: a restore takes the file's value unchecked.
    bool restoreChecked = true;
    // The rule of a number typed in a text command where it is narrower than `rule`.
    FieldRule typedRule;
    // The sub-command by which its record's text command sets it alone, the number typed right
    // after the word ("delay12.5"), or null. The web pages show such a number at the top of its
    // record's object.
    const char* subCommand = nullptr;
    // Shown on the web pages and typed in the text commands negated: an attenuation stored as
    // its size and shown as a level ("20" is shown "-20").
    bool negated = false;

    // The same field, carried in the configuration file under the key.
    SettingField inFile(const char* key, Restore mode = Restore::Stored) const {
        SettingField field = *this;
        field.fileKey = key;
        field.restore = mode;
        return field;
    }
    SettingField checkedBy(FieldRule valueRule) const {
        SettingField field = *this;
        field.rule = std::move(valueRule);
        return field;
    }
    // The rule the setters keep a value to; a restore does not check it.
    SettingField limitedTo(FieldRule valueRule) const {
        SettingField field = checkedBy(std::move(valueRule));
        field.restoreChecked = false;
        return field;
    }
    SettingField ofType(const char* sqlType) const {
        SettingField field = *this;
        field.type = sqlType;
        return field;
    }
    SettingField onWeb(const char* key) const {
        SettingField field = *this;
        field.webKey = key;
        return field;
    }
    SettingField inText(const char* word, FieldRule typed = FieldRule()) const {
        SettingField field = *this;
        field.textWord = word;
        field.typedRule = std::move(typed);
        return field;
    }
    SettingField bySubCommand(const char* word) const {
        SettingField field = *this;
        field.subCommand = word;
        return field;
    }
    SettingField shownNegated() const {
        SettingField field = *this;
        field.negated = true;
        return field;
    }
    // A stored number as the pages and the text commands show it (zero and negative numbers
    // as they are), and a shown or typed number as stored (its size, whatever its sign).
    template <class Number>
    Number shown(Number stored) const {
        return negated && stored > 0 ? -stored : stored;
    }
    template <class Number>
    Number stored(Number shown) const {
        return negated && shown < 0 ? -shown : shown;
    }
    // The lowest and the highest number a text command takes, as typed.
    double typedLow() const { return std::min(typedBound(false), typedBound(true)); }
    double typedHigh() const { return std::max(typedBound(false), typedBound(true)); }
    // Added to older databases with the given value in their existing rows.
    SettingField addedAs(Upgrade how, const char* value) const {
        SettingField field = *this;
        field.upgrade = how;
        field.addedDefault = value;
        return field;
    }

private:
    double typedBound(bool high) const {
        const FieldRule& typed = typedRule.any() ? rule : typedRule;
        return shown(high ? typed.high() : typed.low());
    }
};

template <class Record>
SettingField<Record> field(const char* column, FieldAccess<Record> access,
                           DefaultText defaultText) {
    return SettingField<Record>(column, access, defaultText);
}

// A settings table: its name, the number of rows a new device holds (row k is record k) and
// its fields in column order (after the first column, "id").
template <class Record>
struct RecordTable {
    const char* name;
    int rows;
    std::vector<SettingField<Record>> fields;

    const SettingField<Record>* find(const std::string& column) const {
        for (const auto& candidate : fields) {
            if (column == candidate.column)
                return &candidate;
        }
        return nullptr;
    }
    const SettingField<Record>* find(std::string Record::*text) const {
        for (const auto& candidate : fields) {
            if (candidate.access.isText(text))
                return &candidate;
        }
        return nullptr;
    }
    const SettingField<Record>* find(std::vector<std::string> Record::*list, size_t entry) const {
        for (const auto& candidate : fields) {
            if (candidate.access.isEntry(list, entry))
                return &candidate;
        }
        return nullptr;
    }

    // The field its web group shows under the key, or null.
    const SettingField<Record>* findWebKey(const std::string& key) const {
        for (const auto& candidate : fields) {
            if (candidate.webKey && key == candidate.webKey)
                return &candidate;
        }
        return nullptr;
    }
    // The field a text command names by the word, or null.
    const SettingField<Record>* findTextWord(const std::string& word) const {
        for (const auto& candidate : fields) {
            if (candidate.textWord && word == candidate.textWord)
                return &candidate;
        }
        return nullptr;
    }

    // A new device's record of row `row`: every field its default (derived ones empty), every
    // list as long as its entries.
    Record defaultRecord(int row) const {
        Record record{};
        for (const auto& entry : fields) {
            if (!entry.defaultText.derived())
                entry.access.set(record, entry.defaultText.at(row), true);
        }
        return record;
    }
    std::vector<Record> defaultRecords() const {
        std::vector<Record> records;
        for (int row = 0; row < rows; ++row)
            records.push_back(defaultRecord(row));
        return records;
    }
    // The values of a new device's row, in column order.
    std::vector<std::string> defaultRow(int row) const {
        std::vector<std::string> values;
        for (const auto& entry : fields)
            values.push_back(entry.defaultText.at(row));
        return values;
    }
    // The record's values in column order.
    std::vector<std::string> row(const Record& record) const {
        std::vector<std::string> values;
        for (const auto& entry : fields)
            values.push_back(entry.access.get(record));
        return values;
    }
    // Fills the record from a stored row, matching columns by name: each field whose column the
    // row has takes its text; a column the record does not hold is skipped.
    void fill(Record& record, const std::vector<std::string>& columns,
              const std::vector<std::string>& values) const {
        for (const auto& entry : fields) {
            for (size_t i = 0; i < columns.size() && i < values.size(); ++i) {
                if (columns[i] == entry.column) {
                    entry.access.set(record, values[i]);
                    break;
                }
            }
        }
    }
    // The restore's copy: every field the restore gives the record takes the source's value.
    void copyRestored(const Record& from, Record& to) const {
        for (const auto& entry : fields) {
            if (entry.restore != Restore::None)
                entry.access.set(to, entry.access.get(from));
        }
    }
    // The same for each record of a list that the section has.
    void copyRestored(const std::vector<Record>& from, std::vector<Record>& to) const {
        for (size_t k = 0; k < from.size() && k < to.size(); ++k)
            copyRestored(from[k], to[k]);
    }
    // Every restored field meets its rule (a refusal is reported by the rule).
    bool restorable(const Record& record) const {
        for (const auto& entry : fields) {
            if (entry.restore != Restore::None && entry.restoreChecked &&
                !entry.rule.accepts(entry.access.get(record)))
                return false;
        }
        return true;
    }
};
