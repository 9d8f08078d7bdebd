#pragma once

// The package description model: packages, graphs, outputs, inputs and the options applied to
// outputs when a package is opened.

#include <parvex/framework/channeluse.h>
#include <parvex/framework/graphdesc.h>
#include <parvex/framework/inputdesc.h>
#include <parvex/framework/outputdesc.h>
#include <parvex/framework/outputoptions.h>
#include <parvex/framework/packagedesc.h>
