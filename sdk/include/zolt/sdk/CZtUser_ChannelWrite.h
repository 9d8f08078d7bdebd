#pragma once
// Channel writers. A writer belongs to one scene and writes one action ("edit" at a
// time, or "setup"). Names are resolved at each write. A write to a channel the item
// does not have changes nothing (and answers a failure). Every write is heard by the
// scene listeners with the action's name and passed on to linked channels.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Scene.h"
#include "zolt/core/Value.h"
#include "zolt/sdk/CZtUser_Item.h"

class CZtLoc_ChannelWrite {
public:
    CZtLoc_ChannelWrite() = default;
    virtual ~CZtLoc_ChannelWrite() = default;

    bool test() const { return static_cast<bool>(scene_); }
    void clear() { scene_.reset(); }
    // Makes the writer write a scene's action at a time.
    bool set(zolt::Scene* scene, const std::string& action, double time);
    const std::string& Action() const { return action_; }
    double Time() const { return time_; }

    // Writes by index; numbers convert into each other, text only into text channels.
    ZtResult Double(const CZtLoc_Item& item, unsigned index, double value);
    ZtResult Integer(const CZtLoc_Item& item, unsigned index, int value);
    ZtResult String(const CZtLoc_Item& item, unsigned index, const char* value);
    ZtResult ValueObj(const CZtLoc_Item& item, unsigned index, zolt::Ref<zolt::RefObject> object);

protected:
    ZtResult write(const CZtLoc_Item& item, int index, const zolt::Value& value);

    zolt::Ref<zolt::Scene> scene_;
    std::string action_;
    double time_ = 0.0;
};

class CZtUser_ChannelWrite : public CZtLoc_ChannelWrite {
public:
    // The item's scene, "edit" action, at a time.
    bool from(const CZtUser_Item& item, double time = 0.0);
    // The item's scene, "setup" action.
    bool setupFrom(const CZtUser_Item& item);

    // Writes by channel name or index; true when the value was stored.
    bool Set(const CZtUser_Item& item, const char* name, int value);
    bool Set(const CZtUser_Item& item, const char* name, double value);
    bool Set(const CZtUser_Item& item, const char* name, const char* value);
    bool Set(const CZtUser_Item& item, const char* name, const std::string& value);
    bool Set(const CZtUser_Item& item, int index, int value);
    bool Set(const CZtUser_Item& item, int index, double value);
    bool Set(const CZtUser_Item& item, int index, const char* value);
    bool Set(const CZtUser_Item& item, int index, const std::string& value);
};
