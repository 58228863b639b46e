// Any byte sequence through the link's receive path, in chunks whose sizes
// (and commands sent between them) are taken from the input. Posted data are
// copied into exact-size allocations as the link does, and every output is
// checked against what the protocol allows.
//
// Input: a control byte, then the chunk it announces, repeatedly. A control
// byte of 0xF8 or more sends a command instead (its low three bits choose
// which); one from 0xF0 to 0xF7 lets (low three bits) x 200 ms of silence
// pass; any other control byte announces a chunk of (byte % 64) + 1 bytes,
// received at the current time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "control/callerid/CallRecord.h"
#include "control/link/DeviceNotice.h"
#include "control/link/LinkReceiver.h"

namespace {

class CheckingSink final : public LinkOutput {
public:
    int PostEvent(std::int32_t code, const void* data, std::uint32_t length) override {
        std::uint32_t expected = 0;
        if (code == DEVICE_EVENT_CALL) expected = sizeof(CallRecord);
        else if (code == DEVICE_EVENT_COUNTS) expected = 3;
        else if (code == DEVICE_EVENT_DIGIT) expected = 1;
        else if (code < 1 || code > 29) std::abort();
        if (length != expected || (length > 0 && data == nullptr)) std::abort();
        void* copy = std::malloc(std::size_t{length} + 1);
        if (length > 0) std::memcpy(copy, data, length);
        std::free(copy);
        ++posts;
        return (posts % 7 == 0) ? 7 : 0;  // now and then an event is lost
    }
    void SendReply(std::uint8_t reply) override {
        if (reply != LINK_ACK && reply != LINK_NAK) std::abort();
        ++replies;
    }
    unsigned posts = 0;
    unsigned replies = 0;
};

constexpr std::uint8_t COMMANDS[8] = {CMD_CLOCK, CMD_NEXT_CALL, CMD_DIAL, CMD_HANGUP,
                                      MSG_CALLER_ID, CMD_CLOCK, CMD_NEXT_CALL, 0x42};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LinkReceiver receiver;
    CheckingSink sink;
    std::size_t at = 0;
    std::int64_t now = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        if (control >= 0xF8) {
            const LinkState before = receiver.State();
            const bool accepted = receiver.BeginCommand(COMMANDS[control & 7], now);
            if (accepted != (before == LinkState::Idle)) std::abort();
            continue;
        }
        if (control >= 0xF0) {
            now += (control & 7) * 200;
            const std::optional<std::int64_t> next = receiver.Elapse(now, sink);
            if (next && *next <= now) std::abort();  // what was due has been done
            continue;
        }
        std::size_t chunk = control % 64 + 1;
        if (chunk > size - at) chunk = size - at;
        receiver.Receive(data + at, chunk, now, sink);
        at += chunk;
        if (receiver.ReceiveCount() > LINK_RECEIVE_BUFFER_SIZE) std::abort();
    }
    return 0;
}
