#pragma once
// Writing files whole, shared by the host SDK, the plug-in and the tools: a path check, a
// write that writes every byte, and the replacement of a file through a new one written
// beside it and renamed over it.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace filewrite {

// Whether a path holds a zero byte. Such a path names no file: the system would take the
// path cut there, another file. Every command or call that takes a path from outside
// refuses it with pathWithZeroByteReason before anything is read or written, and passes
// the path on as a C string (which cannot hold one).
bool holdsZeroByte(const std::string& path);
// A constant of each file that includes this header, not an object of the library: the
// SDK and the plug-in each link a copy of the library.
constexpr const char* pathWithZeroByteReason = "the path holds a zero byte";

// What a save refuses to replace, and why. One rule for every writer: a symbolic link is
// neither replaced nor written through, anything else that exists and is not a regular
// file (a folder, a fifo, a device, a socket) is left as it was, and so is a regular file
// the process may not write (a read-only file) or whose access the new file could not keep:
// its owner, its group and its access list (replaceFileWith).
constexpr const char* symbolicLinkReason = "it is a symbolic link";
constexpr const char* notRegularFileReason = "it exists and is not a regular file";
// Why a reader refuses what is not a regular file (a fifo, device or socket, never waited on).
constexpr const char* notRegularFileToReadReason = "it is not a regular file";

// Why a reader's open of `path` failed with `error`: notRegularFileToReadReason when what
// stands there is neither a regular file nor a folder (the open of a socket fails with
// ENXIO, as does that of a device without a driver), else the system's text for `error`.
std::string openToReadFailure(const std::string& path, int error);

// Why a save must not replace what stands at `path`, or "" when it may (nothing is there, or
// a regular file the process may write; a path that cannot be looked at is left to the
// write, which then fails with the system's reason). `error` gets the errno of a refusal:
// EINVAL for a path with a zero byte (pathWithZeroByteReason), EISDIR for a folder (the
// system's text for it), EEXIST for a symbolic link (symbolicLinkReason) or anything else
// that is not a regular file (notRegularFileReason), and for a regular file the process may
// not write the system's errno and text: EACCES ("Permission denied") where the write bits
// refuse it, EROFS on a read-only file system. A file none of whose write bits is set is
// refused even to the superuser, whom the system lets write anything: it is read-only for
// everyone, as its owner meant. A regular file it may write is refused with EPERM to a
// process that is not the superuser when the new file could not keep its owner or group:
// another user's file ("the new file cannot keep the file's owner nobody (65534): Operation
// not permitted; it may be replaced by its owner or root": the new file would be the
// process's, and the file taken from its owner), or a file of a group the process is not a
// member of ("the new file cannot keep the file's group users (100): Operation not
// permitted; it may be replaced by its owner as a member of users, or by root"), unless a
// new file takes that group from its folder (one with the set-group-id bit) or the group
// grants nothing beyond others: its bits are the others' bits, the file has no set-group-id
// bit and no access list (the system keeps one only where it names users or groups). Such
// a file's new one has the group the system gives it (the process's, or its folder's). An
// owner or group is named as the system names it, with its number, or by number alone
// where the system has no name for it. Nothing is opened, so a fifo never blocks.
std::string refusedTarget(const std::string& path, int& error);

// Writes every byte to fd, again after an interruption or a short write; false with
// errno set (EIO when the system writes nothing and gives no reason).
bool writeAll(int fd, const void* data, std::size_t size);
bool writeAll(int fd, const std::string& text);

// Where a replacement writes its new file, what it is told once that file is gone
// (renamed over the target or removed), and how the new file takes the old file's mode and
// access list.
struct Temporaries {
    // Makes a new file beside `path` (a name no file has, made exclusively and never
    // through a link) with the mode less the umask: its descriptor and its name in
    // `temporary`, or -1 with errno set.
    std::function<int(const char* path, mode_t mode, std::string& temporary)> create;
    // The new file has been renamed over the target or removed; may be empty.
    std::function<void(const std::string& temporary)> forget;
    // Gives the new file the old file's mode: 0, or -1 with errno set. Empty: ::fchmod.
    // A test hands in another to see the new file before its mode changes or to make the
    // change fail, as a file system that refuses it does.
    std::function<int(int fd, mode_t mode)> setMode = {};
    // Gives the new file the old file's access list, the bytes of its attribute
    // "system.posix_acl_access": 0, or -1 with errno set. Empty: ::fsetxattr. A test hands
    // in another to make it fail, as a file system that takes no list does.
    std::function<int(int fd, const std::string& list)> setAccessList = {};
};

// Makes "<path>.XXXXXX" (six letters or digits) as Temporaries::create says; a long file
// name is shortened for it, so that the new name fits wherever the name itself fits.
int createBeside(const char* path, mode_t mode, std::string& temporary);

// Temporaries made by createBeside, with nothing to forget.
Temporaries besideTemporaries();

// Replaces the file at `path` with one written whole: makes the new file through
// `temporaries`, has `write` write it, flushes it to the disk, renames it over `path` and
// flushes the folder, so that a power cut leaves the old or the new file whole. What
// refusedTarget refuses (a path with a zero byte, a symbolic link, anything that exists
// and is not a regular file, a file the process may not write or whose owner or group it
// could not keep) is refused before any file is made. The name `path` is replaced, not the
// file it named: another hard link to the old file keeps the old content. Over an existing
// file the new one is made readable by its owner alone (never more than the old file
// allows) and, before anything is written, given what gives the old file its access: its
// owner and group where they differ (a change of owner needs the superuser; a group that
// grants nothing beyond others, as refusedTarget says, gives way to the new file's), then
// its mode, best effort (a file system that refuses keeps the narrower mode), then its
// access list, or no list where the new file took one from its folder's default list and
// the old file has none. Once written, and before it is flushed and renamed, the new file
// takes the old file's whole mode again where the write cleared its set-user-id or
// set-group-id bit, as the system does for a process without the privilege to keep them.
// An owner, group or list the new file cannot take refuses the save with the system's
// errno and the reason as refusedTarget words it ("the new file cannot keep the file's
// owner nobody (65534): ...", "group users (100)"), or "the new file cannot keep the
// file's access list: " and the system's text: the old file stays as it was, with its
// owner, group, mode and list, so that a save never changes who may read or write the
// file. A new name gets 0666 less the umask and no list but its folder's default one.
// `write` returns false with errno set when it fails; a `write` that throws has the new
// file closed and removed before the exception goes on. True, or false with errno set and,
// when `reason` is given, the reason to report in it (the refusal's text, else the system's
// text for errno): the file at `path` is left as it was and the new file removed (and
// forgotten).
bool replaceFileWith(const std::string& path, const std::function<bool(int fd)>& write,
    const Temporaries& temporaries, std::string* reason = nullptr);

} // namespace filewrite
