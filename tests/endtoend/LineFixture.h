#pragma once
// The real program, offscreen, in a copy of its folder, whose COM1 is the
// unit emulator behind the line relay: bytes reach the program one at a
// time at 4800 baud, as from a real unit. Tests judge calls.log.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/endtoend/CallLogRows.h"
#include "tests/program/ProgramFolderCopy.h"
#include "tests/support/ChildProcess.h"

namespace endtoend {

// Generous: a loaded two-core machine, or a sanitizer build, may be slow.
inline constexpr std::chrono::seconds kStepTimeout{60};

// integrations.ini that reads the unit's kept calls at every connect.
inline const std::string kFetchAtConnect = "[UnitStore]\r\nFetchAtStart=1\r\n";

class LineEndToEnd : public ::testing::Test {
protected:
    void SetUp() override;

    // The emulator, with nothing connected yet.
    void StartUnit();
    // A relay from the emulator to the folder's COM1; again after the last
    // one ended, as a cable plugged back in.
    void StartRelay();
    // The program; ready once it has acknowledged the unit's clock reply
    // `clockReplies` times in the emulator's log.
    void StartProgram(int clockReplies = 1);
    // The three in order; the emulator's commands (each one that logs a
    // line: store, delay-stored, counts) have run before the relay starts.
    void StartAll(const std::vector<std::string>& unitCommands = {});
    // Ends all three; the folder stays, calls.log is removed.
    void StopAll();

    // One emulator command; it plays once the earlier ones are done.
    void Play(const std::string& command);
    // Waits until the emulator's log holds `text` at least `count` times.
    void AwaitUnitLog(const std::string& text, int count = 1);
    // Polls calls.log (title row first) until `done` holds; false, with a
    // failure that shows the rows and both logs, when the step's time runs out.
    bool AwaitRows(const std::function<bool(const CallRows&)>& done, const std::string& what);
    CallRows Rows() const;
    // SIGTERM ends the program with exit code 0.
    void EndWithSigterm();

    // The program's standard error and the end of the emulator's log.
    std::string Diagnostics() const;

    testsupport::ProgramFolderCopy folder_;
    std::optional<testsupport::ChildProcess> unit_;
    std::optional<testsupport::ChildProcess> relay_;
    std::optional<testsupport::ChildProcess> program_;

private:
    std::string unitSlave_;
    int relays_ = 0;
};

// The rows below the title.
inline std::size_t DataRows(const CallRows& rows) { return rows.empty() ? 0 : rows.size() - 1; }

// Shows rows one a line, cells between bars.
std::string Show(const CallRows& rows);

}  // namespace endtoend
