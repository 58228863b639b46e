#pragma once
// The host's wrapper of the caller-ID control. It creates the control through
// the registration of a program folder, connects its event sink, and offers
// every member of the control's dispatch interface as a late-bound call: the
// member's DISPID, the method flag and the arguments by position; the result
// comes back converted to the member's declared type.
//
// Texts in and out are the program's single-byte text (Windows-1252). Events
// arrive on the thread that calls DispatchMessages, routed by DISPID to the
// handler of the same position; a handler that is not set drops the event.
//
// An exception thrown by an event handler never goes back into the control:
// it is handed to OnHandlerException, the host's error boundary, and the
// control goes on with the next event. Without a boundary its text is
// written to standard error and it is dropped.
//
// A failed call (as opposed to a returned result) throws std::runtime_error
// with a text naming the member. Use from one thread only.

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/tavilib/ControlLoader.h"
#include "platform/objectmodel/ComPtr.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavilib {

class TTaviEventSink;

class TTavi {
public:
    // Creates the control registered in programFolder's registration file
    // (by default the folder of the running executable). Throws
    // std::runtime_error naming what is missing when that fails.
    TTavi();
    explicit TTavi(const std::string& programFolder);
    ~TTavi();

    TTavi(const TTavi&) = delete;
    TTavi& operator=(const TTavi&) = delete;

    // Event handlers (DISPIDs 1 to 4 of the event interface).
    std::function<void(const std::string& phoneNumber)> OnPhoneNumberChanged;
    std::function<void(std::int16_t status)> OnStatusChanged;
    std::function<void(const std::string& dialedChar)> OnDialedChar;
    std::function<void(std::int16_t eventCode)> OnEventChanged;
    // The reading of the unit's kept calls (GetMissedCalls): each record as
    // it arrives, in the slot named, then the read's end (0 done, 1 the unit
    // keeps none, 3 the unit gave no answer for 10 s, -1 the link went away).
    std::function<void(std::int16_t slot)> OnKeptCallArrived;
    std::function<void(std::int16_t result)> OnKeptCallsRead;
    // The unit's answer to Dial (0 acknowledged, 1 refused, 2 none within a
    // second) and the end of Hangup's tries (the same, or 3 never sent).
    std::function<void(std::int16_t answer)> OnDialAnswered;
    std::function<void(std::int16_t answer)> OnHangupAnswered;

    // The host's error boundary: called, on the dispatching thread, with
    // whatever an event handler above threw (a std::exception or anything
    // else), after that handler has ended. The event that threw is over;
    // later events are raised as usual. It may itself throw: that is written
    // to standard error as well and dropped.
    std::function<void(std::exception_ptr error)> OnHandlerException;

    // Members of the dispatch interface.
    std::int16_t Hangup();
    std::int32_t Dial(const std::string& pno);
    std::int16_t Connect(const std::string& port);
    std::int16_t Disconnect();
    std::int16_t Status();
    std::string ComPort();
    std::string CallTime(std::int16_t callnumber);
    std::string PhoneNumber(std::int16_t callnumber);
    std::string CallName(std::int16_t callnumber);
    std::string CallNoName(std::int16_t callnumber);
    std::string CallMessagesNumber(std::int16_t callnumber);
    std::int16_t GetMissedCalls();
    std::int16_t MissedCalls();
    std::int16_t MissedLost();
    std::int16_t MissedOutgoing();
    std::int16_t MissedIncoming();
    std::int16_t IsBusy();
    void AboutBox();
    // The reports of the unit's serial port and link not yet taken, oldest
    // first: the fixed text, with the system's reason after it when a system
    // call failed. Empty for a control that does not keep them.
    std::vector<std::string> TakeDeviceErrors();
    // Partial frames dropped after silence on the line; 0 for a control
    // that does not count them.
    std::int32_t DroppedFrames();
    std::uint32_t BackColor();
    void SetBackColor(std::uint32_t color);

    // The host's event loop: watch MessageFd for reading and call
    // DispatchMessages when it is readable; events are raised from there.
    int MessageFd();
    void DispatchMessages();

    // Raw late-bound call for members the wrapper has no method for: the
    // arguments are borrowed and left to the caller; the result belongs to
    // the caller.
    automation::HRESULT Invoke(automation::DISPID id, std::uint16_t flags, const automation::DispParams& params,
                               automation::Variant* result);

private:
    friend class TTaviEventSink;

    // One argument of a late-bound call.
    struct Arg {
        enum class Kind { Short, Long, Text } kind;
        std::int32_t number = 0;
        const std::string* text = nullptr;
    };
    static Arg ShortArg(std::int16_t v) { return {Arg::Kind::Short, v, nullptr}; }
    static Arg LongArg(std::int32_t v) { return {Arg::Kind::Long, v, nullptr}; }
    static Arg TextArg(const std::string& s) { return {Arg::Kind::Text, 0, &s}; }

    automation::VariantValue Call(const char* member, automation::DISPID id, std::uint16_t flags,
                                  std::initializer_list<Arg> args, automation::VarType declared);
    std::int16_t CallShort(const char* member, automation::DISPID id, std::initializer_list<Arg> args = {});
    std::string CallText(const char* member, automation::DISPID id, std::initializer_list<Arg> args = {});
    automation::IDispatch& Dispatch();

    void RouteEvent(automation::DISPID id, const automation::DispParams& params);
    // Hands an exception from an event handler to OnHandlerException, or
    // writes it to standard error.
    void HandlerFailed(std::exception_ptr error) noexcept;

    CreatedObject control_;
    automation::ComPtr<automation::IDispatch> dispatch_;  // asked on the first call
    automation::ComPtr<automation::IMessagePump> pump_;
    automation::ComPtr<automation::IConnectionPoint> eventPoint_;
    TTaviEventSink* sink_ = nullptr;  // one reference held while connected
    std::uint32_t cookie_ = 0;
};

}  // namespace tavilib
