// Saving scene files (the format is described in SceneFile.h).

#include "zolt/core/SceneFile.h"

#include <tinyxml.h>

#include "SceneBuild.h"
#include "SceneXml.h"
#include "WholeFile.h"
#include "zolt/core/Host.h"
#include "zolt/core/StillImageFilter.h"

namespace zolt {
namespace SceneFile {

namespace {

// A text the document cannot hold (it keeps texts up to a zero byte).
struct Unstorable {
    // Text for the reason that write() wraps.
    std::string reason;
};

// Sets an attribute from text (TinyXML escapes markup and control characters); throws
// Unstorable when the attribute would not hold the whole text.
void put(TiXmlElement& e, const char* name, const std::string& text)
{
    // The attribute is set before the check; on a throw the whole element tree is dropped by
    // write().
    e.SetAttribute(name, text.c_str());
    // A zero byte would cut the text short when it loads back, so the save stops.
    if (!holdsText(text))
        throw Unstorable{"<" + e.ValueStr() + "> " + name + " holds a zero byte"};
}

// Writes the channel's definition attributes, then either its object (as a file or a block) or its
// layer values and keys. readChannel reads these same attributes.
bool writeChannel(Host& host, const Channel& channel, TiXmlElement& out, std::string& reason)
{
    const ChannelDef& def = channel.def();
    put(out, "name", def.name);
    put(out, "type", channelTypeName(def.type));
    // Always written, even when empty; the loader then falls back to the type name.
    put(out, "valueType", def.valueType);
    if (!def.storage.empty())
        put(out, "storage", def.storage);
    if (!def.userName.empty())
        put(out, "userName", def.userName);
    if (def.internal)
        put(out, "internal", "1");
    if (def.hasMin)
        put(out, "min", Value::real(def.minimum).text());
    if (def.hasMax)
        put(out, "max", Value::real(def.maximum).text());
    // No default is written for a none value or an object value; readChannel reads no default for
    // object channels.
    if (!def.defaultValue.isNone() && def.defaultValue.type() != Value::Type::Object)
        put(out, "default", def.defaultValue.text());
    // vectorMode and component are written only along with a vectorGroup.
    if (!def.vectorGroup.empty()) {
        put(out, "vectorGroup", def.vectorGroup);
        put(out, "vectorMode", def.vectorMode);
        put(out, "component", std::to_string(def.component));
    }

    if (def.type == ChannelType::Object) {
        // Object values are taken from the edit layer at time 0; readStill writes them back there.
        Ref<RefObject> object = channel.read(ChannelLayer::Edit, 0.0).object();
        // A still clip's image is kept as its file, as it was given.
        if (auto* still = dynamic_cast<StillImageFilter*>(object.get()); still && !still->file().empty()) {
            // A still clip with a file is stored as its file name alone, and no block is written.
            put(out, "file", still->file());
            return true;
        }
        // With no object, or no registered value type, nothing is stored; on load the channel
        // keeps its own object.
        ObjectValueType* type = object ? host.valueTypes().find(storageTypeOf(def)) : nullptr;
        if (!type)
            return true;
        Ref<ByteBlock> block = makeRef<ByteBlock>();
        if (!type->write(*object, *block)) {
            reason = "the value of channel " + def.name + " could not be written";
            return false;
        }
        // Lowercase hex that decodeBlock reads back.
        put(out, "block", encodeBlock(block->bytes()));
        return true;
    }
    // The setup value is always written; edit is written only when the channel has one.
    put(out, "setup", channel.read(ChannelLayer::Setup, 0.0).text());
    if (channel.hasEditValue())
        put(out, "edit", channel.read(ChannelLayer::Edit, 0.0).text());
    for (const auto& [time, value] : channel.keys()) {
        TiXmlElement key("key");
        put(key, "time", Value::real(time).text());
        put(key, "value", value.text());
        // TinyXML inserts a copy of the local element.
        out.InsertEndChild(key);
    }
    return true;
}

bool writeItem(Host& host, Item& item, TiXmlElement& out, std::string& reason)
{
    const ItemType* type = host.itemTypes().type(item.type());
    put(out, "identity", item.identity());
    // An item of an unknown type is written with an empty type, which the loader refuses.
    put(out, "type", type ? type->name() : std::string());
    put(out, "name", item.name());
    // uniqueName is written only when it differs from name; otherwise the loader receives an empty
    // uniqueName.
    if (item.uniqueName() != item.name())
        put(out, "uniqueName", item.uniqueName());
    for (int i = 0; i < item.channelCount(); ++i) {
        TiXmlElement channel("channel");
        if (!writeChannel(host, *item.channel(i), channel, reason)) {
            reason = "item " + item.identity() + ": " + reason;
            return false;
        }
        out.InsertEndChild(channel);
    }
    return true;
}

void writeGraph(Scene& scene, ItemGraph& graph, TiXmlElement& out)
{
    put(out, "name", graph.name());
    if (graph.isHierarchy())
        put(out, "hierarchy", "1");
    // Items go in scene order and each item's forward links in order, so appending at forwardCount
    // on load gives back the forward order.
    for (int i = 0; i < scene.itemCount(); ++i) {
        Item* from = scene.item(i);
        for (int f = 0; f < graph.forwardCount(*from); ++f) {
            Item* to = graph.forward(*from, f);
            int at = 0;
            // at is the place of from among to's reverse links. If from is not found there, at
            // ends as reverseCount.
            while (at < graph.reverseCount(*to) && graph.reverse(*to, at) != from)
                ++at;
            TiXmlElement link("link");
            put(link, "from", from->identity());
            put(link, "to", to->identity());
            put(link, "at", std::to_string(at));
            out.InsertEndChild(link);
        }
    }
}

// The scene's items, graphs and channel links as elements of the root.
bool writeElements(Scene& scene, Host& host, TiXmlElement& root, std::string& reason)
{
    // The version the loader compares against Version.
    put(root, "version", std::to_string(Version));
    for (int i = 0; i < scene.itemCount(); ++i) {
        TiXmlElement item("item");
        if (!writeItem(host, *scene.item(i), item, reason))
            return false;
        root.InsertEndChild(item);
    }
    for (const std::string& name : scene.graphNames()) {
        TiXmlElement graph("graph");
        writeGraph(scene, *scene.graph(name), graph);
        root.InsertEndChild(graph);
    }
    // Channels are saved by name, and the loader resolves them with channelIndex.
    for (const ChannelLink& l : scene.channelLinks()) {
        TiXmlElement link("channelLink");
        put(link, "driver", l.driver->identity());
        put(link, "driverChannel", l.driver->channel(l.driverChannel)->def().name);
        put(link, "driven", l.driven->identity());
        put(link, "drivenChannel", l.driven->channel(l.drivenChannel)->def().name);
        root.InsertEndChild(link);
    }
    return true;
}

// Whether every attribute text in the element and below is well-formed UTF-8.
bool holdsOnlyUtf8(const TiXmlElement& e)
{
    // Only attributes are checked, because the writer puts all data in attributes.
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        if (!Details::isUtf8(a->ValueStr()))
            return false;
    }
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (!holdsOnlyUtf8(*c))
            return false;
    }
    return true;
}

// Whether two elements have the same name, attributes (in order, byte for byte) and
// child elements; otherwise false with the first difference.
bool sameElement(const TiXmlElement& written, const TiXmlElement& read, std::string& difference)
{
    // The line is taken from the reread element, which is the only one that has rows.
    const std::string where = "<" + written.ValueStr() + "> at line " + std::to_string(read.Row());
    if (written.ValueStr() != read.ValueStr()) {
        difference = where + " comes back as <" + read.ValueStr() + ">";
        return false;
    }
    const TiXmlAttribute* a = written.FirstAttribute();
    const TiXmlAttribute* b = read.FirstAttribute();
    // Attributes are paired in order, so a reordered attribute counts as a difference.
    for (; a && b; a = a->Next(), b = b->Next()) {
        if (a->NameTStr() != b->NameTStr() || a->ValueStr() != b->ValueStr()) {
            difference = where + ": " + a->NameTStr() + " does not come back as it was";
            return false;
        }
    }
    // One side has attributes the other lacks.
    if (a || b) {
        difference = where + ": the attributes do not come back as they were";
        return false;
    }
    const TiXmlElement* x = written.FirstChildElement();
    const TiXmlElement* y = read.FirstChildElement();
    // Children are compared recursively and in order, with the first difference kept.
    for (; x && y; x = x->NextSiblingElement(), y = y->NextSiblingElement()) {
        if (!sameElement(*x, *y, difference))
            return false;
    }
    if (x || y) {
        difference = where + ": the elements within do not come back as they were";
        return false;
    }
    return true;
}

} // namespace

bool holdsText(const std::string& text)
{
    // Attribute texts are checked for a zero byte, because such a byte cuts the text short.
    return text.find('\0') == std::string::npos;
}

bool holdsValue(const Value& value)
{
    // Only string values and a still clip's file name can hold such a byte; every other value
    // passes.
    if (value.type() == Value::Type::String)
        return holdsText(value.text());
    const auto* still = dynamic_cast<const StillImageFilter*>(value.object().get());
    return !still || holdsText(still->file());
}

std::string encodeBlock(const std::vector<std::uint8_t>& bytes)
{
    // Two lowercase hex digits per byte: {0x0a, 0xff} gives "0aff", and no bytes give empty text.
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool write(Scene& scene, std::string& text, std::string& reason)
{
    // The host supplies item type names and value types; a scene without one cannot be written.
    Host* host = scene.host();
    if (!host) {
        reason = "the scene has no host";
        return false;
    }
    TiXmlElement root("zoltScene");
    // Unstorable is thrown from any put below; it becomes the reason here.
    try {
        if (!writeElements(scene, *host, root, reason))
            return false;
    } catch (const Unstorable& unstorable) {
        reason = "the scene file would not load back (" + unstorable.reason + ")";
        return false;
    }

    TiXmlDocument doc;
    // The declaration says UTF-8 only when every attribute is valid UTF-8; otherwise it says
    // ISO-8859-1, where any byte is a character.
    doc.InsertEndChild(TiXmlDeclaration("1.0", holdsOnlyUtf8(root) ? "UTF-8" : "ISO-8859-1", ""));
    doc.InsertEndChild(root);
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    doc.Accept(&printer);

    // A file that would not load back with every text as it is would lose the scene.
    TiXmlDocument reread;
    std::string why;
    // The printed text is parsed the same way a load parses it.
    if (!Details::parseSceneXml(printer.Str(), reread, why)) {
        reason = "the scene file would not load back (" + why + ")";
        return false;
    }
    // Every element and attribute must come back byte for byte; the first difference is the
    // reason.
    if (!reread.RootElement() || !sameElement(root, *reread.RootElement(), why)) {
        reason = "the scene file would not load back (" + why + ")";
        return false;
    }
    // The text must also pass everything the load checks beyond the XML (a stored value
    // its type refuses to read, a key at no finite time): the loader itself builds it,
    // apart from the host, and the scene it built goes again.
    Ref<Scene> check = Details::buildScene(*host, *reread.RootElement(), why);
    // The check scene is built apart from the host and was never added to it.
    if (!check) {
        reason = "the scene file would not load back (" + why + ")";
        return false;
    }
    // The check scene is cleared once it has served.
    check->clear();
    // text is set only when every check passed.
    text = printer.Str();
    return true;
}

bool save(Scene& scene, const std::string& path, std::string& reason)
{
    std::string text;
    // The file is not touched when write fails.
    if (!write(scene, text, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    // replaceFile's reason is wrapped with the path.
    if (!zolt::Details::replaceFile(path, text, reason)) {
        reason = path + ": cannot write the file (" + reason + ")";
        return false;
    }
    return true;
}

} // namespace SceneFile
} // namespace zolt
