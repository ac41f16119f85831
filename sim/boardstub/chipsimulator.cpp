/*
 * Turns two board commands into one-line JSON requests over a local stream socket. A command
 * builds its request with the jsonline helpers, askAmpboard adds the line end, and exchange opens
 * a fresh connection, sends, reads one line back and closes. The answer is then parsed and its
 * "ok" field checked, and a failure along the way becomes one message on standard error under the
 * command's name. The commands differ in what that failure costs: presetGpio still ends with 0,
 * printGpioValue with 1.
 */
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "commands.h"
#include "files.h"
#include "jsonline.h"

namespace {

using nlohmann::json;

constexpr const char* kAmpboard = "/dev/board/ampboard";

// The text Python's str() gives a JSON value: a string as it is, null as None.
std::string shown(const json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_null())
        return "None";
    if (value.is_boolean())
        return value.get<bool>() ? "True" : "False";
    return value.dump();
}

// False, null, zero and an empty array or object count as false, so an answer without "ok", read
// as null, is a refusal.
bool truthy(const json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value != 0;
    return !value.is_null() && !value.empty();
}

// The simulator's answer line to one request line, or an error's text.
std::optional<std::string> exchange(const std::string& request, std::string& error) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the field, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, kAmpboard, sizeof address.sun_path - 1);
    bool sent = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    for (size_t done = 0; sent && done < request.size();) {
        // MSG_NOSIGNAL turns a peer that has gone into an EPIPE error here; without it SIGPIPE
        // would end the process before it could report.
        const ssize_t count = send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
        // An interrupted send counts as progress of zero bytes and is tried again from the same
        // place.
        sent = count > 0 || (count < 0 && errno == EINTR);
        done += count > 0 ? static_cast<size_t>(count) : 0;
    }
    std::string line;
    char c = 0;
    ssize_t count = 0;
    // Reading byte by byte stops right at the line end. A peer that closes early gives count 0,
    // and what came so far, perhaps nothing, is still returned as the line.
    while (sent && (count = read(fd, &c, 1)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        line += c;
        if (c == '\n')
            break;
    }
    // Saved before close, which may overwrite errno. A failed socket, connect or send skips both
    // loops, so its reason is still here.
    const int reason = errno;
    if (fd >= 0)
        close(fd);
    if (!sent || count < 0) {
        error = "[Errno " + std::to_string(reason) + "] " + std::strerror(reason);
        return std::nullopt;
    }
    return line;
}

// The chip simulator's answer to one request, or nothing (said on standard error).
std::optional<json> askAmpboard(const char* name, const std::string& request) {
    std::string error;
    const std::optional<std::string> line = exchange(request + "\n", error);
    std::optional<json> answer;
    if (line) {
        try {
            // A connection closed without an answer parses as {}, has no "ok" and is reported
            // below as "NAME: None".
            answer = json::parse(line->empty() ? "{}" : *line);
        } catch (const json::exception& e) {
            error = e.what();
        }
    }
    if (!answer) {
        std::fprintf(stderr, "%s: the chip simulator did not answer: %s\n", name, error.c_str());
        return std::nullopt;
    }
    // value() throws on anything but an object, so the type is tested first.
    if (!answer->is_object() || !truthy(answer->value("ok", json()))) {
        const json reason = answer->is_object() ? answer->value("error", json()) : json();
        std::fprintf(stderr, "%s: %s\n", name, shown(reason).c_str());
        return std::nullopt;
    }
    return answer;
}

}  // namespace

int presetGpio(const Arguments& args) {
    if (args.size() == 1)
        askAmpboard("S90gpiopreset", jsonObject({{"verb", jsonString("gpiopreset")},
                                                 {"action", jsonString(args[0])}}));
    return 0;
}

int printGpioValue(const Arguments& args) {
    if (args.size() != 1 || !isDigits(args[0])) {
        std::fputs("Usage: getgpiovalue.sh PIN\n", stderr);
        return 1;
    }
    // The pin as a JSON number: its digits without leading zeros.
    const size_t first = std::min(args[0].find_first_not_of('0'), args[0].size() - 1);
    // JSON allows no leading zeros: "007" is sent as 7. For "000" the search finds nothing, and
    // the limit of size minus one keeps the last 0.
    const std::optional<json> answer =
        askAmpboard("getgpiovalue.sh",
                    jsonObject({{"verb", jsonString("gpio.get")}, {"pin", args[0].substr(first)}}));
    if (!answer)
        return 1;
    std::printf("%s\n", shown(answer->value("level", json())).c_str());
    return 0;
}
