#pragma once

#include "parvex/parvex_engine.h"
#include "parvex/parvex_linker.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace pvxtest {

std::vector<uint8_t> readFile(const std::string& path);
std::string samplePath(const std::string& name);  // a sample .pvxar of the build
std::string fixturePath(const std::string& name); // an archive fixture of the build

// ---- Linker ---------------------------------------------------------------------------

struct OpenedArchive
{
    uint32_t result = 0;
    std::vector<int> callbacks; // ids in call order
    std::string xml;
    std::vector<uint8_t> assembly;
};
OpenedArchive openArchive(const std::vector<uint8_t>& bytes);

struct Collision
{
    uint32_t type, previous, next;
    bool operator==(const Collision& other) const
    {
        return type == other.type && previous == other.previous && next == other.next;
    }
};

// Pushes the assembly once per state uid and selects every output of every push.
struct LinkResult
{
    std::vector<uint8_t> binary;
    std::vector<Collision> collisions;
};
LinkResult linkAll(const std::vector<uint8_t>& assembly, const std::vector<uint32_t>& stateUids);

// ---- Engine -----------------------------------------------------------------------------

// The engine functions the tests call, from the linked CPU engine or from a dlopen'ed library.
struct EngineApi
{
    decltype(&parvexGetCurrentVersionImpl) getVersion;
    decltype(&parvexContextInitImpl) contextInit;
    decltype(&parvexContextRelease) contextRelease;
    decltype(&parvexContextSetCallback) setCallback;
    decltype(&parvexContextTextureRelease) textureRelease;
    decltype(&parvexHandleInit) handleInit;
    decltype(&parvexHandleRelease) handleRelease;
    decltype(&parvexHandlePushOutputs) pushOutputs;
    decltype(&parvexHandleFlush) flush;
    decltype(&parvexHandleStart) start;
    decltype(&parvexHandleStop) stop;
    decltype(&parvexHandleGetOutputs) getOutputs;
    decltype(&parvexHandlePushSetInput) pushInput;
    decltype(&parvexHandleGetDesc) getDesc;
    decltype(&parvexHandleGetOutputDesc) getOutputDesc;
    decltype(&parvexHandleGetInputDesc) getInputDesc;
};
const EngineApi& cpuEngine();
// Looks every function up in a library handle; false when one is missing.
bool loadEngine(void* library, EngineApi& api);

struct Event
{
    enum class Kind { Output, Job, Lock, Unlock };
    Kind kind;
    uint32_t index;   // output index (Output) or input index (Lock, Unlock)
    uintptr_t user;   // job user value
    const void* record;
};

// One context with recording callbacks and one handle on an engine binary. Textures taken
// during the output callback are kept per output index and released at destruction.
class EngineHarness
{
public:
    explicit EngineHarness(const std::vector<uint8_t>& binary, const EngineApi& api = cpuEngine());
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    uint32_t inputIndex(uint32_t initialUid, uint32_t stateUid = 0) const;
    uint32_t outputIndex(uint32_t initialUid, uint32_t stateUid = 0) const;
    uint32_t pushInts(uint32_t index, uint32_t type, std::initializer_list<int32_t> values, uintptr_t user = 1);
    uint32_t pushFloats(uint32_t index, uint32_t type, std::initializer_list<float> values, uintptr_t user = 1);
    // Pushes one output job for the index, starts, and answers the newest texture of it.
    ParvexTexture_ render(uint32_t outputIndex);
    size_t count(Event::Kind kind) const;

    const EngineApi& api;
    ParvexContext_* context = nullptr;
    ParvexHandle_* handle = nullptr;
    std::vector<Event> events;
    std::map<uint32_t, std::vector<ParvexTexture_>> textures;
    bool takeTextures = true;
    std::function<void(const Event&)> onEvent; // runs inside the callback, after recording
};

// Bytes of pixel (x, y) of a texture.
std::vector<uint8_t> pixelAt(const ParvexTexture_& texture, uint32_t x, uint32_t y);

} // namespace pvxtest
