// The switch of the network interface between DHCP and the stored static address.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../deadline.h"
#include "control/configpagehandle.h"
#include "hubparts.h"
#include "hubtest.h"
#include "interfaces/web/wshandle.h"

// Runs UpdateNetStatus against real child processes and compares the commands, log lines and web
// pushes that follow. A test stores the DHCP choice first and opens its CallLog after that, so the
// log covers the update alone. The children are sleep binaries started under the name of a DHCP
// client, which lets a test tell whether the update ended them or left them running. The file at
// kIpFile decides between the normal path and the address-in-use path, so the fixture removes it
// before and after each test.
extern char** environ;

namespace {

constexpr const char* kIpFile = "/tmp/ipfile";
// With five-digit PIDs, forty clients make a pidof line of about 240 characters (40 times five
// digits and a space).
constexpr int kDhcpClients = 40;

// Processes that pidof finds by the name they run under; whatever is left is killed at the end.
class Processes {
public:
    // SIGKILL cannot be caught or ignored, so the blocking waitpid returns soon and no zombie is
    // left behind.
    ~Processes() {
        for (const pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The first argument becomes the name the process shows, while the binary run is sleep. The 60
    // seconds bound its life if the test dies before the destructor runs. posix_spawn returns an
    // error number directly, so 0 means success.
    pid_t spawn(const char* name) {
        char* argv[] = {const_cast<char*>(name), const_cast<char*>("60"), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(0, posix_spawn(&pid, "/usr/bin/sleep", nullptr, nullptr, argv, environ));
        pids.push_back(pid);
        return pid;
    }

    // True when the process ended by SIGTERM (within a few seconds); false while it runs.
    bool terminated(pid_t pid) {
        const auto deadline = deadlineIn(std::chrono::seconds(5));
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // The child has just been reaped and the system may reuse its number, so it must
                // leave the list or the destructor could kill an unrelated process.
                pids.erase(std::find(pids.begin(), pids.end(), pid));
                // A child that exited by itself or died from another signal gives false, although
                // it is gone too.
                return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // With WNOHANG, waitpid gives 0 only for a child that has not ended. An ended child gives its
    // PID and one already reaped gives -1, so both count as not running.
    bool running(pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == 0;
    }

private:
    std::vector<pid_t> pids;
};

class NetStatusTest : public testing::Test {
protected:
    // Emptying the broadcast queue matters to the address-in-use test, which compares the whole
    // list of pushed texts.
    void SetUp() override {
        unlink(kIpFile);
        WSHandle::getInstance().TakeBroadcastMessages();
    }
    void TearDown() override {
        unlink(kIpFile);
        setWebLogin(hub, false);
    }

    void setDhcp(const std::string& dhcp) {
        ASSERT_EQ(0, hub.faces().network.SetDhcpEnabled(dhcp));
    }

    SystemControl& hub = freshHub();
    ConfigPageHandle& page = ConfigPageHandle::getInstance();
};

TEST_F(NetStatusTest, StaticAddressRunsTheQuotedCommandAndEndsEveryDhcpClient) {
    // Without stored rows the command must fall back to the default addresses expected below.
    ASSERT_EQ("", settingsdb::exec("DELETE FROM config_settings WHERE key LIKE 'static_%';"));
    Processes processes;
    std::vector<pid_t> clients;
    for (int i = 0; i < kDhcpClients; ++i)
        clients.push_back(processes.spawn("udhcpc"));
    // This name only starts with udhcpc, so its survival shows that the whole name has to match.
    const pid_t other = processes.spawn("udhcpcd");
    setDhcp("off");
    const CallLog log;
    const LogCapture lines;

    page.UpdateNetStatus();

    // The recorded arguments carry no quotes, while the logged command line has them: the shell
    // has already removed them here.
    EXPECT_EQ((CallLog::Calls{{"device_network_config.sh", "static", "192.168.1.254", "192.168.1.1",
                               "255.255.255.0", "192.168.1.1"},
                              {"/etc/init.d/S50nginx", "restart"}}),
              log.calls());
    EXPECT_TRUE(lines.has("info",
                          "modify network info[device_network_config.sh static '192.168.1.254' "
                          "'192.168.1.1' '255.255.255.0' '192.168.1.1']"));
    // The pidof line is far longer than any fixed cut: every client is ended, each once.
    for (const pid_t pid : clients) {
        EXPECT_TRUE(processes.terminated(pid)) << pid;
        EXPECT_TRUE(lines.has(
            "debug", "Terminated existing udhcpc process (PID: " + std::to_string(pid) + ")."));
    }
    EXPECT_TRUE(processes.running(other));
}

TEST_F(NetStatusTest, StoredStaticValuesReachTheScriptAsOneWordEach) {
    const std::string hostile[] = {"10.0.0.9'; touch /tmp/owned; '", "$(touch /tmp/owned)",
                                   "`touch /tmp/owned`", "255.0.0.0 \"x\"\n; ls"};
    // The order of the keys is the order of the script's arguments: hostile[0] is stored as
    // static_ip and must arrive right after the word static.
    const char* keys[] = {"static_ip", "static_gateway", "static_netmask", "static_dns"};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Sqlite3Base::GetInstance().storeRows(
            {{"config_settings", 0, {{keys[i], hostile[i]}}}}));
    setDhcp("off");
    const CallLog log;

    page.UpdateNetStatus();

    ASSERT_FALSE(log.calls().empty());
    EXPECT_EQ((std::vector<std::string>{"device_network_config.sh", "static", hostile[0],
                                        hostile[1], hostile[2], hostile[3]}),
              log.calls()[0]);
    // Had the shell run any of the embedded touch commands, this file would exist.
    EXPECT_NE(0, access("/tmp/owned", F_OK));
}

TEST_F(NetStatusTest, DhcpRunsItsScriptAndLeavesTheDhcpClientsAlone) {
    Processes processes;
    const pid_t client = processes.spawn("udhcpc");
    setDhcp("on");
    const CallLog log;
    const LogCapture lines;

    page.UpdateNetStatus();

    EXPECT_EQ(
        (CallLog::Calls{{"device_network_config.sh", "dhcp"}, {"/etc/init.d/S50nginx", "restart"}}),
        log.calls());
    EXPECT_TRUE(lines.has("info", "modify network info[device_network_config.sh dhcp]"));
    EXPECT_TRUE(processes.running(client));

    // A value that is neither runs no script.
    HubParts::network(hub).network.write([](NetworkInfo& network) { network.dhcp.clear(); });
    // The empty value was written straight into the network record, past SetDhcpEnabled. The web
    // server is still restarted, so that step does not depend on the choice.
    const CallLog none;
    page.UpdateNetStatus();
    EXPECT_EQ((CallLog::Calls{{"/etc/init.d/S50nginx", "restart"}}), none.calls());
    EXPECT_TRUE(processes.running(client));
}

TEST_F(NetStatusTest, AnAddressInUseIsReportedAndNothingIsRestarted) {
    Processes processes;
    const pid_t client = processes.spawn("udhcpc");
    // Web messages are dropped while nobody is logged in, so the push below needs this.
    setWebLogin(hub, true);
    setDhcp("off");
    // What the network script leaves when another device answers on the address.
    writeFile(kIpFile, "");
    const CallLog log;

    page.UpdateNetStatus();

    EXPECT_EQ(std::vector<std::string>{R"({"type":"MessageType","value":"IP is being used"})"},
              WSHandle::getInstance().TakeBroadcastMessages());
    // The update removes the marker once it has reported it.
    EXPECT_NE(0, access(kIpFile, F_OK));
    ASSERT_EQ(1u, log.calls().size());
    EXPECT_EQ("device_network_config.sh", log.calls()[0][0]);
    // Static mode would normally end this client, so the update must have stopped before that
    // step.
    EXPECT_TRUE(processes.running(client));
}

}  // namespace
