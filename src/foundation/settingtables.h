#pragma once

#include "foundation/networkinfo.h"
#include "foundation/recordtable.h"
#include "foundation/settingrecords.h"

// The table of each stored settings record (foundation/recordtable.h): one line per setting.
template <class Record>
const RecordTable<Record>& recordTable();

template <>
const RecordTable<UserRecord>& recordTable();
template <>
const RecordTable<SystemSetting>& recordTable();
template <>
const RecordTable<InputSetting>& recordTable();
template <>
const RecordTable<OtherOutputSetting>& recordTable();
template <>
const RecordTable<MixerSetting>& recordTable();
template <>
const RecordTable<DuckingSetting>& recordTable();
template <>
const RecordTable<OutputSetting>& recordTable();
template <>
const RecordTable<EqBandSetting>& recordTable();
template <>
const RecordTable<SshSetting>& recordTable();
template <>
const RecordTable<TelnetSetting>& recordTable();
template <>
const RecordTable<SerialPortSetting>& recordTable();
template <>
const RecordTable<StandbySetting>& recordTable();
template <>
const RecordTable<StandbyApiSetting>& recordTable();
// The key/value settings of config_settings, which no schema walk creates: the text
// connections' options and the static network address. A field's column is its key.
template <>
const RecordTable<ConfigSetting>& recordTable();
template <>
const RecordTable<NetworkInfo>& recordTable();

// Calls f with each table, in the order the database creates them.
template <class F>
void forEachRecordTable(F&& f) {
    f(recordTable<UserRecord>());
    f(recordTable<SystemSetting>());
    f(recordTable<InputSetting>());
    f(recordTable<OtherOutputSetting>());
    f(recordTable<MixerSetting>());
    f(recordTable<DuckingSetting>());
    f(recordTable<OutputSetting>());
    f(recordTable<EqBandSetting>());
    f(recordTable<SshSetting>());
    f(recordTable<TelnetSetting>());
    f(recordTable<SerialPortSetting>());
    f(recordTable<StandbySetting>());
    f(recordTable<StandbyApiSetting>());
}

// The text of the record that a column fills, or null when it fills none (or no text).
template <class Record>
std::string* fieldOfColumn(Record& record, const std::string& column) {
    const SettingField<Record>* found = recordTable<Record>().find(column);
    return found ? found->access.at(record) : nullptr;
}

// The description of a text field of a record (one its table holds).
template <class Record>
const SettingField<Record>& settingOf(std::string Record::*field) {
    return *recordTable<Record>().find(field);
}
