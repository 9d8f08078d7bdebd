#pragma once

// The number of file descriptors the process holds open, for tests that check a writer
// closes what it opened (also when it fails or throws).

#include <filesystem>
#include <iterator>

inline long openDescriptors()
{
    // The listing's own descriptor is counted each time, so counts compare.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}
