/*
 * Wraps the Tavi automation control behind typed methods. Construction creates the control from
 * the program folder's registration, takes its message pump, and advises an event sink on its
 * event connection point. Each method packs its arguments as variants, invokes the dispatch
 * interface by DISPID, and converts the result to the declared type, throwing with the member's
 * name on failure. RouteEvent decodes an event's first argument for the matching On handler, and
 * HandlerFailed reports exceptions from those handlers. The destructor unadvises and releases the
 * interfaces, dropping the control object last.
 */
#include "app/tavilib/TTavi.h"

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/tavilib/ProgramFolder.h"
#include "app/tavilib/TTaviEventSink.h"
#include "app/tavilib/TaviBinding.h"
#include "platform/objectmodel/Cp1252.h"

namespace tavilib {

using namespace automation;

namespace {

// Puts common dispatch failures into words for the exception texts; any other code falls back to
// HResultText.
std::string Describe(HRESULT hr) {
    if (hr == DISP_E_MEMBERNOTFOUND) return "no such member";
    if (hr == DISP_E_BADPARAMCOUNT) return "wrong number of arguments";
    if (hr == DISP_E_TYPEMISMATCH) return "argument of the wrong type";
    if (hr == DISP_E_OVERFLOW) return "value out of range";
    if (hr == E_OUTOFMEMORY) return "out of memory";
    return "error " + HResultText(hr);
}

// An event argument as a 16-bit number; 0 when it cannot be one.
std::int16_t ShortArgument(const DispParams& params) {
    if (params.count < 1) return 0;
    Variant value;
    if (Failed(ChangeVariantType(value, params.args[0], VarType::I2))) return 0;
    return value.i2;
}

// An event argument as the program's single-byte text.
std::string TextArgument(const DispParams& params) {
    if (params.count < 1) return {};
    VariantValue value;
    if (Failed(ChangeVariantType(*value.Out(), params.args[0], VarType::String))) return {};
    return Utf16ToCp1252(AutoStringView(value.Get().str));
}

// The text of a caught exception.
std::string ExceptionText(const std::exception_ptr& error) {
    // Rethrowing is the only way to reach the object inside an exception_ptr; an exception that is
    // not a std::exception gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception that is not a std::exception";
    }
}

void WriteToStderr(const char* what, const std::exception_ptr& error) noexcept {
    // Building the text can itself throw, since it allocates a std::string, so a shorter message
    // without it is written instead and the function stays noexcept.
    try {
        std::fprintf(stderr, "Tavi: %s: %s\n", what, ExceptionText(error).c_str());
    } catch (...) {
        std::fprintf(stderr, "Tavi: %s\n", what);
    }
}

}  // namespace

// When the folder is unknown, ProgramFolder throws before any control is created.
TTavi::TTavi() : TTavi(ProgramFolder()) {}

TTavi::TTavi(const std::string& programFolder)
    : control_(CreateRegisteredObject(programFolder, CLSID_Tavi, "Tavi Control")) {
    // The pump is required because MessageFd and DispatchMessages use it without checking.
    if (Failed(control_.object.As(IID_IMessagePump, pump_)))
        throw std::runtime_error("the Tavi control offers no message pump");

    ComPtr<IConnectionPointContainer> container;
    if (Failed(control_.object.As(IID_IConnectionPointContainer, container)) ||
        Failed(container->FindConnectionPoint(DIID__DTaviEvents, eventPoint_.Out())))
        throw std::runtime_error("the Tavi control offers no event interface");
    // The sink is released again if Advise is refused, so a throwing constructor leaves no
    // subscription behind; on success, a non-null sink_ is what tells the destructor to unadvise.
    sink_ = new TTaviEventSink(this);
    if (Failed(eventPoint_->Advise(sink_, &cookie_))) {
        sink_->Release();
        sink_ = nullptr;
        throw std::runtime_error("the Tavi control refused the event sink");
    }
}

TTavi::~TTavi() {
    if (sink_ != nullptr) {
        // Unadvise stops the control from calling the sink before the sink is detached from this
        // object and released.
        eventPoint_->Unadvise(cookie_);
        sink_->Detach();
        sink_->Release();
    }
    eventPoint_.Reset();
    pump_.Reset();
    dispatch_.Reset();
    control_.object.Reset();  // the last reference: the control disconnects and goes
}

IDispatch& TTavi::Dispatch() {
    // The dispatch interface is fetched on first use and then kept, so a control without it fails
    // only when a method is called, not at construction.
    if (!dispatch_ && Failed(control_.object.As(DIID__DTavi, dispatch_)))
        throw std::runtime_error("the Tavi control offers no dispatch interface");
    return *dispatch_.Get();
}

HRESULT TTavi::Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant* result) {
    return Dispatch().Invoke(id, flags, params, result);
}

VariantValue TTavi::Call(const char* member, DISPID id, std::uint16_t flags, std::initializer_list<Arg> args,
                         VarType declared) {
    // Each argument first becomes an owned VariantValue; raw holds plain Variant copies of them
    // for DispParams, and values stays in scope until the Invoke is done.
    std::vector<VariantValue> values;
    values.reserve(args.size());
    for (const Arg& arg : args) {
        switch (arg.kind) {
            case Arg::Kind::Short: values.emplace_back(MakeI2(static_cast<std::int16_t>(arg.number))); break;
            case Arg::Kind::Long: values.emplace_back(MakeI4(arg.number)); break;
            case Arg::Kind::Text: {
                AutoString s = AllocAutoString(Cp1252ToUtf16(*arg.text));
                // A null result from AllocAutoString means allocation failed, and it is reported
                // as std::bad_alloc.
                if (s == nullptr) throw std::bad_alloc();
                values.emplace_back(MakeString(s));
                break;
            }
        }
    }
    // The variants are laid out one after another, as DispParams wants them.
    std::vector<Variant> raw;
    raw.reserve(values.size());
    for (const auto& v : values) raw.push_back(v.Get());

    VariantValue result;
    const HRESULT hr = Invoke(id, flags, DispParams{raw.data(), static_cast<std::uint32_t>(raw.size())}, result.Out());
    if (Failed(hr)) throw std::runtime_error(std::string("Tavi.") + member + " failed: " + Describe(hr));
    // Empty is the declared type for calls whose result is unused, such as AboutBox and the
    // BackColor put; their result is not converted at all.
    if (declared == VarType::Empty) return VariantValue();
    VariantValue converted;
    // The result is converted to the declared type, so a control returning some other variant type
    // still works whenever ChangeVariantType can convert it.
    const HRESULT conv = ChangeVariantType(*converted.Out(), result.Get(), declared);
    if (Failed(conv)) throw std::runtime_error(std::string("Tavi.") + member + " returned " + Describe(conv));
    return converted;
}

std::int16_t TTavi::CallShort(const char* member, DISPID id, std::initializer_list<Arg> args) {
    return Call(member, id, DISPATCH_METHOD, args, VarType::I2).Get().i2;
}

std::string TTavi::CallText(const char* member, DISPID id, std::initializer_list<Arg> args) {
    const VariantValue v = Call(member, id, DISPATCH_METHOD, args, VarType::String);
    return Utf16ToCp1252(AutoStringView(v.Get().str));
}

std::int16_t TTavi::Hangup() { return CallShort("Hangup", dispid::Hangup); }
std::int32_t TTavi::Dial(const std::string& pno) {
    // Dial is the only method returning a 32-bit value, so it goes through Call with I4 instead of
    // CallShort.
    return Call("Dial", dispid::Dial, DISPATCH_METHOD, {TextArg(pno)}, VarType::I4).Get().i4;
}
std::int16_t TTavi::Connect(const std::string& port) { return CallShort("Connect", dispid::Connect, {TextArg(port)}); }
std::int16_t TTavi::Disconnect() { return CallShort("Disconnect", dispid::Disconnect); }
std::int16_t TTavi::Status() { return CallShort("Status", dispid::Status); }
std::string TTavi::ComPort() { return CallText("ComPort", dispid::ComPort); }
std::string TTavi::CallTime(std::int16_t n) { return CallText("CallTime", dispid::CallTime, {ShortArg(n)}); }
std::string TTavi::PhoneNumber(std::int16_t n) { return CallText("PhoneNumber", dispid::PhoneNumber, {ShortArg(n)}); }
std::vector<std::string> TTavi::TakeDeviceErrors() {
    // The control keeps a bounded number of reports, so the loop ends; the
    // limit only guards against a control that never says it has no more.
    constexpr int kMostPerCall = 64;
    std::vector<std::string> reports;
    for (int i = 0; i < kMostPerCall; ++i) {
        VariantValue result;
        // Unlike Call, this loop does not throw: a failed invoke or a non-string result just ends
        // the list, and so does an empty report.
        const HRESULT hr = Invoke(dispid::TakeDeviceError, DISPATCH_METHOD, {}, result.Out());
        if (Failed(hr) || result.Get().type != VarType::String) break;
        std::string report = Utf16ToCp1252(AutoStringView(result.Get().str));
        if (report.empty()) break;
        reports.push_back(std::move(report));
    }
    return reports;
}

std::int32_t TTavi::DroppedFrames() {
    VariantValue result;
    // A failed invoke or a result that is not an I4 reads as 0 instead of throwing.
    const HRESULT hr = Invoke(dispid::DroppedFrames, DISPATCH_METHOD, {}, result.Out());
    if (Failed(hr) || result.Get().type != VarType::I4) return 0;
    return result.Get().i4;
}

std::string TTavi::CallName(std::int16_t n) { return CallText("CallName", dispid::CallName, {ShortArg(n)}); }
std::string TTavi::CallNoName(std::int16_t n) { return CallText("CallNoName", dispid::CallNoName, {ShortArg(n)}); }
std::string TTavi::CallMessagesNumber(std::int16_t n) {
    return CallText("CallMessagesNumber", dispid::CallMessagesNumber, {ShortArg(n)});
}
std::int16_t TTavi::GetMissedCalls() { return CallShort("GetMissedCalls", dispid::GetMissedCalls); }
std::int16_t TTavi::MissedCalls() { return CallShort("MissedCalls", dispid::MissedCalls); }
std::int16_t TTavi::MissedLost() { return CallShort("MissedLost", dispid::MissedLost); }
std::int16_t TTavi::MissedOutgoing() { return CallShort("MissedOutgoing", dispid::MissedOutgoing); }
std::int16_t TTavi::MissedIncoming() { return CallShort("MissedIncoming", dispid::MissedIncoming); }
std::int16_t TTavi::IsBusy() { return CallShort("IsBusy", dispid::IsBusy); }
void TTavi::AboutBox() { Call("AboutBox", dispid::AboutBox, DISPATCH_METHOD, {}, VarType::Empty); }

std::uint32_t TTavi::BackColor() {
    // The colour travels as an I4, and the casts move its 32 bits between unsigned and signed.
    return static_cast<std::uint32_t>(
        Call("BackColor", dispid::BackColor, DISPATCH_PROPERTYGET, {}, VarType::I4).Get().i4);
}
void TTavi::SetBackColor(std::uint32_t color) {
    Call("BackColor", dispid::BackColor, DISPATCH_PROPERTYPUT, {LongArg(static_cast<std::int32_t>(color))},
         VarType::Empty);
}

// Both go straight to the message pump the constructor required.
int TTavi::MessageFd() { return pump_->MessageFd(); }
void TTavi::DispatchMessages() { pump_->DispatchMessages(); }

void TTavi::RouteEvent(DISPID id, const DispParams& params) {
    // Each known event reads only its first argument, as text or as a 16-bit number, and reaches
    // its handler only when one is set; events with unset handlers or unknown DISPIDs are dropped.
    switch (id) {
        case dispid::PhoneNumberChanged:
            if (OnPhoneNumberChanged) OnPhoneNumberChanged(TextArgument(params));
            break;
        case dispid::StatusChanged:
            if (OnStatusChanged) OnStatusChanged(ShortArgument(params));
            break;
        case dispid::DialedChar:
            if (OnDialedChar) OnDialedChar(TextArgument(params));
            break;
        case dispid::EventChanged:
            if (OnEventChanged) OnEventChanged(ShortArgument(params));
            break;
        case dispid::KeptCallArrived:
            if (OnKeptCallArrived) OnKeptCallArrived(ShortArgument(params));
            break;
        case dispid::KeptCallsRead:
            if (OnKeptCallsRead) OnKeptCallsRead(ShortArgument(params));
            break;
        case dispid::DialAnswered:
            if (OnDialAnswered) OnDialAnswered(ShortArgument(params));
            break;
        case dispid::HangupAnswered:
            if (OnHangupAnswered) OnHangupAnswered(ShortArgument(params));
            break;
        default:
            break;  // an event this host does not know
    }
}

// Handler exceptions stop here and are not thrown on. Without OnHandlerException they go to
// stderr; if that handler itself throws, both the original error and the new one are written.
void TTavi::HandlerFailed(std::exception_ptr error) noexcept {
    if (!OnHandlerException) {
        WriteToStderr("an event handler failed", error);
        return;
    }
    try {
        OnHandlerException(error);
    } catch (...) {
        WriteToStderr("an event handler failed", error);
        WriteToStderr("and so did the error boundary", std::current_exception());
    }
}

}  // namespace tavilib
