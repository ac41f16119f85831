#include "foundation/config_manager.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "foundation/logging.h"

using nlohmann::json;

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A sequence with no entries is written as null, not as an empty array.
template <class T, class F>
json array(const std::vector<T>& items, F entry) {
    json result;
    for (size_t i = 0; i < items.size(); ++i) {
        json object = entry(items[i]);
        object["index"] = i;
        result.push_back(std::move(object));
    }
    return result;
}

json buildDocument(const ConfigSnapshot& s) {
    json doc;
    doc["systemInfo"] = {
        {"networkStandby", s.standbyInfo.network_standby},
        {"networkStandbyTime", s.standbyInfo.network_standby_time},
        {"lowPowerStandby", s.standbyInfo.low_power_standby},
        {"lowPowerStandbyTime", s.standbyInfo.low_power_standby_time},
        {"audioSignalDetect", s.standbyInfo.audio_signal_detect},
        {"trigger", s.devInfo.trigger},
        {"triggeMode", s.devInfo.trigger_mode},
        {"triggeOperation", s.devInfo.trigger_operation},
    };
    doc["inputInfo"] = array(s.inputInfo, [](const InputSetting& in) {
        return json{{"gain", in.input_gain},
                    {"mute", in.mute},
                    {"mode", in.input_mode},
                    {"type", in.analog_type},
                    {"phantomPower", in.phantom_power}};
    });
    doc["otherOutputInfo"] = array(s.otherOutputInfo, [](const OtherOutputSetting& out) {
        return json{
            {"gain", out.output_gain}, {"mute", out.output_mute}, {"mode", out.output_mode}};
    });
    doc["mixerInfo"] = array(s.mixerInfo, [](const MixerSetting& mixer) {
        std::vector<size_t> channels(mixer.gain_in.size());
        for (size_t i = 0; i < channels.size(); ++i)
            channels[i] = i;
        return json{{"channelInfo", array(channels, [&mixer](size_t i) {
                         const std::string mute = i < mixer.mute_in.size() ? mixer.mute_in[i] : "";
                         return json{{"gain", mixer.gain_in[i]}, {"mute", mute}};
                     })}};
    });
    doc["outputInfo"] = array(s.outputInfo, [](const OutputSetting& out) {
        return json{{"delayms", out.delay},
                    {"hpbfEnable", out.h_enabled},
                    {"hpbfSlope", out.h_slope},
                    {"hpbfFreq", out.h_freq},
                    {"hpbfGain", out.h_gain},
                    {"lpbfEnable", out.l_enabled},
                    {"lpbfSlope", out.l_slope},
                    {"lpbfFreq", out.l_freq},
                    {"lpbfGain", out.l_gain},
                    {"atteLevel", out.atte_level},
                    {"atteMute", out.atte_mute},
                    {"eqInfo", array(out.bands, [](const EqBandSetting& band) {
                         return json{{"enable", band.enabled},
                                     {"freq", band.freq},
                                     {"qratio", band.quratio},
                                     {"gain", band.gain}};
                     })}};
    });
    doc["duckingInfo"] = array(s.duckingInfo, [](const DuckingSetting& d) {
        return json{{"enabled", d.enabled},
                    {"depth", d.depth},
                    {"threshold", d.threshold},
                    {"attackTime", d.attack_time},
                    {"releaseTime", d.release_time}};
    });
    doc["sshInfo"] = {{"sshEnable", s.sshInfo.enabled}, {"sshPort", s.sshInfo.port}};
    doc["telnetInfo"] = {{"telnetEnable", s.telnetInfo.enabled},
                         {"telnetPort", s.telnetInfo.port},
                         {"needLogin", s.telnetInfo.needLogin}};
    doc["serialPortInfo"] = {{"baudrate", s.serialPortInfo.baudrate},
                             {"databits", s.serialPortInfo.databits},
                             {"parity", s.serialPortInfo.parity},
                             {"stopbits", s.serialPortInfo.stopbits},
                             {"flowctrl", s.serialPortInfo.flowctrl}};
    return doc;
}

std::string text(const json& object, const char* key) {
    return object.at(key).get<std::string>();
}

void readSystemInfo(const json& info, ConfigSnapshot& s) {
    const struct {
        const char* key;
        std::string* field;
    } fields[] = {
        {"networkStandby", &s.standbyInfo.network_standby},
        {"networkStandbyTime", &s.standbyInfo.network_standby_time},
        {"lowPowerStandby", &s.standbyInfo.low_power_standby},
        {"lowPowerStandbyTime", &s.standbyInfo.low_power_standby_time},
        {"audioSignalDetect", &s.standbyInfo.audio_signal_detect},
        {"trigger", &s.devInfo.trigger},
        {"triggeMode", &s.devInfo.trigger_mode},
        {"triggeOperation", &s.devInfo.trigger_operation},
    };
    for (const auto& field : fields) {
        if (info.contains(field.key))
            *field.field = text(info, field.key);
    }
}

InputSetting readInput(const json& entry) {
    LOG_DEBUG("index: %d", entry.at("index").get<int>());
    InputSetting in;
    in.input_gain = text(entry, "gain");
    in.mute = text(entry, "mute");
    in.input_mode = text(entry, "mode");
    in.analog_type = text(entry, "type");
    in.phantom_power = text(entry, "phantomPower");
    return in;
}

OtherOutputSetting readOtherOutput(const json& entry) {
    OtherOutputSetting out;
    out.output_gain = text(entry, "gain");
    out.output_mute = text(entry, "mute");
    out.output_mode = text(entry, "mode");
    return out;
}

MixerSetting readMixer(const json& entry) {
    MixerSetting mixer;
    for (const json& channel : entry.at("channelInfo")) {
        mixer.gain_in.push_back(text(channel, "gain"));
        mixer.mute_in.push_back(text(channel, "mute"));
    }
    return mixer;
}

OutputSetting readOutput(const json& entry) {
    OutputSetting out;
    out.delay = text(entry, "delayms");
    out.h_enabled = text(entry, "hpbfEnable");
    out.h_slope = text(entry, "hpbfSlope");
    out.h_freq = text(entry, "hpbfFreq");
    out.h_gain = text(entry, "hpbfGain");
    out.l_enabled = text(entry, "lpbfEnable");
    out.l_slope = text(entry, "lpbfSlope");
    out.l_freq = text(entry, "lpbfFreq");
    out.l_gain = text(entry, "lpbfGain");
    out.atte_level = text(entry, "atteLevel");
    out.atte_mute = text(entry, "atteMute");
    for (const json& eq : entry.at("eqInfo")) {
        EqBandSetting band;
        band.enabled = text(eq, "enable");
        band.freq = text(eq, "freq");
        band.quratio = text(eq, "qratio");
        band.gain = text(eq, "gain");
        out.bands.push_back(std::move(band));
    }
    return out;
}

DuckingSetting readDucking(const json& entry) {
    DuckingSetting d;
    d.enabled = text(entry, "enabled");
    d.depth = text(entry, "depth");
    d.threshold = text(entry, "threshold");
    d.attack_time = text(entry, "attackTime");
    d.release_time = text(entry, "releaseTime");
    return d;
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
    section(doc, "systemInfo", false, path, [&](const json& j) { readSystemInfo(j, s); });
    section(doc, "inputInfo", true, path,
            [&](const json& j) { appendEach(j, s.inputInfo, readInput); });
    section(doc, "otherOutputInfo", true, path,
            [&](const json& j) { appendEach(j, s.otherOutputInfo, readOtherOutput); });
    section(doc, "mixerInfo", true, path,
            [&](const json& j) { appendEach(j, s.mixerInfo, readMixer); });
    section(doc, "outputInfo", true, path,
            [&](const json& j) { appendEach(j, s.outputInfo, readOutput); });
    section(doc, "duckingInfo", true, path,
            [&](const json& j) { appendEach(j, s.duckingInfo, readDucking); });
    section(doc, "sshInfo", false, path, [&](const json& j) {
        s.sshInfo.enabled = text(j, "sshEnable");
        s.sshInfo.port = text(j, "sshPort");
    });
    section(doc, "telnetInfo", false, path, [&](const json& j) {
        s.telnetInfo.enabled = text(j, "telnetEnable");
        s.telnetInfo.port = text(j, "telnetPort");
        s.telnetInfo.needLogin = text(j, "needLogin");
    });
    section(doc, "serialPortInfo", false, path, [&](const json& j) {
        s.serialPortInfo.baudrate = text(j, "baudrate");
        s.serialPortInfo.databits = text(j, "databits");
        s.serialPortInfo.parity = text(j, "parity");
        s.serialPortInfo.stopbits = text(j, "stopbits");
        s.serialPortInfo.flowctrl = text(j, "flowctrl");
    });
}

}  // namespace

bool SaveToJsonFile(const std::string& path, const ConfigSnapshot& snapshot) {
    // Bytes that are no UTF-8 (a name typed on a serial terminal) are written as U+FFFD rather
    // than failing the whole backup.
    const std::string document =
        buildDocument(snapshot).dump(4, ' ', false, json::error_handler_t::replace);
    File file(fopen(path.c_str(), "we"), fclose);
    if (!file) {
        LOG_DEBUG("Failed to open file: %s", path.c_str());
        return false;
    }
    const bool written = fwrite(document.data(), 1, document.size(), file.get()) == document.size();
    // A short write or a failed close (a full /tmp) must not pass for a good backup.
    if (fclose(file.release()) != 0 || !written) {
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
