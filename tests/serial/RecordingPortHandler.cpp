/*
 * Records what a SerialPort hands its owner, all under one mutex, and wakes every waiter after
 * each callback. Data is appended as it comes and each call's count is kept as a chunk. Error
 * texts and their errno are kept side by side. Info texts are dropped. Getters return copies, and
 * the Wait methods block until a size is reached or the time runs out.
 */
#include "RecordingPortHandler.h"

#include <chrono>

void RecordingPortHandler::OnPortData(const std::uint8_t* bytes, std::uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    data_.append(reinterpret_cast<const char*>(bytes), count);
    chunks_.push_back(count);
    changed_.notify_all();
}

void RecordingPortHandler::OnPortError(const char* text, int osError) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pushed together with osErrors_ so index i of the two lists always belongs to one report.
    errors_.emplace_back(text);
    osErrors_.push_back(osError);
    changed_.notify_all();
}

void RecordingPortHandler::OnPortInfo(const char* /*text*/) {}

std::string RecordingPortHandler::Data() {
    std::lock_guard<std::mutex> lock(mutex_);
    return data_;
}

std::vector<std::uint32_t> RecordingPortHandler::Chunks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_;
}

std::vector<std::string> RecordingPortHandler::Errors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

std::vector<int> RecordingPortHandler::OsErrors() {
    std::lock_guard<std::mutex> lock(mutex_);
    return osErrors_;
}

bool RecordingPortHandler::WaitForData(std::size_t bytes, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested first, so data already there returns true at once; false means ms
    // passed first.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return data_.size() >= bytes; });
}

bool RecordingPortHandler::WaitForErrors(std::size_t count, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms),
                             [&] { return errors_.size() >= count; });
}
