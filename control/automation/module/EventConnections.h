#pragma once
// The sinks connected to the control's event interface, and the firing of an
// event by DISPID to each of them.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/objectmodel/ComPtr.h"
#include "platform/objectmodel/Interfaces.h"

namespace tavi {

class EventConnections {
public:
    explicit EventConnections(const automation::Guid& eventsIid) : eventsIid_(eventsIid) {}

    const automation::Guid& EventsIid() const { return eventsIid_; }

    // The sink must answer QueryInterface for the event interface with a
    // dispatch interface; CONNECT_E_CANNOTCONNECT otherwise.
    automation::HRESULT Advise(automation::IUnknown* sink, std::uint32_t* cookie);
    automation::HRESULT Unadvise(std::uint32_t cookie);

    // Calls every connected sink with the event's DISPID and its one
    // argument, in the order the sinks were connected. A sink may disconnect
    // (or connect another) while it handles the event.
    void Fire(automation::DISPID id, const automation::Variant& argument);

    void Clear() { sinks_.clear(); }
    bool Empty() const { return sinks_.empty(); }

private:
    automation::Guid eventsIid_;
    std::uint32_t nextCookie_ = 1;
    std::vector<std::pair<std::uint32_t, automation::ComPtr<automation::IDispatch>>> sinks_;
};

}  // namespace tavi
