#pragma once

// What a save must not replace, made in a folder for the tests of every writer: a symbolic
// link to a file of the user's, a symbolic link to nothing, a fifo, a socket, a folder and a
// read-only file (mode 444) of the user's, each with the reason and errno of the refusal, and
// a check that each is left as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SocketFile.h"

struct RefusedTarget {
    enum Kind { LinkToFile, LinkToNothing, Fifo, Socket, Folder, ReadOnlyFile };
    Kind kind;
    const char* label;
    std::string path;
    std::string reason; // what the refusal says
    int error;          // the errno it leaves
    std::string named;  // the path a link names
};

// What the read-only file holds, and its mode.
inline const std::string readOnlyText = "the user's read-only file";
constexpr mode_t ReadOnlyMode = 0444;

// Makes the targets in `folder` as "<stem>-link<extension>" and so on, with the file a link
// names beside them. A fatal failure when one cannot be made.
inline void makeRefusedTargets(const std::string& folder, const std::string& stem, const std::string& extension,
    std::vector<RefusedTarget>& made)
{
    namespace fs = std::filesystem;
    const std::string base = folder + "/" + stem;
    const std::string named = base + "-named.txt", nothing = base + "-nothing.txt";
    std::ofstream(named) << "the user's own";
    fs::create_symlink(named, base + "-link" + extension);
    fs::create_symlink(nothing, base + "-dangling" + extension);
    ASSERT_EQ(::mkfifo((base + "-fifo" + extension).c_str(), 0600), 0) << std::strerror(errno);
    ASSERT_TRUE(makeSocketFile(folder, stem + "-socket" + extension));
    fs::create_directory(base + "-folder" + extension);
    std::ofstream(base + "-folder" + extension + "/inside.txt") << "kept";
    const std::string readOnly = base + "-readonly" + extension;
    std::ofstream(readOnly, std::ios::binary) << readOnlyText;
    ASSERT_EQ(::chmod(readOnly.c_str(), ReadOnlyMode), 0) << std::strerror(errno);
    const std::string link = "it is a symbolic link", other = "it exists and is not a regular file";
    made = {
        {RefusedTarget::LinkToFile, "a link to a file", base + "-link" + extension, link, EEXIST, named},
        {RefusedTarget::LinkToNothing, "a link to nothing", base + "-dangling" + extension, link, EEXIST, nothing},
        {RefusedTarget::Fifo, "a fifo", base + "-fifo" + extension, other, EEXIST, ""},
        {RefusedTarget::Socket, "a socket", base + "-socket" + extension, other, EEXIST, ""},
        {RefusedTarget::Folder, "a folder", base + "-folder" + extension, std::strerror(EISDIR), EISDIR, ""},
        {RefusedTarget::ReadOnlyFile, "a read-only file", readOnly, std::strerror(EACCES), EACCES, ""},
    };
}

// Expects the target to be as makeRefusedTargets made it: nothing replaced, nothing written
// through a link, the read-only file byte for byte with its mode.
inline void expectRefusedTargetKept(const RefusedTarget& target)
{
    namespace fs = std::filesystem;
    auto text = [](const std::string& file) {
        std::stringstream bytes;
        bytes << std::ifstream(file, std::ios::binary).rdbuf();
        return bytes.str();
    };
    const fs::file_type type = fs::symlink_status(target.path).type();
    switch (target.kind) {
    case RefusedTarget::LinkToFile:
    case RefusedTarget::LinkToNothing:
        ASSERT_EQ(type, fs::file_type::symlink) << target.path;
        EXPECT_EQ(fs::read_symlink(target.path), target.named);
        if (target.kind == RefusedTarget::LinkToFile)
            EXPECT_EQ(text(target.named), "the user's own") << "the file the link names is kept";
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target.named))) << "nothing is made through the link";
        break;
    case RefusedTarget::Fifo:
        EXPECT_EQ(type, fs::file_type::fifo) << target.path;
        break;
    case RefusedTarget::Socket:
        EXPECT_EQ(type, fs::file_type::socket) << target.path;
        break;
    case RefusedTarget::Folder:
        ASSERT_EQ(type, fs::file_type::directory) << target.path;
        EXPECT_EQ(text(target.path + "/inside.txt"), "kept");
        break;
    case RefusedTarget::ReadOnlyFile: {
        ASSERT_EQ(type, fs::file_type::regular) << target.path;
        EXPECT_EQ(text(target.path), readOnlyText);
        struct stat status {};
        ASSERT_EQ(::stat(target.path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, ReadOnlyMode) << "the mode is kept";
        break;
    }
    }
}

// The names in a folder, sorted: what a refused save must leave as it was.
inline std::vector<std::string> namesInFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
