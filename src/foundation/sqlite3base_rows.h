/*
 * Binds table column names to the std::string fields of the settings records, so that rows read as
 * plain text land in typed structs without a chain of name tests per record. Each record type
 * served here has its own specialization, whose list() pairs a column name with a function that
 * returns a pointer to the matching field. One function template at the end walks such a list to
 * fill a whole record, the other looks up a single name and hands the field back for the caller to
 * read or write. The lists are built on first use and stay unchanged afterwards.
 */
#pragma once

#include <string>
#include <vector>

#include "control/settingrecords.h"

// Which column of a table row fills which text field of a settings record, by column name.

template <class T>
struct RowColumn {
    // Matched by content and case-sensitively against the names the caller brings. The entries
    // here point at string literals, so the pointer stays valid for the whole run.
    const char* name;
    // The field, or null when the record has no place for the column.
    std::string* (*field)(T& record);
};

// Declared without a body on purpose of use: a record type that has no specialization below fails
// to compile in fillRecord and fieldOfColumn instead of quietly filling nothing.
template <class T>
struct RowColumns;

namespace rowcolumns {

// The member pointer is a template argument, so each field yields a plain function of its own
// whose address fits RowColumn::field, with nothing to capture or allocate. It accepts std::string
// members; a field of another type does not compile.
template <class T, std::string T::*Member>
std::string* member(T& record) {
    // Points into the caller's record, so the result must not outlive that record.
    return &(record.*Member);
}

// Index counts from 0 while the column names count from 1: gain_in3 is gainIn<2>. The size is
// tested on each call, because it belongs to the record at hand. With four entries in gain_in,
// gainIn<4> gives null and the column gain_in5 is passed over.
template <size_t Index>
std::string* gainIn(MixerSetting& mixer) {
    return Index < mixer.gain_in.size() ? &mixer.gain_in[Index] : nullptr;
}

// Tests against mute_in's own size, not that of gain_in, so a record may have a place for gain_in6
// and none for mute_in6.
template <size_t Index>
std::string* muteIn(MixerSetting& mixer) {
    return Index < mixer.mute_in.size() ? &mixer.mute_in[Index] : nullptr;
}

}  // namespace rowcolumns

// Makes the column name from the member name with #name, so the two cannot drift apart; renaming a
// member therefore also changes the column that is looked for. A column whose name differs from
// its field needs an entry written by hand, as the mixer has.
#define AMP_ROW_COLUMN(Type, name)                      \
    RowColumn<Type> {                                   \
#name, &rowcolumns::member < Type, &Type::name> \
    }

// The order of the entries does not matter for filling, since columns are matched by name and not
// by position.
template <>
struct RowColumns<SystemSetting> {
    static const std::vector<RowColumn<SystemSetting>>& list() {
        // A function-local static is built at the first call, even when several threads arrive at
        // once, and does not depend on the initialization order of other source files.
        static const std::vector<RowColumn<SystemSetting>> columns = {
            AMP_ROW_COLUMN(SystemSetting, macaddress),
            AMP_ROW_COLUMN(SystemSetting, devicename),
            AMP_ROW_COLUMN(SystemSetting, devicemodel),
            AMP_ROW_COLUMN(SystemSetting, autoonmethod),
            AMP_ROW_COLUMN(SystemSetting, powerondelay),
            AMP_ROW_COLUMN(SystemSetting, flashpowerswitch),
            AMP_ROW_COLUMN(SystemSetting, serialnumber),
            AMP_ROW_COLUMN(SystemSetting, current_ie_dsp_preset),
            AMP_ROW_COLUMN(SystemSetting, current_eq_preset),
            AMP_ROW_COLUMN(SystemSetting, audiosense_enable),
            AMP_ROW_COLUMN(SystemSetting, powerbutton_enable),
            AMP_ROW_COLUMN(SystemSetting, volume),
            AMP_ROW_COLUMN(SystemSetting, autostandby),
            AMP_ROW_COLUMN(SystemSetting, autostandby_time),
            AMP_ROW_COLUMN(SystemSetting, trigger),
            AMP_ROW_COLUMN(SystemSetting, trigger_mode),
            AMP_ROW_COLUMN(SystemSetting, serc_baudrate),
            AMP_ROW_COLUMN(SystemSetting, serc_parity),
            AMP_ROW_COLUMN(SystemSetting, serc_stopbit),
            AMP_ROW_COLUMN(SystemSetting, serc_flowctrl),
            AMP_ROW_COLUMN(SystemSetting, trigger_operation),
            AMP_ROW_COLUMN(SystemSetting, audio_signal_detect_level),
        };
        return columns;
    }
};

template <>
struct RowColumns<InputSetting> {
    static const std::vector<RowColumn<InputSetting>>& list() {
        static const std::vector<RowColumn<InputSetting>> columns = {
            AMP_ROW_COLUMN(InputSetting, input_name),
            AMP_ROW_COLUMN(InputSetting, input_level_trim),
            AMP_ROW_COLUMN(InputSetting, input_gain),
            AMP_ROW_COLUMN(InputSetting, input_mode),
            AMP_ROW_COLUMN(InputSetting, analog_type),
            AMP_ROW_COLUMN(InputSetting, input_threshold),
            AMP_ROW_COLUMN(InputSetting, mute),
            AMP_ROW_COLUMN(InputSetting, phantom_power),
        };
        return columns;
    }
};

template <>
struct RowColumns<DuckingSetting> {
    static const std::vector<RowColumn<DuckingSetting>>& list() {
        static const std::vector<RowColumn<DuckingSetting>> columns = {
            AMP_ROW_COLUMN(DuckingSetting, enabled),
            AMP_ROW_COLUMN(DuckingSetting, depth),
            AMP_ROW_COLUMN(DuckingSetting, threshold),
            AMP_ROW_COLUMN(DuckingSetting, attack_time),
            AMP_ROW_COLUMN(DuckingSetting, release_time),
        };
        return columns;
    }
};

template <>
struct RowColumns<MixerSetting> {
    static const std::vector<RowColumn<MixerSetting>>& list() {
        using namespace rowcolumns;
        // outputid is a member of its own and can use the macro. The gains and mutes are elements
        // of two containers, which no member pointer can name, so their columns are spelled out
        // and bound to an index.
        static const std::vector<RowColumn<MixerSetting>> columns = {
            AMP_ROW_COLUMN(MixerSetting, outputid),
            {"gain_in1", &gainIn<0>},
            {"gain_in2", &gainIn<1>},
            {"gain_in3", &gainIn<2>},
            {"gain_in4", &gainIn<3>},
            {"gain_in5", &gainIn<4>},
            {"gain_in6", &gainIn<5>},
            {"mute_in1", &muteIn<0>},
            {"mute_in2", &muteIn<1>},
            {"mute_in3", &muteIn<2>},
            {"mute_in4", &muteIn<3>},
            {"mute_in5", &muteIn<4>},
            {"mute_in6", &muteIn<5>},
        };
        return columns;
    }
};

template <>
struct RowColumns<OutputSetting> {
    static const std::vector<RowColumn<OutputSetting>>& list() {
        static const std::vector<RowColumn<OutputSetting>> columns = {
            AMP_ROW_COLUMN(OutputSetting, h_enabled), AMP_ROW_COLUMN(OutputSetting, h_slope),
            AMP_ROW_COLUMN(OutputSetting, h_freq),    AMP_ROW_COLUMN(OutputSetting, h_gain),
            AMP_ROW_COLUMN(OutputSetting, l_enabled), AMP_ROW_COLUMN(OutputSetting, l_slope),
            AMP_ROW_COLUMN(OutputSetting, l_freq),    AMP_ROW_COLUMN(OutputSetting, l_gain),
            AMP_ROW_COLUMN(OutputSetting, delay),     AMP_ROW_COLUMN(OutputSetting, atte_level),
            AMP_ROW_COLUMN(OutputSetting, atte_mute),
        };
        return columns;
    }
};

template <>
struct RowColumns<EqBandSetting> {
    static const std::vector<RowColumn<EqBandSetting>>& list() {
        static const std::vector<RowColumn<EqBandSetting>> columns = {
            AMP_ROW_COLUMN(EqBandSetting, uuid), AMP_ROW_COLUMN(EqBandSetting, enabled),
            AMP_ROW_COLUMN(EqBandSetting, freq), AMP_ROW_COLUMN(EqBandSetting, quratio),
            AMP_ROW_COLUMN(EqBandSetting, gain),
        };
        return columns;
    }
};

template <>
struct RowColumns<SshSetting> {
    static const std::vector<RowColumn<SshSetting>>& list() {
        static const std::vector<RowColumn<SshSetting>> columns = {
            AMP_ROW_COLUMN(SshSetting, enabled),
            AMP_ROW_COLUMN(SshSetting, port),
            AMP_ROW_COLUMN(SshSetting, username),
            AMP_ROW_COLUMN(SshSetting, password),
        };
        return columns;
    }
};

// SQL ignores case in column names but this lookup does not, so needLogin has to arrive with its
// capital L.
template <>
struct RowColumns<TelnetSetting> {
    static const std::vector<RowColumn<TelnetSetting>>& list() {
        static const std::vector<RowColumn<TelnetSetting>> columns = {
            AMP_ROW_COLUMN(TelnetSetting, enabled),   AMP_ROW_COLUMN(TelnetSetting, port),
            AMP_ROW_COLUMN(TelnetSetting, username),  AMP_ROW_COLUMN(TelnetSetting, password),
            AMP_ROW_COLUMN(TelnetSetting, needLogin), AMP_ROW_COLUMN(TelnetSetting, timeout),
        };
        return columns;
    }
};

template <>
struct RowColumns<SerialPortSetting> {
    static const std::vector<RowColumn<SerialPortSetting>>& list() {
        static const std::vector<RowColumn<SerialPortSetting>> columns = {
            AMP_ROW_COLUMN(SerialPortSetting, baudrate),
            AMP_ROW_COLUMN(SerialPortSetting, databits),
            AMP_ROW_COLUMN(SerialPortSetting, parity),
            AMP_ROW_COLUMN(SerialPortSetting, stopbits),
            AMP_ROW_COLUMN(SerialPortSetting, flowctrl),
        };
        return columns;
    }
};

template <>
struct RowColumns<StandbySetting> {
    static const std::vector<RowColumn<StandbySetting>>& list() {
        static const std::vector<RowColumn<StandbySetting>> columns = {
            AMP_ROW_COLUMN(StandbySetting, network_standby),
            AMP_ROW_COLUMN(StandbySetting, network_standby_time),
            AMP_ROW_COLUMN(StandbySetting, low_power_standby),
            AMP_ROW_COLUMN(StandbySetting, low_power_standby_time),
            AMP_ROW_COLUMN(StandbySetting, audio_signal_detect),
        };
        return columns;
    }
};

// Has no column name in common with StandbySetting, so a row meant for one of the two records
// leaves the other untouched.
template <>
struct RowColumns<StandbyApiSetting> {
    static const std::vector<RowColumn<StandbyApiSetting>>& list() {
        static const std::vector<RowColumn<StandbyApiSetting>> columns = {
            AMP_ROW_COLUMN(StandbyApiSetting, pwctrl),
            AMP_ROW_COLUMN(StandbyApiSetting, stbymode),
        };
        return columns;
    }
};

template <>
struct RowColumns<OtherOutputSetting> {
    static const std::vector<RowColumn<OtherOutputSetting>>& list() {
        static const std::vector<RowColumn<OtherOutputSetting>> columns = {
            AMP_ROW_COLUMN(OtherOutputSetting, output_name),
            AMP_ROW_COLUMN(OtherOutputSetting, output_gain),
            AMP_ROW_COLUMN(OtherOutputSetting, output_mute),
            AMP_ROW_COLUMN(OtherOutputSetting, output_mode),
        };
        return columns;
    }
};

#undef AMP_ROW_COLUMN

// Fills one record from one stored row: each listed column the row has sets its field.
template <class T>
void fillRecord(T& record, const std::vector<std::string>& columns,
                const std::vector<std::string>& row) {
    // Walks the columns the record knows, not those of the row: extra ones such as id are ignored,
    // and a field whose column is absent keeps its value. A reused record therefore still holds
    // old values in such fields.
    for (const auto& column : RowColumns<T>::list()) {
        // Stops at the shorter list. With five names and three values, the last two columns count
        // as absent.
        for (size_t i = 0; i < columns.size() && i < row.size(); ++i) {
            if (columns[i] == column.name) {
                if (std::string* field = column.field(record))
                    *field = row[i];
                // The first column of that name wins when a result holds it twice, and the search
                // ends even if the record had no place for it.
                break;
            }
        }
    }
}

// The field of the record that the column fills, or null when it fills none.
template <class T>
std::string* fieldOfColumn(T& record, const std::string& name) {
    for (const auto& column : RowColumns<T>::list()) {
        // The result may be null for a listed name too: gain_in6 on a mixer record with four
        // gains. Callers have to test the pointer before using it.
        if (name == column.name)
            return column.field(record);
    }
    // An unknown name and a listed one without a place give the same null, so the caller cannot
    // tell them apart.
    return nullptr;
}
