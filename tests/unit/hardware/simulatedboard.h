#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../foundation/boardfiles.h"
#include "ampboardclient.h"
#include "hardware/buses/i2cgate.h"

// Bus lines as SimulatedBoard::transactions gives them, and the joining of expected ones.
using Lines = std::vector<std::string>;
inline Lines operator+(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Each test starts on the chip simulator's board as at start, then powered through the board
// power script's "poweron", the DSP out of reset, the LED driver enabled and the I2C transfers
// open; what the test's code puts on the buses is what came after `start`.
class SimulatedBoard : public testing::Test {
protected:
    static constexpr const char* kDspResetLine = "/sys/class/gpio/gpio140/value";
    static constexpr const char* kLedEnableLine = "/sys/class/gpio/gpio174/value";

    void SetUp() override {
        chips.call("reset");
        chips.call("gpiopreset", {{"action", "poweron"}});
        writeFile(kDspResetLine, "1\n");
        writeFile(kLedEnableLine, "1\n");
        iicReadWriteEnable = 1;
        start = chips.mark();
    }
    void TearDown() override { iicReadWriteEnable = 0; }

    // The bus events since `since` (since the test's start by default), each as
    // "OP ADDRESS LENGTH DATA" in hex: DATA is the first `dataBytes` bytes written or read (an
    // SPI transfer's sent bytes, then '/' and those received), " nak" ends an I2C message
    // that no chip acknowledged, "request CODE VALUE" stands for a driver request.
    std::vector<std::string> transactions(const std::string& bus, size_t dataBytes = 2,
                                          uint64_t since = 0) {
        std::vector<std::string> lines;
        for (const nlohmann::json& e : chips.events(since ? since : start, bus)) {
            char text[64];
            if (e["op"] == "request") {
                snprintf(text, sizeof text, "request %x %lld", e["request"].get<unsigned>(),
                         e["value"].get<long long>());
                lines.push_back(text);
                continue;
            }
            std::string line = e["op"].get<std::string>();
            if (e.contains("addr")) {
                snprintf(text, sizeof text, " %x", e["addr"].get<int>());
                line += text;
            }
            line += " " + std::to_string(e["len"].get<size_t>());
            const std::string data = e["data"].get<std::string>().substr(0, 2 * dataBytes);
            if (!data.empty())
                line += " " + data;
            if (e.contains("received"))
                line += "/" + e["received"].get<std::string>().substr(0, 2 * dataBytes);
            if (e.contains("ack") && !e["ack"].get<bool>())
                line += " nak";
            lines.push_back(line);
        }
        return lines;
    }

    AmpBoardClient chips;
    uint64_t start = 0;
};
