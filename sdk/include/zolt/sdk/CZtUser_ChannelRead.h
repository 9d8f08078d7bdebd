#pragma once
// Channel readers. A reader belongs to one scene and reads either an action's stored
// values ("edit": the edit value, else the setup value; "setup") or the evaluated values
// at a time. Channel names are resolved at each read, not when the reader is made.
// Reading a channel the item does not have fails.

#include <string>

#include "zolt/ZtResult.h"
#include "zolt/core/Channel.h"
#include "zolt/core/Scene.h"
#include "zolt/sdk/CZtUser_Item.h"

class CZtUser_Value;

class CZtLoc_ChannelRead {
public:
    CZtLoc_ChannelRead() = default;
    virtual ~CZtLoc_ChannelRead() = default;

    bool test() const { return static_cast<bool>(scene_); }
    void clear() { scene_.reset(); }
    // Makes the reader read a scene in an action, or the evaluated values at a time
    // when the action is empty.
    bool set(zolt::Scene* scene, const std::string& action, double time);
    double Time() const { return time_; }
    const std::string& Action() const { return action_; }

    // A channel value by index, converted to the type asked for (numbers convert into
    // each other; text only reads text). ZTRC_NOTFOUND for a missing channel,
    // ZTRC_INVALIDARG for an item of another scene or a value of another kind.
    ZtResult Double(const CZtLoc_Item& item, unsigned index, double* value) const;
    ZtResult Integer(const CZtLoc_Item& item, unsigned index, int* value) const;
    ZtResult String(const CZtLoc_Item& item, unsigned index, std::string& value) const;
    // The object of an object channel (an "imageStack" gives the clip's image filter).
    ZtResult ValueObj(const CZtLoc_Item& item, unsigned index, zolt::Ref<zolt::RefObject>& object) const;

protected:
    ZtResult read(const CZtLoc_Item& item, int index, zolt::Value& out) const;
    // Reads a channel and converts its value into *value with one of Value's to...
    // functions; ZTRC_INVALIDARG when value is null or the conversion fails.
    template <class T>
    ZtResult readAs(const CZtLoc_Item& item, unsigned index, bool (zolt::Value::*convert)(T&) const, T* value) const;

    zolt::Ref<zolt::Scene> scene_;
    std::string action_;
    double time_ = 0.0;
};

class CZtUser_ChannelRead : public CZtLoc_ChannelRead {
public:
    // The stored values of the item's scene in its "edit" action.
    bool from(const CZtUser_Item& item);
    // The evaluated values of the item's scene at a time.
    bool from(const CZtUser_Item& item, double time);

    // An integer or float channel by name; 0 when absent or unreadable.
    int IValue(const CZtUser_Item& item, const std::string& name) const;
    double FValue(const CZtUser_Item& item, const std::string& name) const;
    // A string channel by name or index; false when absent or not a string.
    bool GetString(const CZtUser_Item& item, const std::string& name, std::string& value) const;
    bool GetString(const CZtUser_Item& item, int index, std::string& value) const;
    // An object channel by name into a value; false when absent or holding no object.
    bool Object(const CZtUser_Item& item, const std::string& name, CZtUser_Value& value) const;
};
