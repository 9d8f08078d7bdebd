#pragma once

// Live values of a graph instance's inputs: numbers and vectors, texts and images. Changing a
// value marks dirty the outputs that the input's description lists as altered by it.

#include <parvex/framework/inputdesc.h>
#include <parvex/framework/inputimage.h>
#include <parvex/framework/memory.h>
#include <parvex/framework/typedvalues.h>

#include <cstddef>
#include <memory>

namespace Parvora
{

class GraphInstance;

class InputInstanceBase
{
public:
    InputInstanceBase(const InputDescBase& desc, GraphInstance& parentGraph);
    InputInstanceBase(const InputInstanceBase&) = delete;
    InputInstanceBase& operator=(const InputInstanceBase&) = delete;

    // Returns the input to its description's default.
    virtual void reset() = 0;
    // True when the current value differs from the default.
    virtual bool isNonDefault() const = 0;
    virtual ~InputInstanceBase();
    // Whether the input must be pushed to the engine again; rawValue is the raw value last pushed
    // (numeric kinds compare against it, the other kinds ignore it and clear their change mark).
    virtual bool isModified(const void* rawValue) const = 0;

    // Marks dirty the outputs of the parent graph instance that this input alters.
    void postModification();

    // Evaluates the description's visibility condition against the graph instance's values.
    bool IsVisible() const;

    const InputDescBase& getDesc() const { return mDesc; }

    const InputDescBase& mDesc;
    GraphInstance& mParentGraph;
    // Copied from the description: the identifier begins with '$'.
    bool mIsSystem;
};

class InputInstanceNumericalBase : public InputInstanceBase
{
public:
    using InputInstanceBase::InputInstanceBase;

    // Compares the raw value's bytes with the current value's bytes.
    bool isModified(const void* rawValue) const override;

    // The value as text: components joined by "," ("1,0.5").
    virtual string getValueAsString() const = 0;
    // Reads the text strictly; false (nothing changed) when it is refused. Otherwise true, and a
    // different value is stored and marks the altered outputs dirty.
    virtual bool setValue(const string& text) = 0;
    virtual const void* getRawData() const = 0;
    virtual std::size_t getRawSize() const = 0;

    // A copy of the raw value's bytes.
    vector<unsigned char> getRawValue() const;
};

// The live value of a numeric input of type T (float, int or their vectors of 2 to 4).
template <class T>
class InputInstanceNumerical : public InputInstanceNumericalBase
{
public:
    // Starts at the description's default.
    InputInstanceNumerical(const InputDescNumerical<T>& desc, GraphInstance& parentGraph);

    void reset() override;
    bool isNonDefault() const override;

    string getValueAsString() const override;
    bool setValue(const string& text) override;
    const void* getRawData() const override;
    std::size_t getRawSize() const override;

    const InputDescNumerical<T>& getDesc() const;
    const T& getValue() const { return mValue; }
    // Stores a value that differs from the current one (a NaN component always differs) and marks
    // the altered outputs dirty; an equal value changes nothing.
    void setValue(const T& value);

    T mValue;
};

extern template class InputInstanceNumerical<float>;
extern template class InputInstanceNumerical<Math::Vector2<float>>;
extern template class InputInstanceNumerical<Math::Vector3<float>>;
extern template class InputInstanceNumerical<Math::Vector4<float>>;
extern template class InputInstanceNumerical<int>;
extern template class InputInstanceNumerical<Math::Vector2<int>>;
extern template class InputInstanceNumerical<Math::Vector3<int>>;
extern template class InputInstanceNumerical<Math::Vector4<int>>;

class InputInstanceImage : public InputInstanceBase
{
public:
    // Starts without an image.
    InputInstanceImage(const InputDescImage& desc, GraphInstance& parentGraph);
    ~InputInstanceImage() override;

    // Drops the image.
    void reset() override;
    // True while an image is set.
    bool isNonDefault() const override;
    // True when another image was set, or when the image held is new, since the last call.
    bool isModified(const void* rawValue) const override;

    const InputDescImage& getDesc() const;
    // Empty when no image is set.
    const shared_ptr<InputImage>& getImage() const { return mImage; }
    // Stores another image (the same image again changes nothing) and marks the altered outputs dirty.
    void setImage(const shared_ptr<InputImage>& image);

    shared_ptr<InputImage> mImage;
    mutable bool mModified;
};

class InputInstanceString : public InputInstanceBase
{
public:
    // Starts at the description's default text, counted as modified so that the first render
    // carries it.
    InputInstanceString(const InputDescString& desc, GraphInstance& parentGraph);
    ~InputInstanceString() override;

    void reset() override;
    bool isNonDefault() const override;
    // True once after every change of the text (and once after creation).
    bool isModified(const void* rawValue) const override;

    const InputDescString& getDesc() const;
    const string& getString() const { return mValue; }
    // Stores a different text and marks the altered outputs dirty; the same text changes nothing.
    void setString(const string& value);

    string mValue;
    mutable bool mModified;
};

} // namespace Parvora
