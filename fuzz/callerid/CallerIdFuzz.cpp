// DecodeCallerId on arbitrary bytes. The message is copied into a buffer of
// exactly its size, so any read past it is caught by AddressSanitizer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "control/callerid/CallerIdDecoder.h"

namespace {

// Every text must end inside its own field.
void CheckTerminated(const CallRecord& record, std::size_t offset, std::size_t capacity) {
    if (std::memchr(record.bytes + offset, 0, capacity) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[size]);
    if (size > 0) std::memcpy(exact.get(), data, size);
    CallRecord record;
    DecodeCallerId(exact.get(), size, record);
    CheckTerminated(record, CALL_RECORD_TIME, 25);
    CheckTerminated(record, CALL_RECORD_NUMBER, 32);
    CheckTerminated(record, CALL_RECORD_NAME, 31);
    CheckTerminated(record, CALL_RECORD_NAME_ABSENCE, 18);
    CheckTerminated(record, CALL_RECORD_MESSAGES, 31);
    if (record.Kind() != 0) std::abort();
    return 0;
}
