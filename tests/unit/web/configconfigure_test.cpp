// The web command "configure" as the configuration page puts it: backup, restore and log export
// answered in the order asked.
#include "interfaces/web/configconfigure.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include "../control/cjsontext.h"
#include "../control/hubfakes.h"
#include "control/configpagehandle.h"
#include "foundation/config_manager.h"
#include "foundation/shellcommand.h"
#include "foundation/ttybase.h"

namespace {

using hubfakes::Calls;
using hubfakes::HubTest;
using hubfakes::only;

constexpr const char* kBackup = "/tmp/velmor_z100_z200.bak";
constexpr const char* kUpload = "/tmp/upload.bak";

std::string golden(const char* name) {
    return readFile(std::string(getenv("AMP_REPO")) + "/tests/unit/control/fixtures/" + name)
        .value_or("<missing fixture>");
}

// The hub's settings, changed by `edit`, as the upload.
void upload(const std::function<void(ConfigSnapshot&)>& edit) {
    ConfigSnapshot snapshot;
    ASSERT_FALSE(ConfigPageHandle::getInstance().SaveConfig(kUpload).empty());
    ASSERT_TRUE(LoadFromJsonFile(kUpload, snapshot));
    edit(snapshot);
    ASSERT_TRUE(SaveToJsonFile(kUpload, snapshot));
}

class ConfigConfigureTest : public HubTest {
protected:
    // A restore reopens the process's serial control port; later tests expect it closed.
    void TearDown() override {
        tty.Close();
        HubTest::TearDown();
    }

    // The reply of one "configure" put, as the dispatcher hands it over.
    std::string request(const std::string& body, int expected = 0) {
        const Json req = parse(body);
        const Json reply(cJSON_CreateObject());
        ConfigConfigure configure(hub.faces());
        EXPECT_EQ(expected, configure.SetConfigure(req.get(), reply.get()));
        return printed(reply);
    }
    // A restore of the upload with its own MD5 digest, as the page sends it ("0" for an upload
    // that is not there), or with the digest given.
    std::string restore(const std::string& value, std::string md5 = "") {
        std::string output;
        if (md5.empty())
            md5 = runShellCommand(shellCommand("md5sum", {"/tmp/" + value}), output) == 0
                      ? output.substr(0, output.find(' '))
                      : "0";
        return request(R"({"changed_item":["restore"],"items":{"restore":{"value":")" + value +
                       R"(","md5":")" + md5 + R"("}}})");
    }
    KeepFile keepBackup{kBackup};
    KeepFile keepUpload{kUpload};
};

TEST_F(ConfigConfigureTest, ItemsAreAnsweredInOrder) {
    const KeepFile keepLog("/media/userdata/debuglog.log");
    const KeepFile keepCopy("/tmp/debuglog.log");
    writeFile("/media/userdata/debuglog.log", "a debug line\n");
    unlink(kBackup);

    EXPECT_EQ(R"({"type":"configure","url":"velmor_z100_z200.bak","url":"debuglog.log"})",
              request(R"({"changed_item":["backup","export_logs"]})"));
    EXPECT_EQ(golden("default_backup.json"), readFile(kBackup));
    EXPECT_EQ("a debug line\n", readFile("/tmp/debuglog.log"));

    EXPECT_EQ(R"({"type":"configure"})", request(R"({"changed_item":["presets",7,"Backup"]})"));
    EXPECT_EQ(R"({"type":"configure"})", request(R"({"items":{}})", -1));
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

// A backup that could not be written, or a log that could not be copied, is no file to fetch:
// the answer names none.
TEST_F(ConfigConfigureTest, AFileThatCouldNotBeMadeNamesNoUrl) {
    const KeepFile keepLog("/media/userdata/debuglog.log");
    unlink("/media/userdata/debuglog.log");
    unlink(kBackup);
    ASSERT_EQ(0, mkdir(kBackup, 0700));
    EXPECT_EQ(R"({"type":"configure"})", request(R"({"changed_item":["backup"]})"));
    EXPECT_EQ(R"({"type":"configure"})", request(R"({"changed_item":["export_logs"]})"));
    rmdir(kBackup);
}

// Each outcome of a restore has its own status; an upload that is no configuration (or not the
// file its digest names) is answered with none. A restore applied power-cycles the unit.
TEST_F(ConfigConfigureTest, ARestoreAnswersItsOutcome) {
    const auto asIs = [] { upload([](ConfigSnapshot&) {}); };
    const auto text = [](const char* content) {
        return [content] { writeFile(kUpload, content); };
    };
    const Calls powerCycle = {"sendEvent 0", "sendEvent 1"};
    const struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string value;
        std::string md5;  // empty: the upload's own
        const char* reply;
        Calls powerRequests;
    } cases[] = {
        {"missing", asIs, "missing.bak", "", R"({"type":"configure","status":600})", {}},
        {"absolute", asIs, "/tmp/upload.bak", "", R"({"type":"configure","status":600})", {}},
        {"up", asIs, "../tmp/upload.bak", "", R"({"type":"configure","status":600})", {}},
        {"here", asIs, "./upload.bak", "", R"({"type":"configure","status":600})", {}},
        {"dot", asIs, ".", "", R"({"type":"configure","status":600})", {}},
        {"dot dot", asIs, "..", "", R"({"type":"configure","status":600})", {}},
        {"no name", asIs, "", "", R"({"type":"configure","status":600})", {}},
        {"empty", text(""), "upload.bak", "", R"({"type":"configure"})", {}},
        {"not json", text("not json"), "upload.bak", "", R"({"type":"configure"})", {}},
        {"a part",
         text(R"({"inputInfo":[{"gain":3}]})"),
         "upload.bak",
         "",
         R"({"type":"configure"})",
         {}},
        // A whole configuration, but not the one the page sent (the empty file's digest).
        {"another digest",
         asIs,
         "upload.bak",
         "d41d8cd98f00b204e9800998ecf8427e",
         R"({"type":"configure"})",
         {}},
        {"restored", [] { upload([](ConfigSnapshot& s) { s.devInfo.trigger = "on"; }); },
         "upload.bak", "", R"({"type":"configure","status":200})", powerCycle},
        {"a section refused",
         [] {
             upload([](ConfigSnapshot& s) {
                 s.devInfo.trigger = "ON";
                 s.standbyInfo.network_standby_time = "45";
             });
         },
         "upload.bak", "", R"({"type":"configure","status":601})", powerCycle},
        // The database refuses the store part-way (a full disk).
        {"not stored",
         [] {
             upload([](ConfigSnapshot& s) { s.serialPortInfo.baudrate = "9600"; });
             ASSERT_EQ("", settingsdb::exec("CREATE TRIGGER refuse BEFORE UPDATE ON "
                                            "serial_port_setting BEGIN SELECT RAISE(ABORT, "
                                            "'disk full'); END;"));
         },
         "upload.bak",
         "",
         R"({"type":"configure","status":500})",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHub();
        c.prepare();
        calls.clear();
        EXPECT_EQ(c.reply, restore(c.value, c.md5));
        EXPECT_EQ(c.powerRequests, only(calls, {"sendEvent"}));
    }
}

// A restore that does not name its upload and its digest is refused before any item is
// answered: nothing changes.
TEST_F(ConfigConfigureTest, ARestoreWithoutItsNameOrDigestIsRefusedWhole) {
    const settingsdb::Rows before = settingsdb::dump();
    unlink(kBackup);
    ConfigPageHandle::getInstance().SaveConfig(kUpload);
    for (const char* body : {
             R"({"changed_item":["backup","restore"]})",
             R"({"changed_item":["backup","restore"],"items":{"restore":{"value":"upload.bak"}}})",
             R"({"changed_item":["backup","restore"],"items":{"restore":{"value":1,"md5":"0"}}})",
         }) {
        SCOPED_TRACE(body);
        const Json req = parse(body);
        const Json reply(cJSON_CreateObject());
        ConfigConfigure configure(hub.faces());
        EXPECT_THROW(configure.SetConfigure(req.get(), reply.get()), std::invalid_argument);
        EXPECT_EQ(R"({"type":"configure"})", printed(reply));
    }
    EXPECT_FALSE(readFile(kBackup).has_value());
    EXPECT_EQ(before, settingsdb::dump());
    EXPECT_EQ(Calls{}, only(calls, {"sendEvent"}));
}

}  // namespace
