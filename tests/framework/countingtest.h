#pragma once

// A test fixture that runs every test on counting callbacks.

#include "countingcallbacks.h"

#include <gtest/gtest.h>

namespace ParvoraTest
{

// Installs counting callbacks for the length of each test; the suites' TearDown calls
// expectBlocksReturned to check what the test left behind.
class CountingTest : public ::testing::Test
{
protected:
    // Expects every block handed out to be freed again and every block to be aligned;
    // `blocks` names them in the failure message.
    void expectBlocksReturned(const char* blocks) const
    {
        EXPECT_EQ(mCallbacks.live(), 0u) << blocks << " blocks leaked";
        EXPECT_EQ(mCallbacks.misaligned(), 0u);
    }

    CountingCallbacks mCallbacks;
    ScopedCallbacks mInstall{mCallbacks};
};

} // namespace ParvoraTest
