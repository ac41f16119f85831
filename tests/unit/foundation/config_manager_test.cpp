/*
 * Checks the JSON backup file in both directions. Most tests save a filled ConfigSnapshot, then
 * look at the text itself or load it into an empty snapshot and compare; the import tests write
 * their JSON by hand to reach shapes that an export does not produce. Fields left out of the file
 * show up as empty strings after loading, which works only because the target snapshot starts
 * empty.
 */
#include "foundation/config_manager.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Shared by the tests, each of which writes the file before reading it, so their order does not
// matter; two runs at the same time would disturb each other.
constexpr const char* kPath = "/tmp/config_manager_test.bak";

std::string readText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeText(const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the caller loads it.
    std::ofstream(kPath, std::ios::binary) << text;
}

// Six of everything, every field distinct so that a swap shows.
ConfigSnapshot fullSnapshot() {
    ConfigSnapshot s;
    s.devInfo.trigger = "on";
    s.devInfo.trigger_mode = "nc";
    s.devInfo.trigger_operation = "mute";
    // This text and the "secret" passwords below are markers: the export test searches the file
    // for them to prove that these fields are left out.
    s.devInfo.devicename = "not in the file";
    s.standbyInfo = {"enabled", "15", "disabled", "30", "enabled"};
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i);
        s.inputInfo.push_back({"name" + n, "trim" + n, "-" + n + ".5", "stereo", "balance", "-30",
                               i % 2 ? "on" : "off", "off"});
        s.otherOutputInfo.push_back({"out" + n, "-2" + n, "unmute", "mono"});
        MixerSetting mixer;
        for (int j = 0; j < 6; ++j) {
            // The gain names its place, "4.2" being input 2 of mixer 4, and the mute is "1" only
            // where both numbers agree, so swapped rows and columns would show in the gains.
            mixer.gain_in.push_back(n + "." + std::to_string(j));
            mixer.mute_in.push_back(j == i ? "1" : "0");
        }
        s.mixerInfo.push_back(mixer);
        // The two frequencies differ in length as well as in their last digit: for output 1 they
        // are "101" and "12001".
        OutputSetting out{"enable",   "12", "10" + n, "0",      "disable", "24",
                          "1200" + n, "0",  n + ".5", "-1" + n, "mute",    {}};
        for (int b = 0; b < 5; ++b) {
            // Band 2, for example, is "disable", "300", "3", "-2". The first field, the uuid,
            // stays empty because the file does not carry it.
            out.bands.push_back({"", b % 2 ? "enable" : "disable", std::to_string(100 * (b + 1)),
                                 std::to_string(b + 1), "-" + std::to_string(b)});
        }
        s.outputInfo.push_back(out);
        s.duckingInfo.push_back({"enable", "2" + n, "-3" + n, "10" + n, "100" + n});
    }
    s.sshInfo = {"enabled", "22", "admin", "secret"};
    s.telnetInfo = {"disabled", "2323", "admin", "secret", "on", "300"};
    s.serialPortInfo = {"115200", "8", "N", "1", "disable"};
    return s;
}

TEST(ConfigFile, ExportsNineSortedSectionsOfStrings) {
    ASSERT_TRUE(SaveToJsonFile(kPath, fullSnapshot()));
    const std::string text = readText(kPath);
    ASSERT_FALSE(text.empty());
    // The file ends with the closing brace, without a line feed.
    EXPECT_EQ('}', text.back());
    // Fixes the indent of four spaces and shows that sshInfo ends after the port, with no user
    // name or password.
    EXPECT_NE(std::string::npos,
              text.find("    \"sshInfo\": {\n        \"sshEnable\": \"enabled\",\n"
                        "        \"sshPort\": \"22\"\n    },\n"));
    // The key really is spelled "triggeMode". It sorts first because 'M' comes before 'r' in byte
    // order, and the closing quote in the second search keeps it from matching a longer key.
    EXPECT_LT(text.find("\"triggeMode\""), text.find("\"trigger\""));
    EXPECT_EQ(std::string::npos, text.find("secret"));
    EXPECT_EQ(std::string::npos, text.find("not in the file"));

    const json doc = json::parse(text);
    // Parsing sorts the keys of an object anyway, so this list proves which sections exist, not
    // their order in the file.
    std::vector<std::string> keys;
    for (const auto& item : doc.items())
        keys.push_back(item.key());
    EXPECT_EQ((std::vector<std::string>{"duckingInfo", "inputInfo", "mixerInfo", "otherOutputInfo",
                                        "outputInfo", "serialPortInfo", "sshInfo", "systemInfo",
                                        "telnetInfo"}),
              keys);
    for (const char* array :
         {"duckingInfo", "inputInfo", "mixerInfo", "otherOutputInfo", "outputInfo"}) {
        ASSERT_EQ(6u, doc[array].size()) << array;
        // The index is a number, unlike the other values, and a text "0" would not compare equal
        // to it.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(json(i), doc[array][i]["index"]) << array;
    }
    EXPECT_EQ(6u, doc["mixerInfo"][2]["channelInfo"].size());
    EXPECT_EQ(json("1"), doc["mixerInfo"][2]["channelInfo"][2]["mute"]);
    EXPECT_EQ(5u, doc["outputInfo"][0]["eqInfo"].size());
    EXPECT_EQ(json("on"), doc["telnetInfo"]["needLogin"]);
    EXPECT_FALSE(doc["telnetInfo"].contains("password"));
}

TEST(ConfigFile, RoundTripKeepsEveryCarriedField) {
    const ConfigSnapshot original = fullSnapshot();
    ASSERT_TRUE(SaveToJsonFile(kPath, original));
    ConfigSnapshot loaded;
    ASSERT_TRUE(LoadFromJsonFile(kPath, loaded));

    EXPECT_EQ("on", loaded.devInfo.trigger);
    EXPECT_EQ("nc", loaded.devInfo.trigger_mode);
    EXPECT_EQ("mute", loaded.devInfo.trigger_operation);
    // Not carried by the file, as are input_name, the ssh password and the telnet timeout below;
    // each was filled in the original and comes back empty.
    EXPECT_EQ("", loaded.devInfo.devicename);
    EXPECT_EQ("enabled", loaded.standbyInfo.audio_signal_detect);
    ASSERT_EQ(6u, loaded.inputInfo.size());
    EXPECT_EQ("-3.5", loaded.inputInfo[3].input_gain);
    EXPECT_EQ("on", loaded.inputInfo[3].mute);
    EXPECT_EQ("", loaded.inputInfo[3].input_name);
    EXPECT_EQ("-25", loaded.otherOutputInfo[5].output_gain);
    EXPECT_EQ(original.mixerInfo[4].gain_in, loaded.mixerInfo[4].gain_in);
    EXPECT_EQ(original.mixerInfo[4].mute_in, loaded.mixerInfo[4].mute_in);
    ASSERT_EQ(5u, loaded.outputInfo[1].bands.size());
    // Band 2 was given b + 1 = 3, while its frequency is "300" and its gain "-2", so a mix-up of
    // the three would show.
    EXPECT_EQ("3", loaded.outputInfo[1].bands[2].quratio);
    EXPECT_EQ("enable", loaded.outputInfo[1].bands[1].enabled);
    EXPECT_EQ("1.5", loaded.outputInfo[1].delay);
    EXPECT_EQ("12001", loaded.outputInfo[1].l_freq);
    EXPECT_EQ("1005", loaded.duckingInfo[5].release_time);
    EXPECT_EQ("", loaded.sshInfo.password);
    EXPECT_EQ("2323", loaded.telnetInfo.port);
    EXPECT_EQ("", loaded.telnetInfo.timeout);
    EXPECT_EQ("115200", loaded.serialPortInfo.baudrate);
}

TEST(ConfigFile, EmptySequencesAreNullAndSkippedOnImport) {
    ConfigSnapshot snapshot = fullSnapshot();
    snapshot.inputInfo.clear();
    // Only output 0 loses its bands, so the test can tell a skipped list from a skipped output.
    snapshot.outputInfo[0].bands.clear();
    ASSERT_TRUE(SaveToJsonFile(kPath, snapshot));
    const json doc = json::parse(readText(kPath));
    // An empty list is written as null rather than [], and the import has to accept that, or a
    // saved file could not be loaded again.
    EXPECT_TRUE(doc["inputInfo"].is_null());
    EXPECT_TRUE(doc["outputInfo"][0]["eqInfo"].is_null());

    ConfigSnapshot loaded;
    ASSERT_TRUE(LoadFromJsonFile(kPath, loaded));
    EXPECT_TRUE(loaded.inputInfo.empty());
    ASSERT_EQ(6u, loaded.outputInfo.size());
    EXPECT_TRUE(loaded.outputInfo[0].bands.empty());
    EXPECT_EQ(5u, loaded.outputInfo[1].bands.size());
}

// A complete input entry. The import wants all of its text fields, as the case without
// phantomPower shows.
const char* const kInput =
    R"({"index":0,"gain":"1","mute":"off","mode":"mono","type":"balance","phantomPower":"off"})";

// A section that is absent or of the wrong kind is skipped, and so are unknown keys. Once an entry
// is being read the import is strict: a missing or non-text field fails the whole load. systemInfo
// is looser, since trigger may stand alone, but it must still be text. An index has to be a number
// in int range or a boolean, yet it does not place the entry: indexes 5 and true give two inputs,
// not six.
TEST(ConfigFile, ImportCases) {
    const std::string input = kInput;
    struct Case {
        std::string name;
        std::string text;
        bool ok;
        size_t inputs;
        std::string trigger;
    } cases[] = {
        {"one leading line feed", "\n{\"inputInfo\":[" + input + "]}", true, 1, ""},
        {"two leading line feeds", "\n\n{\"inputInfo\":[" + input + "]}", true, 1, ""},
        {"empty object", "{}", true, 0, ""},
        {"empty array", "[]", true, 0, ""},
        {"trigger alone", R"({"systemInfo":{"trigger":"on"}})", true, 0, "on"},
        {"unknown keys", R"({"x":1,"systemInfo":{"y":[],"trigger":"off"}})", true, 0, "off"},
        {"indexes out of order",
         R"({"inputInfo":[{"index":5,"gain":"a","mute":"","mode":"","type":"","phantomPower":""},)"
         R"({"index":true,"gain":"b","mute":"","mode":"","type":"","phantomPower":""}]})",
         true, 2, ""},
        {"inputInfo as an object", R"({"inputInfo":{"gain":"1"}})", true, 0, ""},
        {"missing phantomPower",
         R"({"inputInfo":[{"index":0,"gain":"1","mute":"","mode":"","type":""}]})", false, 0, ""},
        {"gain as a number",
         R"({"inputInfo":[{"index":0,"gain":3,"mute":"","mode":"","type":"","phantomPower":""}]})",
         false, 0, ""},
        {"index beyond an int",
         R"({"inputInfo":[{"index":1e300,"gain":"","mute":"","mode":"","type":"","phantomPower":""}]})",
         false, 0, ""},
        {"index as text",
         R"({"inputInfo":[{"index":"0","gain":"","mute":"","mode":"","type":"","phantomPower":""}]})",
         false, 0, ""},
        {"entry not an object", R"({"duckingInfo":[1]})", false, 0, ""},
        {"trigger as a number", R"({"systemInfo":{"trigger":1}})", false, 0, ""},
        {"sshInfo without port", R"({"sshInfo":{"sshEnable":"enabled"}})", false, 0, ""},
        {"empty file", "", false, 0, ""},
        {"only a line feed", "\n", false, 0, ""},
        {"trailing garbage", "{} x", false, 0, ""},
        {"comment", "/* c */ {}", false, 0, ""},
        {"invalid UTF-8", "{\"systemInfo\":{\"trigger\":\"\xff\"}}", false, 0, ""},
    };
    for (const auto& c : cases) {
        writeText(c.text);
        // A new snapshot for each case, so that nothing loaded by an earlier one is counted.
        ConfigSnapshot loaded;
        EXPECT_EQ(c.ok, LoadFromJsonFile(kPath, loaded)) << c.name;
        // What a failed load leaves in the snapshot is not checked, so callers should not rely on
        // it.
        if (!c.ok)
            continue;
        EXPECT_EQ(c.inputs, loaded.inputInfo.size()) << c.name;
        EXPECT_EQ(c.trigger, loaded.devInfo.trigger) << c.name;
    }
}

TEST(ConfigFile, ThreeEqBandsGiveThreeBands) {
    writeText(R"({"outputInfo":[{"delayms":"0","hpbfEnable":"","hpbfSlope":"","hpbfFreq":"",
        "hpbfGain":"","lpbfEnable":"","lpbfSlope":"","lpbfFreq":"","lpbfGain":"","atteLevel":"",
        "atteMute":"","eqInfo":[{"enable":"enable","freq":"1","qratio":"2","gain":"3"},
        {"enable":"","freq":"","qratio":"","gain":""},{"enable":"","freq":"","qratio":"","gain":""}]}]})");
    ConfigSnapshot loaded;
    ASSERT_TRUE(LoadFromJsonFile(kPath, loaded));
    ASSERT_EQ(1u, loaded.outputInfo.size());
    // The number of bands follows the file; it is not filled up to the five that an export of the
    // full snapshot has.
    ASSERT_EQ(3u, loaded.outputInfo[0].bands.size());
    EXPECT_EQ("2", loaded.outputInfo[0].bands[0].quratio);
    EXPECT_EQ("", loaded.outputInfo[0].bands[0].uuid);
}

TEST(ConfigFile, InvalidUtf8IsReplacedOnExport) {
    ConfigSnapshot snapshot = fullSnapshot();
    // The byte FF cannot occur in UTF-8. Export puts U+FFFD in its place, the bytes EF BF BD,
    // because the import refuses invalid UTF-8 and the saved file would otherwise not load.
    snapshot.serialPortInfo.parity = "N\xff";
    ASSERT_TRUE(SaveToJsonFile(kPath, snapshot));
    ConfigSnapshot loaded;
    ASSERT_TRUE(LoadFromJsonFile(kPath, loaded));
    EXPECT_EQ("N\xef\xbf\xbd", loaded.serialPortInfo.parity);
}

TEST(ConfigFile, UnopenablePathsFail) {
    ConfigSnapshot snapshot;
    EXPECT_FALSE(SaveToJsonFile("/nonexistent/dir/x.bak", fullSnapshot()));
    EXPECT_FALSE(LoadFromJsonFile("/tmp/does-not-exist.bak", snapshot));
    // The failed load must not have created the file either.
    EXPECT_FALSE(std::ifstream("/tmp/does-not-exist.bak").good());
}

}  // namespace
