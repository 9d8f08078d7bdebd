#pragma once

// The engine C interface as the framework's public headers use it: input type codes
// (ParvexInputType), the engine identifier (ParvexEngineIDEnum) and the device record
// (ParvexDevice_).

#include <parvex/parvex_engine.h>
