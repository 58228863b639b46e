#pragma once
// Call blocking for the run: the screen the call handling asks before each
// incoming call's row, taking and releasing the line through the control,
// and the allow and block lists looked at each second, so a list edited on
// disk holds from the next call within about two seconds. Settings changes
// hold at once: the switches are read from the data at each call.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class BlockingCallScreen;
class ProgramData;

class CallBlockingRun : public QObject {
public:
    // The control's line, as the screen uses it.
    struct LineCommands {
        // A dial without digits; false when the link did not take it.
        std::function<bool()> take;
        // A hang-up (the control tries it until the unit acknowledges).
        std::function<void()> release;
    };

    // Becomes `data`'s call screen; `data` outlives this object, and the
    // call handling is stopped before it goes.
    CallBlockingRun(ProgramData& data, LineCommands line, QObject* parent = nullptr);
    ~CallBlockingRun() override;

    // The control's event codes: the unit's line-held status.
    void UnitEvent(std::int16_t code);
    // The end of a hang-up's tries (the control's HangupAnswered).
    void HangupAnswered(std::int16_t answer);
    // A line held for a refused call is released now, not at its timer:
    // the control is about to disconnect or go (the program ends). True
    // when a release was sent.
    bool ReleaseHeldLine();
    // A release was sent and its hang-up has not been answered yet.
    bool ReleasePending() const { return releasePending_; }

private:
    bool PhoneBookNames(const std::string& number) const;

    ProgramData& data_;
    std::unique_ptr<BlockingCallScreen> screen_;
    QTimer poll_;
    bool releasePending_ = false;
};
