/*
 * These tests check ControlWindow. It queues posted device notices and keeps one-shot timers, and
 * its single descriptor polls readable while a message or a due timer waits. Dispatch runs the
 * handler for the queued messages and the due timer callbacks on the calling thread. Notices are
 * allocated with malloc, because the window frees any still queued when it is closed or destroyed;
 * a handler frees each message it is given. Timer callbacks report through the global counters,
 * which SetUp resets.
 */
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "control/automation/ControlWindow.h"

namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 checks without waiting. The result is true only when the one descriptor is
    // reported with POLLIN set.
    return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN) != 0;
}

DeviceNotice* Notice(std::int32_t code) {
    // The 8-byte payload exists only so that freeing both blocks is exercised.
    auto* n = static_cast<DeviceNotice*>(std::malloc(sizeof(DeviceNotice)));
    n->code = code;
    n->data = std::malloc(8);
    n->osError = 0;
    return n;
}

// The payload is freed before the notice that points to it.
void Free(const PostedMessage& m) {
    std::free(m.notice->data);
    std::free(m.notice);
}

// Timer callbacks carry no context: they report through these.
std::atomic<int> g_fired{0};
std::atomic<std::uint32_t> g_lastFiredId{0};
void CountFiring(std::uint32_t id) {
    ++g_fired;
    g_lastFiredId = id;
}

class ControlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_fired = 0;
        g_lastFiredId = 0;
        // An ASSERT in SetUp stops the test when the window has no descriptor.
        ASSERT_GE(window.Fd(), 0);
    }
    // This runs one dispatch, collects the codes in the order handled and frees each message.
    std::vector<std::int32_t> DispatchCodes() {
        std::vector<std::int32_t> codes;
        window.Dispatch([&](const PostedMessage& m) {
            codes.push_back(m.notice->code);
            Free(m);
        });
        return codes;
    }
    ControlWindow window;
};

TEST_F(ControlWindowTest, FdReadableOnlyWhileSomethingWaits) {
    EXPECT_FALSE(Readable(window.Fd(), 0));
    // Two posts dispatched by one call arrive in post order, and afterwards the descriptor is
    // quiet again.
    ASSERT_TRUE(window.Post(1027, Notice(1), 0));
    ASSERT_TRUE(window.Post(1027, Notice(2), 0));
    EXPECT_TRUE(Readable(window.Fd(), 0));
    EXPECT_EQ(DispatchCodes(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_FALSE(Readable(window.Fd(), 0));
}

// A single readiness may cover only some of the 2000 posts, so the loop dispatches until all are
// seen. It waits up to 5000 ms each time and checks that every handler runs on this thread.
TEST_F(ControlWindowTest, PostsFromAnotherThreadArriveInOrderOnTheDispatchingThread) {
    constexpr int kCount = 2000;
    std::thread poster([this] {
        for (int i = 0; i < kCount; ++i) window.Post(1027, Notice(i), 0);
    });
    const auto dispatcher = std::this_thread::get_id();
    std::vector<std::int32_t> seen;
    while (static_cast<int>(seen.size()) < kCount) {
        ASSERT_TRUE(Readable(window.Fd(), 5000)) << "after " << seen.size() << " messages";
        window.Dispatch([&](const PostedMessage& m) {
            EXPECT_EQ(std::this_thread::get_id(), dispatcher);
            seen.push_back(m.notice->code);
            Free(m);
        });
    }
    poster.join();
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(Readable(window.Fd(), 0));
}

TEST_F(ControlWindowTest, MessagePostedByAHandlerWaitsForTheNextDispatch) {
    window.Post(1027, Notice(1), 0);
    std::vector<std::int32_t> codes;
    window.Dispatch([&](const PostedMessage& m) {
        codes.push_back(m.notice->code);
        // A post made from inside the handler is not handled in the same Dispatch, but it leaves
        // the descriptor readable for the next one.
        if (m.notice->code == 1) window.Post(1027, Notice(2), 0);
        Free(m);
    });
    EXPECT_EQ(codes, std::vector<std::int32_t>{1});
    EXPECT_TRUE(Readable(window.Fd(), 0));
    EXPECT_EQ(DispatchCodes(), std::vector<std::int32_t>{2});
}

TEST_F(ControlWindowTest, TimerFiresOnceOnTheDispatchingThread) {
    const std::uint32_t id = window.SetTimer(20, &CountFiring);
    ASSERT_NE(id, 0u);
    // The 20 ms timer is not yet due straight after SetTimer.
    EXPECT_FALSE(Readable(window.Fd(), 0));
    ASSERT_TRUE(Readable(window.Fd(), 5000));
    EXPECT_EQ(g_fired, 0);  // nothing runs until the host dispatches
    // A fired timer delivers no message; it only runs the callback, once, with its id.
    EXPECT_TRUE(DispatchCodes().empty());
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(g_lastFiredId, id);
    // Nothing more arrives within 50 ms, and KillTimer returns false for the spent id.
    EXPECT_FALSE(Readable(window.Fd(), 50));  // one-shot
    EXPECT_FALSE(window.KillTimer(id));        // already gone
}

TEST_F(ControlWindowTest, TimerCancelledFromAnotherThreadNeverFires) {
    const std::uint32_t id = window.SetTimer(100, &CountFiring);
    bool killed = false;
    // KillTimer is called from another thread and joined before the checks.
    std::thread([&] { killed = window.KillTimer(id); }).join();
    EXPECT_TRUE(killed);
    // 250 ms is well past the 100 ms deadline, so a cancelled timer that was not dropped would
    // have made the descriptor readable by then.
    EXPECT_FALSE(Readable(window.Fd(), 250));
    DispatchCodes();
    EXPECT_EQ(g_fired, 0);
}

TEST_F(ControlWindowTest, ExpiredButUndispatchedTimerCanStillBeCancelled) {
    const std::uint32_t id = window.SetTimer(1, &CountFiring);
    // The timer is already due, which shows as a readable descriptor, yet KillTimer still succeeds
    // and clears that readiness.
    ASSERT_TRUE(Readable(window.Fd(), 5000));
    EXPECT_TRUE(window.KillTimer(id));
    DispatchCodes();
    EXPECT_EQ(g_fired, 0);
    EXPECT_FALSE(Readable(window.Fd(), 0));
}

TEST_F(ControlWindowTest, EarlierTimerRearmsTheDescriptor) {
    // Arming a 10 ms timer after a 60 s one must move the descriptor's deadline earlier, or the
    // wait of up to 5000 ms would fail.
    window.SetTimer(60'000, &CountFiring);
    const std::uint32_t soon = window.SetTimer(10, &CountFiring);
    ASSERT_TRUE(Readable(window.Fd(), 5000));
    DispatchCodes();
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(g_lastFiredId, soon);
    EXPECT_FALSE(Readable(window.Fd(), 0));
}

TEST_F(ControlWindowTest, TimerIdsAreUniqueAcrossWindowsAndNeverZero) {
    ControlWindow other;
    const std::uint32_t a = window.SetTimer(60'000, &CountFiring);
    const std::uint32_t b = other.SetTimer(60'000, &CountFiring);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Timer ids are checked per window, so cancelling with another window's id returns false.
    EXPECT_FALSE(window.KillTimer(b));  // another window's timer is not ours to cancel
    EXPECT_TRUE(other.KillTimer(b));
}

TEST_F(ControlWindowTest, SetTimerFailsBeyondTheLimitAndWithoutCallback) {
    EXPECT_EQ(window.SetTimer(10, nullptr), 0u);
    // kMaxArmedTimers timers can be armed; the next SetTimer returns 0.
    for (std::size_t i = 0; i < ControlWindow::kMaxArmedTimers; ++i) ASSERT_NE(window.SetTimer(60'000, &CountFiring), 0u);
    EXPECT_EQ(window.SetTimer(60'000, &CountFiring), 0u);
}

TEST_F(ControlWindowTest, ClosedWindowRefusesPostsAndTheCallerKeepsTheNotice) {
    window.Post(1027, Notice(1), 0);
    window.Close();  // frees the queued notice (checked by LeakSanitizer)
    DeviceNotice* n = Notice(2);
    // A refused post leaves the notice with the caller, which is why the test frees it here.
    EXPECT_FALSE(window.Post(1027, n, 0));
    std::free(n->data);
    std::free(n);
    EXPECT_EQ(window.PendingMessages(), 0u);
    EXPECT_EQ(window.SetTimer(10, &CountFiring), 0u);
}

// A host's handler may throw out of a dispatch. What it left unhandled must
// still wake the host: the next message, and a timer that was already due.
TEST_F(ControlWindowTest, HandlerThatThrowsLeavesTheRestWaitingAndTheDescriptorReadable) {
    window.SetTimer(1, &CountFiring);
    // Waiting until the 1 ms timer is due makes it ready before the throwing dispatch starts.
    ASSERT_TRUE(Readable(window.Fd(), 5000));  // the timer is due
    ASSERT_TRUE(window.Post(1027, Notice(1), 0));
    ASSERT_TRUE(window.Post(1027, Notice(2), 0));
    EXPECT_THROW(window.Dispatch([](const PostedMessage& m) {
        Free(m);
        throw std::runtime_error("handler failed");
    }),
                 std::runtime_error);
    // The first handler freed its message and then threw. The second message is still queued, and
    // the due timer had not run before the throw.
    EXPECT_EQ(window.PendingMessages(), 1u);
    EXPECT_EQ(g_fired, 0);
    ASSERT_TRUE(Readable(window.Fd(), 1000));
    // The next dispatch handles the rest, both the message and the timer, and then the descriptor
    // is quiet.
    EXPECT_EQ(DispatchCodes(), std::vector<std::int32_t>{2});
    EXPECT_EQ(g_fired, 1);
    EXPECT_FALSE(Readable(window.Fd(), 0));
}

TEST(ControlWindowLifetime, NoticesStillQueuedAreFreedWithTheWindow) {
    // Under LeakSanitizer a notice or payload left behind fails the run.
    auto window = std::make_unique<ControlWindow>();
    // Ten notices with 8-byte lengths and an armed timer are still pending when the window is
    // destroyed.
    for (int i = 0; i < 10; ++i) window->Post(1027, Notice(i), 8);
    window->SetTimer(60'000, &CountFiring);
    EXPECT_EQ(window->PendingMessages(), 10u);
    window.reset();
}

}  // namespace
