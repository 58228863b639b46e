#pragma once
// Watches a folder with inotify on a thread of its own and notes when a save
// of one file begins (its temporary file "<name>.tmp.*" is created beside
// it) and when it ends (the temporary file is renamed to the name). The
// thread sleeps in read(), so each moment is taken as the kernel reports it,
// not when some loop gets round to looking.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SaveWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::system_error when inotify cannot watch the folder.
    SaveWatch(const std::string& folder, std::string fileName);
    ~SaveWatch();
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    // Completed saves so far.
    std::size_t Saves() const { return saves_.load(); }

    struct Save {
        Clock::time_point begun;  // the temporary file was created
        Clock::time_point done;   // it was renamed over the file
    };
    // The save with the given index (0 the first seen).
    Save At(std::size_t index) const;

private:
    void Run();

    std::string fileName_;
    int inotify_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::atomic<std::size_t> saves_{0};
    mutable std::mutex mutex_;
    Clock::time_point lastBegun_{};
    std::vector<Save> done_;
    std::thread thread_;
};
