// The control's automation module driven in-process: class factories and the
// unload test, the dispatch adapter's argument and result handling, the
// event connection and the self-registration file.

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "control/automation/module/ClassFactory.h"
#include "control/automation/module/ModuleState.h"
#include "control/automation/module/Registration.h"
#include "control/automation/module/TaviControlObject.h"
#include "control/automation/module/TaviIds.h"
#include "control/automation/module/TypeLibrary.h"
#include "platform/objectmodel/ComPtr.h"
#include "platform/objectmodel/Cp1252.h"
#include "platform/objectmodel/RegistrationFile.h"
#include "tests/support/Files.h"
#include "tests/support/Terminal.h"

using namespace automation;
namespace fs = std::filesystem;

namespace {

// Tests for the automation module, run through its exported class-object lookup the way a host
// would. Factory and NewControl take over the reference that each out-parameter returns. Call
// wraps a single Invoke and then clears the arguments it was given. Text reads a string result and
// checks its type first. Factories, locks and live objects are module-wide state that decides
// ModuleCanUnload, so each test must release everything it took before it ends. The registration
// tests work on an automation.reg file inside a fresh temporary folder for each test.
ComPtr<IClassFactory> Factory(const Guid& clsid) {
    void* raw = nullptr;
    EXPECT_EQ(tavi::GetClassObject(clsid, IID_IClassFactory, &raw), S_OK);
    // Adopt takes over the reference GetClassObject stored in raw without adding one, so the
    // ComPtr's release balances it exactly.
    return ComPtr<IClassFactory>::Adopt(static_cast<IClassFactory*>(raw));
}

ComPtr<IDispatch> NewControl() {
    void* raw = nullptr;
    // The temporary factory goes at the end of this statement; only the new control's reference is
    // returned.
    EXPECT_EQ(Factory(tavi::CLSID_Tavi)->CreateInstance(nullptr, tavi::DIID__DTavi, &raw), S_OK);
    return ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw));
}

// One call through the dispatch interface; the result stays with the caller.
HRESULT Call(IDispatch& d, DISPID id, std::vector<Variant> args, VariantValue& result,
             std::uint16_t flags = DISPATCH_METHOD) {
    // DispParams is built straight from the vector's storage and size, and result.Out() hands
    // Invoke the slot it fills.
    const HRESULT hr = d.Invoke(id, flags, {args.data(), static_cast<std::uint32_t>(args.size())}, result.Out());
    // The arguments stay the caller's after Invoke, so each is cleared here; strings made with
    // AllocAutoString would otherwise outlive the call.
    for (auto& a : args) ClearVariant(a);
    return hr;
}

std::u16string Text(const VariantValue& v) {
    EXPECT_EQ(v.Get().type, VarType::String);
    // A non-string result gives a readable placeholder that fails the comparison, instead of
    // reading the value as a string pointer.
    return v.Get().type == VarType::String ? std::u16string(AutoStringView(v.Get().str)) : u"<not text>";
}

TEST(ClassFactories, MakeObjectsAndDecideTheUnload) {
    // Holds only if every earlier test let go of its factories, objects and locks.
    EXPECT_TRUE(tavi::ModuleCanUnload());
    void* raw = nullptr;
    // An unknown CLSID is refused and the out pointer is left null.
    EXPECT_EQ(tavi::GetClassObject(MakeGuid("{00000000-0000-0000-0000-000000000001}"), IID_IClassFactory, &raw),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(raw, nullptr);
    {
        auto factory = Factory(tavi::CLSID_Tavi);
        // A factory that is still held keeps the module from unloading.
        EXPECT_FALSE(tavi::ModuleCanUnload());  // a factory is in use
        auto outer = NewControl();
        // A non-null outer object asks for aggregation, which the control refuses.
        EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, &raw), CLASS_E_NOAGGREGATION);
        // The control does not answer IClassFactory, so creation fails and raw is reset to null.
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &raw), E_NOINTERFACE);
        EXPECT_EQ(raw, nullptr);
    }
    // Leaving the block released the factory and the outer control, so unloading is allowed again.
    EXPECT_TRUE(tavi::ModuleCanUnload());
    {
        auto factory = Factory(tavi::CLSID_TaviPropPage);
        // The lock outlives the factory, which is released at the end of the block.
        factory->LockServer(true);
    }
    EXPECT_FALSE(tavi::ModuleCanUnload());  // locked without any object
    // The unlock goes through a new, temporary factory; that factory is released at the end of the
    // statement, so nothing is left holding the module.
    Factory(tavi::CLSID_TaviPropPage)->LockServer(false);
    EXPECT_TRUE(tavi::ModuleCanUnload());
}

TEST(ControlObject, AnswersItsInterfacesWithOneIdentity) {
    auto control = NewControl();
    // Every interface listed here must lead back to the same IUnknown pointer, as COM identity
    // requires.
    const Guid iids[] = {IID_IUnknown, IID_IDispatch, tavi::DIID__DTavi, IID_IConnectionPointContainer,
                         IID_IConnectionPoint, IID_IMessagePump};
    for (const Guid& iid : iids) {
        ComPtr<IUnknown> other;
        EXPECT_EQ(control.As(iid, other), S_OK) << ToString(iid);
        ComPtr<IUnknown> identity;
        other.As(IID_IUnknown, identity);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(control.Get())) << ToString(iid);
    }
    ComPtr<IUnknown> none;
    // The event interface is outgoing: sinks implement it and the control does not answer it.
    EXPECT_EQ(control.As(tavi::DIID__DTaviEvents, none), E_NOINTERFACE);
    ComPtr<IMessagePump> pump;
    control.As(IID_IMessagePump, pump);
    // A non-negative descriptor is one the host can poll for pending messages; a later test does
    // exactly that.
    EXPECT_GE(pump->MessageFd(), 0);
}

TEST(ControlObject, NewControlThroughDispatch) {
    auto control = NewControl();
    struct Case {
        DISPID id;
        std::vector<Variant> (*args)();
        VarType type;
        std::int32_t number;
    };
    // Each case gives a member, a builder for fresh arguments, and the result type and number
    // expected from a control that was never connected.
    const Case cases[] = {
        {tavi::dispid::Status, [] { return std::vector<Variant>{}; }, VarType::I2, 0},
        {tavi::dispid::IsBusy, [] { return std::vector<Variant>{}; }, VarType::I2, 1},
        {tavi::dispid::MissedCalls, [] { return std::vector<Variant>{}; }, VarType::I2, 1},
        {tavi::dispid::Hangup, [] { return std::vector<Variant>{}; }, VarType::I2, 1},
        {tavi::dispid::Dial, [] { return std::vector<Variant>{MakeString(AllocAutoString(u"0123"))}; }, VarType::I4,
         1},
        {tavi::dispid::PhoneNumber, [] { return std::vector<Variant>{MakeI2(0)}; }, VarType::String, 0},
        {tavi::dispid::ComPort, [] { return std::vector<Variant>{}; }, VarType::String, 0},
        // Arguments are converted to the declared type: a text "0", a 32-bit 0.
        {tavi::dispid::CallName, [] { return std::vector<Variant>{MakeString(AllocAutoString(u"0"))}; },
         VarType::String, 0},
        {tavi::dispid::CallTime, [] { return std::vector<Variant>{MakeI4(0)}; }, VarType::String, 0},
    };
    // c.args() is called per case because Call clears the variants it receives.
    for (const auto& c : cases) {
        VariantValue result;
        ASSERT_EQ(Call(*control, c.id, c.args(), result), S_OK) << c.id;
        ASSERT_EQ(result.Get().type, c.type) << c.id;
        if (c.type == VarType::I2) {
            EXPECT_EQ(result.Get().i2, c.number) << c.id;
        }
        if (c.type == VarType::I4) {
            EXPECT_EQ(result.Get().i4, c.number) << c.id;
        }
        if (c.type == VarType::String) {
            // Every string member of a new control gives back empty text.
            EXPECT_EQ(Text(result), u"") << c.id;
        }
    }
}

TEST(ControlObject, RefusesBadCalls) {
    auto control = NewControl();
    struct Case {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        std::vector<Variant> (*args)();
        HRESULT hr;
    };
    // Each refused call must also leave the result Empty.
    const Case cases[] = {
        {"unknown DISPID", 99, DISPATCH_METHOD, [] { return std::vector<Variant>{}; }, DISP_E_MEMBERNOTFOUND},
        {"method called as property", tavi::dispid::IsBusy, DISPATCH_PROPERTYGET,
         [] { return std::vector<Variant>{}; }, DISP_E_MEMBERNOTFOUND},
        {"missing argument", tavi::dispid::PhoneNumber, DISPATCH_METHOD, [] { return std::vector<Variant>{}; },
         DISP_E_BADPARAMCOUNT},
        {"extra argument", tavi::dispid::IsBusy, DISPATCH_METHOD, [] { return std::vector<Variant>{MakeI2(1)}; },
         DISP_E_BADPARAMCOUNT},
        {"word for a number", tavi::dispid::PhoneNumber, DISPATCH_METHOD,
         [] { return std::vector<Variant>{MakeString(AllocAutoString(u"one"))}; }, DISP_E_TYPEMISMATCH},
        {"number too big for short", tavi::dispid::PhoneNumber, DISPATCH_METHOD,
         [] { return std::vector<Variant>{MakeI4(70000)}; }, DISP_E_OVERFLOW},
        {"property called as method", tavi::dispid::BackColor, DISPATCH_METHOD,
         [] { return std::vector<Variant>{}; }, DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& c : cases) {
        VariantValue result;
        EXPECT_EQ(Call(*control, c.id, c.args(), result, c.flags), c.hr) << c.what;
        // A failed Invoke must not fill the result slot.
        EXPECT_EQ(result.Get().type, VarType::Empty) << c.what;
    }
}

TEST(ControlObject, BackColorPropertyAndNames) {
    auto control = NewControl();
    VariantValue result;
    // The put takes one I4 argument and the get returns it unchanged, 0x00FF8000 in both
    // directions.
    ASSERT_EQ(Call(*control, tavi::dispid::BackColor, {MakeI4(0x00FF8000)}, result, DISPATCH_PROPERTYPUT), S_OK);
    ASSERT_EQ(Call(*control, tavi::dispid::BackColor, {}, result, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.Get().i4, 0x00FF8000);

    // Each member in type library resource 1 must resolve by its name to its declared DISPID.
    const auto& lib = *tavi::FindTypeLibraryResource(1);
    for (const auto& member : lib.members) {
        DISPID id = 0;
        const std::string name = member.name;
        // Widening each char to char16_t is enough for ASCII names, e.g. "IsBusy" becomes
        // u"IsBusy".
        const std::u16string wide(name.begin(), name.end());
        EXPECT_EQ(control->GetIDsOfNames(wide.c_str(), &id), S_OK) << name;
        EXPECT_EQ(id, member.id) << name;
    }
    DISPID id = 0;
    // Name lookup is case-sensitive: "isbusy" does not match IsBusy.
    EXPECT_EQ(control->GetIDsOfNames(u"isbusy", &id), DISP_E_UNKNOWNNAME);
}

// The member beyond _DTavi: reached by number only, it hands out the device
// link's reports one by one, the system's reason after the unchanged text.
TEST(ControlObject, DeviceErrorsByNumberOutsideTheTypeLibrary) {
    auto control = NewControl();
    DISPID id = 0;
    // The member has no name, so it can be reached only by its DISPID.
    EXPECT_EQ(control->GetIDsOfNames(u"TakeDeviceError", &id), DISP_E_UNKNOWNNAME);
    const auto& lib = *tavi::FindTypeLibraryResource(1);
    EXPECT_EQ(tavi::FindMember(lib, tavi::dispid::TakeDeviceError), nullptr);

    auto take = [&] {
        VariantValue result;
        EXPECT_EQ(Call(*control, tavi::dispid::TakeDeviceError, {}, result), S_OK);
        return Text(result);
    };
    // Nothing has been reported yet, so the member gives back empty text.
    EXPECT_EQ(take(), u"");

    VariantValue connected;
    // Connecting to a path that does not exist still returns S_OK; the failure is carried in the
    // value -1.
    ASSERT_EQ(Call(*control, tavi::dispid::Connect, {MakeString(AllocAutoString(u"/nonexistent/ttyT"))},
                   connected),
              S_OK);
    EXPECT_EQ(connected.Get().i2, -1);
    ComPtr<IMessagePump> pump;
    ASSERT_EQ(control.As(IID_IMessagePump, pump), S_OK);
    // The reports become available only after the pump has dispatched the pending messages.
    pump->DispatchMessages();
    // Reports come out oldest first and one per call; an empty text means the queue is drained.
    EXPECT_EQ(take(), u"CreateFile returned invalid handle: No such file or directory (errno 2)");
    EXPECT_EQ(take(), u">2<");
    EXPECT_EQ(take(), u"");

    VariantValue result;
    // The member takes no arguments, so even one argument is refused.
    EXPECT_EQ(Call(*control, tavi::dispid::TakeDeviceError, {MakeI2(1)}, result), DISP_E_BADPARAMCOUNT);
}

// A host-side sink that records each event as "<dispid>:<argument>".
class RecordingSink final : public IDispatch {
public:
    // Advise checks a sink for the event interface, so clearing answerEvents makes this sink
    // unacceptable.
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch || (answerEvents && iid == tavi::DIID__DTaviEvents)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count only records references and never deletes, because sinks live on the stack; it
    // starts at 1 for that owner.
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }  // lives on the stack
    HRESULT GetIDsOfNames(const char16_t*, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Each event must be a method call with exactly one argument. An I2 is written in decimal, and
    // a string is written with characters above 0x7F as '#', so "0123\x80" (the euro sign) is
    // logged as "0123#".
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispParams& params, Variant*) override {
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(params.count, 1u);
        std::string arg;
        const Variant& v = params.args[0];
        if (v.type == VarType::I2) arg = std::to_string(v.i2);
        if (v.type == VarType::String) {
            for (char16_t c : AutoStringView(v.str)) arg += c < 0x80 ? static_cast<char>(c) : '#';
            // The string pointer is kept so a test can tell whether sinks received one shared
            // string or separate copies.
            lent.push_back(v.str);
        }
        events.push_back(std::to_string(id) + ":" + arg);
        // The hook runs after the event is logged, so an event is recorded even when the hook
        // throws or unadvises.
        if (onEvent) onEvent();
        return S_OK;
    }
    bool answerEvents = true;
    std::uint32_t refs = 1;
    std::vector<std::string> events;
    std::vector<const char16_t*> lent;
    std::function<void()> onEvent;
};

TEST(ControlObject, FiresEventsToConnectedSinksByDispid) {
    // The sinks are declared outside the control's scope so that their counts can be checked after
    // the control is gone.
    RecordingSink first;
    RecordingSink second;
    {
        auto control = NewControl();
        ComPtr<IConnectionPointContainer> container;
        control.As(IID_IConnectionPointContainer, container);
        ComPtr<IConnectionPoint> point;
        // Only the event interface has a connection point; asking for the dispatch interface gives
        // CONNECT_E_NOCONNECTION.
        EXPECT_EQ(container->FindConnectionPoint(tavi::DIID__DTavi, point.Out()), CONNECT_E_NOCONNECTION);
        ASSERT_EQ(container->FindConnectionPoint(tavi::DIID__DTaviEvents, point.Out()), S_OK);
        Guid iid{};
        point->GetConnectionInterface(&iid);
        EXPECT_EQ(iid, tavi::DIID__DTaviEvents);

        RecordingSink stranger;
        stranger.answerEvents = false;
        std::uint32_t cookie = 0;
        // A sink that does not answer the event interface is refused.
        EXPECT_EQ(point->Advise(&stranger, &cookie), CONNECT_E_CANNOTCONNECT);
        std::uint32_t c1 = 0;
        std::uint32_t c2 = 0;
        ASSERT_EQ(point->Advise(&first, &c1), S_OK);
        ASSERT_EQ(point->Advise(&second, &c2), S_OK);
        // Each connection gets its own cookie, which Unadvise later uses to identify it.
        EXPECT_NE(c1, c2);

        // The control reaches its site; the site turns the events into
        // calls by DISPID, with texts as automation strings.
        auto* site = static_cast<tavi::TaviControlObject*>(control.Get());
        // These four events arrive as DISPIDs 1 to 4, giving entries such as "1:0123#" and "4:27".
        site->FirePhoneNumberChanged("0123\x80");
        site->FireStatusChanged(1);
        site->FireDialedChar("5");
        site->FireEventChanged(27);
        EXPECT_EQ(first.events, (std::vector<std::string>{"1:0123#", "2:1", "3:5", "4:27"}));
        EXPECT_EQ(second.events, first.events);
        // Both sinks were lent the same string, not a copy each.
        EXPECT_EQ(first.lent, second.lent);

        // A sink that disconnects itself while handling an event.
        first.onEvent = [&] { point->Unadvise(c1); };
        // first removes itself while handling 5 but has already logged it. The firing still
        // reaches second, and first gets nothing for 6.
        site->FireEventChanged(5);
        site->FireEventChanged(6);
        EXPECT_EQ(first.events.back(), "4:5");
        EXPECT_EQ(second.events.back(), "4:6");
        // A cookie that has already been removed is no longer known.
        EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
        // The connection holds one reference on top of the stack owner's.
        EXPECT_EQ(second.refs, 2u);  // held by the connection
    }
    // Destroying the control released every connection's reference.
    EXPECT_EQ(second.refs, 1u);  // released with the control
}

// A sink that throws out of the control's dispatch: the exception passes
// through, but the control lets go of the reference it took for the
// dispatch, keeps the next message waiting where the host sees it, and goes
// (closing its port) once the host lets go of it.
TEST(ControlObject, SinkThatThrowsOutOfTheDispatchLeavesNothingBehind) {
    // A pseudo-terminal pair: the control opens the slave side, and the test reads what the
    // control writes and writes what it will receive.
    testsupport::PtyPair unit;
    ASSERT_TRUE(unit.Ok());
    RecordingSink sink;
    int calls = 0;
    // Only the first event throws; later events are handled normally.
    sink.onEvent = [&] {
        if (++calls == 1) throw std::runtime_error("the host's handler failed");
    };
    {
        auto control = NewControl();
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(control.As(IID_IConnectionPointContainer, container), S_OK);
        ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(tavi::DIID__DTaviEvents, point.Out()), S_OK);
        std::uint32_t cookie = 0;
        ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
        ComPtr<IMessagePump> pump;
        ASSERT_EQ(control.As(IID_IMessagePump, pump), S_OK);

        VariantValue result;
        // The slave path is converted from Windows-1252 to UTF-16 to make the automation string
        // argument.
        ASSERT_EQ(Call(*control, tavi::dispid::Connect,
                       {MakeString(AllocAutoString(Cp1252ToUtf16(unit.SlavePath())))}, result),
                  S_OK);
        // The 16 bytes are consumed here so that the next read sees only what the frames cause.
        ASSERT_EQ(unit.Read(16).size(), 16u);  // the clock command
        // Two status frames, status set then on hook: each is one message to
        // the control (a repeat of the same one would be taken as one).
        const testsupport::Bytes offHook = {0x05, 0x06, 0xC0, 0x40, 0x00, 0x00, 0x00, 0xFF, 0xF6};
        const testsupport::Bytes onHook = {0x05, 0x06, 0xC0, 0x00, 0x00, 0x00, 0x04, 0xFF, 0x32};
        ASSERT_TRUE(unit.Write(offHook));
        ASSERT_TRUE(unit.Write(onHook));
        // Waiting for these two bytes makes sure both messages are posted before the host starts
        // dispatching.
        ASSERT_EQ(unit.Read(2), (testsupport::Bytes{0x06, 0x06}));  // both posted

        pollfd p{pump->MessageFd(), POLLIN, 0};
        // Waits up to 5 s for the message descriptor to become readable.
        ASSERT_EQ(poll(&p, 1, 5000), 1);
        // The first event throws out of the sink through DispatchMessages to the host.
        EXPECT_THROW(pump->DispatchMessages(), std::runtime_error);
        // The descriptor must still be readable, or the host would never dispatch the second
        // message.
        ASSERT_EQ(poll(&p, 1, 1000), 1) << "the second message must still wake the host";
        pump->DispatchMessages();
        // "2:1" was logged before the hook threw; "4:27" comes from the second dispatch.
        EXPECT_EQ(sink.events, (std::vector<std::string>{"2:1", "4:27"}));
    }
    // Back to 1 after the scope ends: the reference taken for the interrupted dispatch was
    // returned as well.
    EXPECT_EQ(sink.refs, 1u);
    // No object or lock is left behind after the exception.
    EXPECT_TRUE(tavi::ModuleCanUnload());
}

TEST(PropertyPage, GeneralPageOfFixedSize) {
    void* raw = nullptr;
    // The page is created directly for IDispatch, and its members are then found by name.
    ASSERT_EQ(Factory(tavi::CLSID_TaviPropPage)->CreateInstance(nullptr, IID_IDispatch, &raw), S_OK);
    auto page = ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw));
    DISPID caption = 0;
    ASSERT_EQ(page->GetIDsOfNames(u"Caption", &caption), S_OK);
    VariantValue result;
    ASSERT_EQ(Call(*page, caption, {}, result, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(Text(result), u"General");
    DISPID width = 0;
    // Only the DISPID is used here; a failed lookup would show up as a failed Call below.
    page->GetIDsOfNames(u"Width", &width);
    ASSERT_EQ(Call(*page, width, {}, result, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(result.Get().i2, 250);
}

class RegistrationTest : public ::testing::Test {
protected:
    // Loads the file that registration writes; when loading fails it reports the error and returns
    // an empty file so the checks can continue.
    RegistrationFile Read() {
        std::string error;
        auto f = RegistrationFile::Load(dir_ + "automation.reg", error);
        EXPECT_TRUE(f) << error;
        return f ? *f : RegistrationFile();
    }
    // folder_ must stay declared first, because dir_ and library_ are built from it in declaration
    // order.
    testsupport::TempFolder folder_;
    const std::string dir_ = folder_.Path();
    const std::string library_ = dir_ + "libtavi.so";
};

TEST_F(RegistrationTest, RegisterWritesClassesAndTypeLibrary) {
    // library_ is a full path, yet the expected Library value is only "libtavi.so", so only the
    // file name is written.
    ASSERT_EQ(tavi::RegisterServer(library_), S_OK);
    const RegistrationFile f = Read();
    struct Expect {
        const char* section;
        const char* key;
        const char* value;
    };
    const Expect expected[] = {
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "Name", "Tavi Control"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "Library", "libtavi.so"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "ProgID", "Tavi.TaviCtrl.1"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "ThreadingModel", "Apartment"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "MiscStatus", "0x20191"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "ToolboxBitmap", "libtavi.so,1"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "TypeLib", "{6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}"},
        {"CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}", "Version", "1.0"},
        {"ProgID Tavi.TaviCtrl.1", "CLSID", "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}"},
        {"CLSID {6F1D2A44-8C3B-4E57-9A16-5B0C47D2E390}", "Name", "Tavi Property Page"},
        {"TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}", "Name", "TaviLib"},
        {"TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}", "Version", "1.0"},
        {"TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}", "HelpFile", "tavi.hlp"},
        {"TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}", "Doc", "tavi ActiveX Control module"},
        {"TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}", "Flags", "control"},
        {"Interface {6F1D2A41-8C3B-4E57-9A16-5B0C47D2E390}", "Name", "_DTavi"},
        {"Interface {6F1D2A41-8C3B-4E57-9A16-5B0C47D2E390}", "Hidden", "1"},
        {"Interface {6F1D2A42-8C3B-4E57-9A16-5B0C47D2E390}", "Doc", "Event interface for Tavi Control"},
    };
    // A missing section or key compares as "(missing)", and the message names the section and key
    // involved.
    for (const auto& e : expected) {
        const RegistrationSection* s = f.Find(e.section);
        const std::string* v = s == nullptr ? nullptr : s->Find(e.key);
        EXPECT_EQ(v == nullptr ? "(missing)" : *v, e.value) << e.section << " " << e.key;
    }
    // Not insertable; the property page has no ProgID entry of its own.
    EXPECT_EQ(f.Find("ProgID Tavi.TaviPropPage.1"), nullptr);
    // Registering twice changes nothing.
    ASSERT_EQ(tavi::RegisterServer(library_), S_OK);
    // Registering a second time leaves the file's rendered text identical.
    EXPECT_EQ(Read().Render(), f.Render());
}

TEST_F(RegistrationTest, UnregisterRemovesOnlyItsOwnEntries) {
    // A foreign CLSID section is written first; after register and unregister it must be the only
    // section left.
    std::ofstream(dir_ + "automation.reg") << "[CLSID {00000000-0000-0000-0000-00000000000A}]\nLibrary=other.so\n";
    ASSERT_EQ(tavi::RegisterServer(library_), S_OK);
    ASSERT_EQ(tavi::UnregisterServer(library_), S_OK);
    const RegistrationFile f = Read();
    ASSERT_EQ(f.Sections().size(), 1u);
    EXPECT_EQ(f.Sections()[0].name, "CLSID {00000000-0000-0000-0000-00000000000A}");
    // Unregistering what is not there succeeds too.
    EXPECT_EQ(tavi::UnregisterServer(library_), S_OK);
}

TEST_F(RegistrationTest, UnregisterLeavesAnotherTypeLibraryVersion) {
    // Only version 1.0 of this type library is the module's own, so a 2.0 entry must survive
    // unregistering.
    std::ofstream(dir_ + "automation.reg") << "[TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}]\nVersion=2.0\n";
    ASSERT_EQ(tavi::UnregisterServer(library_), S_OK);
    EXPECT_NE(Read().Find("TypeLib {6F1D2A40-8C3B-4E57-9A16-5B0C47D2E390}"), nullptr);
}

TEST_F(RegistrationTest, UnwritableRegistrationFailsTheTypeLibraryStep) {
    // A directory where the file should be makes saving fail, and both calls report it as the type
    // library step.
    fs::create_directory(dir_ + "automation.reg");
    EXPECT_EQ(tavi::RegisterServer(library_), SELFREG_E_TYPELIB);
    EXPECT_EQ(tavi::UnregisterServer(library_), SELFREG_E_TYPELIB);
}

}  // namespace
