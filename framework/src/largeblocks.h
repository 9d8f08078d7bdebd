#pragma once

// Large blocks of the default framework memory kept for reuse. Memory freshly mapped from the
// system is zero-filled page by page on first touch; a computed output of 2048 x 2048 pixels
// pays about as much for that as for its computation, and the C library hands blocks of that
// size back to the system at every free. A few freed large blocks are kept instead and given
// to the next allocation that fits them, so that an output computed again lands in memory
// already mapped. Thread-safe; usable during the process's exit.
//
// Blocks are kept only while a renderer lives: the outputs it computes are what they serve.
// When the last renderer goes, every kept block is freed, and a block freed while no renderer
// lives (an output the integration still held) goes straight back to the C library, so nothing
// stays held once the renderers are gone and the plug-in may be unloaded.
//
// Under AddressSanitizer a kept block is poisoned, so that a use of it after its free is
// reported, and the part asked for is unpoisoned when it is handed out again.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define PARVEX_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARVEX_POISON_KEPT_BLOCKS 1
#endif
#endif
#ifndef PARVEX_POISON_KEPT_BLOCKS
#define PARVEX_POISON_KEPT_BLOCKS 0
#endif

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
// Whether kept blocks are poisoned (under AddressSanitizer).
constexpr bool kKeptBlocksPoisoned = PARVEX_POISON_KEPT_BLOCKS != 0;

// A kept block of at least size bytes (and at most a quarter more) at the given alignment,
// taken out of the kept blocks; null when none fits.
void* takeKeptBlock(std::size_t size, std::size_t alignment);

// Frees a block of the C library's allocator, or keeps it when it is large: true when kept.
bool freeOrKeepBlock(void* block);

// Count the live renderers; the last one's going frees every kept block. A renderer calls the
// second after its own memory has been freed.
void rendererCreated();
void rendererDestroyed();

// Frees every kept block (for tests).
void freeKeptBlocks();

// The number of kept blocks (for tests).
std::size_t keptBlockCount();

} // namespace Details
} // namespace Parvora
