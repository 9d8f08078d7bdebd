#pragma once
// Item modifiers: a server that the host's evaluation asks for one element per item of
// the item type it names, and the elements that do the work.
//
// Write a server class deriving from CZtItemModifierServer (override ItemType and
// Alloc) and an element class deriving from CZtItemModifierElement (override Eval, and
// declare inputs and outputs in its constructor with CZtUser_Evaluation::AddChan and
// AddTime). Register the server with CZtExport_ItemModifierServer<T>: a factory with
// the EvalModifier and TagDescription adapters, handed to zt::AddServer. The host then
// resets the server when it (re)builds a scene's evaluation: the base lists the
// scene's items of ItemType (for which Include answers true) and Alloc makes an
// element for each; an Alloc that throws a result code leaves that item without one,
// and the code is the allocation's result. When the host evaluates (zolt::Evaluator
// says when), it calls the element's Eval with the attributes of its declarations.
//
// The server describes itself by tags (TagDescription): "modifier.typeList" (the
// ItemTypeList, else the ItemType) and "modifier.required" (the ItemType), and
// "modifier.graphList" only when GraphNames gives some.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zolt/ZtResult.h"
#include "zolt/sdk/CZtUser_Attributes.h"
#include "zolt/sdk/CZtUser_Evaluation.h"
#include "zolt/sdk/CZtUser_Item.h"
#include "zolt/server/CZtPolymorph.h"
#include "zolt/server/Registration.h"
#include "zolt/server/TagDescription.h"

namespace zolt {
class Item;
class Scene;
} // namespace zolt

// The work of one modifier for one item; the host owns it and deletes it when it
// drops the element.
class CZtItemModifierElement {
public:
    virtual ~CZtItemModifierElement() = default;

    // Whether the element still serves the item when the host allocates again (true
    // keeps it in place of a new one). Default: false, never kept.
    virtual bool Test(zolt::Item* item);
    // One evaluation: read the inputs and write the outputs through the attributes.
    // A thrown result code ends it; nothing reaches the host.
    virtual void Eval(CZtUser_Evaluation& evaluation, CZtUser_Attributes& attributes) = 0;
};

class IZtEvalModifier : public zt::IZtInterface {
public:
    static constexpr const char* GUID = "0B6F3D52-94A1-4C7E-8E25-A3D9C61F7E08";
    static constexpr const char* NAME = "EvalModifier";

    // Lists the scene's items the modifier works on; their number goes to *count.
    virtual ZtResult Reset(zolt::Scene* scene, unsigned* count) = 0;
    // A listed item, without a reference; null past the end.
    virtual zolt::Item* ItemAt(unsigned index) = 0;
    // Makes the element of listed item index, its declarations going to evaluation.
    // The host owns *element (null on failure).
    virtual ZtResult Alloc(unsigned index, zolt::Evaluation* evaluation, CZtItemModifierElement** element) = 0;
};

class CZtItemModifierServer : public CZtImpl_TagDescription {
public:
    ~CZtItemModifierServer() override = default;

    // The name of the item type the modifier works on; null for none (no items).
    virtual const char* ItemType() { return nullptr; }
    // Item type names, separated by blanks, for the "modifier.typeList" tag and the
    // listing; null (the default) for ItemType alone.
    virtual const char* ItemTypeList() { return nullptr; }
    // Item graph names for the "modifier.graphList" tag; null (the default) for none.
    virtual const char* GraphNames() { return nullptr; }
    // Whether a listed item gets an element; default true for every item.
    virtual bool Include(zolt::Item* item);
    // Makes the element of an item (the host owns it); throw a result code to refuse.
    virtual CZtItemModifierElement* Alloc(CZtUser_Evaluation& evaluation, zolt::Item* item) = 0;

    // The EvalModifier interface in terms of the above (what the adapter calls).
    ZtResult mod_Reset(zolt::Scene* scene, unsigned* count);
    zolt::Item* mod_ItemAt(unsigned index) const;
    ZtResult mod_Alloc(unsigned index, zolt::Evaluation* evaluation, CZtItemModifierElement** element);

    // The tags, built from ItemType, ItemTypeList and GraphNames.
    unsigned tag_Count() override;
    ZtResult tag_Describe(unsigned index, const char** name, const char** value) override;

private:
    void buildTags();

    std::vector<CZtUser_Item> items_;
    std::vector<std::pair<std::string, std::string>> tags_;
};

namespace zt {
namespace Details {
std::unique_ptr<IZtInterface> BindEvalModifier(CZtItemModifierServer* object);
} // namespace Details
} // namespace zt

template <class T>
class CZtIfc_EvalModifier : public zt::InterfaceAdapter {
public:
    CZtIfc_EvalModifier() : InterfaceAdapter(IZtEvalModifier::GUID, IZtEvalModifier::NAME) {}
    std::unique_ptr<zt::IZtInterface> Bind(void* object) const override
    {
        return zt::Details::BindEvalModifier(static_cast<T*>(object));
    }
};

// Registers an item modifier server class T under a name when made: a factory of T
// with the EvalModifier and TagDescription adapters, handed to zt::AddServer (which
// throws its failure code).
template <class T>
class CZtExport_ItemModifierServer {
public:
    explicit CZtExport_ItemModifierServer(const char* name)
    {
        auto* factory = new CZtPolymorph<T>;
        factory->AddInterface(new CZtIfc_EvalModifier<T>);
        factory->AddInterface(new CZtIfc_TagDescription<T>);
        zt::AddServer(name, factory);
    }
};
