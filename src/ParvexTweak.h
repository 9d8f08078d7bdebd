#pragma once
// Input tweaks: the binding of one engine input of a material's graph instance to user
// channels of the material item, so that the user edits and animates the input as
// ordinary host channels. A tweak makes the command that creates its channels, reads
// the channels into the engine input, writes the engine value back and resets the input.

#include <string>

#include <parvex/framework/inputinstance.h>

#include "zolt/sdk/CZtUser_ChannelRead.h"
#include "zolt/sdk/CZtUser_Item.h"

class TweakBase {
public:
    // name: the channel base name (tweakChannelName of the input identifier), kept as given.
    TweakBase(const std::string& name, CZtUser_Item& item, Parvora::InputInstanceBase* input);
    TweakBase(const TweakBase&) = delete;
    TweakBase& operator=(const TweakBase&) = delete;
    virtual ~TweakBase();

    // The host command that creates the tweak's channels on the item with that identity.
    std::string channelCommand(const std::string& itemIdentity);
    // Reads the channels through reader (made for time) into the engine input; true when
    // the input's value changed.
    bool applyValues(double time, CZtUser_ChannelRead& reader);
    // Writes the engine input's value into the channels.
    void sync();
    // Returns the engine input to its default; writes no channel.
    void reset();
    // The name the host shows: the input's label, else its identifier unchanged.
    std::string getUserName() const;

    Parvora::InputInstanceBase* inputInst() const { return mInput; }
    const CZtUser_Item& item() const { return mItem; }
    // The channel base name (changes once when a legacy channel name is taken over).
    const std::string& name() const { return mName; }

    // What each kind does for applyValues, sync and channelCommand.
    virtual bool applyValuesImpl(double time, CZtUser_ChannelRead& reader) = 0;
    virtual void syncImpl() = 0;
    virtual std::string init(const std::string& itemIdentity) = 0;

protected:
    std::string mName;
    CZtUser_Item mItem;
    Parvora::InputInstanceBase* mInput;
};

// Numeric tweaks: float with 1 to 4 components, int with 1 to 4, and bool (an integer
// input shown as an on/off switch). The int 4 kind has no channels and only logs.
template <class T, int N>
class Tweak : public TweakBase {
public:
    // flag has no effect.
    Tweak(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier, bool flag);

    bool applyValuesImpl(double time, CZtUser_ChannelRead& reader) override;
    void syncImpl() override;
    std::string init(const std::string& itemIdentity) override;

private:
    // Finds the index of every channel of the kind, in component order; takes over the
    // legacy channel name when the tweak's own first channel is missing and the legacy
    // one exists. False when any channel is missing.
    bool lookupChannels(int* indices);
};

// An image input bound to a string channel that names a clip linked to the material item
// in the "reference" graph; the clip's image becomes the input's image, in linear values
// (the colours of a clip that is not linear are made linear on the way in).
class TweakImage : public TweakBase {
public:
    TweakImage(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier);

    const std::string& lastClipText() const { return mLastClipText; }

    bool applyValuesImpl(double time, CZtUser_ChannelRead& reader) override;
    void syncImpl() override;
    std::string init(const std::string& itemIdentity) override;

private:
    std::string mLastClipText;
};

// A string input bound to a string channel holding its text.
class TweakString : public TweakBase {
public:
    TweakString(CZtUser_Item& item, Parvora::InputInstanceBase* input, const std::string& identifier);

    bool applyValuesImpl(double time, CZtUser_ChannelRead& reader) override;
    void syncImpl() override;
    std::string init(const std::string& itemIdentity) override;
};

class TweakFactory {
public:
    // A new tweak of the kind the input's type calls for, owned by the caller; null when
    // the type has no tweak. flag is handed to the numeric kinds and has no effect.
    static TweakBase* create(CZtUser_Item item, Parvora::InputInstanceBase* input, bool flag);
};

// The channel base name of an input identifier: without '-' and ',' and without one
// leading '$'.
std::string tweakChannelName(const std::string& identifier);

// Finds, among the items linked to item in its scene's "reference" graph, the clip that
// text names: an item whose identity or unique name equals text wins, else the first
// whose unique name occurs in text. False when none does.
bool findReferencedClip(const CZtUser_Item& item, const std::string& text, CZtUser_Item& clip);
