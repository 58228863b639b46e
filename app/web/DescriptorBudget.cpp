/*
 * Keeps one count of connections held against a cap, all of it under one mutex; Recount resets the
 * cap from the descriptors free now.
 */
#include "app/web/DescriptorBudget.h"

#include "app/web/ListenSocket.h"

DescriptorBudget& DescriptorBudget::Shared() {
    static DescriptorBudget budget(0);
    return budget;
}

void DescriptorBudget::Recount() {
    RaiseOpenFileLimit();
    // The connections held now are among the open descriptors counted here.
    const std::size_t room = CurrentConnectionCap();
    const std::lock_guard lock(mutex_);
    cap_ = inUse_ + room;
    // An unlimited room is the size_t maximum, so adding it wraps below inUse_; the cap is then
    // pinned to the maximum.
    if (cap_ < inUse_) cap_ = static_cast<std::size_t>(-1);  // room was "no limit"
}

bool DescriptorBudget::TryTake() {
    const std::lock_guard lock(mutex_);
    if (inUse_ >= cap_) return false;
    ++inUse_;
    return true;
}

void DescriptorBudget::Give() {
    const std::lock_guard lock(mutex_);
    // A Give with nothing taken leaves the count at zero rather than wrapping.
    if (inUse_ > 0) --inUse_;
}

std::size_t DescriptorBudget::Cap() const {
    const std::lock_guard lock(mutex_);
    return cap_;
}

std::size_t DescriptorBudget::InUse() const {
    const std::lock_guard lock(mutex_);
    return inUse_;
}
