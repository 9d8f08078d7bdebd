// Loading scene files (the format is described in SceneFile.h).

#include "zolt/core/SceneFile.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "SceneBuild.h"
#include "SceneXml.h"
#include "WholeFile.h"
#include "zolt/core/Host.h"
#include "zolt/core/StillImageFilter.h"

namespace zolt {
namespace SceneFile {

namespace {

// Builds a scene apart from the host from a parsed document; the first failure ends
// the build with a reason.
class Loader {
public:
    // Receives a scene that buildScene has made and marked as loading; the loader only fills it,
    // and the host reference must outlive the loader.
    Loader(Host& host, Ref<Scene> scene) : host_(host), scene_(std::move(scene)) {}

    // Reads the root in three passes: first every item element, refusing unknown element kinds;
    // then every graph; then every channel link. Returns false at the first failure, with reason()
    // set.
    bool build(const TiXmlElement& root);
    const std::string& reason() const { return reason_; }
    // What the scene lacks although it loaded (a still clip's image file that is gone).
    const std::vector<std::string>& problems() const { return problems_; }

private:
    // Stores why and returns false so that callers can write return fail(...). A later fail
    // replaces the earlier reason, and readItem and readValues put a prefix on reason_ after a
    // nested failure.
    bool fail(std::string why)
    {
        reason_ = std::move(why);
        return false;
    }
    // The attribute's text; false (with a reason) when a required one is missing.
    bool text(const TiXmlElement& e, const char* name, std::string& out, bool required = true);
    // Parses an optional attribute into out as a Value of the given type, and present tells
    // whether the attribute exists. An absent attribute succeeds and leaves out untouched. Present
    // text that Value::fromText rejects fails with the line.
    bool number(const TiXmlElement& e, const char* name, Value::Type type, Value& out, bool& present);
    // The item read so far whose identity is in the given attribute. Returns null, with the reason
    // set, when the attribute is missing or no item with that identity has been read yet.
    Item* itemNamed(const TiXmlElement& e, const char* attribute);

    bool readItem(const TiXmlElement& e);
    bool readChannel(Item& item, const TiXmlElement& e);
    bool readValues(Item& item, int index, const TiXmlElement& e);
    bool readObject(Item& item, int index, const TiXmlElement& e);
    bool readStill(Item& item, int index, const std::string& file);
    bool readGraph(const TiXmlElement& e);
    bool readChannelLink(const TiXmlElement& e);

    Host& host_;
    Ref<Scene> scene_;
    // Items read so far, keyed by identity, as pointers into items the scene holds. Used to refuse
    // duplicate identities and to resolve graph and channel links.
    std::map<std::string, Item*> byIdentity_;
    std::string reason_;
    // Filled only by readStill; these never end the build.
    std::vector<std::string> problems_;
};

// The only channel type texts readChannel accepts; any other text is refused before
// channelTypeFromName sees it.
const char* const channelTypeNames[] = {"integer", "float", "string", "boolean", "object"};

bool Loader::text(const TiXmlElement& e, const char* name, std::string& out, bool required)
{
    const char* value = e.Attribute(name);
    if (!value) {
        out.clear();
        return required ? fail("line " + std::to_string(e.Row()) + ": <" + e.ValueStr() + "> has no " + name)
                        : true;
    }
    out = value;
    return true;
}

bool Loader::number(const TiXmlElement& e, const char* name, Value::Type type, Value& out, bool& present)
{
    std::string t;
    // With required false this never fails; t stays empty when the attribute is absent.
    text(e, name, t, false);
    present = e.Attribute(name) != nullptr;
    if (!present)
        return true;
    // Example: min="abc" with type Float fails as "min \"abc\" is no number".
    if (!Value::fromText(type, t, out))
        return fail("line " + std::to_string(e.Row()) + ": " + name + " \"" + t + "\" is no "
            + (type == Value::Type::Float ? "number" : "integer"));
    return true;
}

Item* Loader::itemNamed(const TiXmlElement& e, const char* attribute)
{
    std::string identity;
    if (!text(e, attribute, identity))
        return nullptr;
    auto it = byIdentity_.find(identity);
    if (it == byIdentity_.end()) {
        fail("line " + std::to_string(e.Row()) + ": no item " + identity);
        return nullptr;
    }
    return it->second;
}

bool Loader::build(const TiXmlElement& root)
{
    // Any other root element name means the text is not a scene file.
    if (root.ValueStr() != "zoltScene")
        return fail("not a scene file (the root element is <" + root.ValueStr() + ">)");
    Value version;
    bool present = false;
    if (!number(root, "version", Value::Type::Integer, version, present))
        return false;
    int v = 0;
    // The version must be present, parse as an integer and equal Version exactly. The message
    // quotes the raw attribute, or nothing when it is absent.
    if (!present || !version.toInteger(v) || v != Version)
        return fail("unsupported scene file version \"" + std::string(root.Attribute("version") ? root.Attribute("version") : "")
            + "\" (this host reads version " + std::to_string(Version) + ")");

    // Items first, so that links may name any of them.
    for (const TiXmlElement* e = root.FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Graph and channel link elements are skipped here and read in the later passes, so they
        // may come before the items they name.
        const std::string& kind = e->ValueStr();
        if (kind == "item") {
            if (!readItem(*e))
                return false;
        } else if (kind != "graph" && kind != "channelLink") {
            return fail("line " + std::to_string(e->Row()) + ": unknown element <" + kind + ">");
        }
    }
    // Graphs are read in document order, after all items exist, so every link can resolve both
    // ends.
    for (const TiXmlElement* e = root.FirstChildElement("graph"); e; e = e->NextSiblingElement("graph")) {
        if (!readGraph(*e))
            return false;
    }
    // Channel links come last; they need both items and the channels those items gained from the
    // file.
    for (const TiXmlElement* e = root.FirstChildElement("channelLink"); e; e = e->NextSiblingElement("channelLink")) {
        if (!readChannelLink(*e))
            return false;
    }
    return true;
}

bool Loader::readItem(const TiXmlElement& e)
{
    std::string identity, typeName;
    if (!text(e, "identity", identity) || !text(e, "type", typeName))
        return false;
    const std::string where = "line " + std::to_string(e.Row()) + ": item " + identity;
    // Identity rules live in Scene::validIdentity; an invalid one ends the whole load.
    if (!Scene::validIdentity(identity))
        return fail(where + ": not a valid identity");
    if (byIdentity_.count(identity))
        return fail(where + ": the identity is used twice");
    // A negative index means the host knows no item type of that name.
    const int type = host_.itemTypes().lookup(typeName);
    if (type < 0)
        return fail(where + ": unknown item type " + typeName);
    Ref<Item> item = scene_->newItem(type, identity);
    if (!item)
        return fail(where + ": the item could not be made");
    // Recorded before the channels are read, so a failure inside a channel still leaves the
    // identity taken.
    byIdentity_[identity] = item.get();
    std::string uniqueName;
    // An absent uniqueName is passed on as an empty text.
    text(e, "uniqueName", uniqueName, false);
    // Without a name attribute the item keeps the name newItem gave it.
    if (e.Attribute("name"))
        scene_->restoreItemName(*item, e.Attribute("name"), uniqueName);
    // Only channel children are allowed inside an item.
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (c->ValueStr() != "channel")
            return fail("line " + std::to_string(c->Row()) + ": unknown element <" + c->ValueStr() + ">");
        if (!readChannel(*item, *c)) {
            reason_ = "item " + identity + ": " + reason_;
            return false;
        }
    }
    return true;
}

bool Loader::readChannel(Item& item, const TiXmlElement& e)
{
    ChannelDef def;
    std::string type;
    if (!text(e, "name", def.name) || !text(e, "type", type))
        return false;
    const std::string where = "line " + std::to_string(e.Row()) + ": channel " + def.name;
    // The attribute may be present but empty; text() accepts that, so it is refused here.
    if (def.name.empty())
        return fail(where + ": the channel has no name");
    if (std::none_of(std::begin(channelTypeNames), std::end(channelTypeNames),
            [&](const char* n) { return type == n; }))
        return fail(where + ": unknown channel type " + type);
    def.type = channelTypeFromName(type);

    // A negative index means the item's type has no such channel, so the saved definition is read
    // and the channel is added.
    int index = item.channelIndex(def.name);
    if (index < 0) {
        // A channel the type lacks (a user channel): its saved definition.
        text(e, "valueType", def.valueType, false);
        // Without valueType the channel's type name serves as its value type.
        if (def.valueType.empty())
            def.valueType = type;
        text(e, "storage", def.storage, false);
        text(e, "userName", def.userName, false);
        std::string flag;
        text(e, "internal", flag, false);
        // Only the exact text "1" marks a channel as internal.
        def.internal = flag == "1";
        Value min, max, component;
        // hasMin and hasMax are set straight from whether the attributes exist.
        if (!number(e, "min", Value::Type::Float, min, def.hasMin)
            || !number(e, "max", Value::Type::Float, max, def.hasMax))
            return false;
        min.toFloat(def.minimum);
        max.toFloat(def.maximum);
        bool present = false;
        const Value::Type storage = channelStorage(def.type);
        // Object channels have no default in the file, so none is read for them.
        if (storage != Value::Type::Object && !number(e, "default", storage, def.defaultValue, present))
            return false;
        text(e, "vectorGroup", def.vectorGroup, false);
        text(e, "vectorMode", def.vectorMode, false);
        // present is reused here; component is applied only when the attribute exists.
        if (!number(e, "component", Value::Type::Integer, component, present))
            return false;
        if (present)
            component.toInteger(def.component);
        index = scene_->addChannel(item, def);
        if (index < 0)
            return fail(where + ": the channel could not be added");
    } else if (item.channel(index)->def().type != def.type) {
        return fail(where + ": the item's type has this channel as " + channelTypeName(item.channel(index)->def().type));
    }
    // Object channels take a file or a block, and all others take layer values and keys.
    return def.type == ChannelType::Object ? readObject(item, index, e) : readValues(item, index, e);
}

bool Loader::readValues(Item& item, int index, const TiXmlElement& e)
{
    const Value::Type storage = channelStorage(item.channel(index)->def().type);
    // Each layer value is optional and is written at time 0.0 when present.
    const char* layers[] = {"setup", "edit"};
    for (const char* layer : layers) {
        Value value;
        bool present = false;
        // The number's reason gets the channel name in front.
        if (!number(e, layer, storage, value, present))
            return fail("channel " + item.channel(index)->def().name + ": " + reason_);
        std::string why;
        if (present && ZtFailed(scene_->writeChannel(item, index, layer, 0.0, value, &why)))
            return fail("channel " + item.channel(index)->def().name + ": the " + layer + " value was refused: " + why);
    }
    // Only key children are allowed inside a channel.
    for (const TiXmlElement* k = e.FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (k->ValueStr() != "key")
            return fail("line " + std::to_string(k->Row()) + ": unknown element <" + k->ValueStr() + ">");
        Value time, value;
        bool hasTime = false, hasValue = false;
        double t = 0.0;
        if (!number(*k, "time", Value::Type::Float, time, hasTime) || !number(*k, "value", storage, value, hasValue))
            return false;
        // Both attributes are required. A time that parses but is NaN or infinite is refused.
        if (!hasTime || !hasValue || !time.toFloat(t) || !std::isfinite(t))
            return fail("line " + std::to_string(k->Row()) + ": a key needs a finite time and a value");
        std::string why;
        // The scene decides whether the key is accepted, and its reason is passed on.
        if (ZtFailed(scene_->setChannelKey(item, index, t, value, &why)))
            return fail("line " + std::to_string(k->Row()) + ": the key was refused: " + why);
    }
    return true;
}

bool Loader::readObject(Item& item, int index, const TiXmlElement& e)
{
    const ChannelDef& def = item.channel(index)->def();
    std::string text;
    // A file attribute wins over a block; the block is not read then.
    if (e.Attribute("file"))
        return readStill(item, index, e.Attribute("file"));
    // Without a block the channel keeps whatever object it already has.
    if (!e.Attribute("block"))
        return true; // nothing was stored for the value
    text = e.Attribute("block");
    std::vector<std::uint8_t> bytes;
    // See decodeBlock: odd length or any non-hex character fails.
    if (!decodeBlock(text, bytes))
        return fail("channel " + def.name + ": the block is not hex text");
    ObjectValueType* type = host_.valueTypes().find(storageTypeOf(def));
    // The stored bytes are read into the channel's existing setup object at time 0. A channel with
    // no object there, or a storage type without a registered value type, fails.
    Ref<RefObject> object = item.channel(index)->read(ChannelLayer::Setup, 0.0).object();
    if (!type || !object)
        return fail("channel " + def.name + ": no value type " + storageTypeOf(def) + " to read its value");
    Ref<ByteBlock> block = makeRef<ByteBlock>(std::move(bytes));
    // The value type parses the bytes into the object in place.
    if (!type->read(*object, *block))
        return fail("channel " + def.name + ": the value type refused its stored value");
    return true;
}

// A still clip's image from its file. A file that cannot be read leaves the clip
// without an image but with its file (a later save keeps it) and is listed as a problem.
bool Loader::readStill(Item& item, int index, const std::string& file)
{
    ZtResult rc = ZT_OK;
    std::string why;
    // On failure rc holds the error and why its reason; the clip keeps the file name so a later
    // save writes it again.
    Ref<StillImageFilter> still = StillImageFilter::fromFile(host_.aliases(), file, rc, why);
    // A missing image is only listed as a problem; the load goes on.
    if (ZtFailed(rc))
        problems_.push_back("item " + item.identity() + " channel " + item.channel(index)->def().name
            + ": the image is missing: " + why);
    // The clip goes to the edit layer at time 0, whether or not its image was read.
    if (ZtFailed(scene_->writeChannel(item, index, "edit", 0.0, Value::object(still))))
        return fail("channel " + item.channel(index)->def().name + ": the still image was refused");
    return true;
}

bool Loader::readGraph(const TiXmlElement& e)
{
    std::string name, hierarchy;
    if (!text(e, "name", name))
        return false;
    // Only "1" makes a hierarchy; an absent attribute leaves hierarchy empty.
    text(e, "hierarchy", hierarchy, false);
    if (name.empty())
        return fail("line " + std::to_string(e.Row()) + ": a graph needs a name");
    // A graph the scene already has, for example from an earlier graph element of the same name,
    // is reused rather than added.
    ItemGraph* graph = scene_->graph(name);
    if (!graph)
        graph = &scene_->addGraph(name, hierarchy == "1");
    // A reused graph must agree on being a hierarchy.
    if (graph->isHierarchy() != (hierarchy == "1"))
        return fail("line " + std::to_string(e.Row()) + ": graph " + name + " is "
            + (graph->isHierarchy() ? "a hierarchy" : "no hierarchy"));

    // Each link goes to its saved place among the target's reverse links placed so far.
    std::map<const Item*, std::vector<int>> placed;
    for (const TiXmlElement* l = e.FirstChildElement(); l; l = l->NextSiblingElement()) {
        const std::string where = "line " + std::to_string(l->Row());
        if (l->ValueStr() != "link")
            return fail(where + ": unknown element <" + l->ValueStr() + ">");
        Item* from = itemNamed(*l, "from");
        // to is looked up only once from resolves; either failure has already set the reason.
        Item* to = from ? itemNamed(*l, "to") : nullptr;
        if (!to)
            return false;
        Value at;
        bool present = false;
        int position = 0;
        if (!number(*l, "at", Value::Type::Integer, at, present))
            return false;
        // at is required and may not be negative.
        if (!present || !at.toInteger(position) || position < 0)
            return fail(where + ": a link needs its place (at) in the target's links");
        // A link already present is refused. In a hierarchy, an item that already has any forward
        // link is refused too.
        if (graph->linked(*from, *to) || (graph->isHierarchy() && graph->forwardCount(*from) > 0))
            return fail(where + ": graph " + name + " has this link already");
        std::vector<int>& ats = placed[to];
        // The target index counts links placed earlier with a smaller saved place. Example: saved
        // places 2, 0, 1 arrive in that order and get indices 0, 0 and 1, which ends with the
        // order 0, 1, 2. The from side always appends at forwardCount.
        const int toIndex = static_cast<int>(std::count_if(ats.begin(), ats.end(), [&](int a) { return a < position; }));
        if (ZtFailed(graph->setLink(*from, graph->forwardCount(*from), *to, toIndex)))
            return fail(where + ": graph " + name + " refused the link from " + from->identity() + " to " + to->identity());
        ats.push_back(position);
    }
    return true;
}

bool Loader::readChannelLink(const TiXmlElement& e)
{
    // driven is looked up only once driver resolves; itemNamed has set the reason otherwise.
    Item* driver = itemNamed(e, "driver");
    Item* driven = driver ? itemNamed(e, "driven") : nullptr;
    std::string driverChannel, drivenChannel;
    if (!driven || !text(e, "driverChannel", driverChannel) || !text(e, "drivenChannel", drivenChannel))
        return false;
    // Channels are matched by name on each item, so channels added from the file count.
    const int a = driver->channelIndex(driverChannel);
    const int b = driven->channelIndex(drivenChannel);
    const std::string where = "line " + std::to_string(e.Row()) + ": channel link ";
    if (a < 0 || b < 0)
        return fail(where + "names a channel the item lacks");
    // The driven channel keeps the values the file gave it: the link is remade, not written through.
    std::string why;
    // The scene's reason for refusing is passed on in the message.
    if (ZtFailed(scene_->restoreLink(*driver, a, *driven, b, &why)))
        return fail(where + "from " + driver->identity() + " " + driverChannel + " to " + driven->identity() + " "
            + drivenChannel + " was refused: " + why);
    return true;
}

// The package of each item that has an instance, once each, in the order of their items.
void runPostLoad(Host& host, Scene& scene)
{
    // The items are held as Refs before any package runs, so the loops below keep each item
    // referenced even if a callback changes the scene.
    std::vector<Ref<Item>> items;
    for (int i = 0; i < scene.itemCount(); ++i)
        items.emplace_back(scene.item(i));
    std::vector<ItemPackage*> packages;
    for (const Ref<Item>& item : items) {
        // Only items with an instance bring their package in.
        ItemPackage* package = item->instance() ? host.itemTypes().packageOf(item->type()) : nullptr;
        // Packages are kept in first-seen order, each at most once.
        if (package && std::find(packages.begin(), packages.end(), package) == packages.end())
            packages.push_back(package);
    }
    // postLoad runs for each package before any afterLoad.
    for (ItemPackage* package : packages)
        package->postLoad(scene);

    // Items of the videoClip type or types derived from it get their afterLoad after all others.
    const int clip = host.itemTypes().lookup("videoClip");
    // Pass false covers items that are not clips, and pass true covers the clips.
    for (bool clips : {false, true}) {
        for (const Ref<Item>& item : items) {
            // Items that are no longer in this scene, or have no instance, are skipped.
            if (item->scene() != &scene || !item->instance() || host.itemTypes().isA(item->type(), clip) != clips)
                continue;
            if (ItemPackage* package = host.itemTypes().packageOf(item->type()))
                package->afterLoad(*item);
        }
    }
}

} // namespace

// Example: "0aFF" gives {0x0a, 0xff}. Empty text gives no bytes and succeeds. On failure bytes are
// left as they were.
bool decodeBlock(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    // Accepts digits in either case; -1 marks any other character.
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // Two characters make one byte, so an odd length cannot be decoded.
    if (text.size() % 2 != 0)
        return false;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    bytes = std::move(out);
    return true;
}

namespace Details {

Ref<Scene> buildScene(Host& host, const TiXmlElement& root, std::string& reason, std::vector<std::string>* problems)
{
    Ref<Scene> scene = makeRef<Scene>(host);
    // The scene stays marked as loading until read() has added it to the host.
    scene->setLoading(true);
    Loader loader(host, scene);
    if (!loader.build(root)) {
        reason = loader.reason();
        // A failed build clears what was built so far, and null is returned.
        scene->clear();
        return {};
    }
    // Problems are handed out only when the build succeeded.
    if (problems)
        *problems = loader.problems();
    return scene;
}

} // namespace Details

Ref<Scene> read(Host& host, const std::string& text, std::string& reason, std::vector<std::string>* problems)
{
    TiXmlDocument doc;
    // A zero byte or malformed XML fails here with a reason from parseSceneXml.
    if (!Details::parseSceneXml(text, doc, reason))
        return {};
    const TiXmlElement* root = doc.RootElement();
    if (!root) {
        reason = "not a scene file (no root element)";
        return {};
    }
    Ref<Scene> scene = Details::buildScene(host, *root, reason, problems);
    if (!scene)
        return {};
    // The scene joins the host before loading ends and before packages see it, so postLoad and
    // afterLoad find it in the host.
    host.addScene(scene);
    scene->setLoading(false);
    runPostLoad(host, *scene);
    return scene;
}

Ref<Scene> load(Host& host, const std::string& path, std::string& reason, std::vector<std::string>* problems)
{
    std::string text;
    // The reason from readFile is wrapped with the path.
    if (!zolt::Details::readFile(path, text, reason)) {
        reason = path + ": cannot open the file (" + reason + ")";
        return {};
    }
    Ref<Scene> scene = read(host, text, reason, problems);
    // Any failure in read gets the path in front of its reason.
    if (!scene)
        reason = path + ": " + reason;
    return scene;
}

} // namespace SceneFile
} // namespace zolt
