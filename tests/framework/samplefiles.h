/*
 * Loads whole files as bytes. readFile reads a path in binary mode and throws std::runtime_error
 * when the file cannot be opened. sample and fixture name a .pvxar archive under the
 * build-configured sample or fixtures directory.
 */
#pragma once

// Reads sample archives and archive fixtures of the build tree.

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace ParvoraTest
{

inline std::vector<char> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::vector<char> sample(const char* name)
{
    return readFile(std::string(PARVEX_SAMPLE_MATERIALS_DIR) + "/" + name + ".pvxar");
}

inline std::vector<char> fixture(const char* name)
{
    return readFile(std::string(PARVEX_TEST_FIXTURES_DIR) + "/" + name + ".pvxar");
}

} // namespace ParvoraTest
