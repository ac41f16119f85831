#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The chip simulator's control socket, for tests on the board (the protocol and the chips:
// tests/e2e/ampboard.py). Every call throws std::runtime_error when the simulator refuses it.
class AmpBoardClient {
public:
    AmpBoardClient();
    ~AmpBoardClient();
    AmpBoardClient(const AmpBoardClient&) = delete;
    AmpBoardClient& operator=(const AmpBoardClient&) = delete;

    nlohmann::json call(const std::string& verb,
                        nlohmann::json arguments = nlohmann::json::object());

    uint64_t mark() { return call("mark")["mark"]; }
    // Every bus event after the mark (on one bus when given), oldest first.
    std::vector<nlohmann::json> events(uint64_t since, const std::string& bus = "");
    nlohmann::json chip(const std::string& name);
    std::vector<unsigned> registers(const std::string& chip, unsigned start, unsigned count = 1);
    uint32_t dspParam(uint32_t address) { return call("dsp.param", {{"addr", address}})["value"]; }
    // Sets one data word, as the running design sets its signal levels.
    void setDspParam(uint32_t address, uint32_t value) {
        call("dsp.set", {{"addr", address}, {"value", value}});
    }
    // count words from the absolute address, high byte first.
    std::vector<uint8_t> dspMemory(uint32_t address, uint32_t count);

private:
    int fd = -1;
    std::string pending;
};
