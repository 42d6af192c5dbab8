#pragma once
// CReferenceWalk: every reference that what a model holds keeps to another object, for the
// fuzz targets and the open-road tests, beside the ownership census (fuzz/ownershipcensus.h).
// A read may leave a record naming what it then freed, or what belongs to nothing; the
// program touches such a pointer much later (a save, a page's tab), where it is hard to
// trace back. The walk tells it when the read ends.
//
// What the model holds is what the ownership walk (fuzz/ownershipwalk.h) reaches from it and
// from what it keeps for names. Each reference of each of those objects, owning and naming
// alike, must name an object the model holds that is not destroyed, or be null where the
// class allows it: an entity's parent and attribute container and the entities that the
// model's back-reference map lists as its referrers; an element's layer and material; a
// vertex's edges, an edge's vertices, curve and first use, an edge use's edge, loop and
// partners, a loop's face and first use, a face's loops and back material, a curve's end
// edges; a component's entities, managers, definition list, relationship map and active
// section plane and the section planes found with its bounds, a definition's placements, behaviour and thumbnail, a placement's
// definition, the component axes' owner; the members of every list and a manager's current
// layer or material, the page list's selected page; a relationship's ends; a layer's
// material, a material's texture, the pictures of a texture, a thumbnail and a watermark, a
// thumbnail's camera; a page's camera, settings, axes, hidden elements, layers and section
// planes; a text's anchor and font, a dimension's points or edge (an anchor or a point: the
// entities and the placements of the paths down to them), a style's font; a page's, the page
// list's, a style's, a component's and the display settings' model; and the model's own members, watermarks, preview, what it
// keeps for names, its active path and its selection.
//
// A reference to an object the census saw destroyed is told without looking into it; one
// to an object the model does not hold is told with its class, as it lives. Linear in the
// objects and references, but for one look-up of each entity's referrers in their map.
//
// The walk notes each pair of classes it visited a reference between (the holder's and the
// named object's, "null" for none), so that a test can hold it to the references the
// records of the files read. Some records read a member's record in place, not as an
// object of its own (the model its root component, page list, styles and settings; a
// component its managers, definition list and relationship map; a definition its
// behaviour; a layer its own material, a material its own texture; a page its settings and
// axes): a member's references count as those of the holder whose record reads it too.
#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "annotations/dimensionlinear.h"
#include "annotations/dimensionradial.h"
#include "annotations/dimensionstyle.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "annotations/watermark.h"
#include "document/component.h"
#include "document/componentcs.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/fontmanager.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/modelpointref.h"
#include "document/pagelist.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarnwickmodel.h"
#include "document/texture.h"
#include "document/thumbnail.h"
#include "document/twfont.h"
#include "document/viewpage.h"
#include "fuzz/ownershipcensus.h"
#include "fuzz/ownershipwalk.h"
#include "model/attributecontainer.h"
#include "model/backreferencemap.h"
#include "model/curve.h"
#include "model/edge.h"
#include "model/edgeuse.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/vertex.h"
#include "platform/object.h"

class CReferenceWalk
{
public:
    // The first references told in full; the others are counted.
    static constexpr std::size_t kToldInFull = 3;
    // Members read in place inside members read in place: the model's root component's
    // managers, and deeper for a damaged model's sake.
    static constexpr int kMostReadInPlace = 4;
    // Holders up from an entity before its model is not asked for: a parent loop, or a
    // nesting deeper than any read keeps.
    static constexpr int kDeepestHolders = 100000;

    // `destroyedClass`: the class of an object the census saw destroyed, null for any other.
    explicit CReferenceWalk(std::function<const char*(const CObject*)> destroyedClass)
        : m_destroyedClass(std::move(destroyedClass)),
          m_ownership([this](const CObject* object) { return m_destroyedClass(object) != nullptr; })
    {
    }
    // Beside the census watching now; without one, nothing is taken for destroyed.
    CReferenceWalk() : CReferenceWalk(DestroyedBesideTheCensus()) {}
    CReferenceWalk(const CReferenceWalk&) = delete;
    CReferenceWalk& operator=(const CReferenceWalk&) = delete;

    // Walks the model's references; a walk is for one model, once.
    void Walk(const CTarnwickModel& model)
    {
        m_model = &model;
        m_ownership.Walk(model);
        VisitModel(model);
        for (const CObject* object : m_ownership.GetOrder()) {
            Visit(*object);
        }
        if (const CBackReferenceMap* references = model.FindEntitySet(); references && references->GetEntryCount()) {
            for (const CObject* object : m_ownership.GetOrder()) {
                VisitReferrers(*references, object);
            }
        }
    }

    // The first references that name what they may not, in a line ("CViewPage #2's hidden
    // element names a destroyed CFace"), objects numbered by class in the walk's order;
    // empty when every reference names what it may.
    [[nodiscard]] std::string Report() const
    {
        if (m_told.empty()) {
            return {};
        }
        std::string report = "reference walk: ";
        for (std::size_t i = 0; i < m_told.size(); ++i) {
            report += (i == 0 ? "" : "; ") + m_told[i];
        }
        if (m_bad > m_told.size()) {
            report += " (and " + std::to_string(m_bad - m_told.size()) + " more)";
        }
        return report;
    }
    // Each pair of classes the walk visited a reference between.
    [[nodiscard]] std::set<std::pair<std::string, std::string>> GetVisited() const
    {
        return {m_visited.begin(), m_visited.end()};
    }

private:
    using ClassPair = std::pair<const char*, const char*>;
    struct ClassPairHash
    {
        std::size_t operator()(const ClassPair& pair) const
        {
            return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
        }
    };

    static std::function<const char*(const CObject*)> DestroyedBesideTheCensus()
    {
        const COwnershipCensus* census = COwnershipCensus::FindWatching();
        return [census](const CObject* object) { return census ? census->GetDestroyedClass(object) : nullptr; };
    }
    static const char* ClassOf(const CObject& object) { return object.GetRuntimeClass()->m_lpszClassName; }

    // The reference of `holder` (the model, or an object it holds) to `named`; `required`:
    // the class allows no null there.
    void Check(const CObject& holder, const char* what, const CObject* named, bool required = false)
    {
        const char* gone = named != nullptr ? m_destroyedClass(named) : nullptr;
        const bool held = named == nullptr || named == m_model || m_ownership.GetReached().contains(named);
        const char* namedClass = named == nullptr ? "null" : gone != nullptr ? gone : ClassOf(*named);
        m_visited.emplace(ClassOf(holder), namedClass);
        auto reader = m_readIn.find(&holder);
        for (int depth = 0; reader != m_readIn.end() && depth < kMostReadInPlace; ++depth) {
            m_visited.emplace(ClassOf(*reader->second), namedClass);
            reader = m_readIn.find(reader->second);
        }
        if (named == nullptr && required) {
            Tell(holder, what, "nothing");
        } else if (gone != nullptr) {
            Tell(holder, what, std::string("a destroyed ") + gone);
        } else if (!held) {
            Tell(holder, what, std::string("a ") + namedClass + " the model does not hold");
        }
    }
    // A pointer to a model, which must be this one.
    void CheckModel(const CObject& holder, const CTarnwickModel* named)
    {
        if (named != nullptr && named != m_model) {
            Tell(holder, "model", "another model");
        }
    }
    // The model an entity answers for, which a component or a page's settings keep or ask
    // their holders for: asked only when every holder up from the entity lives.
    void CheckModelUp(const CEntity& entity)
    {
        int depth = 0;
        for (const CEntity* up = entity.CEntity::GetParent(); up != nullptr; up = up->CEntity::GetParent()) {
            if (m_destroyedClass(up) != nullptr || ++depth > kDeepestHolders) {
                return;
            }
        }
        CheckModel(entity, entity.GetModel());
    }
    template <typename List>
    void CheckEach(const CObject& holder, const char* what, const List& list, bool required = true)
    {
        for (const CObject* named : list) {
            Check(holder, what, named, required);
        }
    }
    void Tell(const CObject& holder, const char* what, const std::string& named)
    {
        if (++m_bad <= kToldInFull) {
            m_told.push_back(NameOf(holder) + "'s " + what + " names " + named);
        }
    }
    // "the model", or the class and place among the held objects of the class.
    std::string NameOf(const CObject& object)
    {
        if (&object == m_model) {
            return "the model";
        }
        if (m_numbers.empty()) {
            std::unordered_map<const char*, std::size_t> perClass;
            for (const CObject* held : m_ownership.GetOrder()) {
                m_numbers.emplace(held, ++perClass[ClassOf(*held)]);
            }
        }
        return std::string(ClassOf(object)) + " #" + std::to_string(m_numbers[&object]);
    }

    // A member of the holder whose record the holder's record reads in place.
    void CheckReadIn(const CObject& holder, const char* what, const CObject* member)
    {
        Check(holder, what, member);
        if (member != nullptr) {
            m_readIn.emplace(member, &holder);
        }
    }

    void VisitModel(const CTarnwickModel& model)
    {
        const CObject* const inPlace[] = {model.GetRootComponent(), model.GetComponentBehavior(),
                                          model.GetRenderingOptions(), model.GetShadowInfo(),
                                          model.GetPageList(),         model.GetDrawingAxes(),
                                          model.GetDimensionStyle(),   model.GetTextStyle(),
                                          model.GetFontManager()};
        for (const CObject* member : inPlace) {
            CheckReadIn(model, "member", member);
        }
        Check(model, "camera", &model.GetCamera());
        Check(model, "component axes", model.GetComponentAxes());
        Check(model, "preview", model.GetPreviewImage());
        CheckEach(model, "watermark", model.GetWatermarks());
        CheckEach(model, "object kept for names", model.GetKeptForNames());
        CheckEach(model, "active path", model.GetActivePath().GetEntities());
        CheckEach(model, "selection", const_cast<CTarnwickModel&>(model).GetSelectionSet());
    }

    void Visit(const CObject& object)
    {
        if (const auto* entity = dynamic_cast<const CEntity*>(&object)) {
            Check(object, "parent", entity->CEntity::GetParent());
            Check(object, "attribute container", entity->GetAttributeContainer());
        }
        if (const auto* element = dynamic_cast<const CDrawingElement*>(&object)) {
            Check(object, "layer", element->GetLayer());
            Check(object, "material", element->GetMaterial());
        }
        if (!VisitTopology(object) && !VisitComponent(object) && !VisitList(object) && !VisitAnnotation(object)) {
            (void)VisitSettings(object);
        }
    }
    void VisitReferrers(const CBackReferenceMap& references, const CObject* object)
    {
        const auto* entity = dynamic_cast<const CEntity*>(object);
        if (const std::vector<CEntity*>* referrers = entity ? references.FindReferrers(entity) : nullptr) {
            CheckEach(*object, "referrer", *referrers, false);
        }
    }

    bool VisitTopology(const CObject& object)
    {
        if (const auto* vertex = dynamic_cast<const CVertex*>(&object)) {
            CheckEach(object, "edge", std::span(vertex->GetEdges().GetData(), vertex->GetEdgeCount()));
        } else if (const auto* edge = dynamic_cast<const CEdge*>(&object)) {
            Check(object, "start", edge->GetStartVertex(), true);
            Check(object, "end", edge->GetEndVertex(), true);
            Check(object, "curve", edge->GetCurve());
            Check(object, "first use", edge->GetFirstEdgeUse());
        } else if (const auto* use = dynamic_cast<const CEdgeUse*>(&object)) {
            Check(object, "edge", use->GetEdge(), true);
            Check(object, "loop", use->GetLoop(), true);
            Check(object, "previous use", use->GetPrevious(), true);
            Check(object, "next use", use->GetNext(), true);
            Check(object, "next use around its edge", use->GetNextAroundEdge(), true);
        } else if (const auto* loop = dynamic_cast<const CLoop*>(&object)) {
            Check(object, "face", loop->GetFace(), true);
            Check(object, "first use", loop->GetFirstEdgeUse(), true);
        } else if (const auto* face = dynamic_cast<const CFace*>(&object)) {
            CheckEach(object, "loop", std::span(face->GetLoops().GetData(), face->GetLoopCount()));
            Check(object, "back material", face->GetBackMaterial());
        } else if (const auto* curve = dynamic_cast<const CCurve*>(&object)) {
            Check(object, "first edge", curve->GetFirstEdge());
            Check(object, "last edge", curve->GetLastEdge());
        } else {
            return false;
        }
        return true;
    }

    bool VisitComponent(const CObject& object)
    {
        if (const auto* component = dynamic_cast<const CComponent*>(&object)) {
            CheckEach(object, "entity", component->GetEntityList());
            CheckReadIn(object, "layer manager", component->GetLayerManager());
            CheckReadIn(object, "material manager", component->GetMaterialManager());
            CheckReadIn(object, "definition list", component->GetDefinitionList());
            CheckReadIn(object, "relationship map", component->GetRelationshipMap());
            Check(object, "active section plane", component->GetStoredActiveSectionPlane());
            // The planes found with the bounds, kept until the bounds are asked for again.
            if (component->AreBoundsValid()) {
                CheckEach(object, "section plane", component->GetSectionPlanes());
            }
            CheckModelUp(*component);
            if (const auto* definition = dynamic_cast<const CComponentDefinition*>(&object)) {
                CheckEach(object, "placement", definition->GetInstances());
                CheckReadIn(object, "behaviour", definition->GetBehavior());
                Check(object, "thumbnail", definition->GetThumbnail());
            }
        } else if (const auto* instance = dynamic_cast<const CComponentInstance*>(&object)) {
            Check(object, "definition", instance->GetDefinition());
        } else if (const auto* axes = dynamic_cast<const CComponentCS*>(&object)) {
            Check(object, "owner", axes->GetOwner());
        } else {
            return false;
        }
        return true;
    }

    bool VisitList(const CObject& object)
    {
        if (const auto* definitions = dynamic_cast<const CDefinitionList*>(&object)) {
            CheckEach(object, "definition", definitions->GetDefinitions());
        } else if (const auto* layers = dynamic_cast<const CLayerManager*>(&object)) {
            CheckEach(object, "layer", layers->GetLayers());
            Check(object, "current layer", layers->GetCurrentLayer());
        } else if (const auto* materials = dynamic_cast<const CMaterialManager*>(&object)) {
            CheckEach(object, "material", materials->GetMaterials());
            Check(object, "current material", materials->GetCurrentMaterial());
        } else if (const auto* fonts = dynamic_cast<const CFontManager*>(&object)) {
            CheckEach(object, "font", fonts->GetFonts());
        } else if (const auto* pages = dynamic_cast<const CPageList*>(&object)) {
            CheckEach(object, "page", pages->GetPages());
            Check(object, "selected page", pages->GetSelectedPage());
            CheckModel(object, pages->GetOwnerModel());
        } else if (const auto* map = dynamic_cast<const CRelationshipMap*>(&object)) {
            for (int i = 0; i < map->GetCount(); ++i) {
                Check(object, "relationship", map->GetRelationship(i), true);
            }
        } else if (const auto* attributes = dynamic_cast<const CAttributeContainer*>(&object)) {
            for (int i = 0; i < attributes->GetCount(); ++i) {
                Check(object, "attribute", attributes->GetAt(i), true);
            }
        } else {
            return false;
        }
        return true;
    }

    void CheckPoint(const CObject& holder, const char* what, const CModelPointRef& point)
    {
        Check(holder, what, point.GetFirstEntity());
        CheckEach(holder, what, point.GetFirstPath().GetEntities());
        Check(holder, what, point.GetSecondEntity());
        CheckEach(holder, what, point.GetSecondPath().GetEntities());
    }
    bool VisitAnnotation(const CObject& object)
    {
        if (const auto* text = dynamic_cast<const CText*>(&object)) {
            CheckPoint(object, "anchor", text->GetAnchor());
            Check(object, "font", text->GetFont());
        } else if (const auto* linear = dynamic_cast<const CDimensionLinear*>(&object)) {
            CheckPoint(object, "first point", linear->GetFirstPoint());
            CheckPoint(object, "second point", linear->GetSecondPoint());
        } else if (const auto* radial = dynamic_cast<const CDimensionRadial*>(&object)) {
            Check(object, "edge", radial->GetEdge());
        } else if (const auto* relationship = dynamic_cast<const CRelationship*>(&object)) {
            Check(object, "first end", relationship->GetFirst());
            Check(object, "second end", relationship->GetSecond());
        } else if (const auto* dimensionStyle = dynamic_cast<const CDimensionStyle*>(&object)) {
            Check(object, "font", dimensionStyle->PeekFont());
            CheckModel(object, dimensionStyle->GetModel());
        } else if (const auto* textStyle = dynamic_cast<const CTextStyle*>(&object)) {
            Check(object, "font", textStyle->PeekFont());
            CheckModel(object, textStyle->GetModel());
        } else {
            return false;
        }
        return true;
    }

    // A layer's own colour, or a material's own texture, is read in place; one it only
    // borrows is named. The entity's parent tells which, once it is known to live.
    void CheckOwnOrNamed(const CObject& holder, const char* what, const CEntity* named)
    {
        if (named != nullptr && m_destroyedClass(named) == nullptr && named->CEntity::GetParent() == &holder) {
            CheckReadIn(holder, what, named);
        } else {
            Check(holder, what, named);
        }
    }

    bool VisitSettings(const CObject& object)
    {
        if (const auto* layer = dynamic_cast<const CLayer*>(&object)) {
            CheckOwnOrNamed(object, "material", layer->GetMaterial());
        } else if (const auto* material = dynamic_cast<const CMaterial*>(&object)) {
            CheckOwnOrNamed(object, "texture", material->GetTexture());
        } else if (const auto* texture = dynamic_cast<const CTexture*>(&object)) {
            Check(object, "picture", texture->GetImage());
        } else if (const auto* thumbnail = dynamic_cast<const CThumbnail*>(&object)) {
            Check(object, "camera", &thumbnail->GetCamera());
            Check(object, "picture", thumbnail->GetImage());
        } else if (const auto* watermark = dynamic_cast<const CWatermark*>(&object)) {
            Check(object, "picture", watermark->GetImage());
        } else if (dynamic_cast<const CRenderingOptions*>(&object) || dynamic_cast<const CShadowInfo*>(&object)) {
            CheckModelUp(static_cast<const CEntity&>(object));
        } else if (const auto* page = dynamic_cast<const CTarnwickPage*>(&object)) {
            CheckModel(object, page->GetOwnerModel());
            if (const auto* view = dynamic_cast<const CViewPage*>(page)) {
                VisitViewPage(*view);
            }
        } else {
            return false;
        }
        return true;
    }
    void VisitViewPage(const CViewPage& page)
    {
        Check(page, "camera", &page.GetCamera());
        CheckReadIn(page, "rendering options", page.GetRenderingOptions());
        CheckReadIn(page, "shadow settings", page.GetShadowInfo());
        CheckReadIn(page, "axes", page.GetAxes());
        // A page read at an old version keeps its one entry null.
        CheckEach(page, "hidden element", page.GetHiddenElements(), false);
        CheckEach(page, "layer", page.GetVisibleLayers(), false);
        CheckEach(page, "section plane", page.GetSectionPlanes(), false);
    }

    std::function<const char*(const CObject*)> m_destroyedClass;
    COwnershipWalk m_ownership;
    const CTarnwickModel* m_model = nullptr;
    // Each member read in place, with the holder whose record reads it.
    std::unordered_map<const CObject*, const CObject*> m_readIn;
    std::unordered_set<ClassPair, ClassPairHash> m_visited;
    std::unordered_map<const CObject*, std::size_t> m_numbers;
    std::vector<std::string> m_told;
    std::size_t m_bad = 0;
};
