#pragma once

// A socket in a folder, for the tests of what readers and writers refuse: bound through the
// folder's descriptor, since a socket's address is short, and closed at once (the socket
// file stays).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

inline ::testing::AssertionResult makeSocketFile(const std::string& folder, const std::string& name)
{
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return ::testing::AssertionFailure() << folder << ": " << std::strerror(errno);
    const std::string address = "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
    sockaddr_un socketAddress {};
    socketAddress.sun_family = AF_UNIX;
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int bound = -1;
    int error = socketFd < 0 ? errno : ENAMETOOLONG;
    if (address.size() < sizeof socketAddress.sun_path && socketFd >= 0) {
        std::strcpy(socketAddress.sun_path, address.c_str());
        bound = ::bind(socketFd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress);
        error = errno;
    }
    if (socketFd >= 0)
        ::close(socketFd);
    ::close(folderFd);
    if (bound != 0)
        return ::testing::AssertionFailure() << address << ": " << std::strerror(error);
    return ::testing::AssertionSuccess();
}
