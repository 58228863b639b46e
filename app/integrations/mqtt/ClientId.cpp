/*
 * Builds a per-install MQTT client id by hashing the host name together with the program folder,
 * and reads this machine's host name to feed it.
 */
#include "app/integrations/mqtt/ClientId.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace mqtt {

std::string ClientId(std::string_view hostName, std::string_view programFolder) {
    // 64-bit FNV-1a over "<host>\n<folder>", folded to 32 bits.
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](std::string_view text) {
        for (const char c : text) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
    };
    add(hostName);
    add("\n");
    add(programFolder);
    char digits[9];
    // Folding the high half into the low keeps all 64 bits in play; %08x zero-pads to exactly
    // eight digits, which digits[9] holds with its terminator.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>((hash ^ (hash >> 32)) & 0xFFFFFFFFu));
    return std::string("brisa-ringlore-") + digits;
}

std::string ThisHostName() {
    char name[256] = {};
    // The buffer starts zero-filled and one byte less is offered, so the last byte always stays
    // NUL even when the name is cut short.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace mqtt
