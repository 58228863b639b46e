// The host's side: creating the control through the registration (and the
// clear errors when something is missing), libtavi.so's exports, and TTavi
// driving the control against the unit emulator on a pseudo-terminal.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tavilib/TTavi.h"
#include "app/tavilib/TaviBinding.h"
#include "platform/objectmodel/Interfaces.h"
#include "platform/objectmodel/RegistrationFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/support/Terminal.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::TempFolder;
using tavilib::TTavi;

namespace {

// Ends in '/', so file names such as "libtavi.so" or "unitsim" can be appended directly.
const std::string kProgramDir = std::string(BR_PROGRAM_DIR) + "/";

// Builds a control on the folder and returns the text of the std::runtime_error it throws, or
// "(created)" when construction succeeds, a text that none of the expected fragments below match.
// Other exception types are not caught and end the test.
std::string CreationError(const std::string& folder) {
    try {
        TTavi tavi(folder);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(created)";
}

// Each case rewrites the registration file from scratch and checks that the creation error
// contains its expected fragment, not that it equals it.
TEST(Creation, NamesWhatIsMissing) {
    TempFolder dir;
    const std::string reg = dir.Path() + "automation.reg";
    const std::string clsid = "{6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}";
    struct Case {
        const char* what;
        std::string registration;  // empty: no file at all
        std::string expected;
    };
    // "library file gone" shows that the relative Library entry is looked up in the registration's
    // own folder. "library not loadable" points Library at the registration file itself, which
    // exists but is not a shared object.
    const Case cases[] = {
        {"no registration file", "", "the registration file " + reg + " is missing"},
        {"class not registered", "[CLSID {00000000-0000-0000-0000-000000000001}]\nLibrary=x.so\n",
         "Tavi Control " + clsid + " is not registered in " + reg},
        {"no library entry", "[CLSID " + clsid + "]\nName=Tavi Control\n", "has no library in its registration"},
        {"library file gone", "[CLSID " + clsid + "]\nLibrary=libtavi.so\n",
         "the library " + dir.Path() + "libtavi.so of Tavi Control " + clsid + " is missing"},
        {"library not loadable", "[CLSID " + clsid + "]\nLibrary=" + reg + "\n", "cannot be loaded"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case wrote. The first case relies on this because it needs the
        // file to be absent, and removing a missing file is not an error.
        fs::remove(reg);
        // The temporary stream is closed at the end of this statement, so the text is flushed
        // before the control reads it.
        if (!c.registration.empty()) std::ofstream(reg) << c.registration;
        // The second CreationError call runs only to put the actual text into the failure message.
        EXPECT_NE(CreationError(dir.Path()).find(c.expected), std::string::npos)
            << c.what << ": " << CreationError(dir.Path());
    }
}

// Any defined dynamic symbol beyond the four entry points fails the set comparison.
TEST(Library, ExportsOnlyItsFourEntryPoints) {
    // With --defined-only, each line nm prints has three fields: address, kind and name. The scan
    // reads triples until the output ends.
    FILE* nm = ::popen(("nm -D --defined-only " + kProgramDir + "libtavi.so").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> names;
    char address[64], kind[8], name[256];
    while (std::fscanf(nm, "%63s %7s %255s", address, kind, name) == 3) names.insert(name);
    // A non-zero status means nm failed or was missing, so an empty set would prove nothing.
    ASSERT_EQ(::pclose(nm), 0);
    EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                            "DllUnregisterServer"}));
}

// A copy of the library in a folder of its own registers itself there, and a
// host pointed at that folder finds it: the install-tree case.
TEST(Library, RegistersInItsOwnFolderAndHostsFindItThere) {
    TempFolder dir;
    const std::string copy = dir.Path() + "libtavi.so";
    // A copy in a fresh folder makes the library's own folder differ from kProgramDir.
    fs::copy_file(kProgramDir + "libtavi.so", copy);
    // RTLD_LOCAL keeps this copy's symbols from being used to resolve other libraries.
    void* lib = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto reg = reinterpret_cast<automation::RegisterServerFn>(::dlsym(lib, "DllRegisterServer"));
    auto unreg = reinterpret_cast<automation::RegisterServerFn>(::dlsym(lib, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);

    // Registration writes automation.reg beside the loaded copy, which is in dir, not in
    // kProgramDir.
    ASSERT_EQ(reg(), automation::S_OK);
    std::string error;
    const auto file = automation::RegistrationFile::Load(dir.Path() + "automation.reg", error);
    ASSERT_TRUE(file) << error;
    const auto* entry = file->Find("CLSID {6F1D2A43-8C3B-4E57-9A16-5B0C47D2E390}");
    const std::string* library = entry == nullptr ? nullptr : entry->Find("Library");
    // The entry holds the bare file name, not a full path, so the folder can be moved.
    EXPECT_EQ(library == nullptr ? "(missing)" : *library, "libtavi.so");
    {
        // The scope destroys the control before unregistering. A fresh, unconnected control
        // reports IsBusy 1.
        TTavi tavi(dir.Path());
        EXPECT_EQ(tavi.IsBusy(), 1);
    }
    // Unregistering deletes the file, after which creation fails with the "is missing" error.
    ASSERT_EQ(unreg(), automation::S_OK);
    EXPECT_FALSE(fs::exists(dir.Path() + "automation.reg"));
    EXPECT_NE(CreationError(dir.Path()).find("is missing"), std::string::npos);

    // A directory with the file's name makes the write fail, and DllRegisterServer then returns
    // SELFREG_E_TYPELIB.
    fs::create_directory(dir.Path() + "automation.reg");  // cannot be written
    EXPECT_EQ(reg(), automation::SELFREG_E_TYPELIB);
    ::dlclose(lib);
}

// The control is never connected. Slots 0, -1 and 11 cover a valid slot plus both sides out of
// range, and every per-slot text is empty. Status reads 0 before Disconnect and -1 after it.
TEST(Wrapper, NewControlAnswersEveryMember) {
    TTavi tavi(kProgramDir);
    EXPECT_EQ(tavi.Status(), 0);
    EXPECT_EQ(tavi.IsBusy(), 1);
    EXPECT_EQ(tavi.MissedCalls(), 1);  // the status code of a closed control
    EXPECT_EQ(tavi.MissedLost(), 1);
    EXPECT_EQ(tavi.MissedOutgoing(), 1);
    EXPECT_EQ(tavi.MissedIncoming(), 1);
    EXPECT_EQ(tavi.GetMissedCalls(), 1);
    EXPECT_EQ(tavi.Hangup(), 1);
    EXPECT_EQ(tavi.Dial("0123"), 1);
    EXPECT_EQ(tavi.ComPort(), "");
    for (std::int16_t slot : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{11}}) {
        EXPECT_EQ(tavi.PhoneNumber(slot), "");
        EXPECT_EQ(tavi.CallTime(slot), "");
        EXPECT_EQ(tavi.CallName(slot), "");
        EXPECT_EQ(tavi.CallNoName(slot), "");
        EXPECT_EQ(tavi.CallMessagesNumber(slot), "");
    }
    EXPECT_EQ(tavi.Disconnect(), 0);
    EXPECT_EQ(tavi.Status(), -1);
    tavi.SetBackColor(0x123456);
    EXPECT_EQ(tavi.BackColor(), 0x123456u);
    // Called only to show that it returns without throwing on an unconnected control.
    tavi.AboutBox();
}

// TTavi and the unit emulator on a pseudo-terminal.
class WithUnit : public ::testing::Test {
protected:
    // A failed ASSERT inside this helper returns only from the helper, so callers may check
    // HasFatalFailure.
    void StartUnit(const std::string& commands = "") {
        // The emulator's standard error goes to log_, which the log-text waits below poll.
        sim_ = std::make_unique<ChildProcess>(kProgramDir + "unitsim", std::vector<std::string>{}, log_);
        // The emulator's first output line is the slave path of its pseudo-terminal.
        const auto slave = sim_->ReadLine();
        ASSERT_TRUE(slave.has_value()) << sim_->Stderr();
        port_ = *slave;
        if (!commands.empty()) sim_->Write(commands);
    }

    // Each event is recorded as "name argument", so a whole sequence can be compared with one
    // vector.
    void Watch(TTavi& tavi) {
        tavi.OnPhoneNumberChanged = [this](const std::string& s) { events_.push_back("PhoneNumberChanged " + s); };
        tavi.OnStatusChanged = [this](std::int16_t n) { events_.push_back("StatusChanged " + std::to_string(n)); };
        tavi.OnDialedChar = [this](const std::string& s) { events_.push_back("DialedChar " + s); };
        tavi.OnEventChanged = [this](std::int16_t n) { events_.push_back("EventChanged " + std::to_string(n)); };
    }

    // Runs the host's event loop until done() holds or the time is up.
    static bool Pump(TTavi& tavi, const std::function<bool()>& done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(8)) {
        // If done() already holds, this returns true without dispatching. Otherwise it waits at
        // most 20 ms per poll, so the deadline is overshot by up to about that much.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            pollfd p{tavi.MessageFd(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) tavi.DispatchMessages();
        }
        return true;
    }

    // Matches anywhere in events_, including events recorded earlier, so tests clear events_ or
    // count sizes when an event repeats.
    bool PumpUntilEvent(TTavi& tavi, const std::string& event) {
        return Pump(tavi, [&] { return std::find(events_.begin(), events_.end(), event) != events_.end(); });
    }

    // Connected and no longer busy means the unit's counters have been handled.
    void ConnectAndSettle(TTavi& tavi) {
        ASSERT_EQ(tavi.Connect(port_), 0);
        ASSERT_TRUE(Pump(tavi, [&] { return tavi.IsBusy() == 0; })) << Log();
    }

    std::string Log() const { return testsupport::ReadFile(log_); }

    // dir_ is declared first so it is built before log_ uses its path. It is also destroyed last,
    // after sim_.
    TempFolder dir_;
    std::string log_ = dir_.Path() + "unitsim.log";
    std::unique_ptr<ChildProcess> sim_;
    std::string port_;
    std::vector<std::string> events_;
};

TEST_F(WithUnit, ConnectThenCountsThenNotBusy) {
    StartUnit("counts 2 1 4\n");
    // The control is created only after the emulator reports the new counts, so Connect reads in
    // 2, out 1, lost 4.
    ASSERT_TRUE(testsupport::WaitForFileText(log_, "clock replies now report in 2 out 1 lost 4")) << Log();
    TTavi tavi(kProgramDir);
    Watch(tavi);
    ASSERT_EQ(tavi.Connect(port_), 0);
    EXPECT_EQ(tavi.IsBusy(), 1);  // until the counters have been handled
    EXPECT_EQ(tavi.MissedCalls(), 6);  // AwaitingCounts
    ASSERT_TRUE(Pump(tavi, [&] { return tavi.IsBusy() == 0; })) << Log();
    // MissedCalls is incoming plus outgoing: 2 + 1 = 3. The lost count of 4 is reported only by
    // MissedLost.
    EXPECT_EQ(tavi.MissedCalls(), 3);
    EXPECT_EQ(tavi.MissedIncoming(), 2);
    EXPECT_EQ(tavi.MissedOutgoing(), 1);
    EXPECT_EQ(tavi.MissedLost(), 4);
    EXPECT_EQ(tavi.ComPort(), port_);
    EXPECT_TRUE(events_.empty());  // the counters fire no event
}

TEST_F(WithUnit, IncomingCallAndLineEvents) {
    StartUnit();
    TTavi tavi(kProgramDir);
    Watch(tavi);
    ConnectAndSettle(tavi);

    // The name contains non-ASCII single bytes, to check that the control passes them through
    // unchanged.
    sim_->Write("ring 0123456789 J\xE9r\xF4me\n");  // the emulator sends the bytes as given
    ASSERT_TRUE(Pump(tavi, [&] { return !events_.empty(); })) << Log();
    // One ring raises exactly one event, PhoneNumberChanged. The number may carry more than the
    // dialled digits.
    ASSERT_EQ(events_.size(), 1u);
    const std::string number = tavi.PhoneNumber(0);
    EXPECT_EQ(events_[0], "PhoneNumberChanged " + number);
    EXPECT_NE(number.find("0123456789"), std::string::npos) << number;
    EXPECT_EQ(tavi.CallName(0), "J\xE9r\xF4me");  // single-byte text, as the wire carried it
    EXPECT_FALSE(tavi.CallTime(0).empty());

    // Status bits 6 and 7 (codes 7 and 6): off hook and back, then a digit.
    events_.clear();
    sim_->Write("raw 05 06 c0 40 00 00 00 ff f6\n");
    ASSERT_TRUE(PumpUntilEvent(tavi, "EventChanged 7")) << Log();
    sim_->Write("raw 05 06 c0 40 00 00 00 ff f6\n");
    // Counting to three is used because PumpUntilEvent would match the first "EventChanged 7" at
    // once. The expected list shows that the repeated frame raises EventChanged again but no
    // second StatusChanged.
    ASSERT_TRUE(Pump(tavi, [&] { return events_.size() >= 3; })) << Log();
    sim_->Write("raw 05 06 c0 20 00 00 00 ff 16\n");
    ASSERT_TRUE(PumpUntilEvent(tavi, "EventChanged 6")) << Log();
    sim_->Write("dial 5\n");
    ASSERT_TRUE(PumpUntilEvent(tavi, "DialedChar 5")) << Log();
    // The predicate never holds, so this always runs the full 100 ms and dispatches anything late.
    // Its result is meaningless and ignored.
    Pump(tavi, [] { return false; }, std::chrono::milliseconds(100));  // nothing else may follow
    EXPECT_EQ(events_, (std::vector<std::string>{"StatusChanged 1", "EventChanged 7", "EventChanged 7",
                                                 "StatusChanged 0", "EventChanged 6", "DialedChar 5"}));
}

TEST_F(WithUnit, DialAndHangupGoOnTheWire) {
    StartUnit();
    TTavi tavi(kProgramDir);
    ConnectAndSettle(tavi);
    // Status and PhoneNumber(0) change as soon as Dial returns, before the unit sees the frame.
    EXPECT_EQ(tavi.Dial("0123"), 0);
    EXPECT_EQ(tavi.Status(), 1);
    EXPECT_EQ(tavi.PhoneNumber(0), "0123");
    ASSERT_TRUE(testsupport::WaitForFileText(log_, "30 31 32 33 ce  dial 0123")) << Log();
    // The link takes the next command once the unit has acknowledged the
    // dial frame; until then Hangup's frame is refused (and its result is
    // not looked at), so it is repeated until the frame is on the wire.
    bool sent = false;
    // At most 100 tries of 50 ms each, about five seconds. Hangup returns 0 even when the link
    // refuses its frame.
    for (int i = 0; i < 100 && !sent; ++i) {
        EXPECT_EQ(tavi.Hangup(), 0);
        sent = testsupport::WaitForFileText(log_, "pc>unit 1b 91  hang up", std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(sent) << Log();
    EXPECT_EQ(tavi.Status(), 0);
    EXPECT_EQ(tavi.PhoneNumber(0), "");
}

TEST_F(WithUnit, GetMissedCallsRaisesEveryKeptCallAndTheEndOfTheRead) {
    std::string commands;
    // Call i gets number "07" followed by 100 + i and name "Caller" followed by i; for i = 11 that
    // is 07111 and Caller11.
    for (int i = 1; i <= 11; ++i) commands += "store 07" + std::to_string(100 + i) + " Caller" + std::to_string(i) + "\n";
    StartUnit(commands);
    ASSERT_TRUE(testsupport::WaitForFileText(log_, "Caller11")) << Log();
    TTavi tavi(kProgramDir);
    std::vector<std::string> names;
    std::vector<std::int16_t> ends;
    // Both handlers are set before connecting and capture tavi by reference to read the slot that
    // was just filled.
    tavi.OnKeptCallArrived = [&](std::int16_t slot) { names.push_back(tavi.CallName(slot)); };
    tavi.OnKeptCallsRead = [&](std::int16_t result) { ends.push_back(result); };
    ConnectAndSettle(tavi);
    ASSERT_EQ(tavi.MissedIncoming(), 11);

    // The read runs asynchronously: the 0 only starts it, and the kept calls arrive during later
    // dispatches.
    EXPECT_EQ(tavi.GetMissedCalls(), 0);
    ASSERT_TRUE(Pump(tavi, [&] { return !ends.empty(); })) << Log();
    EXPECT_EQ(ends, (std::vector<std::int16_t>{0}));
    ASSERT_EQ(names.size(), 11u);
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i - 1)], "Caller" + std::to_string(i));
    // Caller 11 lands in slot 11, a slot that stays empty on a new control.
    EXPECT_NE(tavi.PhoneNumber(11).find("07111"), std::string::npos);
}

// A handler that throws: its exception goes to the host's error boundary
// (or, without one, its text to standard error) and never into the control,
// which goes on raising events; once the wrapper is gone, nothing of the
// control is left.
TEST_F(WithUnit, HandlerExceptionsGoToTheHostsBoundaryNotIntoTheControl) {
    StartUnit();
    std::vector<std::string> caught;
    {
        TTavi tavi(kProgramDir);
        ConnectAndSettle(tavi);
        int calls = 0;
        // Calls 1 and 3 throw std::runtime_error, call 2 throws an int, and only call 4 records an
        // event.
        tavi.OnPhoneNumberChanged = [&](const std::string& number) {
            ++calls;
            if (calls == 2) throw 42;
            if (calls != 4) throw std::runtime_error("no room for " + number);
            events_.push_back("PhoneNumberChanged " + number);
        };
        // Rethrowing is how the boundary sorts exceptions. The int from call 2 reaches catch
        // (...).
        tavi.OnHandlerException = [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                caught.push_back(e.what());
            } catch (...) {
                caught.push_back("something else");
            }
        };
        sim_->Write("ring 0111 First\n");
        ASSERT_TRUE(Pump(tavi, [&] { return calls == 1; })) << Log();
        sim_->Write("ring 0222 Second\n");
        ASSERT_TRUE(Pump(tavi, [&] { return calls == 2; })) << Log();
        ASSERT_EQ(caught.size(), 2u);
        EXPECT_NE(caught[0].find("no room for 0111"), std::string::npos) << caught[0];
        EXPECT_EQ(caught[1], "something else");

        // Without a boundary the text goes to standard error.
        tavi.OnHandlerException = nullptr;
        const std::string errors = dir_.Path() + "stderr.txt";
        // Standard error is pointed at a file only while the third ring is pumped, and restored
        // before any assertion so that gtest output reaches the real stream.
        const int saved = ::dup(STDERR_FILENO);
        const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_TRUE(saved >= 0 && file >= 0);
        ::dup2(file, STDERR_FILENO);
        sim_->Write("ring 0333 Third\n");
        const bool handled = Pump(tavi, [&] { return calls == 3; });
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        ::close(file);
        ASSERT_TRUE(handled) << Log();
        EXPECT_NE(testsupport::ReadFile(errors).find("no room for 0333"), std::string::npos)
            << testsupport::ReadFile(errors);

        sim_->Write("ring 0444 Fourth\n");
        ASSERT_TRUE(Pump(tavi, [&] { return calls == 4; })) << Log();
        // The count is still 2, so the third exception did not reach any boundary. The control
        // kept raising events, and call 4 recorded one.
        EXPECT_EQ(caught.size(), 2u);
        EXPECT_EQ(events_.size(), 1u);
        EXPECT_NE(events_.back().find("0444"), std::string::npos);
        EXPECT_EQ(tavi.IsBusy(), 0);
    }
    // RTLD_NOLOAD succeeds only while the library is still loaded by the earlier control. It also
    // raises the reference count, which dlclose undoes.
    void* library = ::dlopen((kProgramDir + "libtavi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto canUnload = reinterpret_cast<automation::CanUnloadNowFn>(::dlsym(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    // S_OK here means no object of the control outlived its wrapper.
    EXPECT_EQ(canUnload(), automation::S_OK);
    ::dlclose(library);
}

TEST_F(WithUnit, PortThatCannotBeOpened) {
    TTavi tavi(kProgramDir);
    // Connect returns -1 at once. MissedCalls reaches -1 only after the queued errors are
    // dispatched.
    EXPECT_EQ(tavi.Connect(dir_.Path() + "no-such-tty"), -1);
    ASSERT_TRUE(Pump(tavi, [&] { return tavi.MissedCalls() == -1; }));  // Failed once the errors are handled
    EXPECT_EQ(tavi.IsBusy(), 1);
    EXPECT_EQ(tavi.Dial("1"), -1);
    // A second Connect on the failed control gives 240, not -1.
    EXPECT_EQ(tavi.Connect(dir_.Path() + "no-such-tty"), 240);
}

TEST_F(WithUnit, SilentUnitFailsAfterTheCommandTimeout) {
    // Nothing reads or writes the master side, and the pair stays open for the whole test, so the
    // port opens but never answers.
    testsupport::PtyPair silent;
    ASSERT_TRUE(silent.Ok());
    TTavi tavi(kProgramDir);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(tavi.Connect(silent.SlavePath()), 0);
    ASSERT_TRUE(Pump(tavi, [&] { return tavi.MissedCalls() == -1; }, std::chrono::seconds(10)));
    // The lower bound shows that the failure came from the command timeout, not from an early
    // error.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4500));
    EXPECT_EQ(tavi.Connect(silent.SlavePath()), 240);
}

}  // namespace
