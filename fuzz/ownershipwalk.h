#pragma once
// COwnershipWalk: what a model holds by ownership, for the ownership census
// (fuzz/ownershipcensus.h) when a read ends. It follows each pointer that frees what it
// points at when its holder goes: the model's members, its watermarks, preview and the
// store of what it keeps only for naming references; a component's elements, managers,
// definition list and relationship map; a definition's behaviour and thumbnail; the
// members of every list (managers, definition lists, relationship maps, the page list,
// the font manager); a material's texture; a page's camera, settings and axes; a
// thumbnail's camera; a face's loops; an entity's attribute container and the attributes
// in it; the pictures. The cameras are members of their holders, not pointers. A pointer that
// only names (a text's font, a placement's definition, a layer's material, a relationship's
// end, a page's hidden elements) is not followed.
//
// It counts the owners that reach each object. Some objects are owned jointly, and each
// holder frees them only when it is the last: a vertex and a curve by their edges, an edge
// use by its loop and its edge's ring, an attribute by the containers that count its
// uses, a picture by the textures, thumbnails and watermarks that count theirs. Their
// joint owners count as one, which any other owner (the model's store, say) joins.
//
// The walk never looks into an object the given test says is gone (the census saw it
// destroyed): it notes that it reached it, so that a freed object a model still holds is
// told before anything reads its memory.
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "annotations/dimensionstyle.h"
#include "annotations/textstyle.h"
#include "annotations/watermark.h"
#include "document/camera.h"
#include "document/component.h"
#include "document/componentbehavior.h"
#include "document/componentcs.h"
#include "document/componentdefinition.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/fontmanager.h"
#include "document/layermanager.h"
#include "document/layer.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/pagelist.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/tarnwickmodel.h"
#include "document/texture.h"
#include "document/thumbnail.h"
#include "document/viewpage.h"
#include "model/attribute.h"
#include "model/attributecontainer.h"
#include "model/curve.h"
#include "model/edge.h"
#include "model/edgeuse.h"
#include "model/entitycontainer.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/relationshipmap.h"
#include "model/vertex.h"
#include "platform/object.h"

class COwnershipWalk
{
public:
    // How an object is held: by this many owners of its own, and by joint owners or not.
    struct Holders
    {
        std::size_t owners = 0;
        bool joint = false;

        [[nodiscard]] std::size_t Count() const { return owners + (joint ? 1 : 0); }
    };

    // Without attributes, an entity's attribute container is not followed (a format that
    // stores none is compared so).
    explicit COwnershipWalk(std::function<bool(const CObject*)> isGone, bool attributes = true)
        : m_isGone(std::move(isGone)), m_attributes(attributes)
    {
    }

    // Follows a definition list in the order a save writes it, which the read of the save
    // lists it in, so that a model and the read of its save are walked alike. That order
    // looks into the definitions' placements: only for a model whose objects all live.
    void FollowSavedOrder() { m_savedOrder = true; }

    void Walk(const CTarnwickModel& model)
    {
        WalkOwned(model);
        for (const CEntity* kept : model.GetKeptForNames()) {
            WalkFrom(kept);
        }
    }
    // What the model holds but the store of what it keeps only for naming references.
    void WalkOwned(const CTarnwickModel& model)
    {
        const CObject* const members[] = {&model.GetCamera(),          model.GetRootComponent(),
                                          model.GetComponentBehavior(), model.GetDrawingAxes(),
                                          model.GetComponentAxes(),     model.GetRenderingOptions(),
                                          model.GetShadowInfo(),        model.GetPageList(),
                                          model.GetFontManager(),       model.GetDimensionStyle(),
                                          model.GetTextStyle()};
        for (const CObject* member : members) {
            Own(member);
        }
        for (const CWatermark* watermark : model.GetWatermarks()) {
            Own(watermark);
        }
        Share(model.GetPreviewImage());
        Drain();
    }
    // The object, held by one owner more, and what it holds.
    void WalkFrom(const CObject* object)
    {
        Own(object);
        Drain();
    }

    // Each live object reached, with its holders.
    [[nodiscard]] const std::unordered_map<const CObject*, Holders>& GetReached() const { return m_reached; }
    // Each live object reached, in the order first reached: the order of the lists that
    // hold them, whatever their addresses.
    [[nodiscard]] const std::vector<const CObject*>& GetOrder() const { return m_order; }
    // The objects reached that were gone, once each.
    [[nodiscard]] const std::vector<const CObject*>& GetGoneReached() const { return m_goneReached; }

private:
    void Own(const CObject* object) { Reach(object, false); }
    void Share(const CObject* object) { Reach(object, true); }
    // Counts the holder; false when the object is null or gone, or was reached before.
    bool Reach(const CObject* object, bool joint)
    {
        if (object == nullptr) {
            return false;
        }
        if (m_isGone(object)) {
            if (m_goneSeen.emplace(object, true).second) {
                m_goneReached.push_back(object);
            }
            return false;
        }
        const auto [entry, first] = m_reached.try_emplace(object);
        if (joint) {
            entry->second.joint = true;
        } else {
            ++entry->second.owners;
        }
        if (first) {
            m_pending.push_back(object);
            m_order.push_back(object);
        }
        return first;
    }
    void Drain()
    {
        while (!m_pending.empty()) {
            const CObject* object = m_pending.back();
            m_pending.pop_back();
            Enter(*object);
        }
    }

    void Enter(const CObject& object)
    {
        if (const auto* entity = dynamic_cast<const CEntity*>(&object); entity != nullptr && m_attributes) {
            Own(entity->GetAttributeContainer());
        }
        if (const auto* component = dynamic_cast<const CComponent*>(&object)) {
            EnterComponent(*component);
        } else if (const auto* definitions = dynamic_cast<const CDefinitionList*>(&object);
                   definitions != nullptr && m_savedOrder) {
            for (CComponentDefinition* definition : definitions->GetSavedOrder()) {
                Own(definition);
            }
        } else if (const auto* container = dynamic_cast<const IEntityContainer*>(&object)) {
            for (int i = 0; i < container->GetCount(); ++i) {
                Own(container->GetAt(i));
            }
        } else if (const auto* attributes = dynamic_cast<const CAttributeContainer*>(&object)) {
            for (int i = 0; i < attributes->GetCount(); ++i) {
                Share(attributes->GetAt(i));
            }
        } else if (const auto* face = dynamic_cast<const CFace*>(&object)) {
            for (std::int32_t i = 0; i < face->GetLoops().GetCount(); ++i) {
                Own(face->GetLoops().GetAt(i));
            }
        } else if (const auto* loop = dynamic_cast<const CLoop*>(&object)) {
            ShareRing(loop->GetFirstEdgeUse(), &CEdgeUse::GetNext);
        } else if (const auto* edge = dynamic_cast<const CEdge*>(&object)) {
            Share(edge->GetStartVertex());
            Share(edge->GetEndVertex());
            Share(edge->GetCurve());
            ShareRing(edge->GetFirstEdgeUse(), &CEdgeUse::GetNextAroundEdge);
        } else {
            EnterHolderOfOne(object);
        }
    }

    void EnterComponent(const CComponent& component)
    {
        for (const CDrawingElement* element : component.GetEntityList()) {
            Own(element);
        }
        Own(component.GetLayerManager());
        Own(component.GetMaterialManager());
        Own(component.GetDefinitionList());
        Own(component.GetRelationshipMap());
        if (const auto* definition = dynamic_cast<const CComponentDefinition*>(&component)) {
            Own(definition->GetBehavior());
            Own(definition->GetThumbnail());
        }
    }

    // The classes that hold an object or two of their own.
    void EnterHolderOfOne(const CObject& object)
    {
        if (const auto* material = dynamic_cast<const CMaterial*>(&object)) {
            Own(material->GetTexture());
        } else if (const auto* layer = dynamic_cast<const CLayer*>(&object)) {
            // A layer's colour is a material of its own, read inside its record; a copy
            // of a layer only borrows it. A material gone is not looked into.
            const CMaterial* material = layer->GetMaterial();
            if (material != nullptr && !m_isGone(material) && material->GetParent() == layer) {
                Own(material);
            }
        } else if (const auto* texture = dynamic_cast<const CTexture*>(&object)) {
            Share(texture->GetImage());
        } else if (const auto* thumbnail = dynamic_cast<const CThumbnail*>(&object)) {
            Own(&thumbnail->GetCamera());
            Share(thumbnail->GetImage());
        } else if (const auto* watermark = dynamic_cast<const CWatermark*>(&object)) {
            Share(watermark->GetImage());
        } else if (const auto* page = dynamic_cast<const CViewPage*>(&object)) {
            Own(&page->GetCamera());
            Own(page->GetRenderingOptions());
            Own(page->GetShadowInfo());
            Own(page->GetAxes());
        }
    }

    // A ring of edge uses from its first, each looked at only once it is known to live. A
    // ring that runs into a loop short of its first ends there (Brent's cycle finding: the
    // use marked at each power of two steps is met again).
    void ShareRing(CEdgeUse* first, CEdgeUse* (CEdgeUse::*next)() const)
    {
        const CEdgeUse* marked = nullptr;
        std::size_t power = 1;
        std::size_t sinceMarked = 0;
        for (CEdgeUse* use = first; use != nullptr;) {
            Share(use);
            if (m_goneSeen.contains(use)) {
                return;
            }
            use = (use->*next)();
            if (use == first || use == marked) {
                return;
            }
            if (++sinceMarked == power) {
                marked = use;
                power *= 2;
                sinceMarked = 0;
            }
        }
    }

    std::function<bool(const CObject*)> m_isGone;
    bool m_attributes = true;
    bool m_savedOrder = false;
    std::unordered_map<const CObject*, Holders> m_reached;
    std::vector<const CObject*> m_order;
    std::unordered_map<const CObject*, bool> m_goneSeen;
    std::vector<const CObject*> m_goneReached;
    std::vector<const CObject*> m_pending;
};
