/*
 * Builds the bytes of a record and writes them into a scene file. archive lays out a Record as
 * little-endian 32-bit numbers and length-prefixed strings in a fixed order; block puts a length
 * before an archive, either its real size or any announced value. putObjectBlock parses the scene
 * XML, finds the item with the given identity and its channel with the given name, stores the
 * encoded block as that channel's block attribute, and replaces the scene through a temporary file
 * renamed over it.
 */
#include "LegacyBlob.h"

#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <xmlguard/GuardedXml.h>

#include "zolt/core/SceneFile.h"

namespace legacyblob {

namespace {

// Least significant byte first: 0x01020304 becomes 04 03 02 01.
void number(Bytes& out, std::uint32_t n)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(n >> shift));
}

// A string is its length as a number, then its raw bytes with no terminator; an empty string gives
// four zero bytes.
void text(Bytes& out, const std::string& s)
{
    number(out, static_cast<std::uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

// The field order here is the layout: each collection is written as its count followed by its
// entries, in the containers' iteration order.
Bytes archive(const Record& r)
{
    Bytes out;
    number(out, r.numberB);
    number(out, r.numberA);
    text(out, r.pvxarPath);
    number(out, static_cast<std::uint32_t>(r.outputs.size()));
    for (const auto& [key, output] : r.outputs) {
        text(out, key);
        text(out, output.firstItem);
        text(out, output.secondItem);
    }
    number(out, static_cast<std::uint32_t>(r.imageInputs.size()));
    for (const auto& [key, source] : r.imageInputs) {
        text(out, key);
        text(out, source);
    }
    number(out, static_cast<std::uint32_t>(r.valueInputs.size()));
    for (const auto& [key, value] : r.valueInputs) {
        text(out, key);
        number(out, value);
    }
    text(out, r.item);
    return out;
}

// The announced length is not checked against the archive's size, so a block may claim a size that
// differs from its contents.
Bytes block(const Bytes& archive, std::uint32_t announced)
{
    Bytes out;
    number(out, announced);
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

Bytes block(const Bytes& archive)
{
    return block(archive, static_cast<std::uint32_t>(archive.size()));
}

bool putObjectBlock(const std::string& scenePath, const std::string& identity, const std::string& channel,
    const Bytes& data, std::string& reason)
{
    std::ifstream in(scenePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a scene file that could not be opened.
    if (!in) {
        reason = scenePath + ": cannot read the file";
        return false;
    }
    TiXmlDocument doc;
    const xmlguard::Result parsed = xmlguard::parse(doc, text.str());
    if (!parsed.ok() || !doc.RootElement()) {
        reason = scenePath + ": " + parsed.reason;
        return false;
    }
    for (TiXmlElement* item = doc.RootElement()->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item")) {
        // Only the first item with a matching identity is searched; a match without the channel
        // ends the search with an error.
        if (!item->Attribute("identity") || identity != item->Attribute("identity"))
            continue;
        for (TiXmlElement* c = item->FirstChildElement("channel"); c; c = c->NextSiblingElement("channel")) {
            if (!c->Attribute("name") || channel != c->Attribute("name"))
                continue;
            c->SetAttribute("block", zolt::SceneFile::encodeBlock(data).c_str());
            TiXmlPrinter printer;
            printer.SetIndent("  ");
            doc.Accept(&printer);
            // Written beside the scene and renamed over it, so the scene is either replaced whole
            // or left as it was; on failure the temporary is removed.
            const std::string temporary = scenePath + ".patching";
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out << printer.Str();
            out.close();
            // The stream is checked after close, so a failed final flush also counts as a failed
            // write.
            if (!out || std::rename(temporary.c_str(), scenePath.c_str()) != 0) {
                std::remove(temporary.c_str());
                reason = scenePath + ": cannot write the file";
                return false;
            }
            return true;
        }
        reason = "item " + identity + " has no channel " + channel;
        return false;
    }
    reason = "no item " + identity;
    return false;
}

} // namespace legacyblob
