/*
 * Host-side helpers for a Parvex material item: type tests, selection, command execution, registry
 * keys, channel reads and its set-up. setupParvexItem names the item, writes its key and path,
 * places an engine shader, creates the "output_" and "outmap_" channels for each output, links the
 * inputs and records the graph shown. The shader-tree helpers walk a parent's children through the
 * scene's "parent" graph from the last position down to 0. Searches that stop early therefore
 * answer the highest position, and scans that run to the end leave the lowest.
 */
#include "zolt/ZoltSceneHelpers.h"

#include <sstream>

#include "ParvexHelpers.h"
#include "ParvexRegistry.h"

namespace {

int typeCode(const char* name)
{
    // Callers treat a negative code as an unknown type name.
    return CZtUser_SceneService().ItemType(name);
}

bool isA(const CZtUser_Item& item, const char* typeName)
{
    int type = typeCode(typeName);
    // IsA tests kind membership; isExactly instead compares Type() for equality.
    return type >= 0 && item.IsA(type);
}

// The parent's "parent" graph; false when the parent is not valid or its scene or
// graph cannot be had.
bool childrenGraph(const CZtUser_Item& parent, CZtUser_ItemGraph& graph)
{
    if (!parent.test())
        return false;
    CZtUser_Scene scene;
    return scene.from(parent) && scene.GetGraph("parent", graph);
}

// Calls visit(child, position) for the parent's children from the last position down
// to 0, skipping children that cannot be fetched, until visit answers false.
template <class Visit>
bool walkChildrenDown(const CZtUser_Item& parent, Visit visit)
{
    CZtUser_ItemGraph graph;
    if (!childrenGraph(parent, graph))
        return false;
    // The count is tested and then decremented before each body, so 3 children visit 2, 1 and 0,
    // and 0 children visit none, with no unsigned wrap.
    for (unsigned i = graph.Reverse(parent); i-- > 0;) {
        CZtUser_Item child;
        if (!graph.Reverse(parent, i, child))
            continue;
        if (!visit(child, static_cast<int>(i)))
            break;
    }
    return true;
}

// Writes the graph the item now shows into its graph channel, so that a saved scene comes
// back on that graph. The channel is made the first time the item shows a graph other
// than 0: an item that never left graph 0 keeps the channels it always had.
void recordShownGraph(CZtUser_Item& item, const std::string& identity, unsigned index)
{
    // An item on graph 0 that never had the channel keeps its old channel set.
    if (index == 0 && item.ChannelIndex(kShownGraphChannel) < 0)
        return;
    runHostCommand(formatter("!channel.create %s integer default:0 item:%s", kShownGraphChannel, identity.c_str()));
    CZtUser_ChannelWrite write;
    if (write.from(item, 0.0))
        write.Set(item, kShownGraphChannel, static_cast<int>(index));
}

std::string lastThree(const std::string& identity)
{
    // "Parvex042" gives "042"; identities of three characters or fewer are kept whole.
    return identity.size() <= 3 ? identity : identity.substr(identity.size() - 3);
}

// The engine shader the shading mode asks for, placed beside the item; nothing when the
// mode asks for none, one of its kind already stands there, or the item has no parent
// to place it under.
void placeEngineShader(CZtUser_Item& item, int mode)
{
    CZtUser_Item parent;
    if (!item.GetParent(parent))
        return;
    int defaultShader = -1;
    int material = -1;
    int engineShader = -1;
    FindShadersPosition(parent, &defaultShader, &material, &engineShader);

    // Mode 1 asks for an Unreal shader, mode 2 for a Unity one, and any other mode for none.
    int type = mode == 1 ? typeCode("unrealShader") : mode == 2 ? typeCode("unityShader") : -1;
    CZtUser_Item existing;
    // A non-Parvex sibling of that kind already standing cancels the new shader.
    if (type >= 0 && FindSibling(parent, type, existing))
        type = -1;
    CZtUser_Item shader;
    if (type >= 0) {
        CZtUser_Scene scene;
        if (CZtSceneSelection().Get(scene))
            scene.NewItem(type, shader);
    }
    // The default shader's position if there is one; otherwise the material's position when an
    // engine shader stands; otherwise -1. For example, a default shader at 4 gives 4.
    int position = defaultShader >= 0 ? defaultShader : engineShader >= 0 ? material : -1;
    // When no shader was made, shader was never set, so its test() fails and this call moves
    // nothing.
    SetParentAtPosition(shader, parent, position);
}

} // namespace

bool isExactly(const CZtUser_Item& item, const char* typeName)
{
    const int type = typeCode(typeName);
    // An item that is not valid never matches.
    return type >= 0 && item.test() && item.Type() == type;
}

void selectOnlyItem(const CZtUser_Item& item)
{
    CZtUser_SelectionService selection;
    unsigned type = selection.LookupType("item");
    CZtUser_ItemPacketTranslation packets;
    // Without packet translation nothing changes, not even the current selection.
    if (!packets.autoInit())
        return;
    void* packet = packets.Packet(item);
    selection.Clear(type);
    // Without a packet the item selection is only cleared.
    if (packet)
        selection.Select(type, packet);
}

void runHostCommand(const std::string& text)
{
    CZtLoc_CommandService().ExecuteArgString(0xFFFFFFFFu, 0, text.c_str());
}

std::string nameParvex(CZtUser_Item item)
{
    std::ostringstream key;
    // Identity followed by the item's raw address, so two items sharing an identity in one run
    // still get different keys.
    key << item.GetIdentity() << static_cast<const void*>(item.raw());
    return key.str();
}

std::string freshParvexKey(CZtUser_Item item)
{
    // A stored key from another run may equal the name of a live item (identity and
    // address): a numbered suffix then keeps the new key apart from every entry.
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    const std::string base = nameParvex(item);
    std::string key = base;
    // If base is taken, base#1 is tried, then base#2, and so on, until no registry entry has the
    // key.
    for (unsigned n = 1; registry->findEntry(key); ++n)
        key = base + "#" + uintToString(n);
    return key;
}

unsigned storedGraphIndex(const CZtUser_Item& item)
{
    CZtUser_ChannelRead read;
    const int value = read.from(item) ? read.IValue(item, kShownGraphChannel) : 0;
    // Negative or unreadable values give graph 0.
    return value > 0 ? static_cast<unsigned>(value) : 0u;
}

CZtUser_Scene currentSceneOrThrow()
{
    CZtUser_Scene scene;
    if (!CZtSceneSelection().Get(scene))
        throw ZTRC_NOSCENE;
    return scene;
}

std::string readItemString(const CZtUser_Item& item, const char* channel)
{
    std::string text;
    CZtUser_ChannelRead read;
    if (read.from(item))
        read.GetString(item, channel, text);
    return text;
}

int setupParvexItem(CZtUser_Item item, std::string key, const std::string& path)
{
    ParvexRegistry* registry = ParvexRegistry::getInstance();
    Parvora::GraphInstance* graph = registry->getParvexFromName(key);
    if (!graph)
        return -1;

    const std::string identity = item.GetIdentity();
    // Label "Brick" with identity "Parvex017" names the item "Brick017".
    item.SetName((std::string(graph->mDesc->mLabel.c_str()) + lastThree(identity)).c_str());

    CZtUser_ChannelWrite write;
    CZtUser_ChannelRead read;
    write.from(item, 0.0);
    read.from(item);
    write.Set(item, "reflSpec", 0);
    write.Set(item, "pvxName", key);
    write.Set(item, "pvxPath", path);

    int mode = -1;
    int modeIndex = item.ChannelIndex("pvxShadingMode");
    // A missing channel or a failed read leaves the mode at -1, so no engine shader is placed.
    if (modeIndex < 0 || ZtFailed(read.Integer(item, static_cast<unsigned>(modeIndex), &mode)))
        mode = -1;
    placeEngineShader(item, mode);

    selectOnlyItem(item);

    for (const auto& output : graph->getOutputs()) {
        const std::string id = output->mDesc.mIdentifier.c_str();
        runHostCommand(formatter("!channel.create %s integer default:%d item:%s", zt::Quote("output_" + id).c_str(),
            0, identity.c_str()));
        const std::string outmap = "outmap_" + id;
        runHostCommand(formatter("!channel.create %s string item:%s", zt::Quote(outmap).c_str(), identity.c_str()));
        CZtUser_ChannelWrite outmapWrite;
        outmapWrite.from(item, 0.0);
        int index = item.ChannelIndex(outmap);
        if (index >= 0)
            outmapWrite.String(item, static_cast<unsigned>(index), "--");
    }

    // One marker per graph index: graph 2 gives "Graph.2.Loaded".
    const std::string marker = formatter("Graph.%u.Loaded", registry->getGraphIndexFromName(key));
    // A zero means the marker is not yet set, that is, this graph's first set-up on the item. The
    // marker is then created with default 1, so later set-ups read 1.
    const bool firstLoad = read.IValue(item, marker) == 0;
    if (firstLoad)
        runHostCommand(formatter("!channel.create %s integer default:%d item:%s", marker.c_str(), 1, identity.c_str()));

    for (const auto& input : graph->getInputs()) {
        const std::string id = input->mDesc.mIdentifier.c_str();
        const std::string create = registry->createTweakLink(item, key, id);
        if (!create.empty())
            runHostCommand(create);
        // Image inputs get their link but no tweak syncing.
        if (input->mDesc.isImage())
            continue;
        // On the first load each input's tweak is synced from the registry; later set-ups apply
        // the registry's tweaks to the item instead.
        if (firstLoad)
            registry->syncTweak(key, id);
        else
            registry->applyTweaks(item, key);
    }

    runHostCommand(formatter("!channel.create \"%s\" integer default:0 item:%s", "Autoexport.Enabled",
        identity.c_str()));
    // Runs last, after every channel of the graph has been created.
    recordShownGraph(item, identity, registry->getGraphIndexFromName(key));
    return 0;
}

int FindShadersPosition(CZtUser_Item& parent, int* defaultShader, int* material, int* engineShader)
{
    *defaultShader = *material = *engineShader = -1;
    bool listed = walkChildrenDown(parent, [&](CZtUser_Item& child, int position) {
        // The scan does not stop, so each slot ends at the lowest position of its kind: default
        // shaders at 5 and 2 leave 2.
        if (isA(child, "defaultShader"))
            *defaultShader = position;
        else if (isA(child, "Parvex"))
            *material = position;
        else if (isA(child, "unrealShader") || isA(child, "unityShader"))
            *engineShader = position;
        return true;
    });
    // -1 only when the children cannot be listed; positions that stay -1 mean none was found.
    return listed ? 0 : -1;
}

bool FindSibling(CZtUser_Item& parent, int type, CZtUser_Item& found)
{
    if (type < 0)
        return false;
    bool hit = false;
    walkChildrenDown(parent, [&](CZtUser_Item& child, int) {
        // Parvex items never count as siblings, even when they are of the type.
        if (child.IsA(type) && !isA(child, "Parvex")) {
            found = child;
            hit = true;
            // Stops at the first hit, so the highest-positioned match is answered.
            return false;
        }
        return true;
    });
    return hit;
}

bool SetParentAtPosition(CZtUser_Item& item, CZtUser_Item& parent, int position)
{
    if (!item.test() || !parent.test())
        return false;
    CZtUser_ItemGraph graph;
    CZtUser_Scene scene;
    if (!scene.from(item) || !scene.GetGraph("parent", graph))
        return false;
    return ZtSucceeded(graph.SetLink(item, 0, parent, position));
}

bool FindBaseShaderPosition(CZtUser_Item& parent, int* position)
{
    // Without a pointer, or when no default shader stands, *position is left untouched.
    if (!position)
        return false;
    bool hit = false;
    walkChildrenDown(parent, [&](CZtUser_Item& child, int at) {
        if (isA(child, "defaultShader")) {
            *position = at;
            hit = true;
            return false;
        }
        return true;
    });
    return hit;
}

void DeleteBaseMaterial(CZtUser_Item& parent)
{
    static const char* const passedOver[] = {"Parvex", "defaultShader", "unrealShader", "unityShader", "polyRender"};
    CZtUser_Item doomed;
    walkChildrenDown(parent, [&](CZtUser_Item& child, int) {
        // Items of these kinds are skipped even if they are also advanced materials.
        for (const char* name : passedOver)
            if (isA(child, name))
                return true;
        if (isA(child, "advancedMaterial")) {
            doomed = child;
            return false;
        }
        return true;
    });
    if (doomed.test())
        doomed.Delete();
}

int GetShadingMode(CZtUser_Item& item)
{
    int mode = -1;
    CZtUser_ChannelRead read;
    int index = item.ChannelIndex("pvxShadingMode");
    // A missing channel, an unbound read or a failed read all leave -1.
    if (read.from(item, 0.0) && index >= 0 && ZtFailed(read.Integer(item, static_cast<unsigned>(index), &mode)))
        mode = -1;
    return mode;
}

int SetShadingModeWidget(CZtUser_Item& item, CZtUser_Item& parent, const std::string& identity)
{
    int mode = GetShadingMode(item);
    // Once an archive is loaded the shading-mode command refuses a change; the takeover
    // is for an item that has none yet.
    if (mode > 0 || !readItemString(item, "pvxName").empty())
        return mode;
    // The highest-positioned engine shader decides: Unity at 3 and Unreal at 1 give mode 2.
    walkChildrenDown(parent, [&](CZtUser_Item& child, int) {
        if (isA(child, "unrealShader")) {
            mode = 1;
            return false;
        }
        if (isA(child, "unityShader")) {
            mode = 2;
            return false;
        }
        return true;
    });
    if (mode > 0)
        runHostCommand(formatter("parvex.shadingmode %s %d", identity.c_str(), mode));
    return mode;
}

int GetParvexItem(CZtUser_Item& parent, const std::string& outputIdentifier, const std::string& mapIdentity,
    CZtUser_Item& found)
{
    int result = -1;
    walkChildrenDown(parent, [&](CZtUser_Item& child, int) {
        // Empty identifiers never match, so the answer is -1.
        if (!isA(child, "Parvex") || outputIdentifier.empty() || mapIdentity.empty())
            return true;
        std::string text;
        CZtUser_ChannelRead read;
        if (read.from(child))
            read.GetString(child, "outmap_" + outputIdentifier, text);
        // Matches the Parvex child whose "outmap_" record for the output equals the map's
        // identity.
        if (text != mapIdentity)
            return true;
        found = child;
        result = 0;
        return false;
    });
    return result;
}

void setGraph(std::string identity, unsigned int index)
{
    runHostCommand(formatter("parvex.selectgraph %s %u", identity.c_str(), index));
}

void reselectCurrentItem()
{
    CZtUser_SelectionService selection;
    unsigned type = selection.LookupType("item");
    void* recent = selection.Recent(type);
    // Narrows the item selection to the most recent item; without one, the item selection is only
    // cleared.
    selection.Clear(type);
    if (recent)
        selection.Select(type, recent);
}

void refreshParvexItem(CZtUser_Item item)
{
    CZtUser_ChannelWrite write;
    // A fresh random value changes the refresh channel, so output clips whose refresh channel is
    // linked to it see an edit.
    if (write.from(item, 0.0))
        write.Set(item, "Vdl.Refresh", randInt());
}
