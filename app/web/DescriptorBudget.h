#pragma once
// The connections the program's servers may hold at once, shared between
// them, so that together they leave the rest of the program the reserve of
// free descriptors that one server alone would leave.
//
// A server takes a place for each connection it keeps and gives it back when
// the connection closes. Thread-safe.

#include <cstddef>
#include <mutex>

class DescriptorBudget {
public:
    explicit DescriptorBudget(std::size_t cap) : cap_(cap) {}
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

    // The one budget of the process. Its cap is 0 until the first Recount.
    static DescriptorBudget& Shared();

    // Raises the descriptor limit as the page server does and sets the cap to
    // the places taken now plus the connections the free descriptors allow
    // with the reserve kept. Called by a server as it starts, before it opens
    // its own descriptors.
    void Recount();

    // Takes a place; false when none is left.
    bool TryTake();
    void Give();

    std::size_t Cap() const;
    std::size_t InUse() const;

private:
    mutable std::mutex mutex_;
    std::size_t cap_;
    std::size_t inUse_ = 0;
};
