#pragma once

// Large blocks of the default framework memory kept for reuse. Memory freshly mapped from the
// system is zero-filled page by page on first touch; a computed output of 2048 x 2048 pixels
// pays about as much for that as for its computation, and the C library hands blocks of that
// size back to the system at every free. A few freed large blocks are kept instead and given
// to the next allocation that fits them, so that an output computed again lands in memory
// already mapped. Thread-safe; usable during the process's exit.

#include <cstddef>

namespace Parvora
{
namespace Details
{

// Smallest block kept, in usable bytes.
constexpr std::size_t kLargeBlockBytes = 1u << 20;
// At most this many blocks, together at most kKeptBytesLimit usable bytes, are kept; a block
// freed beyond that pushes the oldest kept ones out.
constexpr std::size_t kKeptBlocksLimit = 4;
constexpr std::size_t kKeptBytesLimit = std::size_t(64) << 20;

// A kept block of at least size bytes (and at most a quarter more) at the given alignment,
// taken out of the kept blocks; null when none fits.
void* takeKeptBlock(std::size_t size, std::size_t alignment);

// Frees a block of the C library's allocator, or keeps it when it is large: true when kept.
bool freeOrKeepBlock(void* block);

// Frees every kept block (for tests).
void freeKeptBlocks();

// The number of kept blocks (for tests).
std::size_t keptBlockCount();

} // namespace Details
} // namespace Parvora
