#pragma once
// What the scene and duplicate tests read of a scene: the probe value of an item's
// object channel, a full channel listing, and the output of the headless host's
// script commands.

#include <string>

#include "zolt/core/Host.h"

namespace sceneprobe {

// The hex text of the probe value in an object channel, through its Value interface;
// "(none)" when the channel holds no probe value.
std::string probeText(const zolt::Item& item, const std::string& channel);
// Sets the probe value's bytes from hex text; false when refused.
bool setProbe(const zolt::Item& item, const std::string& channel, const std::string& hex);

// Every item's channels with their definitions and values (object channels as their
// probe text), one channel a line.
std::string channelListing(zolt::Host& host, zolt::Scene& scene);

// Runs one "host." script line of the headless host and answers what it printed; rc
// receives its result.
std::string hostLine(zolt::Host& host, const std::string& line, ZtResult* rc = nullptr);

} // namespace sceneprobe
