/*
 * Passes port reports and received data to the owner, counting calls under way so that Shut can
 * clear the owner and then wait, bounded, until that count drops to zero.
 */
#include "control/serial/OwnerGate.h"

#include "control/serial/PortHandler.h"

template <typename Call>
void OwnerGate::CallOwner(Call call) {
    PortHandler* target = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        target = owner_;
        if (target == nullptr) {
            return;
        }
        ++calls_;
    }
    // Runs outside mutex_, so Shut can clear owner_ meanwhile; the count keeps Shut waiting until
    // this call returns.
    call(target);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        --calls_;
    }
    idle_.notify_all();
}

void OwnerGate::Report(const char* text, int osError) {
    CallOwner([this, text, osError](PortHandler* target) {
        std::lock_guard<std::mutex> lock(reportLock_);
        target->OnPortError(text, osError);
    });
}

void OwnerGate::Deliver(const std::uint8_t* bytes, std::uint32_t count) {
    CallOwner([bytes, count](PortHandler* target) { target->OnPortData(bytes, count); });
}

void OwnerGate::Shut(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    owner_ = nullptr;
    idle_.wait_for(lock, wait, [this] { return calls_ == 0; });
}
