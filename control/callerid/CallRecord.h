#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fixed 220-byte record of one decoded call, passed whole from the link
// to the control. Every text is NUL-terminated.
inline constexpr std::size_t CALL_RECORD_SIZE = 220;
inline constexpr std::size_t CALL_RECORD_TIME = 25;          // 25..49, at most 24 characters
inline constexpr std::size_t CALL_RECORD_NUMBER = 50;        // 50..81, at most 31 characters
inline constexpr std::size_t CALL_RECORD_NAME = 132;         // 132..162, at most 30 characters
inline constexpr std::size_t CALL_RECORD_NAME_ABSENCE = 163; // 163..180, at most 17 characters
inline constexpr std::size_t CALL_RECORD_MESSAGES = 181;     // 181..211, at most 30 characters
inline constexpr std::size_t CALL_RECORD_KIND = 212;         // signed 32-bit little-endian

inline constexpr std::int32_t RECORD_KIND_STORED = 1;  // read back from the unit's store
inline constexpr std::int32_t RECORD_KIND_LIVE = 2;    // a call ringing now
// Counted into the store like kind 1 by the control; no link of this
// program produces it.
inline constexpr std::int32_t RECORD_KIND_STORED_OTHER = 3;

struct CallRecord {
    std::uint8_t bytes[CALL_RECORD_SIZE];

    const char* Text(std::size_t offset) const { return reinterpret_cast<const char*>(bytes + offset); }
    const char* Time() const { return Text(CALL_RECORD_TIME); }
    const char* Number() const { return Text(CALL_RECORD_NUMBER); }
    const char* Name() const { return Text(CALL_RECORD_NAME); }
    const char* NameAbsence() const { return Text(CALL_RECORD_NAME_ABSENCE); }
    const char* Messages() const { return Text(CALL_RECORD_MESSAGES); }

    std::int32_t Kind() const {
        const std::uint32_t v = std::uint32_t{bytes[CALL_RECORD_KIND]} |
                                std::uint32_t{bytes[CALL_RECORD_KIND + 1]} << 8 |
                                std::uint32_t{bytes[CALL_RECORD_KIND + 2]} << 16 |
                                std::uint32_t{bytes[CALL_RECORD_KIND + 3]} << 24;
        return static_cast<std::int32_t>(v);
    }
    void SetKind(std::int32_t kind) {
        const auto v = static_cast<std::uint32_t>(kind);
        for (std::size_t i = 0; i < 4; ++i) bytes[CALL_RECORD_KIND + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
};
static_assert(sizeof(CallRecord) == CALL_RECORD_SIZE);
