#pragma once
// The number library builds its tables at its first use. This makes that
// first use, a parse in `country`, on a thread of its own at start, so that
// the first call named or filtered finds the tables built (or waits only for
// the rest of a build already under way). Nothing is done without a country:
// then the library is never used. The thread is joined at the end.

#include <atomic>
#include <string>
#include <thread>

class NumberLibraryWarmUp {
public:
    explicit NumberLibraryWarmUp(std::string country);
    ~NumberLibraryWarmUp();
    NumberLibraryWarmUp(const NumberLibraryWarmUp&) = delete;
    NumberLibraryWarmUp& operator=(const NumberLibraryWarmUp&) = delete;

    // True once the first parse is made (at once without a country).
    bool Done() const { return done_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};
