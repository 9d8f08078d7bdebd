/*
 * Handles GraphFixture's graphs. loadGraph parses a description written by a test into a package
 * and makes an instance of its first graph, and input finds an instance input by identifier.
 * TearDown drops both before the base fixture's teardown. kEveryInputXml is one such description,
 * with an input of each type number plus some edge cases. The package and the graph are shared
 * fixture state, replaced on each loadGraph.
 */
#include "GraphFixture.h"

#include <cstring>
#include <stdexcept>

// Besides one input per type, it holds slider ranges whose minimum equals their maximum: "fixed",
// and "$flat", which also has no label. It also has a narrow range, an identifier with a dash and
// a comma, an image input without a default and a text input without a widget.
const char* const kEveryInputXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<pvxdescription formatversion="1.1" asmuid="77">
  <graphs count="1">
    <graph pkgurl="pkg://tests/everyinput" label="Every Input">
      <outputs count="1">
        <output uid="1" identifier="color" format="0" mipmaps="0"><outputgui label="Color"/></output>
      </outputs>
      <inputs count="15">
        <input identifier="$randomseed" uid="10" type="4" default="3" alteroutputs="1">
          <inputgui label="Random Seed" widget="togglebutton"><guitogglebutton/></inputgui>
        </input>
        <input identifier="rough-ness,x" uid="11" type="0" default="0.5" alteroutputs="1">
          <inputgui label="Roughness" widget="slider"><guislider min="0" max="1"/></inputgui>
        </input>
        <input identifier="$flat" uid="12" type="0" default="0.26" alteroutputs="1">
          <inputgui widget="slider"><guislider min="0" max="0"/></inputgui>
        </input>
        <input identifier="narrow" uid="13" type="0" default="0.05" alteroutputs="1">
          <inputgui label="Narrow" widget="slider"><guislider min="0.04" max="0.06"/></inputgui>
        </input>
        <input identifier="uv" uid="14" type="1" default="0.25,0.5" alteroutputs="1">
          <inputgui label="UV" widget="slider"><guislider min="0,0" max="1,1"/></inputgui>
        </input>
        <input identifier="tint" uid="15" type="2" default="0.1,0.2,0.3" alteroutputs="1">
          <inputgui label="Tint" widget="color"><guicolor min="0,0,0" max="1,1,1"/></inputgui>
        </input>
        <input identifier="tint4" uid="16" type="3" default="0.1,0.2,0.3,1" alteroutputs="1">
          <inputgui label="Tint Alpha" widget="color"><guicolor min="0,0,0,0" max="1,1,1,1"/></inputgui>
        </input>
        <input identifier="count" uid="17" type="4" default="8" alteroutputs="1">
          <inputgui label="Count" widget="slider"><guislider min="1" max="64"/></inputgui>
        </input>
        <input identifier="fixed" uid="18" type="4" default="5" alteroutputs="1">
          <inputgui label="Fixed" widget="slider"><guislider min="5" max="5"/></inputgui>
        </input>
        <input identifier="switch" uid="19" type="4" default="0" alteroutputs="1">
          <inputgui label="Switch" widget="togglebutton"><guitogglebutton/></inputgui>
        </input>
        <input identifier="mode" uid="20" type="4" default="1" alteroutputs="1">
          <inputgui label="Mode" widget="combobox"><guicombobox><guicomboboxitem value="1" text="One"/></guicombobox></inputgui>
        </input>
        <input identifier="$outputsize" uid="21" type="8" default="8,8" alteroutputs="1">
          <inputgui label="Output Size" widget="slider"><guislider min="5,5" max="12,12"/></inputgui>
        </input>
        <input identifier="cell" uid="22" type="9" default="1,2,3" alteroutputs="1">
          <inputgui label="Cell" widget="slider"><guislider min="0,0,0" max="9,9,9"/></inputgui>
        </input>
        <input identifier="levels" uid="23" type="10" default="0,0,0,255" alteroutputs="1">
          <inputgui label="Levels" widget="slider"><guislider min="0,0,0,0" max="255,255,255,255"/></inputgui>
        </input>
        <input identifier="stencil" uid="24" type="5" alteroutputs="1">
          <inputgui label="Stencil" widget="image"><guiimage colortype="color" format="8bits"/></inputgui>
        </input>
        <input identifier="text" uid="25" type="6" default="hello" alteroutputs="1">
          <inputgui label="Text"/>
        </input>
      </inputs>
    </graph>
  </graphs>
</pvxdescription>
)";

void GraphFixture::TearDown()
{
    // The instance is released before the package it came from, and both before the base fixture
    // tears down the host.
    graph.reset();
    package.reset();
    MaterialItemFixture::TearDown();
}

void GraphFixture::loadGraph(const std::string& xml)
{
    static const char assembly[] = "assembly";
    // The old instance goes before its package is replaced. A failing ASSERT below returns only
    // from loadGraph, so the test is marked failed and graph stays empty.
    graph.reset();
    package = std::make_unique<Parvora::PackageDesc>(assembly, std::strlen(assembly), xml.c_str());
    ASSERT_TRUE(package->isValid());
    // Only graph 0 of the package is instantiated.
    graph = Parvora::GraphInstance::create(package->shareGraph(0));
}

// Returns the first input whose identifier matches exactly, scanning in the instance's input
// order; the pointer belongs to graph's input list. An absent identifier throws, and gtest reports
// that as a failure of the test.
Parvora::InputInstanceBase* GraphFixture::input(const std::string& identifier)
{
    for (const Parvora::InputInstancePtr& in : graph->getInputs())
        if (in->mDesc.mIdentifier == identifier)
            return in.get();
    throw std::runtime_error("no input " + identifier);
}
