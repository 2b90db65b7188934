#pragma once
// The Adler-32 checksum that ends every compressed block of an archive,
// worked out sixteen bytes at a time where the processor allows: a restore
// checks each block's sum against its data, and zlib's own sum, a byte at a
// time, cost a fifth of a restore.
#include <cstddef>
#include <cstdint>

namespace zelk {

// The sum of `n` more bytes after the sum `adler` (1 for none), as zlib's
// adler32() gives it.
uint32_t BlockChecksum(uint32_t adler, const unsigned char* data, size_t n);

}  // namespace zelk
