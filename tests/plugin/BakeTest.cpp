// Targa export: the bake of a material item's output items into a chosen folder, one
// image through the "$Targa" saver, and temporary Targa names.

#include "HostFixture.h"
#include "ScratchFolder.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "KeptAccess.h"
#include "ReachableFolder.h"
#include "RefusedTargets.h"
#include "TargaFile.h"
#include "zolt/ZoltBake.h"
#include "zolt/core/SavedFileModes.h"
#include "zolt/ZoltTempFiles.h"

namespace {

namespace fs = std::filesystem;
using zolt::DialogAnswer;

constexpr int RGBA8 = 4;

struct Pixel {
    unsigned char r, g, b, a;
};

// A filter that hands out the image it holds; no image when it holds none.
class HeldImageFilter : public zolt::RefObject, public IZtImageFilter, public IZtImageFilterMetrics {
public:
    ZtResult Generate(int, int, void*, IZtImage** image) override
    {
        if (!held.test())
            return 1;
        *image = held.get();
        return ZT_OK;
    }
    ZtResult Generate(st_ZTtImageMetrics* metrics) override
    {
        metrics->maxWidth = held.test() ? static_cast<int>(held.Width()) : 64;
        metrics->maxHeight = held.test() ? static_cast<int>(held.Height()) : 64;
        metrics->pixelType = RGBA8;
        return ZT_OK;
    }
    CZtUser_Image held;
};

class Bake : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        material = make("Parvex");
        ASSERT_TRUE(graph.from(CZtUser_Scene(scene.get()), "source"));
    }

    CZtUser_Image image(unsigned width, unsigned height, const std::vector<Pixel>& pixels)
    {
        CZtUser_ImageService service;
        CZtUser_Image out;
        EXPECT_EQ(service.New(out, width, height, RGBA8, 0), ZT_OK);
        CZtUser_ImageWrite write(out);
        for (unsigned y = 0; y < height; ++y)
            EXPECT_EQ(write.SetLine(y, RGBA8, &pixels[y * width]), ZT_OK);
        return out;
    }

    // An output item linked to the material in "source", named, whose filter holds an
    // image (or none).
    CZtUser_Item output(const std::string& name, const CZtUser_Image& held)
    {
        CZtUser_Item item = make("ParvexOutput");
        EXPECT_EQ(item.SetName(name.c_str()), ZT_OK);
        auto filter = zolt::makeRef<HeldImageFilter>();
        filter->held = held;
        EXPECT_EQ(scene->writeChannel(*item.raw(), item.ChannelIndex("imageStack"), "edit", 0.0,
                      zolt::Value::object(filter)),
            ZT_OK);
        EXPECT_EQ(graph.AddLink(item, material), ZT_OK);
        return item;
    }

    std::set<std::string> filesIn(const fs::path& folder)
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::vector<Pixel> readTarga(const std::string& path)
    {
        std::vector<Pixel> pixels;
        auto file = zolt::host::TargaFile::Load(path);
        EXPECT_TRUE(file) << path;
        if (!file)
            return pixels;
        pixels.resize(file->Width() * file->Height());
        for (unsigned y = 0; y < file->Height(); ++y)
            file->GetLine(y, zolt::host::PixelType::RGBA8, &pixels[y * file->Width()]);
        return pixels;
    }

    int bake() { return bakeToDisk(material, CZtUser_Scene(scene.get())); }

    CZtUser_Item material;
    CZtUser_ItemGraph graph;
    ScratchFolder folder;
};

bool operator==(const Pixel& a, const Pixel& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << '(' << int(p.r) << ',' << int(p.g) << ',' << int(p.b) << ',' << int(p.a) << ')';
}

// Every file holds its clip's image as it is: output images are already in their clip's
// colour space (an sRGB clip's image is encoded when the render result becomes the image).
TEST_F(Bake, WritesOneFilePerSourceLinkWithTheClipsPixels)
{
    const std::vector<Pixel> linear = {
        {0, 8, 64, 255}, {128, 255, 1, 10}, {200, 100, 50, 0},
        {3, 30, 90, 128}, {255, 254, 253, 77}, {16, 32, 48, 200},
    };
    output("Base:Color", image(3, 2, linear));
    output("Rough/ness\\map", image(1, 1, {{10, 20, 30, 40}}));
    CZtUser_Item unnamed = output("", image(1, 1, {{1, 2, 3, 4}}));
    CZtUser_Item dots = output("..", image(1, 1, {{5, 6, 7, 8}}));
    output("::", image(1, 1, {{9, 9, 9, 9}}));
    make("ParvexOutput"); // an output item of another material: not linked

    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    EXPECT_EQ(bake(), 0);
    ASSERT_FALSE(host->dialogs().shown().empty());
    EXPECT_EQ(host->dialogs().shown().back().kind, "dir");
    EXPECT_EQ(host->dialogs().shown().back().title, "Parvex Bake To Disk");

    auto stripColons = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ':'), s.end());
        return s;
    };
    const std::string unnamedFile = stripColons(unnamed.Ident()) + ".tga";
    const std::string dotsFile = stripColons(dots.Ident()) + ".tga";
    ASSERT_NE(unnamedFile, dotsFile);
    EXPECT_EQ(filesIn(folder.path()).size(), 5u);
    EXPECT_EQ(filesIn(folder.path()).count("BaseColor.tga"), 1u);
    EXPECT_EQ(filesIn(folder.path()).count("Rough_ness_map.tga"), 1u);
    EXPECT_EQ(filesIn(folder.path()).count(unnamedFile), 1u);
    EXPECT_EQ(filesIn(folder.path()).count(dotsFile), 1u);

    EXPECT_EQ(readTarga(folder.file("BaseColor.tga")), linear);
    EXPECT_EQ(readTarga(folder.file("Rough_ness_map.tga")), (std::vector<Pixel>{{10, 20, 30, 40}}));
    EXPECT_EQ(readTarga(folder.file(dotsFile)), (std::vector<Pixel>{{5, 6, 7, 8}}));
}

// Names that come out equal once sanitised each get a file of their own: the first the
// plain name, the later ones "_2", "_3", ... in output order, skipping every name another
// output has once sanitised, so an output whose name no other takes keeps it wherever it
// stands. Names differ by case as they are. Control characters map like '/'.
TEST_F(Bake, NamesEqualOnceSanitisedEachGetAFileOfTheirOwn)
{
    const struct {
        const char* name;
        unsigned char red; // marks the output's pixel
        const char* file;
    } outputs[] = {
        {"A:B", 1, "AB.tga"},
        {"AB", 2, "AB_2.tga"},
        {"ab", 3, "ab.tga"},
        {"a/b", 4, "a_b.tga"},
        {"a_b", 5, "a_b_3.tga"}, // "a_b_2" is the name of an output below
        {"a\nb", 6, "a_b_4.tga"},
        {"a_b_2", 7, "a_b_2.tga"},
        {"a\x7f" "b", 8, "a_b_5.tga"},
        // Both "_2" and "_3" are names of outputs that come later.
        {"x", 9, "x.tga"},
        {"x:", 10, "x_4.tga"},
        {"x_3", 11, "x_3.tga"},
        {"x_2", 12, "x_2.tga"},
        // Two colliding names where one is the other's first suffix.
        {"y", 13, "y.tga"},
        {"y", 14, "y_3.tga"},
        {"y_2", 15, "y_2.tga"},
        {"y/2", 16, "y_2_2.tga"},
        {"tab\there\x01", 17, "tab_here_.tga"},
    };
    std::set<std::string> expected;
    for (const auto& o : outputs) {
        output(o.name, image(1, 1, {{o.red, 0, 0, 255}}));
        expected.insert(o.file);
    }
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    EXPECT_EQ(bake(), 0);
    EXPECT_EQ(filesIn(folder.path()), expected);
    for (const auto& o : outputs)
        EXPECT_EQ(readTarga(folder.file(o.file)), (std::vector<Pixel>{{o.red, 0, 0, 255}})) << o.file;
}

// Whatever the clip's colour space, its image goes to the file as it is: a linear clip
// (normal, height, roughness, metallic) keeps its linear values, and an sRGB clip's image
// is already encoded, so it is not encoded a second time (a grey 128 would become 188).
// A flat normal stays (128, 128, 255).
TEST_F(Bake, EveryClipBakesItsImageAsItIs)
{
    const struct {
        const char* name;
        const char* space; // nullptr: none set
    } cases[] = {
        {"normal", "vusk-default:linear"},
        {"colour", "vusk-default:sRGB"},
        {"unset", nullptr},
    };
    const Pixel flatNormal{128, 128, 255, 255};
    for (const auto& c : cases) {
        CZtUser_Item item = output(c.name, image(1, 1, {flatNormal}));
        if (c.space) {
            ASSERT_EQ(scene->writeChannel(*item.raw(), item.ChannelIndex("colorspace"), "setup", 0.0,
                          zolt::Value::string(c.space)),
                ZT_OK);
        }
    }
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    EXPECT_EQ(bake(), 0);
    for (const auto& c : cases)
        EXPECT_EQ(readTarga(folder.file(std::string(c.name) + ".tga")), std::vector<Pixel>{flatNormal}) << c.name;
}

// A target that exists and is not a regular file is refused without being opened, so a
// fifo never blocks the bake, and a symbolic link is neither replaced nor written through
// (the file it names keeps what it holds); the other outputs are still written, the
// failure names the file and the reason. A watchdog opens the fifo's other end should the
// bake block.
TEST_F(Bake, TargetsThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    output("Fifo", image(1, 1, {{1, 2, 3, 4}}));
    output("Folder", image(1, 1, {{1, 2, 3, 4}}));
    output("Link", image(1, 1, {{1, 2, 3, 4}}));
    output("LinkToFile", image(1, 1, {{1, 2, 3, 4}}));
    output("Good", image(1, 1, {{1, 2, 3, 4}}));
    ASSERT_EQ(::mkfifo(folder.file("Fifo.tga").c_str(), 0600), 0);
    fs::create_directory(folder.file("Folder.tga"));
    fs::create_symlink(folder.file("elsewhere.bin"), folder.file("Link.tga"));
    std::ofstream(folder.file("kept.bin")) << "the user's file";
    fs::create_symlink(folder.file("kept.bin"), folder.file("LinkToFile.tga"));

    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    std::string failures;
    auto baking = std::async(std::launch::async,
        [&] { return bakeToDisk(material, CZtUser_Scene(scene.get()), &failures); });
    if (baking.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int unblock = ::open(folder.file("Fifo.tga").c_str(), O_RDONLY | O_NONBLOCK);
        baking.wait();
        if (unblock >= 0)
            ::close(unblock);
        FAIL() << "the bake blocked on the fifo";
    }
    EXPECT_NE(baking.get(), 0);
    EXPECT_EQ(fs::status(folder.file("Fifo.tga")).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder.file("Folder.tga")));
    EXPECT_TRUE(fs::is_symlink(folder.file("Link.tga")));
    EXPECT_FALSE(fs::exists(folder.file("elsewhere.bin")));
    EXPECT_TRUE(fs::is_symlink(folder.file("LinkToFile.tga")));
    std::stringstream kept;
    kept << std::ifstream(folder.file("kept.bin")).rdbuf();
    EXPECT_EQ(kept.str(), "the user's file");
    EXPECT_TRUE(fs::is_regular_file(folder.file("Good.tga")));
    EXPECT_EQ(filesIn(folder.path()).size(), 6u) << "nothing beside the targets";
    for (const char* name : {"Fifo.tga: it exists and is not a regular file", "Folder.tga: Is a directory",
             "Link.tga: it is a symbolic link", "LinkToFile.tga: it is a symbolic link"})
        EXPECT_NE(failures.find(folder.file(name)), std::string::npos) << failures;
    EXPECT_EQ(failures.find("Good"), std::string::npos) << failures;
}

// Each target a save must not replace (a link, a fifo, a socket, a folder, a read-only file)
// is refused with its reason and left as it was, the read-only file byte for byte with its
// mode; the other output is still written and nothing is made beside the targets. A
// watchdog opens the fifo's other end should the bake block on it.
TEST_F(Bake, TargetsItMayNotReplaceAreRefusedAndKept)
{
    std::vector<RefusedTarget> targets;
    ASSERT_NO_FATAL_FAILURE(makeRefusedTargets(folder.path().string(), "out", ".tga", targets));
    for (const RefusedTarget& target : targets)
        output(fs::path(target.path).stem().string(), image(1, 1, {{1, 2, 3, 4}}));
    output("Good", image(1, 1, {{1, 2, 3, 4}}));
    const std::set<std::string> before = filesIn(folder.path());

    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    std::string failures;
    auto baking = std::async(std::launch::async,
        [&] { return bakeToDisk(material, CZtUser_Scene(scene.get()), &failures); });
    if (baking.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        const int unblock = ::open(folder.file("out-fifo.tga").c_str(), O_RDONLY | O_NONBLOCK);
        baking.wait();
        if (unblock >= 0)
            ::close(unblock);
        FAIL() << "the bake blocked on the fifo";
    }
    EXPECT_NE(baking.get(), 0);
    for (const RefusedTarget& target : targets) {
        SCOPED_TRACE(target.label);
        expectRefusedTargetKept(target);
        EXPECT_NE(failures.find(target.path + ": " + target.reason), std::string::npos) << failures;
    }
    std::set<std::string> after = before;
    after.insert("Good.tga");
    EXPECT_EQ(filesIn(folder.path()), after) << "nothing beside the targets";
    EXPECT_EQ(readTarga(folder.file("Good.tga")), (std::vector<Pixel>{{1, 2, 3, 4}}));
}

// A bake over a file keeps who may read and write it: its owner, group, mode and access
// list, whether the host runs as the superuser or as a user who is not. Where the new file
// could not keep them the file is named with the reason and left as it was, byte for byte.
TEST_F(Bake, ABakeOverAFileKeepsWhoMayReadAndWriteIt)
{
    const ReachableFolder reachable(folder.path().string(), keptAccessSavers());
    const std::string skip = prepareKeptAccessFolder(reachable);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::vector<Pixel> pixels = {{1, 2, 3, 4}};
    output("kept", image(1, 1, pixels));
    const std::string path = reachable.file("kept.tga");
    for (const KeptAccessCase& c : keptAccessCases()) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(path, c, "an old image"));
        const FileAccess before = fileAccessOf(path);
        const std::set<std::string> names = filesIn(reachable.path());
        host->dialogs().queueAnswer(DialogAnswer::folder(reachable.path()));
        std::string failures;
        int baked = 0;
        {
            const EffectiveIds saver(c.saver);
            ASSERT_TRUE(saver.taken()) << std::strerror(errno);
            baked = bakeToDisk(material, CZtUser_Scene(scene.get()), &failures);
        }
        if (c.reason.empty()) {
            EXPECT_EQ(baked, 0) << failures;
            EXPECT_EQ(readTarga(path), pixels);
        } else {
            EXPECT_NE(baked, 0);
            EXPECT_NE(failures.find(path + ": " + c.reason), std::string::npos) << failures;
        }
        expectKeptAccess(path, c, before);
        EXPECT_EQ(filesIn(reachable.path()), names) << "nothing left beside";
    }
}

// The errno with which refusingAccessListSetter refuses the new file its list, as a file system
// that takes no lists does.
int gRefusedListError = EOPNOTSUPP;
int refusingAccessListSetter(int, const std::string&)
{
    errno = gRefusedListError;
    return -1;
}

// Saves give new files their lists through refusingAccessListSetter for a scope.
struct AccessListsRefused {
    explicit AccessListsRefused(int error)
    {
        gRefusedListError = error;
        zolt::setSavedFileAccessListSetterForTests(&refusingAccessListSetter);
    }
    ~AccessListsRefused() { zolt::setSavedFileAccessListSetterForTests(nullptr); }
};

// A bake over a file whose access list the new file cannot take names what it could not keep
// with the system's reason, as every save does, and leaves the file as it was, byte for byte,
// with nothing beside it. Only the image service's replacement finds this, not the check
// made before the image.
TEST_F(Bake, ABakeNamesTheAccessListTheNewFileCouldNotKeep)
{
    const std::string skip = prepareKeptAccessFolder(folder.path().string());
    if (!skip.empty())
        GTEST_SKIP() << skip;
    output("kept", image(1, 1, {{1, 2, 3, 4}}));
    const std::string path = folder.file("kept.tga");
    const KeptAccessCase file{"a file with an access list", 0, 0, 0640, "g::---,u:1:r--", std::nullopt, "refused"};
    for (const int error : {EOPNOTSUPP, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        ASSERT_NO_FATAL_FAILURE(makeKeptAccessFile(path, file, "an old image"));
        const FileAccess before = fileAccessOf(path);
        const std::set<std::string> names = filesIn(folder.path());
        host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
        std::string failures;
        int baked = 0;
        {
            const AccessListsRefused refused(error);
            baked = bakeToDisk(material, CZtUser_Scene(scene.get()), &failures);
        }
        EXPECT_NE(baked, 0);
        EXPECT_NE(failures.find(path + ": the new file cannot keep the file's access list: " + std::strerror(error)),
            std::string::npos) << failures;
        expectKeptAccess(path, file, before);
        EXPECT_EQ(filesIn(folder.path()), names) << "nothing left beside";
    }
}

// A re-bake whose writes fail (the file size limit stands in for a full disk) keeps
// the files of the earlier bake whole, leaves nothing beside them, and names each file
// with the system's reason.
TEST_F(Bake, AFailedRebakeKeepsTheEarlierFiles)
{
    const std::vector<Pixel> small = {{1, 2, 3, 4}};
    const std::vector<Pixel> large(128 * 128, Pixel{9, 9, 9, 9});
    CZtUser_Item first = output("First", image(1, 1, small));
    CZtUser_Item second = output("Second", image(1, 1, small));
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    ASSERT_EQ(bake(), 0);
    const std::vector<Pixel> before = readTarga(folder.file("First.tga"));
    ASSERT_EQ(before, small);

    for (const CZtUser_Item& item : {first, second}) {
        auto filter = zolt::makeRef<HeldImageFilter>();
        filter->held = image(128, 128, large);
        ASSERT_EQ(scene->writeChannel(*item.raw(), item.ChannelIndex("imageStack"), "edit", 0.0,
                      zolt::Value::object(filter)),
            ZT_OK);
    }
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    std::string failures;
    int result = 0;
    {
        FileSizeLimit limit(4096);
        result = bakeToDisk(material, CZtUser_Scene(scene.get()), &failures);
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(filesIn(folder.path()), (std::set<std::string>{"First.tga", "Second.tga"}));
    EXPECT_EQ(readTarga(folder.file("First.tga")), before);
    EXPECT_EQ(readTarga(folder.file("Second.tga")), before);
    const std::string reason = std::strerror(EFBIG);
    for (const char* name : {"First.tga", "Second.tga"})
        EXPECT_NE(failures.find(folder.file(name) + ": " + reason), std::string::npos) << failures;
}

TEST_F(Bake, CancelOrNoOutputsWritesNothingAndSucceeds)
{
    output("Base", image(1, 1, {{1, 1, 1, 1}}));
    host->dialogs().queueAnswer(DialogAnswer::cancel());
    EXPECT_EQ(bake(), 0);
    EXPECT_TRUE(filesIn(folder.path()).empty());

    CZtUser_Item lonely = make("Parvex");
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    EXPECT_EQ(bakeToDisk(lonely, CZtUser_Scene(scene.get())), 0);
    EXPECT_EQ(host->dialogs().shown().back().kind, "dir") << "the folder is asked for first";
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

TEST_F(Bake, FailuresAreReportedAndTheOtherOutputsStillWritten)
{
    output("NoImage", CZtUser_Image());
    output("Good", image(1, 1, {{1, 2, 3, 4}}));
    host->dialogs().queueAnswer(DialogAnswer::folder(folder.path().string()));
    EXPECT_NE(bake(), 0);
    EXPECT_EQ(filesIn(folder.path()), std::set<std::string>{"Good.tga"});

    host->dialogs().queueAnswer(DialogAnswer::folder(folder.file("missing/folder")));
    EXPECT_NE(bake(), 0) << "a save that fails is not a success";
    EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST_F(Bake, ImageWithoutSRGBReachesTheSaverUnchanged)
{
    const std::vector<Pixel> pixels = {{0, 8, 64, 255}, {128, 200, 1, 10}};
    CZtUser_Image source = image(2, 1, pixels);
    EXPECT_TRUE(BakeImageToTarga(source, folder.file("plain.tga"), false));
    EXPECT_EQ(readTarga(folder.file("plain.tga")), pixels);
    // With toSRGB the host's mapping encodes the colours (worked out by hand: 8 -> 50,
    // 64 -> 137, 128 -> 188); alpha stays. The caller's image is never converted in place.
    EXPECT_TRUE(BakeImageToTarga(source, folder.file("srgb.tga"), true));
    EXPECT_EQ(readTarga(folder.file("srgb.tga")), (std::vector<Pixel>{{0, 50, 137, 255}, {188, 229, 13, 10}}));
    Pixel first{};
    ASSERT_EQ(source.GetPixel(1, 0, RGBA8, &first), ZT_OK);
    EXPECT_EQ(first, pixels[1]);

    EXPECT_FALSE(BakeImageToTarga(CZtUser_Image(), folder.file("none.tga"), true));
    EXPECT_FALSE(fs::exists(folder.file("none.tga")));
    EXPECT_FALSE(BakeImageToTarga(source, folder.file("no/such/dir.tga"), false));
}

TEST(TempFiles, NamesAreNewFilesRemovedOnRequest)
{
    std::string first = GetTempName("tga");
    std::string second = GetTempName("tga");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(TempFolder() + "/zoltpvx", 0), 0u) << name;
        EXPECT_EQ(name.size(), (TempFolder() + "/zoltpvxXXXXXX.tga").size()) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tga") << name;
        struct stat info;
        ASSERT_EQ(::stat(name.c_str(), &info), 0) << "the name is reserved by an empty file";
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
    }
    EXPECT_EQ(DeleteTempFile(first.c_str()), 0);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(DeleteTempFile(first.c_str()), -1) << "already gone";
    EXPECT_EQ(DeleteTempFile(second.c_str()), 0);
    EXPECT_EQ(DeleteTempFile(nullptr), -1);
}

TEST(TempFiles, NoNameWhereNoFileCanBeCreated)
{
    ScratchFolder folder;
    EXPECT_EQ(GetTempNameIn(folder.file("missing"), "tga"), "");
    EXPECT_EQ(GetTempNameIn(folder.file("missing/deeper"), "tga"), "");

    std::string name = GetTempNameIn(folder.path().string(), "tga");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.rfind(folder.file("zoltpvx"), 0), 0u);
    EXPECT_EQ(DeleteTempFile(name.c_str()), 0);
}

} // namespace
