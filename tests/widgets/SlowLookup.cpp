/*
 * Replaces the C library's getaddrinfo in the test program so that look-ups of names ending in
 * kSlowSuffix hang, while every other name goes to the next definition found after this one. One
 * mutex and one condition variable guard the counts and the released flag. Tests read them through
 * WaitUntilOneHangs and Ended and set the flag through Release. A slow look-up waits up to
 * kLongest and then returns EAI_AGAIN.
 */
#include "tests/widgets/SlowLookup.h"

#include <dlfcn.h>
#include <netdb.h>

#include <condition_variable>
#include <mutex>
#include <string_view>

namespace {

constexpr std::string_view kSlowSuffix = ".slow.test";
constexpr auto kLongest = std::chrono::seconds(1);

std::mutex mutex;
std::condition_variable changed;
int hanging = 0;
int ended = 0;
bool released = false;

// The suffix alone is not slow: "a.slow.test" is, ".slow.test" is not.
bool IsSlow(const char* node) {
    if (node == nullptr) return false;
    const std::string_view name(node);
    return name.size() > kSlowSuffix.size() && name.substr(name.size() - kSlowSuffix.size()) == kSlowSuffix;
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    if (!IsSlow(node)) {
        using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
        static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "getaddrinfo"));
        return real(node, service, hints, result);
    }
    std::unique_lock lock(mutex);
    ++hanging;
    changed.notify_all();
    // The predicate keeps spurious wake-ups from ending the wait early; since released stays true,
    // every later slow look-up returns at once.
    changed.wait_for(lock, kLongest, [] { return released; });
    --hanging;
    ++ended;
    changed.notify_all();
    return EAI_AGAIN;
}

namespace slowlookup {

bool WaitUntilOneHangs(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [] { return hanging > 0; });
}

int Ended() {
    std::lock_guard lock(mutex);
    return ended;
}

void Release() {
    {
        std::lock_guard lock(mutex);
        // Set under the lock so that a waiter checking its predicate cannot miss it.
        released = true;
    }
    changed.notify_all();
}

}  // namespace slowlookup
