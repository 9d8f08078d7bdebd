// Item graphs: link order and positions at both ends, the "parent" hierarchy, and
// the "item.parent" command.

#include "HostFixture.h"

namespace {

// Each test gets a fresh fixture: six items named A, B, C, D, M and N, each made from
// "ParvexOutput" and kept by name, plus the scene's item named "Render".
class ItemGraph : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        for (const char* n : {"A", "B", "C", "D", "M", "N"}) {
            CZtUser_Item it = make("ParvexOutput");
            it.SetName(n);
            items[n] = it;
        }
        render = find("Render");
    }

    CZtUser_Item find(const std::string& name)
    {
        CZtUser_Item it;
        CZtUser_Scene(scene.get()).GetItem(name, it);
        return it;
    }

    // Lists the names of the items that link into `of`, in the graph's order, as one
    // comma-separated string. It asks for the count, then fetches each index, and each fetch must
    // succeed. For example, three incoming links from A, B and C give "A,B,C", and none gives "".
    std::string reverse(CZtUser_ItemGraph& g, const CZtUser_Item& of)
    {
        std::string out;
        for (unsigned i = 0; i < g.Reverse(of); ++i) {
            CZtUser_Item it;
            EXPECT_TRUE(g.Reverse(of, i, it));
            out += (out.empty() ? "" : ",") + it.Name();
        }
        return out;
    }

    // Lists the outgoing links of `of` in the same way as reverse, using Forward in place of
    // Reverse.
    std::string forward(CZtUser_ItemGraph& g, const CZtUser_Item& of)
    {
        std::string out;
        for (unsigned i = 0; i < g.Forward(of); ++i) {
            CZtUser_Item it;
            EXPECT_TRUE(g.Forward(of, i, it));
            out += (out.empty() ? "" : ",") + it.Name();
        }
        return out;
    }

    // The tests only index this map with the six names made in SetUp. operator[] with any other
    // name would insert a default item.
    std::map<std::string, CZtUser_Item> items;
    CZtUser_Item render;
};

TEST_F(ItemGraph, LinksKeepTheirOrderAndPositions)
{
    // fromIndex and toIndex are used only by "set". revM and revN are the expected incoming lists
    // at M and N after the step. fwdFrom is the expected outgoing list of the step's source.
    const struct {
        const char* op; // "add", "set" or "del"
        const char* from;
        int fromIndex;
        const char* to;
        int toIndex;
        ZtResult rc;
        const char* revM;
        const char* revN;
        const char* fwdFrom;
    } steps[] = {
        {"add", "A", 0, "M", 0, ZT_OK, "A", "", "M"},
        {"add", "B", 0, "M", 0, ZT_OK, "A,B", "", "M"},
        {"add", "C", 0, "M", 0, ZT_OK, "A,B,C", "", "M"},
        {"add", "A", 0, "M", 0, ZT_OK, "A,B,C", "", "M"},          // an existing link stays
        {"set", "D", 0, "M", 1, ZT_OK, "A,D,B,C", "", "M"},        // inserted at position 1
        {"set", "D", 0, "M", 0, ZT_OK, "D,A,B,C", "", "M"},        // moved, not doubled
        {"set", "A", 0, "N", -1, ZT_OK, "D,B,C", "A", "N"},        // A's link 0 now points to N
        {"set", "B", 5, "N", 999, ZT_OK, "D,B,C", "A,B", "M,N"},   // past the end: appended
        {"set", "C", 0, "N", 0, ZT_OK, "D,B", "C,A,B", "N"},
        {"add", "B", 0, "D", 0, ZT_OK, "D,B", "C,A,B", "M,N,D"},
        {"set", "B", 1, "M", -1, ZT_OK, "D,B", "C,A", "M,D"},      // B -> M already exists as link 0
        {"del", "B", 0, "M", 0, ZT_OK, "D", "C,A", "D"},
        {"del", "B", 0, "M", 0, ZTRC_NOTFOUND, "D", "C,A", "D"},
    };
    CZtUser_ItemGraph g;
    ASSERT_TRUE(g.from(CZtUser_Scene(scene.get()), "source"));
    // The steps share one graph, so each row's expectations depend on every earlier row. In "set
    // D[0] -> M at 1" with M at A,B,C, D is inserted at index 1, giving A,D,B,C. In "set B[1] ->
    // M", B's link 1 pointed at N, and B already reaches M through link 0. So link 1 leaves N
    // (C,A,B becomes C,A) and no second M link appears.
    for (const auto& s : steps) {
        std::string step = std::string(s.op) + " " + s.from + "->" + s.to;
        // "del" ignores both indexes and removes the whole from->to link. Repeating it gives
        // ZTRC_NOTFOUND and leaves the lists as they were.
        ZtResult rc = std::string(s.op) == "add" ? g.AddLink(items[s.from], items[s.to])
            : std::string(s.op) == "set"         ? g.SetLink(items[s.from], s.fromIndex, items[s.to], s.toIndex)
                                                 : g.DeleteLink(items[s.from], items[s.to]);
        EXPECT_EQ(rc, s.rc) << step;
        EXPECT_EQ(reverse(g, items["M"]), s.revM) << step;
        EXPECT_EQ(reverse(g, items["N"]), s.revN) << step;
        EXPECT_EQ(forward(g, items[s.from]), s.fwdFrom) << step;
    }
}

TEST_F(ItemGraph, SetLinkToTheItemAlreadyThereKeepsTheOtherLinks)
{
    CZtUser_ItemGraph g;
    ASSERT_TRUE(g.from(CZtUser_Scene(scene.get()), "source"));
    ASSERT_EQ(g.AddLink(items["A"], items["M"]), ZT_OK);
    ASSERT_EQ(g.AddLink(items["A"], items["N"]), ZT_OK);
    ASSERT_EQ(g.AddLink(items["A"], items["D"]), ZT_OK);
    ASSERT_EQ(g.AddLink(items["B"], items["M"]), ZT_OK);
    // Before the steps, A's outgoing links are M,N,D and M's incoming links are A,B. Every step
    // targets a link that A already has.
    const struct {
        int fromIndex;
        const char* to;
        int toIndex;
        const char* fwdA;
        const char* revTo;
    } steps[] = {
        {0, "M", 999, "M,N,D", "B,A"}, // link 0 already points to M: only its place at M moves
        {1, "N", 0, "M,N,D", "A"},
        {2, "D", -1, "M,N,D", "A"},
        {0, "M", 0, "M,N,D", "A,B"},
    };
    // Re-setting an existing link changes only A's place in the target's incoming list; A's
    // outgoing order stays M,N,D. With toIndex 999, A moves behind B at M, giving B,A. With
    // toIndex 0, it moves back to A,B.
    for (const auto& s : steps) {
        std::string step = "A[" + std::to_string(s.fromIndex) + "] -> " + s.to;
        EXPECT_EQ(g.SetLink(items["A"], s.fromIndex, items[s.to], s.toIndex), ZT_OK) << step;
        EXPECT_EQ(forward(g, items["A"]), s.fwdA) << step;
        EXPECT_EQ(reverse(g, items[s.to]), s.revTo) << step;
    }
    EXPECT_EQ(reverse(g, items["N"]), "A");
    EXPECT_EQ(reverse(g, items["D"]), "A");
}

TEST_F(ItemGraph, ParentCommandPlacesChildrenAtPositions)
{
    CZtUser_ItemGraph g;
    ASSERT_TRUE(g.from(render, "parent"));
    ASSERT_EQ(reverse(g, render), "Base Material,Base Shader");
    // "position" is passed through as text. "-1" and missing both put the child last, and "99"
    // past the end also lands last. The rows run against one scene, so each expected child list
    // builds on the row before.
    const struct {
        const char* item;
        const char* parent;
        const char* position; // empty: no position argument
        ZtResult rc;
        const char* children; // of Render afterwards
    } cases[] = {
        {"A", "Render", "1", ZT_OK, "Base Material,A,Base Shader"},
        {"B", "Render", "0", ZT_OK, "B,Base Material,A,Base Shader"},
        {"A", "Render", "-1", ZT_OK, "B,Base Material,Base Shader,A"},
        {"C", "Render", "", ZT_OK, "B,Base Material,Base Shader,A,C"},
        {"C", "Render", "99", ZT_OK, "B,Base Material,Base Shader,A,C"},
        {"C", "Render", "2", ZT_OK, "B,Base Material,C,Base Shader,A"},
        {"D", "A", "0", ZT_OK, "B,Base Material,C,Base Shader,A"},
        {"A", "D", "0", ZTRC_INVALIDARG, "B,Base Material,C,Base Shader,A"}, // a loop
        {"A", "A", "0", ZTRC_INVALIDARG, "B,Base Material,C,Base Shader,A"},
        {"B", "A", "", ZT_OK, "Base Material,C,Base Shader,A"},
        {"B", "Nobody001", "0", ZTRC_INVALIDARG, "Base Material,C,Base Shader,A"},
    };
    for (const auto& c : cases) {
        // items.count is checked first so that "Nobody001" is sent as an identity string and is
        // not added to the map as an empty item.
        std::string text = "item.parent item:" + items[c.item].GetIdentity() + " parent:"
            + (std::string(c.parent) == "Render" ? render.GetIdentity()
                    : items.count(c.parent)      ? items[c.parent].GetIdentity()
                                                 : std::string(c.parent));
        if (*c.position)
            text += std::string(" position:") + c.position;
        EXPECT_EQ(run(text), c.rc) << text;
        EXPECT_EQ(reverse(g, render), c.children) << text;
    }
    // B was moved under A with no position, so it follows D. GetSubItem(1) therefore yields B, and
    // index 2 fails because SubCount is 2.
    EXPECT_EQ(reverse(g, items["A"]), "D,B");
    CZtUser_Item parent;
    ASSERT_TRUE(items["B"].GetParent(parent));
    EXPECT_EQ(parent, items["A"]);
    ASSERT_EQ(items["A"].SubCount(), 2u);
    CZtUser_Item sub;
    ASSERT_TRUE(items["A"].GetSubItem(1, sub));
    EXPECT_EQ(sub, items["B"]);
    EXPECT_FALSE(items["A"].GetSubItem(2, sub));
}

TEST_F(ItemGraph, SetParentAppendsAndAnEmptyParentUnparents)
{
    // Parenting A to Render a second time moves it to the end, after B. The list becomes Base
    // Material,Base Shader,B,A, not A,B.
    ASSERT_EQ(items["A"].SetParent(render), ZT_OK);
    ASSERT_EQ(items["B"].SetParent(render), ZT_OK);
    ASSERT_EQ(items["A"].SetParent(render), ZT_OK);
    CZtUser_ItemGraph g;
    ASSERT_TRUE(g.from(render, "parent"));
    EXPECT_EQ(reverse(g, render), "Base Material,Base Shader,B,A");
    // Passing an empty item removes B from Render's children, and GetParent then reports no
    // parent.
    ASSERT_EQ(items["B"].SetParent(CZtUser_Item()), ZT_OK);
    EXPECT_EQ(reverse(g, render), "Base Material,Base Shader,A");
    CZtUser_Item parent;
    EXPECT_FALSE(items["B"].GetParent(parent));
    EXPECT_FALSE(parent.test());
}

TEST_F(ItemGraph, GraphsRefuseWhatTheyCannotHold)
{
    // Asking for an unknown graph name leaves the graph unset. Counts on it are 0, and AddLink on
    // it fails.
    CZtUser_ItemGraph none;
    EXPECT_FALSE(none.from(CZtUser_Scene(scene.get()), "nosuchgraph"));
    EXPECT_FALSE(none.test());
    EXPECT_EQ(none.Reverse(items["M"]), 0u);
    EXPECT_TRUE(ZtFailed(none.AddLink(items["A"], items["M"])));

    zolt::Ref<zolt::Scene> other = host->newScene(false);
    CZtUser_Item stranger;
    ASSERT_TRUE(CZtUser_Scene(other.get()).NewItem("mask", stranger));
    // An item from another scene is rejected as either end of a link. The rejected AddLink adds
    // nothing, so A's outgoing count stays 0. An empty item is rejected too.
    CZtUser_ItemGraph g;
    ASSERT_TRUE(g.from(items["A"], "reference"));
    EXPECT_EQ(g.AddLink(items["A"], stranger), ZTRC_INVALIDARG);
    EXPECT_EQ(g.SetLink(stranger, 0, items["A"], 0), ZTRC_INVALIDARG);
    EXPECT_EQ(g.Forward(items["A"]), 0u);
    EXPECT_EQ(g.AddLink(items["A"], CZtUser_Item()), ZTRC_INVALIDARG);
}

} // namespace
