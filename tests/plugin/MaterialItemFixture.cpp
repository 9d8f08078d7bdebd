/*
 * Prepares each test with the host, the "vdl-pvx" log subsystem and a "Parvex" material item. It
 * releases the item before the host and runs command texts that must succeed.
 */
#include "MaterialItemFixture.h"

void MaterialItemFixture::SetUp()
{
    HostFixture::SetUp();
    host->log().addSubsystem("vdl-pvx");
    material = make("Parvex");
}

void MaterialItemFixture::TearDown()
{
    material.clear();
    HostFixture::TearDown();
}

void MaterialItemFixture::runOk(const std::string& text)
{
    const ZtResult rc = run(text);
    ASSERT_TRUE(ZtSucceeded(rc)) << text << " -> " << std::hex << rc;
}

void MaterialItemFixture::createChannels(const CZtUser_Item& item, std::initializer_list<const char*> channels)
{
    for (const char* channel : channels)
        runOk(std::string("channel.create ") + channel + " item:" + item.GetIdentity());
}
