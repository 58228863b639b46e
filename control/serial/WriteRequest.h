#pragma once
// One queued write, as the writer thread takes it off the queue.

#include <cstdint>

inline constexpr std::int32_t WRITE_REQUEST_BYTE = 1;    // one byte carried in the request
inline constexpr std::int32_t WRITE_REQUEST_BUFFER = 6;  // the caller's buffer, not a copy

struct WriteRequest {
    std::int32_t kind;
    std::int32_t length;         // bytes to write (kind 6)
    std::uint32_t byte;          // the byte to write (kind 1), in the low 8 bits
    const std::uint8_t* data;    // the caller's buffer (kind 6)
    std::uint32_t reserved[2];   // written as 0
    WriteRequest* next;
    WriteRequest* previous;
};

// 32 bytes where pointers are 4 bytes wide; with 8-byte pointers the three
// pointers and their alignment make it 48.
static_assert(sizeof(void*) != 4 || sizeof(WriteRequest) == 32);
static_assert(sizeof(void*) != 8 || sizeof(WriteRequest) == 48);
