#pragma once
// A unit engine driven in-process: the PC's bytes go in, the unit's frames
// and log lines are collected, and time moves only when a test says so.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/unitsim/PcFrames.h"
#include "tools/unitsim/UnitEngine.h"

namespace unitsim::test {

class EngineFixture : public ::testing::Test {
protected:
    // The wall clock of every call set-up message: 15 March, 14:05.
    static constexpr LocalDateTime kWhen{3, 15, 14, 5};

    // Runs one command line; fails the test when the engine refuses it.
    void Command(const std::string& line) {
        const auto result = engine.Run(line, now);
        ASSERT_EQ(result.outcome, UnitEngine::Outcome::Done) << line << ": " << result.error;
    }

    // Runs one command line and answers every frame with ACK, as the PC would.
    void CommandAcked(const std::string& line) {
        Command(line);
        for (int guard = 0; engine.Busy() && guard < 100; ++guard) Pc({ACK});
        ASSERT_FALSE(engine.Busy()) << line;
    }

    void Pc(const Bytes& bytes) { engine.Receive(bytes, now); }

    void Elapse(std::chrono::milliseconds ms) {
        now += ms;
        engine.Advance(now);
    }

    bool Logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    std::vector<Bytes> sent;
    std::vector<std::string> log;
    int repliesMissed = 0;
    SimTime now{};
    UnitEngine engine{{
        .send = [this](std::span<const std::uint8_t> b) { sent.emplace_back(b.begin(), b.end()); },
        .log = [this](std::string_view line) { log.emplace_back(line); },
        .localTime = [] { return kWhen; },
        .replyMissing = [this] { ++repliesMissed; },
    }};
};

}  // namespace unitsim::test
