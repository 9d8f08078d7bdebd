// pvxar-pack: malformed descriptions and recipes are refused with a message naming the
// problem; good ones give an archive whose parts round-trip through the linker.
#include "AssemblyBuilder.h"
#include "EngineHarness.h"
#include "PackError.h"
#include "PackageDescription.h"
#include "RecipeReader.h"
#include "pvx/format/Assembly.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>

using namespace pvxtest;
using namespace pvx::pack;

namespace {

// A description of one graph with two outputs and three inputs; {GLOBAL}, {OUTPUT2} and
// {INPUTS} are replaced to make the malformed variants.
const char* const kDescription = R"(<pvxdescription asmuid="5">
  <global><inputs>{GLOBAL}</inputs></global>
  <graphs><graph label="G">
    <outputs>
      <output uid="100" identifier="color" format="0"/>
      {OUTPUT2}
    </outputs>
    <inputs>
      <input identifier="$outputsize" uid="1" type="8" default="4,4" alteroutputs="100,101"/>
      <input identifier="tint" uid="2" type="2" default="1,0.5,0" alteroutputs="100">
        <inputgui label="Tint" widget="color"><guicolor min="0,0,0" max="1,1,1"/></inputgui>
      </input>
      <input identifier="picture" uid="3" type="5" alteroutputs="101"/>
      {INPUTS}
    </inputs>
  </graph></graphs>
</pvxdescription>)";

// Each recipe targets one output of the description by uid. The constant recipe binds its "color"
// parameter to the tint input, and the image recipe binds "image" to the picture input. {RECIPES}
// is where a case appends extra recipe elements.
const char* const kRecipes = R"(<pvxrecipes>
  <recipe output="100" pattern="constant"><param name="color" input="tint"/></recipe>
  <recipe output="101" pattern="image"><param name="image" input="picture"/></recipe>
  {RECIPES}
</pvxrecipes>)";

// Only the first occurrence of key is replaced, and text comes back unchanged when key is absent.
// The tests rely on this when they swap one attribute, for example the first input="tint", which
// is the one inside the constant recipe.
std::string replaced(std::string text, const std::string& key, const std::string& value)
{
    size_t at = text.find(key);
    return at == std::string::npos ? text : text.replace(at, key.size(), value);
}

// With no arguments this gives the well-formed template: no global inputs, no extra graph inputs,
// and the second output as uid 101 "picture" with format 8. Passing output2 replaces that output,
// for example to give it an unsupported format.
std::string description(const std::string& global = "", const std::string& inputs = "",
                        const std::string& output2 = R"(<output uid="101" identifier="picture" format="8"/>)")
{
    // Every placeholder is always replaced, so an empty argument simply removes it from the text.
    return replaced(replaced(replaced(kDescription, "{GLOBAL}", global), "{INPUTS}", inputs), "{OUTPUT2}", output2);
}

// With no argument the placeholder is removed, leaving exactly the two recipes, one for each
// output of the template.
std::string recipes(const std::string& more = "") { return replaced(kRecipes, "{RECIPES}", more); }

// The message of the PackError that packing throws, or "" when it succeeds.
std::string packError(const std::string& descriptionXml, const std::string& recipesXml)
{
    // Both readers run inside one try, so a PackError from the description reader, the recipe
    // reader or the assembly builder is caught. The recipe reader is given the parsed description
    // so that it can resolve output uids and input identifiers against it.
    try
    {
        PackageDescription parsed = readDescription(descriptionXml, "d.xml");
        // The built assembly is thrown away; only whether building throws matters here.
        buildAssembly(parsed, readRecipes(recipesXml, "r.xml", parsed));
    }
    catch (const PackError& error)
    {
        // Only PackError is caught, so any other exception escapes and fails the test instead of
        // passing as a message.
        return error.what();
    }
    return "";
}

} // namespace

// Because the untouched template packs, each malformed case below fails only because of its own
// substitution.
TEST(PackTool, TheTemplateItselfPacks)
{
    EXPECT_EQ(packError(description(), recipes()), "");
}

TEST(PackTool, MalformedDescriptionsAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        std::string xml;
        const char* message;
    };
    // The message is a substring that must appear, not the whole text. "not XML" checks only the
    // "d.xml:" prefix. "uid used twice" gives an input the uid of output 100, so inputs and
    // outputs draw on one set of uids. "type 7" falls in the gap between 6 and 8. "global output
    // size" puts $outputsize under <global>. "identifier twice" reuses "tint".
    const Case cases[] = {
        {"not XML", "<pvxdescription asmuid=\"5\"><graphs>", "d.xml:"},
        {"wrong root", "<description asmuid=\"5\"/>", "root element must be <pvxdescription>"},
        {"no asmuid", "<pvxdescription><graphs/></pvxdescription>", "needs the attribute \"asmuid\""},
        {"no graphs", "<pvxdescription asmuid=\"1\"/>", "needs a <graphs> element"},
        {"graph without outputs", "<pvxdescription asmuid=\"1\"><graphs><graph><outputs/></graph></graphs></pvxdescription>",
         "at least one <output>"},
        {"unsupported format", description("", "", R"(<output uid="101" identifier="picture" format="64"/>)"),
         "format must be 0, 8, 12, 16 or 28"},
        {"uid used twice", description("", R"(<input identifier="x" uid="100" type="0"/>)"), "uid 100 is used twice"},
        {"type 7", description("", R"(<input identifier="x" uid="9" type="7"/>)"), "type must be 0 to 6 or 8 to 10"},
        {"short vector default", description("", R"(<input identifier="x" uid="9" type="2" default="1,2"/>)"),
         "needs 3 comma-separated numbers"},
        {"fraction for an integer", description("", R"(<input identifier="x" uid="9" type="4" default="1.5"/>)"),
         "needs 1 comma-separated integers"},
        {"unknown widget",
         description("", R"(<input identifier="x" uid="9" type="0"><inputgui widget="Slider"/></input>)"),
         "unknown widget \"Slider\""},
        {"alters a foreign uid", description("", R"(<input identifier="x" uid="9" type="0" alteroutputs="555"/>)"),
         "alters 555"},
        {"global output size", description(R"(<input identifier="$outputsize" uid="9" type="8" default="1,1"/>)"),
         "global inputs are \"$time\" and \"$normalformat\" only"},
        {"identifier twice", description("", R"(<input identifier="tint" uid="9" type="0"/>)"), "appears twice"},
    };
    for (const Case& c : cases)
    {
        // SCOPED_TRACE adds the case name to any failure reported in this iteration.
        SCOPED_TRACE(c.name);
        std::string error = packError(c.xml, recipes());
        // If packing succeeded, error is "", so both this check and the prefix check fail for that
        // case.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A message must start with the file name given to the reader, then a line number, a colon
        // and a space, for example "d.xml:3: ".
        EXPECT_TRUE(std::regex_search(error, std::regex("^[dr]\\.xml:[0-9]+: "))) << "FILE:LINE first: " << error;
    }
}

TEST(PackTool, MalformedRecipesAreRefusedWithTheirReason)
{
    // A valid root with no recipes at all, so the first output, 100 "color", is reported as having
    // none.
    const std::string noRecipes = "<pvxrecipes/>";
    struct Case
    {
        const char* name;
        std::string description;
        std::string recipes;
        const char* message;
    };
    // "second recipe" appends another recipe for output 100. "bad value" gives five numbers where
    // at most four fit. "image into a colour" binds the constant's color to the type-5 picture
    // input. In the last case, "gain" has no alteroutputs, so binding it into output 100's recipe
    // is refused.
    const Case cases[] = {
        {"wrong root", description(), "<recipes/>", "root element must be <pvxrecipes>"},
        {"missing recipe", description(), noRecipes, "output \"color\" (100) has no recipe"},
        {"second recipe", description(), recipes(R"(<recipe output="100" pattern="constant"/>)"), "second recipe"},
        {"unknown output", description(), recipes(R"(<recipe output="77" pattern="constant"/>)"), "\"output\" must be"},
        {"unknown pattern", description(),
         replaced(recipes(), R"(pattern="constant")", R"(pattern="plasma")"), "unknown pattern \"plasma\""},
        {"unknown parameter", description(), replaced(recipes(), R"(name="color")", R"(name="colour")"),
         "has no parameter \"colour\""},
        {"value and input", description(), replaced(recipes(), R"(input="tint")", R"(input="tint" value="1")"),
         "either \"value\" or \"input\""},
        {"bad value", description(), replaced(recipes(), R"(input="tint")", R"(value="1,2,3,4,5")"),
         "not one to four comma-separated numbers"},
        {"unknown input", description(), replaced(recipes(), R"(input="tint")", R"(input="hue")"), "no input \"hue\""},
        {"image into a colour", description(), replaced(recipes(), R"(input="tint")", R"(input="picture")"),
         "cannot take the image input"},
        {"image without its image input", description(),
         replaced(recipes(), R"(<param name="image" input="picture"/>)", R"(<param name="fallback" value="1,0,0,1"/>)"),
         "pattern \"image\" needs its parameter \"image\" bound to an image input"},
        {"image without parameters", description(),
         replaced(recipes(), R"(<recipe output="101" pattern="image"><param name="image" input="picture"/></recipe>)",
                  R"(<recipe output="101" pattern="image"/>)"),
         "needs its parameter \"image\""},
        {"normal without height", description(),
         replaced(recipes(), R"(<recipe output="100" pattern="constant"><param name="color" input="tint"/></recipe>)",
              R"(<recipe output="100" pattern="normal"/>)"),
         "needs \"height\""},
        {"input that does not alter the output", description("", R"(<input identifier="gain" uid="9" type="0"/>)"),
         replaced(recipes(), R"(input="tint")", R"(input="gain")"), "does not list 100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Recipe errors may be reported against either file, which is why the prefix check below
        // accepts d.xml or r.xml.
        std::string error = packError(c.description, c.recipes);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(std::regex_search(error, std::regex("^[dr]\\.xml:[0-9]+: "))) << "FILE:LINE first: " << error;
    }
}

TEST(PackTool, PackedArchivesRoundTripThroughTheLinker)
{
    std::string directory = testing::TempDir();
    std::string descriptionPath = directory + "/pack_d.xml", recipesPath = directory + "/pack_r.xml",
                archivePath = directory + "/pack.pvxar";
    // A $time global input, uid 7, is added, so the assembly should hold four inputs: $time,
    // $outputsize, tint and picture.
    std::string xml = description(R"(<input identifier="$time" uid="7" type="0" default="0.5" alteroutputs="100"/>)");
    // The temporary stream is flushed and closed at the end of this statement, before packArchive
    // reads the file.
    std::ofstream(descriptionPath) << xml;
    std::ofstream(recipesPath) << recipes();
    packArchive(descriptionPath, recipesPath, archivePath);

    // A result of 0 means the linker opened the archive.
    OpenedArchive opened = openArchive(readFile(archivePath));
    ASSERT_EQ(opened.result, 0u);
    // The archive carries the description XML text exactly as it was written.
    EXPECT_EQ(opened.xml, xml);
    pvx::format::Assembly assembly;
    ASSERT_TRUE(pvx::format::readAssembly(opened.assembly.data(), opened.assembly.size(), assembly));
    EXPECT_EQ(assembly.asmUid, 5u);
    ASSERT_EQ(assembly.inputs.size(), 4u);
    EXPECT_EQ(assembly.inputs[0].identifier, "$time"); // global inputs first
    // findInput looks an input up by uid; uid 2 is tint.
    const pvx::format::AssemblyInput* tint = assembly.findInput(2);
    ASSERT_NE(tint, nullptr);
    float components[3];
    // Twelve bytes hold three 4-byte floats, the type-2 default "1,0.5,0" stored as raw floats.
    std::memcpy(components, tint->defaultValue.raw.data(), 12);
    EXPECT_EQ(components[0], 1.0f);
    EXPECT_EQ(components[1], 0.5f);
    EXPECT_EQ(components[2], 0.0f);
    ASSERT_EQ(assembly.outputs.size(), 2u);
    // outputs[1] is the picture output, uid 101, with format 8 and an image recipe.
    EXPECT_EQ(assembly.outputs[1].format, 8);
    EXPECT_EQ(assembly.outputs[1].recipe.pattern, pvx::format::Pattern::Image);

    // Unreadable input files are reported, not crashed on.
    EXPECT_THROW(packArchive(directory + "/absent.xml", recipesPath, archivePath), PackError);
    // The cleanup runs only when no ASSERT above has ended the test, so a failure leaves these
    // files in the temporary folder.
    std::remove(descriptionPath.c_str());
    std::remove(recipesPath.c_str());
    std::remove(archivePath.c_str());
}
