/*
 * Runs an SSH server on libssh that gives a logged-in client a console process. The accept loop
 * takes a place for a connection and hands it to a detached thread, which does the key exchange
 * and then polls the session; libssh calls the callbacks from that polling, and they record
 * progress in the thread's own Client. Once the client is authenticated and has a channel, the
 * same thread relays between the channel and the child until either ends. Threads share the
 * places, the password turns and the key path, the latter two each under its own mutex.
 */
#include "interfaces/ssh/sshserver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>

#include "foundation/childprocess.h"
#include "foundation/logdigest.h"
#include "foundation/logging.h"
#include "foundation/passwordhash.h"
#include "foundation/printabletext.h"
#include "foundation/socketaddress.h"
#include "interfaces/passwordchecks.h"
#include "interfaces/ssh/constants.h"
#include "interfaces/ssh/sshplaces.h"

namespace {

std::atomic<bool> accepting{false};
std::mutex keysMutex;
// Guarded by keysMutex. Each session copies it when it starts, so a new path counts for later
// connections only.
std::string authorizedkeys;

SshPlaces& places() {
    // Never destroyed: its thread runs until the process ends.
    static SshPlaces* instance = new SshPlaces();
    return *instance;
}

// Password checks of all clients: their turns.
std::mutex checksMutex;
PasswordChecks passwordChecks(kSshChecks);

LogDigest passwordsRefused("ssh passwords refused");

// Waits for the turn of the client's password check: false when none comes before the deadline
// or the client is ended meanwhile. While it waits in line for the shared turns the client is
// sending its password, and keeps its place.
bool awaitCheck(SshPlaces::Place place, const std::string& address, Clock::TimePoint deadline) {
    const Clock::Duration step = std::chrono::milliseconds(kSshAuthPollMs);
    for (;;) {
        Clock::TimePoint next;
        Clock::TimePoint now;
        PasswordChecks::Turn turn;
        {
            // Held for the bookkeeping only: kept during the sleep below, it would stall the
            // password checks of all other clients.
            std::lock_guard<std::mutex> lock(checksMutex);
            now = Clock::now();
            turn = passwordChecks.take(place, address, now);
            next = passwordChecks.nextTurn(place, now);
        }
        // Held means the client is not in line for the shared turns, so it can be pushed out while
        // it waits.
        places().checking(place, turn != PasswordChecks::Turn::Held);
        if (turn == PasswordChecks::Turn::Now)
            return true;
        // Gives up at once when the turn lies beyond the deadline: with 3 s left and a turn 4 s
        // away there is nothing to wait for.
        if (next > deadline || places().ended(place)) {
            std::lock_guard<std::mutex> lock(checksMutex);
            passwordChecks.cancel(place);
            return false;
        }
        // Looks again now and then: the turn may come early, the client may be ended.
        Clock::sleepFor(std::min(next - now, step));
    }
}

// A nominal wait as the library's poll takes it: real milliseconds, at least one.
int pollMs(Clock::Duration nominal) {
    // Rounded up, and never 0: a remainder of 0.4 ms cut down to 0 would make the poll return at
    // once and the login loop spin.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(Clock::real(nominal)).count();
    return static_cast<int>(std::max<decltype(ms)>(ms, 1));
}

// One client's connection, on its own thread.
struct Client {
    ssh_session session = nullptr;
    ssh_event event = nullptr;
    ssh_channel channel = nullptr;
    bool authenticated = false;
    int failedAttempts = 0;
    int ptyMaster = -1;
    int ptySlave = -1;
    int childStdin = -1;
    int childStdout = -1;
    int childStderr = -1;
    // 0 before a shell is started, the process id while it runs, and its negative once it has been
    // waited for.
    pid_t child = 0;
    // When its time to log in is up.
    Clock::TimePoint deadline;
    SshPlaces::Place place = 0;
    std::string address;
    winsize window = {};
    bool eventsRegistered = false;
    // The child's output has ended: it is leaving, its exit can be waited for.
    bool outputEnded = false;
    // The stored login, taken when the client connects.
    std::string username;
    std::string passwordHash;
    std::string keysPath;
};

// The address of the socket's peer, as text.
std::string peerAddress(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return "";
    return SocketAddressText(peer);
}

// Leaves -1 behind, so closing the same variable twice does nothing the second time; the cleanup
// paths below count on it.
void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// The client's pseudo-terminal, both ends close-on-exec from their start (openpty's are not).
bool openTerminal(Client& client) {
    client.ptyMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64];
    if (client.ptyMaster < 0 || grantpt(client.ptyMaster) != 0 || unlockpt(client.ptyMaster) != 0 ||
        ptsname_r(client.ptyMaster, name, sizeof name) != 0) {
        closeFd(client.ptyMaster);
        return false;
    }
    client.ptySlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (client.ptySlave < 0 || ioctl(client.ptySlave, TIOCSWINSZ, &client.window) != 0) {
        closeFd(client.ptySlave);
        closeFd(client.ptyMaster);
        return false;
    }
    return true;
}

// Runs inside the session's polling and may block there for as long as awaitCheck does; nothing
// else of this client is served meanwhile. Both the name and the password must match, and a
// failure counts toward kSshPasswordTries and penalises the address.
int auth_password(ssh_session, const char* user, const char* password, void* userdata) {
    puts("auth_password");
    Client& client = *static_cast<Client*>(userdata);
    // The check waits its turn; one whose turn would come too late is refused unchecked.
    const bool checked = awaitCheck(client.place, client.address, client.deadline);
    // The password is checked whatever the name: the time taken tells nothing about it.
    const bool matches = checked && verifyPassword(password, client.passwordHash);
    // Ends the standing awaitCheck gave the client: between two attempts it can be pushed out
    // again.
    places().checking(client.place, false);
    if (matches && client.username == user) {
        // A login that succeeds costs the others nothing.
        std::lock_guard<std::mutex> lock(checksMutex);
        passwordChecks.giveBack(client.address);
        client.authenticated = true;
        return SSH_AUTH_SUCCESS;
    }
    ++client.failedAttempts;
    places().refused(client.place);
    if (!passwordsRefused.admit(client.address))
        return SSH_AUTH_DENIED;
    if (checked)
        LOG_INFO("ssh login of %s refused (%d)", LogExcerpt(user).c_str(), client.failedAttempts);
    else
        LOG_INFO("ssh login of %s refused unchecked: no check before its time is up (%d)",
                 LogExcerpt(user).c_str(), client.failedAttempts);
    return SSH_AUTH_DENIED;
}

// Usually called twice for a key login. First without a signature, when the client asks whether
// the key is worth signing with: success there invites the signature and logs nobody in. Then with
// the signature's state, and only a valid one goes on to the comparison with the stored key.
int auth_publickey(ssh_session, const char* user, ssh_key pubkey, char signatureState,
                   void* userdata) {
    puts("auth_publickey");
    Client& client = *static_cast<Client*>(userdata);
    if (client.username != user)
        return SSH_AUTH_DENIED;
    if (signatureState == SSH_PUBLICKEY_STATE_NONE)
        return SSH_AUTH_SUCCESS;
    if (signatureState != SSH_PUBLICKEY_STATE_VALID)
        return SSH_AUTH_DENIED;
    ssh_key key = nullptr;
    if (ssh_pki_import_pubkey_file(client.keysPath.c_str(), &key) != SSH_OK) {
        fprintf(stderr, "Unable to import public key file %s\n", client.keysPath.c_str());
        return SSH_AUTH_DENIED;
    }
    const bool same = ssh_key_cmp(key, pubkey, SSH_KEY_CMP_PUBLIC) == 0;
    ssh_key_free(key);
    if (!same)
        return SSH_AUTH_DENIED;
    client.authenticated = true;
    return SSH_AUTH_SUCCESS;
}

ssh_channel channel_open(ssh_session session, void* userdata) {
    puts("channel_open");
    Client& client = *static_cast<Client*>(userdata);
    if (client.channel)
        return nullptr;
    client.channel = ssh_channel_new(session);
    return client.channel;
}

int pty_request(ssh_session, ssh_channel, const char*, int width, int height, int pxwidth,
                int pxheight, void* userdata) {
    puts("pty_request");
    Client& client = *static_cast<Client*>(userdata);
    // A second terminal would overwrite the descriptors of the first, which nothing could then
    // close.
    if (client.ptyMaster >= 0)
        return SSH_ERROR;
    client.window.ws_col = static_cast<unsigned short>(width);
    client.window.ws_row = static_cast<unsigned short>(height);
    client.window.ws_xpixel = static_cast<unsigned short>(pxwidth);
    client.window.ws_ypixel = static_cast<unsigned short>(pxheight);
    if (!openTerminal(client)) {
        fputs("Failed to open pty\n", stderr);
        return SSH_ERROR;
    }
    return SSH_OK;
}

int pty_resize(ssh_session, ssh_channel, int width, int height, int pxwidth, int pxheight,
               void* userdata) {
    puts("pty_resize");
    Client& client = *static_cast<Client*>(userdata);
    client.window.ws_col = static_cast<unsigned short>(width);
    client.window.ws_row = static_cast<unsigned short>(height);
    client.window.ws_xpixel = static_cast<unsigned short>(pxwidth);
    client.window.ws_ypixel = static_cast<unsigned short>(pxheight);
    if (client.ptyMaster < 0)
        return SSH_ERROR;
    return ioctl(client.ptyMaster, TIOCSWINSZ, &client.window) == 0 ? SSH_OK : SSH_ERROR;
}

// The console client on the pty, or on three pipes without one.
int startConsole(Client& client) {
    // All start as -1, so that the cleanup can go over every end whichever pipe failed, and does
    // nothing when there is a terminal.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    const bool pipes = client.ptyMaster < 0;
    if (pipes &&
        (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) {
        for (int* p : {in, out, err}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
        return SSH_ERROR;
    }
    ChildStdio stdio;
    if (pipes) {
        stdio.input = in[0];
        stdio.output = out[1];
        stdio.error = err[1];
    } else {
        stdio.terminal = client.ptySlave;
    }
    const pid_t pid = startChild({kSshConsoleProgram}, stdio);
    if (pid < 0) {
        fputs("Failed to fork\n", stderr);
        for (int* p : {in, out, err}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
        return SSH_ERROR;
    }
    client.child = pid;
    if (pipes) {
        // The child has its own copies of these ends. Were the parent's out[1] or err[1] kept
        // open, reading out[0] or err[0] would never report the end when the child exits.
        close(in[0]);
        close(out[1]);
        close(err[1]);
        client.childStdin = in[1];
        client.childStdout = out[0];
        client.childStderr = err[0];
    } else {
        // For the same reason: the master reports a hang-up only when no one holds the slave open.
        closeFd(client.ptySlave);
        client.childStdin = client.childStdout = client.ptyMaster;
    }
    return SSH_OK;
}

int shell_request(ssh_session, ssh_channel, void* userdata) {
    puts("shell_request");
    Client& client = *static_cast<Client*>(userdata);
    if (client.child > 0)
        return SSH_ERROR;
    LOG_INFO("ssh login of %s: %s", client.username.c_str(), kSshConsoleProgram);
    return startConsole(client);
}

// A login reaches the console only: no command of the client's runs on the device.
int exec_request(ssh_session, ssh_channel, const char*, void*) {
    puts("exec_request");
    LOG_INFO("ssh exec request refused");
    return SSH_ERROR;
}

int subsystem_request(ssh_session, ssh_channel, const char* subsystem, void*) {
    puts("subsystem_request");
    LOG_INFO("ssh subsystem %s refused", LogExcerpt(subsystem).c_str());
    return SSH_ERROR;
}

int data_function(ssh_session, ssh_channel, void* data, uint32_t length, int, void* userdata) {
    puts("data_function");
    Client& client = *static_cast<Client*>(userdata);
    if (client.child > 0 && client.childStdin >= 0 && length > 0) {
        const ssize_t written = write(client.childStdin, data, length);
        (void)written;
    }
    // Reports everything as consumed, since libssh would keep the rest and offer it again: input
    // that comes before the console runs is dropped.
    return static_cast<int>(length);
}

int relayOutput(int fd, Client& client, bool error) {
    // What exceeds one piece waits for the next poll: 40000 bytes in a pipe go out as 16384, 16384
    // and 7232.
    char buffer[kSshOutputChunk];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    // A pipe ends with 0, a terminal's master with an error once the slave is closed; both mean
    // the output is over. The descriptor leaves the event, or its hang-up would wake every later
    // poll.
    if (got <= 0) {
        client.outputEnded = true;
        ssh_event_remove_fd(client.event, fd);
        return -1;
    }
    if (error)
        ssh_channel_write_stderr(client.channel, buffer, static_cast<uint32_t>(got));
    else
        ssh_channel_write(client.channel, buffer, static_cast<uint32_t>(got));
    return static_cast<int>(got);
}

int process_stdout(socket_t fd, int revents, void* userdata) {
    puts("process_stdout");
    Client& client = *static_cast<Client*>(userdata);
    // A hang-up is read as well: output may still be waiting, and only the read finds the end.
    // Poll reports POLLHUP and POLLERR without being asked.
    if (!(revents & (POLLIN | POLLHUP | POLLERR)))
        return 0;
    return relayOutput(fd, client, false);
}

int process_stderr(socket_t fd, int revents, void* userdata) {
    puts("process_stderr");
    Client& client = *static_cast<Client*>(userdata);
    if (!(revents & (POLLIN | POLLHUP | POLLERR)))
        return 0;
    return relayOutput(fd, client, true);
}

// Whether the child has ended; once its output ended it is waited for.
bool childEnded(Client& client, int& status) {
    if (client.child <= 0)
        return false;
    // While the output is open this only looks, and gets 0 for a running child. After its end the
    // call blocks until the child is gone.
    const pid_t done = waitpid(client.child, &status, client.outputEnded ? 0 : WNOHANG);
    if (done != client.child)
        return false;
    // Negative means already waited for: 1234 becomes -1234, so that serveChannel does not kill a
    // process id the system may have given to another process.
    client.child = -client.child;
    return true;
}

void serveChannel(Client& client) {
    // The library keeps a pointer to this struct, not a copy, so it has to outlive the channel's
    // polling, all of which happens inside this function.
    ssh_channel_callbacks_struct callbacks = {};
    callbacks.userdata = &client;
    callbacks.channel_pty_request_function = pty_request;
    callbacks.channel_pty_window_change_function = pty_resize;
    callbacks.channel_shell_request_function = shell_request;
    callbacks.channel_exec_request_function = exec_request;
    callbacks.channel_subsystem_request_function = subsystem_request;
    callbacks.channel_data_function = data_function;
    ssh_callbacks_init(&callbacks);
    ssh_set_channel_callbacks(client.channel, &callbacks);

    int status = 0;
    bool ended = false;
    do {
        // No timeout: the login deadline no longer applies, and the socket or the child's output
        // wakes the poll. An error closes the channel, which ends the loop.
        if (ssh_event_dopoll(client.event, -1) == SSH_ERROR)
            ssh_channel_close(client.channel);
        // shell_request sets childStdout during the poll above, so the child's output can join the
        // event only now, and only once.
        if (!client.eventsRegistered && client.childStdout >= 0) {
            client.eventsRegistered = true;
            if (ssh_event_add_fd(client.event, client.childStdout, POLLIN, process_stdout,
                                 &client) != SSH_OK) {
                fputs("Failed to register stdout to poll context\n", stderr);
                ssh_channel_close(client.channel);
            }
            if (client.childStderr >= 0 &&
                ssh_event_add_fd(client.event, client.childStderr, POLLIN, process_stderr,
                                 &client) != SSH_OK) {
                fputs("Failed to register stderr to poll context\n", stderr);
                ssh_channel_close(client.channel);
            }
        }
        ended = childEnded(client, status);
    } while (ssh_channel_is_open(client.channel) && !ended);

    // Out of the event before they are closed, or it would poll numbers that another thread's new
    // descriptor may take.
    for (const int fd : {client.childStdout, client.childStderr}) {
        if (fd >= 0)
            ssh_event_remove_fd(client.event, fd);
    }
    // With a terminal, childStdin and childStdout are the master, closed once below. A second
    // close of the same number could hit a descriptor another thread has just opened.
    if (client.childStdin != client.ptyMaster)
        closeFd(client.childStdin);
    if (client.childStdout != client.ptyMaster)
        closeFd(client.childStdout);
    closeFd(client.childStderr);
    closeFd(client.ptyMaster);
    closeFd(client.ptySlave);
    // Still running, so the channel closed first. The wait after the kill leaves no zombie behind.
    if (client.child > 0) {
        kill(client.child, SIGKILL);
        waitpid(client.child, &status, 0);
    } else if (ended && WIFEXITED(status)) {
        ssh_channel_request_send_exit_status(client.channel, WEXITSTATUS(status));
    }
    ssh_channel_send_eof(client.channel);
    ssh_channel_close(client.channel);
    for (int i = 0; i < kSshClosePolls && (ssh_get_status(client.session) & SSH_CLOSED) == 0; ++i)
        ssh_event_dopoll(client.event, kSshAuthPollMs);
}

void endSession(ssh_session session, SshPlaces::Place place) {
    // The place goes before the socket closes: nothing shuts down a socket that is not its own.
    places().leave(place);
    ssh_disconnect(session);
    ssh_free(session);
}

// std::thread copied address for this thread, so the reference is to its own copy; accounts is
// shared and must outlive the sessions.
void sessionThread(AccountsControl& accounts, ssh_session session, SshPlaces::Place place,
                   const std::string& address, Clock::TimePoint deadline) {
    Client client;
    client.session = session;
    client.deadline = deadline;
    client.place = place;
    client.address = address;
    const SshSetting ssh = accounts.GetSshSetting();
    client.username = ssh.username;
    client.passwordHash = ssh.password;
    {
        std::lock_guard<std::mutex> lock(keysMutex);
        client.keysPath = authorizedkeys;
    }
    ssh_set_log_level(kSshSessionLogLevel);
    client.event = ssh_event_new();
    if (!client.event) {
        fputs("Could not create polling context\n", stderr);
        endSession(session, place);
        return;
    }

    ssh_server_callbacks_struct callbacks = {};
    callbacks.userdata = &client;
    callbacks.auth_password_function = auth_password;
    callbacks.channel_open_request_session_function = channel_open;
    int methods = SSH_AUTH_METHOD_PASSWORD;
    if (!client.keysPath.empty()) {
        methods |= SSH_AUTH_METHOD_PUBLICKEY;
        callbacks.auth_pubkey_function = auth_publickey;
    }
    ssh_set_auth_methods(session, methods);
    ssh_callbacks_init(&callbacks);
    ssh_set_server_callbacks(session, &callbacks);

    // Blocks, with no deadline checked here: the SshPlaces watcher shuts the socket of a late
    // client down, and this call then fails.
    if (ssh_handle_key_exchange(session) != SSH_OK) {
        fprintf(stderr, "%s\n", ssh_get_error(session));
    } else if (places().exchanged(place)) {
        ssh_event_add_session(client.event, session);
        const Clock::Duration step = std::chrono::milliseconds(kSshAuthPollMs);
        // The earlier of the login deadline and 100 steps of 100 ms, 10 s. Connected at 0 s with
        // the deadline at 30 s, a key exchange done at 5 s gives until 15 s, one done at 25 s
        // until 30 s. awaitCheck goes by the same field.
        client.deadline = std::min(deadline, Clock::now() + step * kSshAuthPolls);
        while (!(client.authenticated && client.channel) &&
               client.failedAttempts < kSshPasswordTries) {
            const Clock::Duration left = client.deadline - Clock::now();
            if (left <= Clock::Duration::zero() ||
                ssh_event_dopoll(client.event, pollMs(std::min(left, step))) == SSH_ERROR)
                break;
        }
        // loggedIn() fails for a client that was ended in the meantime; it gets no console.
        if (client.authenticated && client.channel && places().loggedIn(place))
            serveChannel(client);
        else if (client.failedAttempts >= kSshPasswordTries && passwordsRefused.admit(address))
            LOG_INFO("ssh login failed %d times, closed", client.failedAttempts);
        ssh_event_remove_session(client.event, session);
    }
    // The channel goes before the session, because ssh_free also frees the session's channels and
    // the pointer would then be stale.
    if (client.channel)
        ssh_channel_free(client.channel);
    ssh_event_free(client.event);
    endSession(session, place);
}

}  // namespace

void SSHServer::SetAuthorizedKeys(const std::string& path) {
    std::lock_guard<std::mutex> lock(keysMutex);
    authorizedkeys = path;
}

// Takes effect when the accept loop next tests the flag, after the accept in progress returns.
// Sessions already running go on.
void SSHServer::Stop() {
    accepting = false;
}

void SSHServer::run() {
    if (running.exchange(true)) {
        fputs("SSH server is already running.\n", stderr);
        return;
    }
    serve();
    running = false;
}

int SSHServer::serve() {
    // Set before the setup, so that a Stop() during it still prevents the loop from starting.
    accepting = true;
    if (ssh_init() != SSH_OK) {
        fputs("ssh_init failed\n", stderr);
        return 1;
    }
    ssh_bind bind = ssh_bind_new();
    if (!bind) {
        fputs("ssh_bind_new failed\n", stderr);
        ssh_finalize();
        return 1;
    }
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_BINDPORT_STR, kSshServerPort);
    LOG_INFO("ssh host key %s skipped: this libssh loads no DSA key", kSshDsaHostKey);
    for (const char* key : kSshHostKeys) {
        // A key that cannot be read or set is logged and passed over; the other can still serve.
        if (access(key, R_OK) != 0 ||
            ssh_bind_options_set(bind, SSH_BIND_OPTIONS_HOSTKEY, key) != SSH_OK)
            LOG_ERROR("ssh host key %s not loaded", key);
    }
    ssh_bind_options_set(bind, SSH_BIND_OPTIONS_LOG_VERBOSITY_STR, kSshBindLogLevel);
    if (ssh_bind_listen(bind) != SSH_OK) {
        fprintf(stderr, "%s\n", ssh_get_error(bind));
        ssh_bind_free(bind);
        ssh_finalize();
        return 1;
    }
    while (accepting) {
        ssh_session session = ssh_new();
        if (!session) {
            fputs("Failed to allocate session\n", stderr);
            continue;
        }
        if (ssh_bind_accept(bind, session) != SSH_OK) {
            fprintf(stderr, "%s\n", ssh_get_error(bind));
            ssh_disconnect(session);
            ssh_free(session);
            continue;
        }
        const Clock::TimePoint deadline = Clock::now() + kSshLoginGrace;
        const int fd = ssh_get_fd(session);
        const std::string address = peerAddress(fd);
        const SshPlaces::Place place = places().enter(fd, address, deadline);
        // Refused before any thread or key exchange is spent on it. There is no place to leave,
        // hence no endSession().
        if (!place) {
            ssh_disconnect(session);
            ssh_free(session);
            continue;
        }
        puts("Creating thread");
        try {
            std::thread(sessionThread, std::ref(accounts), session, place, address, deadline)
                .detach();
        } catch (const std::system_error&) {
            // No thread took the session over, so it and its place are given up here.
            fputs("Failed to pthread_create\n", stderr);
            endSession(session, place);
        }
    }
    ssh_bind_free(bind);
    ssh_finalize();
    return 0;
}
