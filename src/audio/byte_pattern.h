// Finding a zero-terminated byte pattern, such as a chunk tag, in a byte buffer.
#pragma once
#include <cstddef>
#include <cstdint>

// The first occurrence of pattern (without its terminating zero) in the length bytes of buffer that is
// followed by at least one more byte of the buffer; null when there is none, which includes every buffer
// no longer than the pattern.
const uint8_t* FindBytePattern(const void* buffer, const char* pattern, size_t length);
