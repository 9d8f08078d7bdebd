#pragma once
// Row-parallel work for large images: the rows are cut into blocks that the calling thread
// and pooled helper threads (one per other core, at most seven) take in turn. The caller
// takes blocks as well, so the work is done even when no helper gets a processor in time;
// a helper that comes late finds nothing left and goes back to sleep.

#include <functional>

// Runs work(begin, end) over [0, rows) in blocks of at most blockRows rows, each block once,
// and returns when every block is done. Blocks may run on other threads, at the same time:
// work must only touch what belongs to its own rows. Any thread; calls are serialised.
void forEachRowBlock(unsigned rows, unsigned blockRows, const std::function<void(unsigned, unsigned)>& work);
