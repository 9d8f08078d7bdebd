#pragma once

// What a save must not replace, made in a folder for the tests of every writer: a symbolic
// link to a file of the user's, a symbolic link to nothing, a fifo, a socket and a folder,
// each with the reason and errno of the refusal, and a check that each is left as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct NonRegularTarget {
    enum Kind { LinkToFile, LinkToNothing, Fifo, Socket, Folder };
    Kind kind;
    const char* label;
    std::string path;
    std::string reason; // what the refusal says
    int error;          // the errno it leaves
    std::string named;  // the path a link names
};

// Makes the targets in `folder` as "<stem>-link<extension>" and so on, with the file a link
// names beside them. A fatal failure when one cannot be made.
inline void makeNonRegularTargets(const std::string& folder, const std::string& stem, const std::string& extension,
    std::vector<NonRegularTarget>& made)
{
    namespace fs = std::filesystem;
    const std::string base = folder + "/" + stem;
    const std::string named = base + "-named.txt", nothing = base + "-nothing.txt";
    std::ofstream(named) << "the user's own";
    fs::create_symlink(named, base + "-link" + extension);
    fs::create_symlink(nothing, base + "-dangling" + extension);
    ASSERT_EQ(::mkfifo((base + "-fifo" + extension).c_str(), 0600), 0) << std::strerror(errno);
    // The socket is bound through the folder's descriptor: a socket's address is short.
    const std::string socketPath = base + "-socket" + extension;
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0) << std::strerror(errno);
    const std::string address = "/proc/self/fd/" + std::to_string(folderFd) + "/" + stem + "-socket" + extension;
    sockaddr_un socketAddress {};
    socketAddress.sun_family = AF_UNIX;
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int bound = -1;
    if (address.size() < sizeof socketAddress.sun_path && socketFd >= 0) {
        std::strcpy(socketAddress.sun_path, address.c_str());
        bound = ::bind(socketFd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress);
    }
    const int error = errno;
    ::close(socketFd);
    ::close(folderFd);
    ASSERT_EQ(bound, 0) << address << ": " << std::strerror(error);
    fs::create_directory(base + "-folder" + extension);
    std::ofstream(base + "-folder" + extension + "/inside.txt") << "kept";
    const std::string link = "it is a symbolic link", other = "it exists and is not a regular file";
    made = {
        {NonRegularTarget::LinkToFile, "a link to a file", base + "-link" + extension, link, EEXIST, named},
        {NonRegularTarget::LinkToNothing, "a link to nothing", base + "-dangling" + extension, link, EEXIST, nothing},
        {NonRegularTarget::Fifo, "a fifo", base + "-fifo" + extension, other, EEXIST, ""},
        {NonRegularTarget::Socket, "a socket", socketPath, other, EEXIST, ""},
        {NonRegularTarget::Folder, "a folder", base + "-folder" + extension, std::strerror(EISDIR), EISDIR, ""},
    };
}

// Expects the target to be as makeNonRegularTargets made it: nothing replaced, nothing
// written through a link.
inline void expectNonRegularTargetKept(const NonRegularTarget& target)
{
    namespace fs = std::filesystem;
    auto text = [](const std::string& file) {
        std::stringstream bytes;
        bytes << std::ifstream(file).rdbuf();
        return bytes.str();
    };
    const fs::file_type type = fs::symlink_status(target.path).type();
    switch (target.kind) {
    case NonRegularTarget::LinkToFile:
    case NonRegularTarget::LinkToNothing:
        ASSERT_EQ(type, fs::file_type::symlink) << target.path;
        EXPECT_EQ(fs::read_symlink(target.path), target.named);
        if (target.kind == NonRegularTarget::LinkToFile)
            EXPECT_EQ(text(target.named), "the user's own") << "the file the link names is kept";
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target.named))) << "nothing is made through the link";
        break;
    case NonRegularTarget::Fifo:
        EXPECT_EQ(type, fs::file_type::fifo) << target.path;
        break;
    case NonRegularTarget::Socket:
        EXPECT_EQ(type, fs::file_type::socket) << target.path;
        break;
    case NonRegularTarget::Folder:
        ASSERT_EQ(type, fs::file_type::directory) << target.path;
        EXPECT_EQ(text(target.path + "/inside.txt"), "kept");
        break;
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
