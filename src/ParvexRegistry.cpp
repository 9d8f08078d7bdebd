// The registry's core: creation, loading archives into entries, synchronous rendering,
// the render callbacks and the automatic export.

#include "ParvexRegistry.h"

#include <new>
#include <sstream>

#include <parvex/framework/outputoptions.h>

#include "OutputColourSpace.h"
#include "ParvexHelpers.h"
#include "ParvexLog.h"
#include "ReducedResult.h"
#include "zolt/ZoltEngineSelection.h"
#include "zolt/ZoltOutputHelpers.h"
#include "zolt/ZoltBake.h"
#include "zolt/ZoltTempFiles.h"
#include "zolt/sdk/CZtUser_ChannelRead.h"

ParvexRegistry* ParvexRegistry::singleton = nullptr;

// ---- keys and predicates ---------------------------------------------------------

std::string uintToString(unsigned int value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

std::string getButtonIndex(const std::string& key, unsigned int graphIndex, const std::string& identifier)
{
    return key + ">" + uintToString(graphIndex) + ">" + identifier;
}

template <>
bool HasIdentifier<Parvora::InputInstanceBase*>::operator()(Parvora::InputInstanceBase* const& input) const
{
    return input && input->mDesc.mIdentifier == mIdentifier;
}

template <>
bool HasIdentifier<Parvora::OutputInstance*>::operator()(Parvora::OutputInstance* const& output) const
{
    return output && output->mDesc.mIdentifier == mIdentifier;
}

Parvora::InputInstanceBase* findInputByIdentifier(const Parvora::GraphInstance& graph, const std::string& identifier)
{
    HasIdentifier<Parvora::InputInstanceBase*> matches(identifier);
    for (const Parvora::InputInstancePtr& input : graph.getInputs())
        if (matches(input.get()))
            return input.get();
    return nullptr;
}

Parvora::OutputInstance* findOutputByIdentifier(const Parvora::GraphInstance& graph, const std::string& identifier)
{
    HasIdentifier<Parvora::OutputInstance*> matches(identifier);
    for (const Parvora::OutputInstancePtr& output : graph.getOutputs())
        if (matches(output.get()))
            return output.get();
    return nullptr;
}

// ---- output user data ------------------------------------------------------------

ParvexOutputUserData::ParvexOutputUserData(ParvexEntry* entry)
    : mGraphIndex(-1), mEntry(entry), mTempPath(GetTempName("tga")), mRegistryUpdate(false),
      mSRGB(false)
{
}

ParvexOutputUserData::~ParvexOutputUserData()
{
    if (!mTempPath.empty())
        DeleteTempFile(mTempPath.c_str());
}

ParvexOutputUserData* ParvexOutputUserData::get(const Parvora::OutputInstance* output)
{
    return output ? reinterpret_cast<ParvexOutputUserData*>(output->mUserData) : nullptr;
}

// ---- entries ---------------------------------------------------------------------

ParvexEntry::ParvexEntry() : mGraphIndex(0), mAutoExport(false)
{
}

ParvexEntry::~ParvexEntry()
{
    // The outputs lose the address of their user data before it goes.
    for (const auto& graph : mGraphInstances)
        for (const Parvora::OutputInstancePtr& output : graph->getOutputs())
            output->mUserData = 0;
}

void ParvexEntry::init(const ParvexGraphInstances& instances, CZtUser_Item& item)
{
    if (&instances != &mGraphInstances)
        mGraphInstances = instances;
    mItem = item;
    for (const auto& graph : mGraphInstances) {
        for (const Parvora::OutputInstancePtr& output : graph->getOutputs()) {
            // User data lives in framework memory, like every object a framework pointer owns.
            void* block = Parvora::alignedMalloc(sizeof(ParvexOutputUserData), 16);
            if (!block)
                throw std::bad_alloc();
            ParvexOutputUserData* data;
            try {
                data = new (block) ParvexOutputUserData(this);
            } catch (...) {
                Parvora::alignedFree(block);
                throw;
            }
            mOutputUserData.emplace_back(data);
            output->mUserData = reinterpret_cast<std::size_t>(data);
            // The colour space its clip gets by the output's channel use, until a clip says otherwise.
            setOutputColourSpace(*output, isSRGBChannelUse(output->mDesc.mChannelUse));
        }
    }
    CZtUser_ChannelRead reader;
    mAutoExport = reader.from(item) && reader.IValue(item, "Autoexport.Enabled") > 0;
}

Parvora::GraphInstance* ParvexEntry::getCurrentParvex()
{
    return mGraphIndex < mGraphInstances.size() ? mGraphInstances[mGraphIndex].get() : nullptr;
}

bool ParvexEntry::takeImage(Parvora::OutputInstance& output, CZtUser_Image& image)
{
    const ParvexOutputUserData* data = ParvexOutputUserData::get(&output);
    if (!data)
        return false;
    bool otherColourSpace = false;
    const bool taken =
        mTextureStore.getResolvedTexture(&output, image, data->mSRGB, imageWithoutAlpha(output), &otherColourSpace);
    // The change of colour space flagged the output already; flagging it again makes sure
    // that the next render brings its image, whatever ran since.
    if (otherColourSpace)
        output.flagAsDirty();
    return taken;
}

// ---- render callbacks ------------------------------------------------------------

void ParvexRegistry::RenderCallbacks::outputComputed(unsigned int, unsigned long, const Parvora::GraphInstance*,
                                                     Parvora::OutputInstance* output)
{
    onOutputComputed(output);
}

void ParvexRegistry::RenderCallbacks::outputComputed(unsigned int, const Parvora::GraphInstance*,
                                                     Parvora::OutputInstance* output)
{
    onOutputComputed(output);
}

void ParvexRegistry::RenderCallbacks::onOutputComputed(Parvora::OutputInstance* output)
{
    ParvexOutputUserData* data = ParvexOutputUserData::get(output);
    if (!data || !data->mEntry)
        return;
    // A 16-bit result waits as the 8-bit image it becomes, and its texture goes back to the
    // engine now rather than when the clip takes the image. It waits with the colour space it
    // was made for: a clip of another colour space by then does not take it.
    ArrivedResult arrived = reduceOnArrival(output->grabResult(), data->mSRGB, imageWithoutAlpha(*output));
    if (arrived.result)
        data->mEntry->mTextureStore.addUnresolvedTexture(output, arrived.result.release(), arrived.colourSpace);
}

void ParvexRegistry::RenderCallbacks::runFailed(unsigned int, unsigned long, const char* reason)
{
    ParvexLog().Error(std::string("the render failed: ") + (reason ? reason : ""), "ParvexRegistry::render");
}

// ---- the registry ----------------------------------------------------------------

ParvexRegistry::ParvexRegistry() : mRenderer(Parvora::RenderOptions(), nullptr)
{
    mRenderer.setRenderCallbacks(&mCallbacks);
}

ParvexRegistry::~ParvexRegistry()
{
    // The entries go while the renderer that computed their outputs still runs; the
    // renderer then joins its thread as the last member to go.
    mEntries.clear();
}

void ParvexRegistry::destroyInstance()
{
    ParvexRegistry* registry = singleton;
    singleton = nullptr;
    delete registry;
}

ParvexRegistry* ParvexRegistry::getInstance()
{
    if (singleton)
        return singleton;
    singleton = new ParvexRegistry();
    // The engine selection finds the registry in place when it hands over the library.
    initParvexEngine();
    return singleton;
}

ParvexEntry* ParvexRegistry::findEntry(const std::string& key)
{
    auto it = mEntries.find(key);
    return it == mEntries.end() ? nullptr : &it->second;
}

int ParvexRegistry::addParvex(CZtUser_Item& item, const std::string& key, const std::string& path,
                              std::string* unreadable)
{
    if (holdsZeroByte(path))
        return LoadPathRefused;
    std::string reason;
    std::vector<unsigned char> data = readPvxarDataFromFile(path, reason);
    if (data.empty()) {
        if (unreadable)
            *unreadable = reason;
        return LoadUnreadable;
    }
    return addParvexFromData(item, key, data);
}

int ParvexRegistry::addParvexFromData(CZtUser_Item& item, const std::string& key,
                                      const std::vector<unsigned char>& data)
{
    auto package = std::make_unique<Parvora::PackageDesc>(data.data(), data.size(), Parvora::OutputOptions());
    if (!package->isValid())
        return LoadNoGraph;

    auto found = mEntries.find(key);
    if (found != mEntries.end()) {
        ParvexEntry& entry = found->second;
        if (entry.mGraphInstances.empty()) {
            mEntries.erase(found);
        } else {
            // The same label at the current graph index is taken as the same material.
            const unsigned index = entry.mGraphIndex;
            const auto& graphs = package->getGraphs();
            Parvora::GraphInstance* current = entry.getCurrentParvex();
            if (current && index < graphs.size() && graphs[index].mLabel == current->mDesc->mLabel)
                return LoadSameMaterial;
            return LoadOtherMaterial;
        }
    }

    ParvexGraphInstances instances;
    Parvora::instantiate(instances, *package);
    ParvexEntry& entry = mEntries.try_emplace(key).first->second;
    entry.mPackage = std::move(package);
    entry.init(instances, item);
    render(entry);
    return LoadAdded;
}

bool ParvexRegistry::removeParvex(const std::string& key)
{
    if (!key.empty() && key == mParvexName) {
        mIdentity.clear();
        mParvexName.clear();
    }
    return mEntries.erase(key) == 0;
}

void ParvexRegistry::render(ParvexEntry& entry)
{
    mRenderer.push(entry.mGraphInstances);
    mRenderer.run(0, 0);
    doAutomaticExportIfEnabled(entry);
}

void ParvexRegistry::render(std::string key)
{
    if (ParvexEntry* entry = findEntry(key))
        render(*entry);
}

Parvora::GraphInstance* ParvexRegistry::getParvexFromName(const std::string& key)
{
    ParvexEntry* entry = findEntry(key);
    return entry ? entry->getCurrentParvex() : nullptr;
}

const ParvexGraphInstances& ParvexRegistry::getAllInstancesFromName(const std::string& key)
{
    static const ParvexGraphInstances none;
    ParvexEntry* entry = findEntry(key);
    return entry ? entry->mGraphInstances : none;
}

unsigned int ParvexRegistry::getGraphIndexFromName(const std::string& key)
{
    ParvexEntry* entry = findEntry(key);
    return entry ? entry->mGraphIndex : 0;
}

void ParvexRegistry::setGraphIndexFromName(const std::string& key, unsigned int index)
{
    if (ParvexEntry* entry = findEntry(key))
        entry->mGraphIndex = index;
}

const std::string& ParvexRegistry::getIdentity()
{
    return mIdentity;
}

void ParvexRegistry::storeIdentity(const std::string& identity)
{
    mIdentity = identity;
}

const std::string& ParvexRegistry::getParvexName()
{
    return mParvexName;
}

void ParvexRegistry::storeParvexName(const std::string& key)
{
    mParvexName = key;
}

EngineVersionInfo ParvexRegistry::engineVersion()
{
    return mRenderer.getCurrentVersion();
}

bool ParvexRegistry::isGPU()
{
    const std::uint32_t id = engineVersion().engineId;
    return id == 1 || id == 7;
}

bool ParvexRegistry::switchEngineLibrary(void* library)
{
    return mRenderer.switchEngineLibrary(library);
}

// ---- automatic export ------------------------------------------------------------

void ParvexRegistry::checkAutomaticExport(CZtUser_Item item)
{
    CZtUser_ChannelRead reader;
    std::string key;
    if (!reader.from(item) || !reader.GetString(item, "pvxName", key))
        return;
    ParvexEntry* entry = findEntry(key);
    if (!entry)
        return;
    const bool on = reader.IValue(item, "Autoexport.Enabled") > 0;
    if (on == entry->mAutoExport)
        return;
    entry->mAutoExport = on;
    if (!on)
        return;
    // The outputs are exported in their clips' colour spaces, also when the switch is
    // followed before the material item evaluates (a scene just loaded).
    followClipColourSpaces(item, key);
    for (const auto& stored : entry->mOutputs)
        stored.second->flagAsDirty();
    render(*entry);
}

void ParvexRegistry::doAutomaticExportIfEnabled(ParvexEntry& entry)
{
    if (!entry.mAutoExport)
        return;
    for (const auto& stored : entry.mOutputs)
        doAutomaticExport(entry, stored.second);
}

void ParvexRegistry::doAutomaticExportIfEnabled(CZtUser_Item item)
{
    CZtUser_ChannelRead reader;
    std::string key;
    if (!reader.from(item) || !reader.GetString(item, "pvxName", key))
        return;
    if (ParvexEntry* entry = findEntry(key))
        doAutomaticExportIfEnabled(*entry);
}

void ParvexRegistry::doAutomaticExport(ParvexEntry& entry, Parvora::OutputInstance* output)
{
    ParvexOutputUserData* data = ParvexOutputUserData::get(output);
    // Without a temporary file there is nowhere to export to; a name that anything but
    // our own file holds now is never written through.
    if (!data || !ReclaimTempFile(data->mTempPath))
        return;
    // The image is already in its clip's colour space: it is written as it is.
    CZtUser_Image image;
    if (entry.takeImage(*output, image))
        BakeImageToTarga(image, data->mTempPath, false);
}
