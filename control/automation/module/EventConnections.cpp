#include "control/automation/module/EventConnections.h"

namespace tavi {

using namespace automation;

HRESULT EventConnections::Advise(IUnknown* sink, std::uint32_t* cookie) {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    void* raw = nullptr;
    if (Failed(sink->QueryInterface(eventsIid_, &raw)) || raw == nullptr) return CONNECT_E_CANNOTCONNECT;
    sinks_.emplace_back(nextCookie_, ComPtr<IDispatch>::Adopt(static_cast<IDispatch*>(raw)));
    *cookie = nextCookie_++;
    return S_OK;
}

HRESULT EventConnections::Unadvise(std::uint32_t cookie) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->first == cookie) {
            sinks_.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

void EventConnections::Fire(DISPID id, const Variant& argument) {
    // A snapshot with its own references: a handler that unadvises must not
    // pull the sink out from under this loop.
    const auto snapshot = sinks_;
    const DispParams params{&argument, 1};
    for (const auto& [cookie, sink] : snapshot) {
        // What a sink returns is its own affair; the event goes to the rest.
        sink->Invoke(id, DISPATCH_METHOD, params, nullptr);
    }
}

}  // namespace tavi
