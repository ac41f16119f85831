/*
 * Talks to the chip simulator over a Unix stream socket, connected at construction and closed at
 * destruction. Requests go through call(), which sends one JSON object as a line and blocks until
 * one answer line is in; the other methods shape its arguments and unpack its answers. Answers are
 * matched to requests by order alone, so one object must not serve two threads at once.
 */
#include "ampboardclient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr const char* kControlSocket = "/dev/board/ampboard";
constexpr uint32_t kMaxWordsPerCall = 16384;

}  // namespace

AmpBoardClient::AmpBoardClient() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, kControlSocket);
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("cannot reach the chip simulator: ") +
                                 strerror(errno));
}

AmpBoardClient::~AmpBoardClient() {
    if (fd >= 0)
        close(fd);
}

// The arguments come by value, so adding the verb leaves the caller's object as it was. dump()
// without indentation writes no raw newline, so the one appended ends the request.
nlohmann::json AmpBoardClient::call(const std::string& verb, nlohmann::json arguments) {
    arguments["verb"] = verb;
    const std::string request = arguments.dump() + "\n";
    // MSG_NOSIGNAL turns a closed peer into an error result; without it SIGPIPE would end the test
    // process.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size()))
        throw std::runtime_error("the chip simulator went away");
    size_t end;
    // recv may bring part of a line or more than one; bytes after the newline stay in pending for
    // the next call.
    while ((end = pending.find('\n')) == std::string::npos) {
        char chunk[65536];
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            throw std::runtime_error("the chip simulator went away");
        pending.append(chunk, static_cast<size_t>(n));
    }
    nlohmann::json answer = nlohmann::json::parse(pending.substr(0, end));
    // Removed before the check below, so that a refused request leaves no stale answer for the
    // next call.
    pending.erase(0, end + 1);
    if (!answer["ok"].get<bool>())
        throw std::runtime_error(verb + ": " + answer["error"].get<std::string>());
    return answer;
}

std::vector<nlohmann::json> AmpBoardClient::events(uint64_t since, const std::string& bus) {
    std::vector<nlohmann::json> found;
    for (;;) {
        nlohmann::json arguments = {{"since", since}, {"max", 5000}};
        if (!bus.empty())
            arguments["bus"] = bus;
        const nlohmann::json answer = call("log", arguments);
        // A gap throws, because a test for the absence of an event would otherwise pass on an
        // incomplete list.
        if (answer["lost"].get<uint64_t>() > 0)
            throw std::runtime_error("bus events were lost");
        for (const nlohmann::json& event : answer["events"])
            found.push_back(event);
        since = answer["next"];
        if (!answer["more"].get<bool>())
            return found;
    }
}

nlohmann::json AmpBoardClient::chip(const std::string& name) {
    const nlohmann::json answer = call("chips");
    for (const nlohmann::json& chip : answer["chips"]) {
        if (chip["name"] == name)
            return chip;
    }
    throw std::runtime_error("no chip " + name);
}

std::vector<unsigned> AmpBoardClient::registers(const std::string& chip, unsigned start,
                                                unsigned count) {
    return call("regs", {{"chip", chip}, {"start", start}, {"count", count}})["values"];
}

// The address advances in words while the result grows in bytes: 20000 words take two requests, of
// 16384 and 3616. A count of 0 returns an empty vector without a request.
std::vector<uint8_t> AmpBoardClient::dspMemory(uint32_t address, uint32_t count) {
    std::vector<uint8_t> bytes;
    while (count > 0) {
        const uint32_t part = std::min(count, kMaxWordsPerCall);
        const std::string hex =
            call("dsp.memory", {{"addr", address}, {"count", part}})["hex"].get<std::string>();
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        address += part;
        count -= part;
    }
    return bytes;
}
