#pragma once
// The fixed channels an item package adds to every item of its type.

#include <cstddef>

#include "zolt/sdk.h"

struct FixedChannel {
    const char* name;
    const char* type;
    bool internal; // hidden from users
    const char* storage = nullptr; // storage type of an object channel: the value server its value is made from
};

// Adds the channels in the order given.
void addFixedChannels(zolt::ChannelAdder* addChan, const FixedChannel* channels, std::size_t count);

template <std::size_t N>
void addFixedChannels(zolt::ChannelAdder* addChan, const FixedChannel (&channels)[N])
{
    addFixedChannels(addChan, channels, N);
}
