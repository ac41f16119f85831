#include "foundation/config_manager.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/logging.h"
#include "foundation/settingtables.h"
#include "foundation/textfile.h"

using nlohmann::json;

// The file's sections and their nesting are the file's own; which key carries which field of a
// record comes from the record's table (foundation/settingtables.h).

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// The fields of a record that the file carries, but those of its lists.
template <class Record, class F>
void eachFileField(F&& f) {
    for (const auto& field : recordTable<Record>().fields) {
        if (field.fileKey && !field.access.list())
            f(field);
    }
}

template <class Record>
void addFields(json& object, const Record& record) {
    eachFileField<Record>([&](const SettingField<Record>& field) {
        object[field.fileKey] = field.access.get(record);
    });
}

template <class Record>
json object(const Record& record) {
    json result = json::object();
    addFields(result, record);
    return result;
}

// A sequence with no entries is written as null, not as an empty array.
template <class T, class F>
json array(const std::vector<T>& items, F entry) {
    json result;
    for (size_t i = 0; i < items.size(); ++i) {
        json item = entry(items[i]);
        item["index"] = i;
        result.push_back(std::move(item));
    }
    return result;
}

// The two lists of a mixer output, each under its key in the entries of "channelInfo".
struct MixerList {
    const char* key;
    std::vector<std::string> MixerSetting::*list;
};
std::vector<MixerList> mixerLists() {
    std::vector<MixerList> lists;
    for (const auto& field : recordTable<MixerSetting>().fields) {
        if (field.fileKey && field.access.list() && field.access.entry() == 0)
            lists.push_back({field.fileKey, field.access.list()});
    }
    return lists;
}

json mixerObject(const MixerSetting& mixer) {
    const std::vector<MixerList> lists = mixerLists();
    std::vector<size_t> channels(lists.empty() ? 0 : (mixer.*lists.front().list).size());
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i] = i;
    return json{{"channelInfo", array(channels, [&](size_t i) {
                     json channel = json::object();
                     for (const MixerList& list : lists) {
                         const std::vector<std::string>& entries = mixer.*list.list;
                         channel[list.key] = i < entries.size() ? entries[i] : "";
                     }
                     return channel;
                 })}};
}

json buildDocument(const ConfigSnapshot& s) {
    json doc;
    json system = object(s.standbyInfo);
    addFields(system, s.devInfo);
    doc["systemInfo"] = std::move(system);
    doc["inputInfo"] = array(s.inputInfo, object<InputSetting>);
    doc["otherOutputInfo"] = array(s.otherOutputInfo, object<OtherOutputSetting>);
    doc["mixerInfo"] = array(s.mixerInfo, mixerObject);
    doc["outputInfo"] = array(s.outputInfo, [](const OutputSetting& out) {
        json entry = object(out);
        entry["eqInfo"] = array(out.bands, object<EqBandSetting>);
        return entry;
    });
    doc["duckingInfo"] = array(s.duckingInfo, object<DuckingSetting>);
    doc["sshInfo"] = object(s.sshInfo);
    doc["telnetInfo"] = object(s.telnetInfo);
    doc["serialPortInfo"] = object(s.serialPortInfo);
    return doc;
}

std::string text(const json& object, const char* key) {
    return object.at(key).get<std::string>();
}

// Every key of the record's fields must be there, as a string.
template <class Record>
Record read(const json& entry) {
    Record record{};
    eachFileField<Record>([&](const SettingField<Record>& field) {
        field.access.set(record, text(entry, field.fileKey));
    });
    return record;
}

// Each key that is there sets its field.
template <class Record>
void readPresent(const json& entry, Record& record) {
    eachFileField<Record>([&](const SettingField<Record>& field) {
        if (entry.contains(field.fileKey))
            field.access.set(record, text(entry, field.fileKey));
    });
}

// An entry's "index": any number (or a boolean), as long as an int holds it.
int entryIndex(const json& entry) {
    const json& index = entry.at("index");
    // A boolean is asked for as such: where long long is the library's own integer type (32-bit
    // ARM) its conversion refuses one.
    const double value = index.is_boolean()        ? index.get<bool>()
                         : index.is_number_float() ? index.get<double>()
                                                   : static_cast<double>(index.get<long long>());
    if (!inRange(value, INT_MIN, INT_MAX))
        throw std::out_of_range("index out of range");
    return static_cast<int>(value);
}

InputSetting readInput(const json& entry) {
    LOG_DEBUG("index: %d", entryIndex(entry));
    return read<InputSetting>(entry);
}

MixerSetting readMixer(const json& entry) {
    MixerSetting mixer;
    const std::vector<MixerList> lists = mixerLists();
    for (const json& channel : entry.at("channelInfo")) {
        for (const MixerList& list : lists)
            (mixer.*list.list).push_back(text(channel, list.key));
    }
    return mixer;
}

OutputSetting readOutput(const json& entry) {
    OutputSetting out = read<OutputSetting>(entry);
    for (const json& band : entry.at("eqInfo"))
        out.bands.push_back(read<EqBandSetting>(band));
    return out;
}

// Reads the section when it is there with its JSON type; anything else is skipped silently.
template <class F>
void section(const json& doc, const char* key, bool isArray, const std::string& path, F read) {
    const auto found = doc.find(key);
    if (found == doc.end() || (isArray ? !found->is_array() : !found->is_object()))
        return;
    LOG_DEBUG("Find '%s' in JSON file: %s", key, path.c_str());
    read(*found);
}

template <class T, class F>
void appendEach(const json& entries, std::vector<T>& records, F read) {
    for (const json& entry : entries) {
        if (!entry.is_object())
            throw std::invalid_argument("array entry is not an object");
        records.push_back(read(entry));
    }
}

void readDocument(const json& doc, const std::string& path, ConfigSnapshot& s) {
    if (!doc.is_object())
        return;
    section(doc, "systemInfo", false, path, [&](const json& j) {
        readPresent(j, s.standbyInfo);
        readPresent(j, s.devInfo);
    });
    section(doc, "inputInfo", true, path,
            [&](const json& j) { appendEach(j, s.inputInfo, readInput); });
    section(doc, "otherOutputInfo", true, path,
            [&](const json& j) { appendEach(j, s.otherOutputInfo, read<OtherOutputSetting>); });
    section(doc, "mixerInfo", true, path,
            [&](const json& j) { appendEach(j, s.mixerInfo, readMixer); });
    section(doc, "outputInfo", true, path,
            [&](const json& j) { appendEach(j, s.outputInfo, readOutput); });
    section(doc, "duckingInfo", true, path,
            [&](const json& j) { appendEach(j, s.duckingInfo, read<DuckingSetting>); });
    section(doc, "sshInfo", false, path, [&](const json& j) { s.sshInfo = read<SshSetting>(j); });
    section(doc, "telnetInfo", false, path,
            [&](const json& j) { s.telnetInfo = read<TelnetSetting>(j); });
    section(doc, "serialPortInfo", false, path,
            [&](const json& j) { s.serialPortInfo = read<SerialPortSetting>(j); });
}

}  // namespace
bool SaveToJsonFile(const std::string& path, const ConfigSnapshot& snapshot) {
    // Bytes that are no UTF-8 (a name typed on a serial terminal) are written as U+FFFD rather
    // than failing the whole backup.
    const std::string document =
        buildDocument(snapshot).dump(4, ' ', false, json::error_handler_t::replace);
    // A file that cannot be written whole (a full disk) keeps what it held: a preset saved again
    // is not lost half-way, and a failed backup does not pass for a good one.
    if (replaceTextFile(path, document) == FileReplace::Failed) {
        LOG_ERROR("Failed to write file: %s", path.c_str());
        return false;
    }
    return true;
}

bool LoadFromJsonFile(const std::string& path, ConfigSnapshot& snapshot) {
    LOG_DEBUG("LoadFromJsonFile: %s", path.c_str());
    File file(fopen(path.c_str(), "re"), fclose);
    if (!file) {
        LOG_DEBUG("Failed to open file: %s", path.c_str());
        return false;
    }
    std::string content;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file.get())) > 0)
        content.append(buffer, count);
    if (ferror(file.get())) {
        LOG_DEBUG("Failed to open file: %s", path.c_str());
        return false;
    }
    file.reset();

    if (!content.empty() && content[0] == '\n')
        content.erase(0, 1);
    try {
        readDocument(json::parse(content), path, snapshot);
    } catch (const std::exception& e) {
        LOG_DEBUG("Error parsing JSON file: %s", e.what());
        return false;
    }
    return true;
}
