#pragma once

#include <unistd.h>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "../control/hubtest.h"
#include "ampboardclient.h"
#include "control/duckingprocess.h"
#include "foundation/clock.h"
#include "hardware/boardaudiochain.h"
#include "hardware/constants.h"

// A fresh hub with the board's audio chain (input and output handles, ducking) against a reset
// chip simulator, its clock twenty times faster; the unit is powered off again after each test.
class AudioChainTest : public testing::Test {
protected:
    void SetUp() override {
        chips.call("reset");
        Clock::setSpeed(20);
        auto process = std::make_unique<DuckingProcess>(&hub, board.CreateDuckingEnvironment());
        ducking = process.get();
        hub.SetAudioChain(board.CreateOutputHandle(), board.CreateInputHandle(),
                          std::move(process));
    }
    void TearDown() override {
        hub.faces().standby.powerControlInterface(0);
        unlink(kPowerMethodLockFile);
        hub.SetAudioChain(nullptr, nullptr, nullptr);
        Clock::setSpeed(1);
    }

    AmpBoardClient chips;
    BoardAudioChain board;
    SystemControl& hub = freshHub();
    // The hub's; its thread is not started: a test drives its passes.
    DuckingProcess* ducking = nullptr;
};
