// Every reader of outside XML (archive descriptions, preset texts) goes through the guarded entry:
// no read past the end of the text, no refusal of large valid documents, character references
// read back as their characters.

#include "countingcallbacks.h"
#include "countingtest.h"

#include <parvex/framework/package.h>
#include <parvex/framework/preset.h>

#include "EndOfPageText.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace Parvora;

std::vector<char> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void appendEntry(std::vector<char>& archive, std::uint32_t kind, const char* data, std::uint64_t size)
{
    archive.insert(archive.end(), reinterpret_cast<const char*>(&kind), reinterpret_cast<const char*>(&kind) + 4);
    archive.insert(archive.end(), reinterpret_cast<const char*>(&size), reinterpret_cast<const char*>(&size) + 8);
    archive.insert(archive.end(), data, data + size);
}

// The minimal fixture archive with its description replaced by xml (little-endian container:
// "PVXA", version, entries {u32 kind, u64 size, bytes}; kind 1 the XML, kind 2 the assembly).
std::vector<char> archiveWithXml(const std::string& xml)
{
    const std::vector<char> minimal = readFile(std::string(PARVEX_TEST_FIXTURES_DIR) + "/minimal.pvxar");
    std::vector<char> archive(minimal.begin(), minimal.begin() + 8);
    appendEntry(archive, 1, xml.data(), xml.size());
    for (std::size_t at = 8; at + 12 <= minimal.size();)
    {
        std::uint32_t kind = 0;
        std::uint64_t size = 0;
        std::memcpy(&kind, minimal.data() + at, 4);
        std::memcpy(&size, minimal.data() + at + 4, 8);
        if (kind == 2)
            appendEntry(archive, kind, minimal.data() + at + 12, size);
        at += 12 + size;
    }
    return archive;
}

class OutsideXml : public ParvoraTest::CountingTest
{
protected:
    void TearDown() override { expectBlocksReturned("reader"); }
};

// Texts whose last bytes begin a UTF-8 sequence they do not finish: TinyXML's UTF-8 stepping walks
// over the terminating NUL. The texts sit right before an inaccessible page (and the archive's copy
// in the heap is watched by the address sanitizer in CI).
TEST_F(OutsideXml, TruncatedUtf8TailsAreNeverReadPast)
{
    const char* const texts[] = {
        "<?xml?><a>\xC3",
        "<?xml?><pvxdescription asmuid=\"1\"><graphs>\xE2\x82",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><pvxpresets><pvxpreset label=\"\xF0\x9F\x98",
        "\xEF\xBB\xBF<pvxpresets><pvxpreset>\xC3",
        "\xEF\xBB\xBF<pvxpreset label='\xE0\xA0",
        "<?xml?><pvxpresets><pvxpreset><!--\xF0",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        {
            const EndOfPageText guarded(text);
            PackageDesc package;
            EXPECT_FALSE(package.parseXml(guarded.c_str()));
        }
        {
            const EndOfPageText guarded(text);
            vector<Preset> presets;
            EXPECT_FALSE(parsePresets(presets, guarded.c_str()));
        }
        {
            const EndOfPageText guarded(text);
            Preset preset;
            EXPECT_FALSE(parsePreset(preset, guarded.c_str()));
        }
        const std::vector<char> archive = archiveWithXml(text);
        EXPECT_FALSE(PackageDesc(archive.data(), archive.size()).isValid());
    }
    // The container and the XML replacement themselves are sound.
    const std::vector<char> archive = archiveWithXml(
        "<pvxdescription asmuid=\"1\"><graphs><graph><outputs><output uid=\"1\"/></outputs></graph></graphs>"
        "</pvxdescription>");
    EXPECT_TRUE(PackageDesc(archive.data(), archive.size()).isValid());
}

// Framework memory whose blocks end right before an inaccessible page: a block of odd size (a text
// and its NUL) ends exactly there, so reading one byte past the text faults. Other blocks keep
// their alignment.
class PageEndCallbacks : public GlobalCallbacks
{
public:
    void* memoryAlloc(std::size_t size, std::size_t alignment) override
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t used =
            size % 2 == 1 || alignment == 0 ? size : (size + alignment - 1) / alignment * alignment;
        const std::size_t readable = (used + page - 1) / page * page;
        void* mapping = mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            return nullptr;
        char* base = static_cast<char*>(mapping);
        mprotect(base + readable, page, PROT_NONE);
        char* block = base + readable - used;
        std::lock_guard<std::mutex> lock(mMutex);
        mMappings[block] = {base, readable + page};
        return block;
    }
    void memoryFree(void* pointer) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mMappings.find(pointer);
        if (found == mMappings.end())
            return;
        munmap(found->second.first, found->second.second);
        mMappings.erase(found);
    }

private:
    std::mutex mMutex;
    std::map<void*, std::pair<void*, std::size_t>> mMappings;
};

// The same tails in archives: the description text that the package reads is a block of
// framework memory ending right before an inaccessible page.
TEST(OutsideXmlArchives, TruncatedUtf8TailsAreNeverReadPast)
{
    // Longer than a short string's buffer and made of even length, so that each text and its NUL
    // fill an odd-sized block exactly.
    const std::string texts[] = {
        "<?xml?><!-- a description cut short --><a>\xC3",
        "<?xml?><pvxdescription asmuid=\"1\"><graphs>\xE2\x82",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><pvxdescription asmuid='\xF0\x9F\x98",
        "\xEF\xBB\xBF<pvxdescription asmuid=\"1\"><graphs> <!--\xF0",
    };
    PageEndCallbacks callbacks;
    ParvoraTest::ScopedCallbacks install(callbacks);
    for (std::string text : texts)
    {
        if (text.size() % 2 == 1)
            text.insert(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0, " ");
        SCOPED_TRACE(text);
        ASSERT_GT(text.size(), 30u);
        const std::vector<char> archive = archiveWithXml(text);
        const PackageDesc package(archive.data(), archive.size());
        EXPECT_FALSE(package.isValid());
        EXPECT_EQ(package.getXmlString().size(), text.size()) << "the package read this text";
    }
}

std::string descriptionOf50Inputs(const std::string& declaration, const std::string& label)
{
    std::string xml = declaration + "<pvxdescription asmuid=\"1\"><graphs><graph label=\"" + label +
                      "\"><outputs><output uid=\"1\" identifier=\"o\"/></outputs><inputs>";
    for (int uid = 100; uid < 150; ++uid)
        xml += "<input uid=\"" + std::to_string(uid) + "\" identifier=\"in" + std::to_string(uid) +
               "\" type=\"0\" default=\"0.5\" alteroutputs=\"1\"><inputgui label=\"" + label +
               "\" widget=\"slider\"><guislider min=\"0\" max=\"1\"/></inputgui></input>";
    return xml + "</inputs></graph></graphs></pvxdescription>";
}

std::string presetFileOf300(const std::string& declaration, const std::string& label)
{
    std::string xml = declaration + "<pvxpresets formatversion=\"1.1\" count=\"300\" >\n";
    for (int i = 0; i < 300; ++i)
        xml += " <pvxpreset pkgurl=\"pkg://g\" label=\"" + label +
               "\" >\n  <presetinput identifier=\"a\" uid=\"1\" type=\"0\" value=\"0.5\" />\n </pvxpreset>\n";
    return xml + "</pvxpresets>\n";
}

// Large valid documents are read whatever bytes their labels hold; only nesting is limited.
TEST_F(OutsideXml, LargeValidDocumentsInAnyEncodingAreRead)
{
    const struct
    {
        const char* name;
        std::string declaration;
        std::string label;
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "caf\xE9"},
        {"Latin-1 undeclared", "", "\xC9t\xE9"},
        {"stray high bytes", "", "\xFF\xC0\x80\xF5 x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackageDesc package;
        ASSERT_TRUE(package.parseXml(descriptionOf50Inputs(c.declaration, c.label).c_str()));
        ASSERT_EQ(package.mGraphs.size(), 1u);
        EXPECT_EQ(package.mGraphs[0].mInputs.size(), 50u);
        EXPECT_EQ(package.mGraphs[0].mLabel, string(c.label.c_str()));

        vector<Preset> presets;
        ASSERT_TRUE(parsePresets(presets, presetFileOf300(c.declaration, c.label).c_str()));
        ASSERT_EQ(presets.size(), 300u);
        EXPECT_EQ(presets[299].mLabel, string(c.label.c_str()));
    }
}

// Preset files carry no declaration; every well-formed character reference, whatever its range,
// reads back as its character in UTF-8, and raw UTF-8 stays as it is.
TEST_F(OutsideXml, PresetReferencesReadBackAsTheirCharactersInUtf8)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* read;
    } cases[] = {
        {"below 0x80", "a&#x41;&#x7A;b", "aAzb"},
        {"0x80 to 0xFF", "a&#xE9;&#xFF;b", "a\xC3\xA9\xC3\xBF" "b"},
        {"above 0xFF", "a&#x100;&#x20AC;b", "a\xC4\x80\xE2\x82\xAC" "b"},
        {"above 0xFFFF", "a&#x1F600;b", "a\xF0\x9F\x98\x80" "b"},
        {"only a reference above 0xFF", "&#x100;", "\xC4\x80"},
        {"raw UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        vector<Preset> presets(1);
        presets[0].mLabel = c.text;
        presets[0].mInputValues.emplace_back();
        presets[0].mInputValues[0].mType = 6;
        presets[0].mInputValues[0].mValue = c.text;
        std::ostringstream stream;
        stream << presets;
        const std::string document = stream.str();
        EXPECT_EQ(document.find("<?xml"), std::string::npos);

        for (const std::string& text : {document, "<?xml version=\"1.0\"?>\n" + document,
                                        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + document})
        {
            vector<Preset> read;
            ASSERT_TRUE(parsePresets(read, text.c_str())) << text;
            EXPECT_EQ(read[0].mLabel, string(c.read));
            ASSERT_EQ(read[0].mInputValues.size(), 1u);
            EXPECT_EQ(read[0].mInputValues[0].mValue, string(c.read));
        }
    }
    // Decimal references too, in a file written by hand.
    Preset preset;
    ASSERT_TRUE(parsePreset(preset, "<pvxpreset label=\"&#233;&#128512;&#65;\"/>"));
    EXPECT_EQ(preset.mLabel, string("\xC3\xA9\xF0\x9F\x98\x80" "A"));
}

} // namespace
