/*
 * Adds each fixed channel through one channel adder, marking it internal and giving its storage
 * type when the entry asks for them.
 */
#include "zolt/ZoltFixedChannels.h"

void addFixedChannels(zolt::ChannelAdder* addChan, const FixedChannel* channels, std::size_t count)
{
    CZtUser_AddChannel adder(addChan);
    for (std::size_t i = 0; i < count; ++i) {
        adder.NewChannel(channels[i].name, channels[i].type);
        if (channels[i].internal)
            adder.SetInternal();
        if (channels[i].storage)
            adder.SetStorage(channels[i].storage);
    }
}
