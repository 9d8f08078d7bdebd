#pragma once
// The plug-in's central state: one registry per process holding one entry per material
// item, keyed by the item's "pvxName". It loads archives into entries, renders them
// synchronously, receives each computed output on the render thread and keeps it for the
// host, exports activated outputs after each render while automatic export is on, and
// operates on an entry's activated outputs and input tweaks.
//
// The registry holds no lock: its operations must not run concurrently, and the first
// getInstance must not race with another call.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/outputinstance.h>
#include <parvex/framework/packagedesc.h>
#include <parvex/framework/rendercallbacks.h>
#include <parvex/framework/renderer.h>

#include "ParvexTextureStore.h"
#include "ParvexTweak.h"
#include "zolt/sdk/CZtUser_Image.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/sdk/CZtUser_Scene.h"

class ParvexEntry;

using ParvexGraphInstances = Parvora::vector<Parvora::shared_ptr<Parvora::GraphInstance>>;

// The plug-in's data of one output instance; its address is the output's user value.
class ParvexOutputUserData {
public:
    // Takes a new temporary Targa path for the automatic export.
    explicit ParvexOutputUserData(ParvexEntry* entry);
    ParvexOutputUserData(const ParvexOutputUserData&) = delete;
    ParvexOutputUserData& operator=(const ParvexOutputUserData&) = delete;
    // Removes the temporary file.
    ~ParvexOutputUserData();

    // The user data an output instance carries; null when none.
    static ParvexOutputUserData* get(const Parvora::OutputInstance* output);

    // Graph index under which the output was last activated or toggled; -1 until then.
    int mGraphIndex;
    // The entry that owns this user data (and whose texture store holds the results).
    ParvexEntry* mEntry;
    // Temporary Targa path of the automatic export; empty when none could be made.
    std::string mTempPath;
    // True: the next setOutputToggleState applies the host's toggle.
    bool mRegistryUpdate;
    // Identity of the output's image-map item.
    std::string mMapName;
    // The output's clip holds sRGB values: its image is the engine's linear values encoded
    // once with the sRGB curve. Set by setOutputColourSpace (from the channel use, then from
    // the clip's "colorspace").
    bool mSRGB;
};

// The registry's record of one material item.
class ParvexEntry {
public:
    ParvexEntry();
    ParvexEntry(const ParvexEntry&) = delete;
    ParvexEntry& operator=(const ParvexEntry&) = delete;
    ~ParvexEntry();

    // Takes the graph instances and the item, gives every output instance its user data
    // and reads the item's "Autoexport.Enabled".
    void init(const ParvexGraphInstances& instances, CZtUser_Item& item);
    // The graph instance at mGraphIndex, null when out of range.
    Parvora::GraphInstance* getCurrentParvex();
    // The output's newest image in its clip's colour space (ParvexTextureStore::
    // getResolvedTexture): when what the store holds was made for the other colour space,
    // the output is flagged to be computed again. False, image untouched, when there is none.
    bool takeImage(Parvora::OutputInstance& output, CZtUser_Image& image);

    // Members go in reverse order: user data, texture store and tweaks before the graph
    // instances they refer to, and the graph instances before the package they come from.
    // The entry owns its package, so that a removed entry leaves nothing behind.
    std::unique_ptr<Parvora::PackageDesc> mPackage;
    ParvexGraphInstances mGraphInstances;
    CZtUser_Item mItem;
    unsigned int mGraphIndex;
    // Activated outputs by output key; not owned.
    std::map<std::string, Parvora::OutputInstance*> mOutputs;
    // Input tweaks by tweak key; owned.
    std::map<std::string, std::unique_ptr<TweakBase>> mTweaks;
    ParvexTextureStore mTextureStore;
    bool mAutoExport;
    std::vector<Parvora::shared_ptr<ParvexOutputUserData>> mOutputUserData;
};

// Matches an input or output instance by its description's identifier.
template <class T>
struct HasIdentifier {
    explicit HasIdentifier(const std::string& identifier) : mIdentifier(identifier) {}
    bool operator()(const T& object) const;

    std::string mIdentifier;
};

template <>
bool HasIdentifier<Parvora::InputInstanceBase*>::operator()(Parvora::InputInstanceBase* const& input) const;
template <>
bool HasIdentifier<Parvora::OutputInstance*>::operator()(Parvora::OutputInstance* const& output) const;

// The first input (output) of a graph instance with that identifier, or null.
Parvora::InputInstanceBase* findInputByIdentifier(const Parvora::GraphInstance& graph, const std::string& identifier);
Parvora::OutputInstance* findOutputByIdentifier(const Parvora::GraphInstance& graph, const std::string& identifier);

// A value in decimal, as a stream writes an unsigned number.
std::string uintToString(unsigned int value);
// The key of an output or tweak: entry key, ">", graph index in decimal, ">", identifier.
std::string getButtonIndex(const std::string& key, unsigned int graphIndex, const std::string& identifier);

class ParvexRegistry {
public:
    // Hands each computed output to its entry's texture store (render thread).
    class RenderCallbacks : public Parvora::RenderCallbacks {
    public:
        void outputComputed(unsigned int runUid, unsigned long runUserData, const Parvora::GraphInstance* graph,
                            Parvora::OutputInstance* output) override;
        void outputComputed(unsigned int runUid, const Parvora::GraphInstance* graph,
                            Parvora::OutputInstance* output) override;
        static void onOutputComputed(Parvora::OutputInstance* output);
        // A run that failed on the render thread: its outputs stay dirty for the next render,
        // and the failure goes to the log so that the user learns why an image did not change.
        void runFailed(unsigned int runUid, unsigned long runUserData, const char* reason) override;
    };

    // The one registry; the first call makes it and then chooses the engine once.
    static ParvexRegistry* getInstance();
    // Destroys the registry when there is one (the module's unload): every entry with its
    // temporary files, then the renderer, whose render thread and engine workers are
    // joined. A later getInstance makes a new registry.
    static void destroyInstance();

    ParvexRegistry(const ParvexRegistry&) = delete;
    ParvexRegistry& operator=(const ParvexRegistry&) = delete;

    // Load result codes of addParvex and addParvexFromData.
    enum LoadResult {
        LoadAdded = 0,
        LoadSameMaterial = 2,
        LoadUnreadable = 4,
        LoadOtherMaterial = 10,
        LoadNoGraph = 16,
        LoadPathRefused = 18, // the path holds a zero byte: it names no file
    };

    // Reads the archive file whole (readPvxarDataFromFile) and registers it under the key
    // (result codes above); when the file cannot be read, `unreadable` (if given) gets why.
    int addParvex(CZtUser_Item& item, const std::string& key, const std::string& path,
                  std::string* unreadable = nullptr);
    int addParvexFromData(CZtUser_Item& item, const std::string& key, const std::vector<unsigned char>& data);
    // Erases the entry under the key; true when there was none. When its item's form was
    // built last, the registry forgets that item, so that a later item of the same
    // identity and key (another scene numbers its items anew) counts as another item.
    bool removeParvex(const std::string& key);

    // Renders every graph instance of the entry synchronously, then runs its automatic
    // export when it is on.
    void render(ParvexEntry& entry);
    void render(std::string key);

    Parvora::GraphInstance* getParvexFromName(const std::string& key);
    const ParvexGraphInstances& getAllInstancesFromName(const std::string& key);
    unsigned int getGraphIndexFromName(const std::string& key);
    void setGraphIndexFromName(const std::string& key, unsigned int index);

    // The identity and key of the item whose form was built last; empty when none.
    const std::string& getIdentity();
    void storeIdentity(const std::string& identity);
    const std::string& getParvexName();
    void storeParvexName(const std::string& key);

    EngineVersionInfo engineVersion();
    // True when the engine in use reports the engine id 1 or 7.
    bool isGPU();
    // Hands an engine library (null: the linked CPU engine) to the renderer.
    bool switchEngineLibrary(void* library);

    // Follows the item's "Autoexport.Enabled"; turning it on makes the activated outputs
    // follow their clips' colour spaces, renders them again and exports them.
    void checkAutomaticExport(CZtUser_Item item);
    void doAutomaticExportIfEnabled(ParvexEntry& entry);
    void doAutomaticExportIfEnabled(CZtUser_Item item);
    // Saves the output's newest image to its temporary Targa path (main thread only).
    void doAutomaticExport(ParvexEntry& entry, Parvora::OutputInstance* output);

    // Activated outputs.
    // Stores the output of the current graph as activated; it follows the colour space of
    // a clip the material item shows for it, and while automatic export is on its result
    // is exported at once unless it waits for a render. -1 when there is no such output.
    int activateOutput(std::string key, std::string identifier);
    void setOutputToggleState(std::string key, unsigned int graphIndex, std::string identifier, int state);
    void turnOffRegistryUpdate(const std::string& key, const std::string& outputKey);
    void SetMapName(const std::string& key, const std::string& outputKey, const std::string& mapName);
    std::string GetMapName(const std::string& key, const std::string& outputKey);
    Parvora::OutputInstance* getOutputFromName(const std::string& key, unsigned int graphIndex,
                                               const std::string& identifier);
    std::map<std::string, Parvora::OutputInstance*> getOutputsFromParvex(const std::string& key);
    std::string locateOutput(const std::string& mapName, bool erase);
    // The same among the entries whose material item lies in the scene: image-map
    // identities are unique only within one scene.
    std::string locateOutput(const std::string& mapName, bool erase, const CZtUser_Scene& scene);
    void copyChannels(std::string oldKey, std::string newKey);
    // Makes every activated output of the key's current graph follow the colour space of
    // its clip among the material item's output clips ("colorspace": linear when it says
    // so, sRGB otherwise, unset included).
    void followClipColourSpaces(const CZtUser_Item& material, const std::string& key);
    void grabImageFromFramework(CZtUser_Image& image, std::string key, std::string identifier);
    void ShowAllOutputs(std::string title);

    // Input tweaks.
    std::string createTweakLink(CZtUser_Item item, std::string key, std::string identifier);
    TweakBase* getTweak(std::string key, std::string identifier);
    std::vector<TweakBase*> getTweaksFromParvex(std::string key);
    int syncTweak(std::string key, std::string identifier);
    int syncTweaks(std::string key);
    int resetTweaks(std::string key);
    bool applyTweaks(CZtUser_Item item, std::string key);
    bool applyTweaks(CZtUser_Item item, std::string key, double time);
    int addInputImage(CZtUser_Item clip, std::string key, std::string identifier);

    // The entry under the key, null when none (never creates one).
    ParvexEntry* findEntry(const std::string& key);

    static ParvexRegistry* singleton;

private:
    // Made by getInstance only; destroyed by destroyInstance only.
    ParvexRegistry();
    ~ParvexRegistry();

    // locateOutput among every entry (scene null) or those of one scene.
    std::string locateOutput(const std::string& mapName, bool erase, const zolt::Scene* scene);
    // The tweaks of the entry's current graph, in tweak-key order.
    std::vector<TweakBase*> currentGraphTweaks(const std::string& key);

    Parvora::Renderer mRenderer;
    RenderCallbacks mCallbacks;
    std::map<std::string, ParvexEntry> mEntries;
    std::string mIdentity;
    std::string mParvexName;
};
