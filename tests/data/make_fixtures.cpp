// Writes the archive fixtures of the engine tests into the folder given as argument:
// one small valid archive and one file per way an archive can be broken.
#include "pvx/format/ArchiveContainer.h"
#include "pvx/format/Assembly.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using pvx::format::EntryKind;

// The description of the archive's single graph: output uid 2 ("color") is sized by input uid 1
// ("$outputsize", default 2 by 2). Its asmuid 77 is the same as the asmUid given to the assembly
// below.
const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="77">
  <graphs count="1">
    <graph pkgurl="pkg://fixtures/minimal" label="Minimal">
      <outputs count="1">
        <output uid="2" identifier="color" format="0"><outputgui label="Color"><channels><channel names="baseColor"/></channels></outputgui></output>
      </outputs>
      <inputs count="1">
        <input identifier="$outputsize" uid="1" type="8" default="2,2" alteroutputs="2"/>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

// Builds the assembly that kXml describes. Input 1 holds four raw values {2, 2, 0, 0}, so only the
// first two are used for its two integers. Output 2 is a constant pattern whose size comes from
// input 1.
std::vector<uint8_t> minimalAssembly()
{
    pvx::format::Assembly assembly;
    assembly.asmUid = 77;
    pvx::format::AssemblyInput size;
    size.uid = 1;
    size.type = uint32_t(pvx::format::InputType::Integer2);
    size.identifier = "$outputsize";
    size.defaultValue.raw = {2, 2, 0, 0};
    assembly.inputs.push_back(size);
    pvx::format::AssemblyOutput color;
    color.uid = 2;
    color.identifier = "color";
    color.recipe = pvx::format::Recipe::withDefaults(pvx::format::Pattern::Constant);
    color.hasSizeInput = true;
    color.sizeInput = 1;
    assembly.outputs.push_back(color);
    return pvx::format::writeAssembly(assembly);
}

// False when the file cannot be opened or the write fails. An existing file of that name is
// overwritten.
bool save(const std::string& folder, const char* name, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(folder + "/" + name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    // The exit codes are 2 for a wrong call and 1 for a folder that cannot be written.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_fixtures FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string xml = kXml;
    std::vector<uint8_t> assembly = minimalAssembly();
    std::vector<uint8_t> good = pvx::format::writeArchive(xml, assembly);
    const uint32_t xmlKind = uint32_t(EntryKind::DescriptionXml), asmKind = uint32_t(EntryKind::Assembly);

    // Two corruptions of the valid archive: one loses its last 5 bytes, the other has its first
    // byte replaced by 'Z'.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
    std::vector<uint8_t> wrongMagic = good;
    wrongMagic[0] = 'Z';

    // Each writer gets a valid container with one part left out. emptyXml has a description entry
    // of zero bytes, which the tests expect to count as missing.
    pvx::format::ArchiveWriter missingXml;
    missingXml.entry(asmKind, assembly.data(), assembly.size());
    pvx::format::ArchiveWriter missingAssembly;
    missingAssembly.entry(xmlKind, xml.data(), xml.size());
    pvx::format::ArchiveWriter emptyXml;
    emptyXml.entry(xmlKind, nullptr, 0);
    emptyXml.entry(asmKind, assembly.data(), assembly.size());

    // The last entry claims four bytes more than the file holds.
    std::vector<uint8_t> pastEnd = good;
    // The code takes the assembly (the last entry) to end the archive and its size field to lie 8
    // bytes before its data. For example, with a 300-byte archive and a 100-byte assembly, byte
    // 192 grows by 4.
    size_t lastSizeField = good.size() - assembly.size() - 8;
    pastEnd[lastSizeField] = uint8_t(pastEnd[lastSizeField] + 4);

    // Ten text bytes that are no assembly. They are wrapped in a well-formed container, so only
    // the assembly part is broken.
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 's', 'm'};
    std::string brokenXml = "<pvxdescription asmuid=\"77\"><graphs><graph></pvxdescription>";

    // The && chain stops at the first save that fails, so the files after it are not written.
    bool ok = save(folder, "minimal.pvxar", good) && save(folder, "truncated.pvxar", truncated) &&
              save(folder, "wrong_magic.pvxar", wrongMagic) && save(folder, "missing_xml.pvxar", missingXml.take()) &&
              save(folder, "missing_assembly.pvxar", missingAssembly.take()) &&
              save(folder, "empty_xml.pvxar", emptyXml.take()) && save(folder, "length_past_end.pvxar", pastEnd) &&
              save(folder, "bad_assembly.pvxar", pvx::format::writeArchive(xml, garbage)) &&
              save(folder, "malformed_xml.pvxar", pvx::format::writeArchive(brokenXml, assembly));
    if (!ok)
    {
        std::fprintf(stderr, "make_fixtures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
