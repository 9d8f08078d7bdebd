/*
 * Wraps the linker and engine C interfaces so tests can turn an archive into an engine binary, run
 * jobs on it and inspect what the engine reported. The linker helpers create a context and handle
 * for a single call, point the handle's user data at a local result object, and let the linker
 * callbacks fill that object while the push or link runs. EngineHarness creates one context,
 * registers recording callbacks before creating its handle, and then enters itself in a
 * mutex-guarded map from handle to harness. The engine callbacks receive only the handle, so they
 * use that map to find the harness whose events, textures and onEvent hook they update. Teardown
 * reverses this order: unregister, release the handle, release the kept textures, and release the
 * context last.
 */
#include "EngineHarness.h"

#include "pvx/format/Assembly.h"
#include "pvx/format/PixelFormat.h"

#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace pvxtest {

namespace {

// Callbacks receive only the engine handle: they find their harness here.
std::mutex gHarnessMutex;
// An entry exists only from the end of the constructor to the start of the destructor, so
// callbacks fired during handle init or release find no harness and are dropped.
std::map<const ParvexHandle_*, EngineHarness*> gHarnesses;

// The mutex is held only for the lookup; a handle that is not registered gives null.
EngineHarness* harnessOf(const ParvexHandle_* handle)
{
    std::lock_guard<std::mutex> lock(gHarnessMutex);
    auto found = gHarnesses.find(handle);
    return found == gHarnesses.end() ? nullptr : found->second;
}

// Steps run in a fixed order: the event is appended, then the texture is taken, then the hook
// runs, so onEvent already sees its own event at events.back() and its texture stored.
void record(ParvexHandle_* handle, const Event& event)
{
    EngineHarness* harness = harnessOf(handle);
    if (!harness)
        return;
    harness->events.push_back(event);
    if (event.kind == Event::Kind::Output && harness->takeTextures)
    {
        // Zero-initialized, so a fetch that fails leaves nothing to store.
        ParvexTexture_ texture{};
        // Fetches exactly one texture, for the index of the output that just completed. Only
        // successful fetches are kept, appended per index, so repeated renders of one output pile
        // up in call order.
        if (harness->api.getOutputs(handle, 0, event.index, 1, &texture) == Parvex_Success)
            harness->textures[event.index].push_back(texture);
    }
    if (harness->onEvent)
        harness->onEvent(event);
}

void onOutput(ParvexHandle_* handle, uint32_t index, uintptr_t user)
{
    record(handle, {Event::Kind::Output, index, user, nullptr});
}

void onJob(ParvexHandle_* handle, uintptr_t user) { record(handle, {Event::Kind::Job, 0, user, nullptr}); }

// The engine passes a pointer to the record pointer; the event stores the record it points at, and
// the last argument is not used.
void onLock(ParvexHandle_* handle, uintptr_t user, uint32_t input, const ParvexTextureInput_** recordPtr,
            const ParvexTextureInput_*)
{
    record(handle, {Event::Kind::Lock, input, user, *recordPtr});
}

void onUnlock(ParvexHandle_* handle, uintptr_t user, uint32_t input, const ParvexTextureInput_* recordPtr)
{
    record(handle, {Event::Kind::Unlock, input, user, recordPtr});
}

// Engine memory comes from the C allocator; the 64-bit sizes are narrowed to size_t.
void* onAllocate(uint64_t size, uint64_t alignment) { return std::aligned_alloc(size_t(alignment), size_t(size)); }
void onFree(void* pointer) { std::free(pointer); }

// Linker callbacks of the archive and link helpers: the handle's user data is the record.
void onXml(ParvexLinkerHandle_* handle, uint32_t, const char* xml)
{
    void* data = nullptr;
    // Valid only on handles set up by openArchive, whose user data is an OpenedArchive.
    parvexLinkerHandleGetUserData(handle, &data);
    auto* opened = static_cast<OpenedArchive*>(data);
    opened->callbacks.push_back(ParvexLinkerCallback_ArchiveXml);
    // A later XML callback overwrites this one, while the callbacks list keeps every call in
    // order.
    opened->xml = xml;
}

void onAssembly(ParvexLinkerHandle_* handle, uint32_t, const void* bytes, uint64_t size)
{
    void* data = nullptr;
    parvexLinkerHandleGetUserData(handle, &data);
    auto* opened = static_cast<OpenedArchive*>(data);
    opened->callbacks.push_back(ParvexLinkerCallback_ArchiveAssembly);
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // The bytes are copied into the record, and a second assembly callback replaces the first.
    opened->assembly.assign(begin, begin + size);
}

void onCollision(ParvexLinkerHandle_* handle, uint32_t type, uint32_t previous, uint32_t next)
{
    void* data = nullptr;
    parvexLinkerHandleGetUserData(handle, &data);
    // The user data here is the collisions vector of the LinkResult set up by linkAll.
    static_cast<std::vector<Collision>*>(data)->push_back({type, previous, next});
}

// These casts erase the signature, so the engine must call each function with the signature that
// matches the callback id it was registered under.
template <typename Fn> ParvexCallbackFn engineCallback(Fn fn) { return reinterpret_cast<ParvexCallbackFn>(fn); }
template <typename Fn> ParvexLinkerCallbackFn linkerCallback(Fn fn)
{
    return reinterpret_cast<ParvexLinkerCallbackFn>(fn);
}

} // namespace

// Reads the whole file as raw bytes and throws when it cannot be opened; an empty file gives an
// empty vector.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    return {text.begin(), text.end()};
}

std::string samplePath(const std::string& name) { return std::string(PARVEX_SAMPLES_DIR) + "/" + name; }
std::string fixturePath(const std::string& name) { return std::string(PARVEX_FIXTURES_DIR) + "/" + name; }

// The handle and context exist only for this call. The address of the local record is the handle's
// user data, so it must stay in place until the handle is released, which happens before the
// return. The push status goes into result for the caller to check, and nothing here throws on
// failure.
OpenedArchive openArchive(const std::vector<uint8_t>& bytes)
{
    OpenedArchive opened;
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, 0);
    parvexLinkerContextSetCallback(context, ParvexLinkerCallback_ArchiveXml, linkerCallback(&onXml));
    parvexLinkerContextSetCallback(context, ParvexLinkerCallback_ArchiveAssembly, linkerCallback(&onAssembly));
    parvexLinkerHandleInit(&handle, context);
    parvexLinkerHandleSetUserData(handle, &opened);
    opened.result = parvexLinkerHandlePushAssemblyMemory(handle, bytes.data(), bytes.size());
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return opened;
}

// Pushes the same assembly once for each state uid. A later push can clash with uids an earlier
// push already took; the linker reports each rename through the collision callback into
// result.collisions, and those renames decide which uids are selected.
LinkResult linkAll(const std::vector<uint8_t>& assembly, const std::vector<uint32_t>& stateUids)
{
    LinkResult result;
    ParvexLinkerContext_* context = nullptr;
    ParvexLinkerHandle_* handle = nullptr;
    parvexLinkerContextInit(&context, PARVEX_LINKER_API_VERSION, ParvexEngineId_Cpu);
    parvexLinkerContextSetCallback(context, ParvexLinkerCallback_UidCollision, linkerCallback(&onCollision));
    parvexLinkerHandleInit(&handle, context);
    parvexLinkerHandleSetUserData(handle, &result.collisions);
    // A new session has to be opened before any push or output selection.
    parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_NewSession, 0);
    // Parsing the assembly locally gives the list of output uids as they appear in the archive.
    pvx::format::Assembly parsed;
    if (!pvx::format::readAssembly(assembly.data(), assembly.size(), parsed))
        throw std::runtime_error("assembly does not parse");
    for (uint32_t state : stateUids)
    {
        // Marks where this push's collisions start, so renames reported by earlier pushes are not
        // applied to this one.
        size_t before = result.collisions.size();
        ParvexLinkerAssembly_ record{0, 0, assembly.data(), assembly.size(), state, 0};
        if (parvexLinkerHandlePushAssemblyEx(handle, &record) != ParvexLinker_Success)
            throw std::runtime_error("assembly push failed");
        // Select each output of this push under the uid it has now.
        for (const pvx::format::AssemblyOutput& output : parsed.outputs)
        {
            uint32_t uid = output.uid;
            // Renames are applied in the order they were reported, so a chain works. Example:
            // output 2003 renamed 2003→2010 and then 2010→2011 is selected as 2011; with no
            // collision it is selected as 2003.
            for (size_t i = before; i < result.collisions.size(); ++i)
                if (result.collisions[i].type == ParvexLinkerCollision_Output && result.collisions[i].previous == uid)
                    uid = result.collisions[i].next;
            if (parvexLinkerHandleSelectOutputs(handle, ParvexLinkerSelect_Output, uid) != ParvexLinker_Success)
                throw std::runtime_error("output selection failed");
        }
    }
    const void* data = nullptr;
    uint64_t size = 0;
    // The link status is not checked; a size of 0 gives an empty binary. The bytes are copied
    // before the handle is released.
    parvexLinkerHandleLink(handle, &data, &size);
    const uint8_t* begin = static_cast<const uint8_t*>(data);
    result.binary.assign(begin, begin + size);
    parvexLinkerHandleRelease(handle);
    parvexLinkerContextRelease(context);
    return result;
}

// Built once on first use. The initializer order must match the field order of EngineApi.
const EngineApi& cpuEngine()
{
    static const EngineApi api = {
        &parvexGetCurrentVersionImpl, &parvexContextInitImpl,    &parvexContextRelease,
        &parvexContextSetCallback,    &parvexContextTextureRelease, &parvexHandleInit,
        &parvexHandleRelease,         &parvexHandlePushOutputs,  &parvexHandleFlush,
        &parvexHandleStart,           &parvexHandleStop,         &parvexHandleGetOutputs,
        &parvexHandlePushSetInput,    &parvexHandleGetDesc,      &parvexHandleGetOutputDesc,
        &parvexHandleGetInputDesc,
    };
    return api;
}

// Resolves each exported name in turn. The && chain stops at the first missing symbol and returns
// false, leaving the remaining fields as they were.
bool loadEngine(void* library, EngineApi& api)
{
    auto find = [library](auto& pointer, const char* name) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(library, name));
        return pointer != nullptr;
    };
    return find(api.getVersion, "parvexGetCurrentVersionImpl") && find(api.contextInit, "parvexContextInitImpl") &&
           find(api.contextRelease, "parvexContextRelease") && find(api.setCallback, "parvexContextSetCallback") &&
           find(api.textureRelease, "parvexContextTextureRelease") && find(api.handleInit, "parvexHandleInit") &&
           find(api.handleRelease, "parvexHandleRelease") && find(api.pushOutputs, "parvexHandlePushOutputs") &&
           find(api.flush, "parvexHandleFlush") && find(api.start, "parvexHandleStart") &&
           find(api.stop, "parvexHandleStop") && find(api.getOutputs, "parvexHandleGetOutputs") &&
           find(api.pushInput, "parvexHandlePushSetInput") && find(api.getDesc, "parvexHandleGetDesc") &&
           find(api.getOutputDesc, "parvexHandleGetOutputDesc") && find(api.getInputDesc, "parvexHandleGetInputDesc");
}

// Only a reference to the api table is stored, so the caller's EngineApi must outlive the harness.
EngineHarness::EngineHarness(const std::vector<uint8_t>& binary, const EngineApi& engineApi) : api(engineApi)
{
    if (api.contextInit(&context, nullptr, PARVEX_ENGINE_INTERFACE_VERSION, ParvexEngineID_SystemMemory) !=
        Parvex_Success)
        throw std::runtime_error("context init failed");
    // Every callback is set before handleInit, so any the engine fires during init are already
    // wired; they are still dropped because registration comes last.
    api.setCallback(context, ParvexCallback_OutputCompleted, engineCallback(&onOutput));
    api.setCallback(context, ParvexCallback_JobCompleted, engineCallback(&onJob));
    api.setCallback(context, ParvexCallback_InputImageLock, engineCallback(&onLock));
    api.setCallback(context, ParvexCallback_InputImageUnlock, engineCallback(&onUnlock));
    api.setCallback(context, ParvexCallback_Allocate, engineCallback(&onAllocate));
    api.setCallback(context, ParvexCallback_Free, engineCallback(&onFree));
    ParvexHardResources_ resources{};
    // The same value is used as both the budget and the maximum.
    resources.memoryBudget = resources.memoryBudgetMax = 0x20004000ull;
    if (api.handleInit(&handle, context, binary.data(), binary.size(), &resources) != Parvex_Success)
        throw std::runtime_error("handle init failed");
    std::lock_guard<std::mutex> lock(gHarnessMutex);
    gHarnesses[handle] = this;
}

// Unregistering first makes callbacks during release no-ops. Textures are released after the
// handle but before the context, because releasing a texture needs the context.
EngineHarness::~EngineHarness()
{
    {
        std::lock_guard<std::mutex> lock(gHarnessMutex);
        gHarnesses.erase(handle);
    }
    api.handleRelease(handle);
    for (auto& perOutput : textures)
        for (ParvexTexture_& texture : perOutput.second)
            api.textureRelease(context, &texture);
    api.contextRelease(context);
}

// Scans the input descriptors linearly and returns the first match. A stateUid of 0 matches any
// state, so when two states share an initial uid the lower index wins. Throws when nothing
// matches.
uint32_t EngineHarness::inputIndex(uint32_t initialUid, uint32_t stateUid) const
{
    ParvexHandleDesc_ desc{};
    api.getDesc(handle, &desc);
    for (uint32_t i = 0; i < desc.inputsCount; ++i)
    {
        ParvexInputDesc_ input{};
        api.getInputDesc(handle, i, &input);
        if (input.initialUid == initialUid && (stateUid == 0 || input.stateUid == stateUid))
            return i;
    }
    throw std::runtime_error("no input " + std::to_string(initialUid));
}

// Matches the same way as inputIndex, over the output descriptors.
uint32_t EngineHarness::outputIndex(uint32_t initialUid, uint32_t stateUid) const
{
    ParvexHandleDesc_ desc{};
    api.getDesc(handle, &desc);
    for (uint32_t i = 0; i < desc.outputsCount; ++i)
    {
        ParvexOutputDesc_ output{};
        api.getOutputDesc(handle, i, &output);
        if (output.initialUid == initialUid && (stateUid == 0 || output.stateUid == stateUid))
            return i;
    }
    throw std::runtime_error("no output " + std::to_string(initialUid));
}

// The values fill the front of a four-word buffer and the rest stays zero, so {1, 1} is sent as 1,
// 1, 0, 0. Flags are 0, so this is a real queued push, not a hint; the engine's status is
// returned.
uint32_t EngineHarness::pushInts(uint32_t index, uint32_t type, std::initializer_list<int32_t> values, uintptr_t user)
{
    int32_t raw[4] = {};
    std::copy(values.begin(), values.end(), raw);
    return api.pushInput(handle, 0, index, type, raw, user);
}

uint32_t EngineHarness::pushFloats(uint32_t index, uint32_t type, std::initializer_list<float> values, uintptr_t user)
{
    float raw[4] = {};
    std::copy(values.begin(), values.end(), raw);
    return api.pushInput(handle, 0, index, type, raw, user);
}

// Each render queues a one-output job with user value 1 and runs the whole queue at once; the
// Start status is ignored. If no texture was ever stored for the index, it throws, and otherwise
// it returns the last one stored, even when this run stored none. The harness still owns the
// returned texture.
ParvexTexture_ EngineHarness::render(uint32_t outputIndex)
{
    api.pushOutputs(handle, 0, &outputIndex, 1, 1);
    api.start(handle, 0);
    // operator[] creates an empty list for an index that has never been seen.
    const std::vector<ParvexTexture_>& made = textures[outputIndex];
    if (made.empty())
        throw std::runtime_error("no texture for output " + std::to_string(outputIndex));
    return made.back();
}

size_t EngineHarness::count(Event::Kind kind) const
{
    size_t n = 0;
    for (const Event& event : events)
        n += event.kind == kind;
    return n;
}

// Assumes tightly packed rows. Example: with 4 bytes per pixel and a width of 2, pixel (1, 0)
// starts at (0 * 2 + 1) * 4 = 4, and pixel (0, 1) starts at (1 * 2 + 0) * 4 = 8.
std::vector<uint8_t> pixelAt(const ParvexTexture_& texture, uint32_t x, uint32_t y)
{
    uint32_t bytes = pvx::format::bytesPerPixel(texture.format);
    const uint8_t* start = static_cast<const uint8_t*>(texture.pixels) + (size_t(y) * texture.width + x) * bytes;
    return {start, start + bytes};
}

} // namespace pvxtest
