// A package may read its description again (parseXml, init) while instances of its graphs live:
// the instances keep reading the graphs they were made from, which go with the last share of them.
// AddressSanitizer reports any read of a freed description; the counting callbacks show that the
// replaced graphs are freed once nothing reads them.

#include "countingcallbacks.h"
#include "gate.h"
#include "watchdog.h"

#include <parvex/framework/graphinstance.h>
#include <parvex/framework/package.h>

#include "newobject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Parvora;
using ParvoraTest::CountingCallbacks;
using ParvoraTest::Gate;
using ParvoraTest::ScopedCallbacks;
using ParvoraTest::Watchdog;

// Two graphs whose outputs and inputs (defaults, altered outputs) the instances read.
const char* const kFirstXml =
    "<pvxdescription asmuid=\"1\"><graphs>"
    "<graph label=\"Bricks\"><outputs><output uid=\"1\" identifier=\"color\"/><output uid=\"2\" identifier=\"height\"/>"
    "</outputs><inputs>"
    "<input identifier=\"scale\" uid=\"10\" type=\"0\" default=\"0.5\" alteroutputs=\"1\"/>"
    "<input identifier=\"tag\" uid=\"11\" type=\"6\" default=\"abc\" alteroutputs=\"2\"/>"
    "</inputs></graph>"
    "<graph label=\"Tiles\"><outputs><output uid=\"7\" identifier=\"mask\"/></outputs><inputs>"
    "<input identifier=\"count\" uid=\"20\" type=\"4\" default=\"3\" alteroutputs=\"7\"/>"
    "</inputs></graph>"
    "</graphs></pvxdescription>";

// Another document: other labels, uids and defaults, so that an old instance reading the new
// graphs would show.
const char* const kSecondXml =
    "<pvxdescription asmuid=\"2\"><graphs>"
    "<graph label=\"Wood\"><outputs><output uid=\"5\" identifier=\"grain\"/></outputs><inputs>"
    "<input identifier=\"rings\" uid=\"30\" type=\"4\" default=\"12\" alteroutputs=\"5\"/>"
    "</inputs></graph>"
    "</graphs></pvxdescription>";

shared_ptr<const GraphDesc> owned(const GraphDesc& desc)
{
    return shared_ptr<const GraphDesc>(Details::newObject<GraphDesc>(desc));
}

std::string valueText(const InputInstanceBase& input)
{
    if (auto numerical = dynamic_cast<const InputInstanceNumericalBase*>(&input))
        return numerical->getValueAsString().c_str();
    if (auto text = dynamic_cast<const InputInstanceString*>(&input))
        return text->getString().c_str();
    return "?";
}

// Everything the instance reads of its description, as text: labels, output uids and mipmaps,
// input defaults (reset) and the outputs each input alters (postModification marks them dirty).
std::string readThrough(GraphInstance& instance)
{
    std::string text = instance.mDesc->mLabel.c_str();
    for (const OutputInstancePtr& output : instance.getOutputs())
    {
        output->queueRender();
        text += " out " + std::string(output->mDesc.mIdentifier.c_str()) + "#" + std::to_string(output->mDesc.mUid) +
                " mip " + std::to_string(output->mDesc.mMipmaps);
        if (instance.findOutput(output->mDesc.mUid) != output.get())
            text += " (not found)";
    }
    for (const InputInstancePtr& input : instance.getInputs())
    {
        input->reset();
        text += " in " + std::string(input->getDesc().mIdentifier.c_str()) + "=" + valueText(*input);
        input->postModification();
        for (const OutputInstancePtr& output : instance.getOutputs())
            text += output->queueRender() ? " marks " + std::to_string(output->mDesc.mUid) : "";
    }
    return text;
}

// The labels of the package's current graphs and their outputs' mipmap counts.
std::string graphsText(const PackageDesc& package)
{
    std::string text;
    for (const GraphDesc& graph : package.getGraphs())
    {
        text += std::string(graph.mLabel.c_str()) + ":";
        for (const OutputDesc& output : graph.mOutputs)
            text += " mip " + std::to_string(output.mMipmaps);
        text += ";";
    }
    return text;
}

// What a case keeps of the package when it reads again: instances, and shares of graphs
// without an instance (an instance is made from each afterwards).
struct Held
{
    vector<shared_ptr<GraphInstance>> instances;
    vector<shared_ptr<const GraphDesc>> shares;
};

struct Maker
{
    const char* name;
    std::function<Held(const PackageDesc&)> make;
};

struct Reading
{
    const char* name;
    std::function<void(PackageDesc&)> read;
    // graphsText of the package afterwards.
    const char* graphs;
};

const Maker kMakers[] = {
    {"one instance of one graph, by shareGraph",
     [](const PackageDesc& package) { return Held{{GraphInstance::create(package.shareGraph(1))}, {}}; }},
    {"instances of every graph, by instantiate",
     [](const PackageDesc& package)
     {
         Held held;
         instantiate(held.instances, package);
         return held;
     }},
    {"several instances of one graph",
     [](const PackageDesc& package)
     {
         return Held{{GraphInstance::create(package.shareGraph(0)), GraphInstance::create(package.shareGraph(0))}, {}};
     }},
    {"an instance made from another's description, which is gone",
     [](const PackageDesc& package)
     { return Held{{GraphInstance::create(GraphInstance::create(package.shareGraph(0))->shareDesc())}, {}}; }},
    {"an instance of a copy of a graph",
     [](const PackageDesc& package) { return Held{{GraphInstance::create(owned(package.getGraphs()[0]))}, {}}; }},
    {"shares of graphs kept without an instance",
     [](const PackageDesc& package) { return Held{{}, {package.shareGraph(0), package.shareGraph(1)}}; }},
    {"an instance gone before the package reads again",
     [](const PackageDesc& package)
     {
         GraphInstance::create(package.shareGraph(0));
         return Held{};
     }},
};

OutputOptions oneMipmap()
{
    OutputOptions options;
    options.mMipmapMode = 2;
    return options;
}

const Reading kReadings[] = {
    {"parseXml of the same document", [](PackageDesc& package) { EXPECT_TRUE(package.parseXml(kFirstXml)); },
     "Bricks: mip 0 mip 0;Tiles: mip 0;"},
    {"parseXml of another document", [](PackageDesc& package) { EXPECT_TRUE(package.parseXml(kSecondXml)); },
     "Wood: mip 0;"},
    {"parseXml of a malformed document",
     [](PackageDesc& package) { EXPECT_FALSE(package.parseXml("<pvxdescription")); }, ""},
    {"init with other options", [](PackageDesc& package) { package.init(oneMipmap()); },
     "Bricks: mip 1 mip 1;Tiles: mip 1;"},
    {"init of a description that does not read",
     [](PackageDesc& package)
     {
         package.mXmlString = "<pvxdescription asmuid=\"1\">";
         package.init(OutputOptions());
     },
     ""},
};

// Every way of holding a package's graphs, against every way of reading the package again: what
// was made before reads the graphs it was made from, the package holds the new ones, and once
// nothing holds the replaced graphs they are freed (as many live blocks as a package that read
// again with nothing held).
TEST(PackageReadAgain, InstancesKeepReadingTheGraphsTheyWereMadeFrom)
{
    for (const Maker& maker : kMakers)
    {
        for (const Reading& reading : kReadings)
        {
            SCOPED_TRACE(std::string(maker.name) + " / " + reading.name);
            CountingCallbacks callbacks;
            ScopedCallbacks install(callbacks);
            std::size_t referenceLive = 0;
            {
                const std::size_t before = callbacks.live();
                PackageDesc reference(nullptr, 0, kFirstXml);
                reading.read(reference);
                referenceLive = callbacks.live() - before;
            }

            const std::size_t before = callbacks.live();
            {
                PackageDesc package(nullptr, 0, kFirstXml);
                ASSERT_EQ(graphsText(package), "Bricks: mip 0 mip 0;Tiles: mip 0;");
                Held held = maker.make(package);
                std::vector<std::string> seen;
                for (const shared_ptr<GraphInstance>& instance : held.instances)
                    seen.push_back(readThrough(*instance));
                for (const shared_ptr<const GraphDesc>& share : held.shares)
                    seen.push_back(readThrough(*GraphInstance::create(share)));

                reading.read(package);

                EXPECT_EQ(graphsText(package), reading.graphs) << "the package holds what it read";
                EXPECT_EQ(package.mInstancesCount, held.instances.size());
                std::size_t next = 0;
                for (const shared_ptr<GraphInstance>& instance : held.instances)
                    EXPECT_EQ(readThrough(*instance), seen[next++]) << "an instance reads the graph it was made from";
                for (const shared_ptr<const GraphDesc>& share : held.shares)
                {
                    held.instances.push_back(GraphInstance::create(share));
                    EXPECT_EQ(readThrough(*held.instances.back()), seen[next++])
                        << "an instance made afterwards from a kept share reads that share's graph";
                }
                vector<shared_ptr<GraphInstance>> current;
                instantiate(current, package);
                ASSERT_EQ(current.size(), package.getGraphs().size());
                for (std::size_t i = 0; i < current.size(); ++i)
                    EXPECT_EQ(current[i]->mDesc, &package.getGraphs()[i]) << "a new instance reads the new graphs";
                EXPECT_EQ(package.mInstancesCount, held.instances.size() + current.size());

                current = vector<shared_ptr<GraphInstance>>();
                held = Held();
                EXPECT_EQ(package.mInstancesCount, 0u);
                EXPECT_EQ(callbacks.live() - before, referenceLive) << "the replaced graphs went with the last share";
            }
            EXPECT_EQ(callbacks.live(), before) << "nothing of the package or its instances left";
        }
    }
}

// Each reading keeps the graphs its successor replaced while their instances live, whatever the
// order in which the package and the instances go.
TEST(PackageReadAgain, EveryReadingKeepsItsGraphsForItsInstances)
{
    CountingCallbacks callbacks;
    ScopedCallbacks install(callbacks);
    const std::size_t before = callbacks.live();
    {
        std::unique_ptr<PackageDesc> package(new PackageDesc(nullptr, 0, kFirstXml));
        std::vector<vector<shared_ptr<GraphInstance>>> readings(3);
        std::vector<std::vector<std::string>> seen(3);
        auto keep = [&](std::size_t reading)
        {
            instantiate(readings[reading], *package);
            for (const shared_ptr<GraphInstance>& instance : readings[reading])
                seen[reading].push_back(readThrough(*instance));
        };
        keep(0);
        ASSERT_TRUE(package->parseXml(kSecondXml));
        keep(1);
        package->mXmlString = kFirstXml;
        package->init(oneMipmap());
        keep(2);
        EXPECT_EQ(seen[0], (std::vector<std::string>{
                               "Bricks out color#1 mip 0 out height#2 mip 0 in scale=0.5 marks 1 in tag=abc marks 2",
                               "Tiles out mask#7 mip 0 in count=3 marks 7"}));
        EXPECT_EQ(seen[1], (std::vector<std::string>{"Wood out grain#5 mip 0 in rings=12 marks 5"}));
        EXPECT_EQ(seen[2], (std::vector<std::string>{
                               "Bricks out color#1 mip 1 out height#2 mip 1 in scale=0.5 marks 1 in tag=abc marks 2",
                               "Tiles out mask#7 mip 1 in count=3 marks 7"}));
        EXPECT_EQ(package->mInstancesCount, 5u);

        // The middle reading goes first, then the package, then the rest.
        readings[1].clear();
        package.reset();
        for (std::size_t reading : {0u, 2u})
        {
            for (std::size_t i = 0; i < readings[reading].size(); ++i)
                EXPECT_EQ(readThrough(*readings[reading][i]), seen[reading][i]);
        }
        EXPECT_EQ(readings[0][0]->mDesc->mParent->mInstancesCount, 4u);
        readings[2].clear();
        EXPECT_EQ(readings[0][0]->mDesc->mParent->mInstancesCount, 2u);
        readings[0].clear();
    }
    EXPECT_EQ(callbacks.live(), before) << "every reading's graphs went with their last instance";
}

// Instances read and dropped on another thread while the package reads again: once in a forced
// order (the other thread frees the replaced graphs after the reading), then at once. Not on the
// counting callbacks: their lock would order the threads for ThreadSanitizer.
TEST(PackageReadAgain, InstancesOnAnotherThreadReadWhileThePackageReadsAgain)
{
    Watchdog watchdog("reading a package again while another thread uses its instances");
    for (const bool forced : {true, false})
    {
        SCOPED_TRACE(forced ? "dropped after the reading" : "dropped while the package reads");
        for (int round = 0; round < (forced ? 1 : 50); ++round)
        {
            PackageDesc package(nullptr, 0, kFirstXml);
            vector<shared_ptr<GraphInstance>> instances;
            instantiate(instances, package);
            std::vector<std::string> seen;
            for (const shared_ptr<GraphInstance>& instance : instances)
                seen.push_back(readThrough(*instance));
            Gate started;
            Gate read;
            std::vector<std::string> after;
            std::thread user(
                [&]
                {
                    started.open();
                    if (forced)
                        read.wait();
                    for (const shared_ptr<GraphInstance>& instance : instances)
                        after.push_back(readThrough(*instance));
                    instances.clear();
                });
            started.wait();
            EXPECT_TRUE(package.parseXml(kSecondXml));
            package.init(oneMipmap());
            read.open();
            user.join();
            EXPECT_EQ(after, seen);
            EXPECT_EQ(package.mInstancesCount, 0u);
            EXPECT_EQ(graphsText(package), "Bricks: mip 1 mip 1;Tiles: mip 1;") << "init read the package's own text";
        }
    }
}

} // namespace
