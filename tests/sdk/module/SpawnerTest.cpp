// Registration, spawners and casts inside one process (registrations outside any
// module entry go to the process-wide module).

#include <gtest/gtest.h>

#include "zolt/sdk.h"
#include "zolt/server/ServerObject.h"

namespace {

// Live Gadget count, raised by the constructor and lowered by the destructor, so the tests see
// when an object is made and when it is freed.
int gAlive = 0;

class Gadget : public CZtImpl_PackageInstance {
public:
    Gadget() { ++gAlive; }
    ~Gadget() override { --gAlive; }
    int value = 42;
};

class Gizmo : public CZtImpl_PackageInstance {
};

class Brittle : public CZtImpl_PackageInstance {
public:
    // Every construction throws an unsigned code.
    Brittle() { throw 0x80000099u; }
};

template <class T>
CZtPolymorph<T>* factory()
{
    // A new factory offering only the PackageInstance interface of T.
    auto* f = new CZtPolymorph<T>;
    f->AddInterface(new CZtIfc_PackageInstance<T>);
    return f;
}

} // namespace

TEST(Spawner, AllocMakesOwnedObjectsAndCastFindsThem)
{
    zt::AddSpawner("gt.gadget", factory<Gadget>());
    zt::AddSpawner("gt.gizmo", factory<Gizmo>());
    // Registering the spawner's factory as a server too lets CastServer by "gt.gadget" find the
    // objects the spawner makes.
    zt::AddServer("gt.gadget", zt::FindSpawner("gt.gadget")); // the same factory as server

    CZtSpawner<Gadget> spawner("gt.gadget");
    ASSERT_TRUE(spawner.test());
    zolt::RefObject* obj = nullptr;
    // Alloc returns the class pointer and puts the object's reference in obj.
    Gadget* g = spawner.Alloc(&obj);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(gAlive, 1);
    EXPECT_EQ(zt::CastServer<Gadget>("gt.gadget", obj), g);
    EXPECT_EQ(zt::CastServer<Gadget>("gt.gadget", obj)->value, 42);
    EXPECT_EQ(zt::CastServer<Gadget>("gt.gizmo", obj), nullptr);  // another server's name
    EXPECT_EQ(zt::CastServer<Gizmo>("gt.gadget", obj), nullptr);   // another class
    EXPECT_EQ(zt::CastServer<Gadget>(nullptr, obj), nullptr);
    EXPECT_EQ(zt::CastServer<Gadget>("gt.gadget", nullptr), nullptr);
    EXPECT_EQ(spawner.TestInterfaceRC(IZtPackageInstance::GUID), ZT_OK);
    EXPECT_EQ(spawner.TestInterfaceRC(IZtCommand::GUID), ZT_FALSE);
    obj->release(); // the receiver's reference was the only one
    EXPECT_EQ(gAlive, 0);

    // A spawner of another class, an unknown name, no place for the object.
    CZtSpawner<Gizmo> wrongClass("gt.gadget");
    // obj starts non-null so the test shows that a refused Alloc writes null into it.
    obj = reinterpret_cast<zolt::RefObject*>(0x1);
    EXPECT_EQ(wrongClass.Alloc(&obj), nullptr);
    EXPECT_EQ(obj, nullptr);
    CZtSpawner<Gadget> unknown("gt.nothing");
    EXPECT_FALSE(unknown.test());
    EXPECT_EQ(unknown.Alloc(&obj), nullptr);
    EXPECT_EQ(unknown.TestInterfaceRC(IZtPackageInstance::GUID), ZT_FALSE);
    // With no place for the object nothing is made, as gAlive still being 0 shows.
    EXPECT_EQ(spawner.Alloc(nullptr), nullptr);
    EXPECT_EQ(gAlive, 0);
}

TEST(Spawner, ConstructorThatThrowsMakesNothing)
{
    zt::AddSpawner("gt.brittle", factory<Brittle>());
    CZtSpawner<Brittle> spawner("gt.brittle");
    zolt::RefObject* obj = nullptr;
    // The thrown code stays inside Alloc, which answers null.
    EXPECT_NO_THROW(EXPECT_EQ(spawner.Alloc(&obj), nullptr));
    EXPECT_EQ(obj, nullptr);
}

TEST(Registration, RefusalsAreThrownAsCodes)
{
    zt::AddServer("gt.one", factory<Gadget>());
    struct Case {
        const char* name;
        bool spawner;
        bool withFactory;
        ZtResult expected;
    };
    // The cases run in order against one registry: the third fails only because the second already
    // took the name as a spawner.
    const Case cases[] = {
        {"gt.one", false, true, ZTRC_FAILED},     // taken as server
        {"gt.one", true, true, ZT_OK},            // free as spawner
        {"gt.one", true, true, ZTRC_FAILED},      // now taken as spawner too
        {"", false, true, ZTRC_INVALIDARG},
        {nullptr, true, true, ZTRC_INVALIDARG},
        {"gt.two", false, false, ZTRC_INVALIDARG},
    };
    for (const Case& c : cases) {
        ZtResult got = ZT_OK;
        zt::ServerFactory* f = c.withFactory ? factory<Gizmo>() : nullptr;
        try {
            if (c.spawner)
                zt::AddSpawner(c.name, f);
            else
                zt::AddServer(c.name, f);
        } catch (unsigned code) {
            got = code;
        }
        EXPECT_EQ(got, c.expected) << (c.name ? c.name : "(null)");
    }
    zt::Module& process = zt::RegisteringModule();
    EXPECT_NE(process.server("gt.one"), nullptr);
    EXPECT_EQ(process.server("gt.two"), nullptr);
    // Registered as a server as well, "gt.one" is not spawner-only.
    EXPECT_FALSE(process.isSpawnerOnly("gt.one"));
}

TEST(ServerObjects, InterfacesAreFoundByGuidInAnyCase)
{
    zolt::Ref<zt::ServerFactory> f(factory<Gadget>());
    f->AddInterface(new CZtIfc_PackageInstance<Gadget>); // offered already: not added twice
    // Names are listed without the interface prefix, one per interface.
    EXPECT_EQ(f->InterfaceNames(), std::vector<std::string>{"PackageInstance"});
    zolt::Ref<zt::ServerObject> o = f->NewObject();
    ASSERT_TRUE(o);
    // The GUID is lowered character by character; Query must find the same interface whatever the
    // case.
    std::string lower = IZtPackageInstance::GUID;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(o->Query(lower), o->Query<IZtPackageInstance>());
    EXPECT_NE(o->Query<IZtPackageInstance>(), nullptr);
    EXPECT_EQ(o->Query<IZtCommand>(), nullptr);
    EXPECT_EQ(gAlive, 1);
    // Dropping the only Ref frees the Gadget.
    o.reset();
    EXPECT_EQ(gAlive, 0);
}
