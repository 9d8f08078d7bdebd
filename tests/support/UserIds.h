#pragma once

// Another user's ids, for tests of what a process that is not the superuser may do: taken for
// a scope as the effective ids of the whole test process (its real ids stay the superuser's, so
// that they can be given back), or given for good to a child process (RunProcess.h).

#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

struct UserIds {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups; // the supplementary groups, none when empty
};

// Gives the calling process, whose ids are the superuser's, the ids for good: false when the
// system refuses them.
inline bool becomeUser(const UserIds& ids)
{
    return ::setgroups(ids.groups.size(), ids.groups.data()) == 0 && ::setresgid(ids.gid, ids.gid, ids.gid) == 0 &&
           ::setresuid(ids.uid, ids.uid, ids.uid) == 0;
}

// The ids as the effective ids of every thread of the process (the C library sets them on
// all threads) until it is destroyed, which gives the superuser's back; needs the superuser.
// Without ids the process keeps its own.
class EffectiveIds {
public:
    explicit EffectiveIds(const std::optional<UserIds>& ids) : mUid(::geteuid()), mGid(::getegid())
    {
        if (!ids) {
            mTaken = true;
            mKept = true;
            return;
        }
        const int count = ::getgroups(0, nullptr);
        mGroups.resize(count > 0 ? count : 0);
        if (count > 0 && ::getgroups(count, mGroups.data()) != count)
            mGroups.clear();
        mTaken = ::setgroups(ids->groups.size(), ids->groups.data()) == 0 && ::setresgid(-1, ids->gid, -1) == 0 &&
                 ::setresuid(-1, ids->uid, -1) == 0;
    }
    ~EffectiveIds()
    {
        if (mKept)
            return;
        // A test process that could not be the superuser again would run the next tests as
        // another user: it stops at once instead.
        if (::setresuid(-1, mUid, -1) != 0 || ::setresgid(-1, mGid, -1) != 0 ||
            ::setgroups(mGroups.size(), mGroups.data()) != 0)
            std::abort();
    }
    EffectiveIds(const EffectiveIds&) = delete;
    EffectiveIds& operator=(const EffectiveIds&) = delete;

    // Whether the system gave the process the ids.
    bool taken() const { return mTaken; }

private:
    uid_t mUid;
    gid_t mGid;
    std::vector<gid_t> mGroups;
    bool mTaken = false;
    bool mKept = false; // no ids were given: nothing to give back
};
