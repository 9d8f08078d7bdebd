#pragma once

// Descriptions of a graph's inputs: the common part and the numeric, image and string kinds.

#include <parvex/framework/channeluse.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/typedvalues.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace Parvora
{

// Widget kind of an input's GUI description: the index of its "widget" text in
// "", "slider", "angle", "color", "togglebutton", "combobox", "image" (any other text: none).
enum GuiWidget : int
{
    GuiWidget_None = 0,
    GuiWidget_Slider = 1,
    GuiWidget_Angle = 2,
    GuiWidget_Color = 3,
    GuiWidget_Togglebutton = 4,
    GuiWidget_Combobox = 5,
    GuiWidget_Image = 6
};

class InputDescBase;
class InputInstanceBase;
class GraphInstance;

// Sole owner of an input description made in framework memory.
using InputDescPtr = std::unique_ptr<InputDescBase, deleter<InputDescBase>>;

// Sole owner of an input instance made in framework memory.
using InputInstancePtr = std::unique_ptr<InputInstanceBase, deleter<InputInstanceBase>>;

class InputDescBase
{
public:
    InputDescBase& operator=(const InputDescBase&) = delete;
    virtual ~InputDescBase();

    virtual bool isNumerical() const;
    virtual bool isImage() const;
    virtual bool isString() const;
    // Address of the default value's bytes; null for kinds without a raw default.
    virtual const void* getRawDefault() const;
    // A new, independent copy of the same kind in framework memory.
    virtual InputDescPtr clone() const = 0;
    // A new input instance of the matching kind for the graph instance, holding the default.
    virtual InputInstancePtr instantiate(GraphInstance& graph) const = 0;

    string mIdentifier;
    std::uint32_t mUid;
    // ParvexInputType code.
    std::int32_t mType;
    string mLabel;
    // Uids of the outputs of the same graph that this input alters, ascending.
    vector<std::uint32_t> mAlteredOutputUids;
    // True when the identifier begins with '$'.
    bool mIsSystem;
    // Label of the GUI group the input belongs to.
    string mGuiGroup;
    string mGuiDescription;
    GuiWidget mGuiWidget;
    // Visibility condition text.
    string mGuiVisibleIf;
    string mUserTag;
    // The input's whole "inputgui" element printed without indentation or line breaks.
    string mGuiXml;

protected:
    explicit InputDescBase(std::int32_t typeCode);
    InputDescBase(const InputDescBase&) = default;
};

class InputDescNumericalBase : public InputDescBase
{
public:
    bool isNumerical() const override;

    // Texts of "label0" to "label3"; sized one past the highest non-empty one.
    vector<string> mGuiLabels;

protected:
    using InputDescBase::InputDescBase;
    InputDescNumericalBase(const InputDescNumericalBase&) = default;
};

// Numeric input of one of the eight value types: float, int and their 2 to 4 component vectors.
template <class T>
class InputDescNumerical : public InputDescNumericalBase
{
public:
    // Default 0, minimum 0 and maximum 1 in every component, no combo-box items.
    InputDescNumerical();
    InputDescNumerical(const InputDescNumerical&) = default;

    const void* getRawDefault() const override;
    InputDescPtr clone() const override;
    InputInstancePtr instantiate(GraphInstance& graph) const override;

    T mDefaultValue;
    T mMinValue;
    T mMaxValue;
    vector<std::pair<T, string>> mGuiComboBoxItems;
};

extern template class InputDescNumerical<float>;
extern template class InputDescNumerical<Math::Vector2<float>>;
extern template class InputDescNumerical<Math::Vector3<float>>;
extern template class InputDescNumerical<Math::Vector4<float>>;
extern template class InputDescNumerical<int>;
extern template class InputDescNumerical<Math::Vector2<int>>;
extern template class InputDescNumerical<Math::Vector3<int>>;
extern template class InputDescNumerical<Math::Vector4<int>>;

class InputDescImage : public InputDescBase
{
public:
    // A colour image of non-float data with an unknown channel use.
    InputDescImage();
    InputDescImage(const InputDescImage&) = default;

    bool isImage() const override;
    InputDescPtr clone() const override;
    InputInstancePtr instantiate(GraphInstance& graph) const override;

    bool mIsColor : 1;
    bool mIsFloat : 1;
    ChannelUse mChannelUse;
    // The "names" text of the image's first channel element.
    string mChannelNames;
};

class InputDescString : public InputDescBase
{
public:
    InputDescString();
    InputDescString(const InputDescString&) = default;

    bool isString() const override;
    InputDescPtr clone() const override;
    InputInstancePtr instantiate(GraphInstance& graph) const override;

    string mDefaultValue;
};

} // namespace Parvora
