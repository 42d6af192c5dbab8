#pragma once
// CModelSummary: what a read model holds, in terms a save and its read must keep, for the
// model file fuzz target: the objects it holds by ownership (fuzz/ownershipwalk.h),
// counted by class, and the references that only name an object (a text's or a
// dimension's points and the instance paths down to them, a radial dimension's edge, a
// relationship's ends, a page's hidden elements, layers and section planes, a component's
// active section plane), each as the owner and the object named.
//
// An object is known by its class and its place among the objects of its class in the
// walk's order, which follows the lists that hold them (a definition list in the order a
// save writes it) and not their addresses: the same in a model and in the read of its save.
// What the model keeps only for naming references is walked where a reference first names
// it, in that order, and what no reference names last, or not at all when asked: a save
// writes such an object only through a record that names it, and the model keeps it after
// letting go of the last one (erasing a face erases the relationships it ends), so a read
// of that save holds none of it, nor the uses in its faces' loops that listed edges reach;
// the edges kept with a face a reference names are still walked, last. Linear in the objects and references.
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "annotations/dimensionlinear.h"
#include "annotations/dimensionradial.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "document/component.h"
#include "document/instancepath.h"
#include "document/layer.h"
#include "document/modelpointref.h"
#include "document/tarnwickmodel.h"
#include "document/viewpage.h"
#include "fuzz/ownershipwalk.h"
#include "model/edgeuse.h"
#include "model/relationship.h"

class CModelSummary
{
public:
    // What the model keeps only for naming references and no reference names: counted (to
    // compare a read with the read of its save), or left out (for a model that may have let
    // go of the records naming it, as a save has nowhere to write it then).
    enum class EUnnamedKept
    {
        kCounted,
        kLeftOut
    };

    // Without attributes, the entities' attribute containers and their attributes are
    // left out, for the oldest format, which stores none; so are the page layers it does
    // not list.
    explicit CModelSummary(const CTarnwickModel& model, bool attributes = true,
                           EUnnamedKept unnamed = EUnnamedKept::kCounted)
        : m_walk([](const CObject*) { return false; }, attributes), m_attributes(attributes)
    {
        m_walk.FollowSavedOrder();
        m_walk.WalkOwned(model);
        std::unordered_set<const CObject*> kept;
        for (const CEntity* entity : model.GetKeptForNames()) {
            kept.insert(entity);
        }
        const auto visit = [this, &kept] {
            while (m_named < m_walk.GetOrder().size()) {
                AddReferences(*m_walk.GetOrder()[m_named++], kept);
            }
        };
        visit();
        const bool leftOut = unnamed == EUnnamedKept::kLeftOut;
        // Left out, an edge kept with a face that a reference names is still written
        // through the face's loops.
        const std::unordered_set<const CObject*> usedEdges = leftOut ? EdgesOfWalkedLoops() : decltype(kept){};
        for (const CEntity* entity : model.GetKeptForNames()) {
            if (!m_walk.GetReached().contains(entity) && (!leftOut || usedEdges.contains(entity))) {
                Know(entity, kept);
                visit();
            }
        }
        for (const CObject* object : m_walk.GetOrder()) {
            if (!leftOut || !IsUseOfUnwalkedLoop(*object)) {
                ++m_counts[object->GetRuntimeClass()->m_lpszClassName];
            }
        }
    }
    CModelSummary(const CModelSummary&) = delete;
    CModelSummary& operator=(const CModelSummary&) = delete;

    // The first difference of the other summary from this one, in a line ("3 CEdge against
    // 4", or the reference that differs); empty when they hold the same.
    [[nodiscard]] std::string FirstDifference(const CModelSummary& other) const
    {
        for (auto mine = m_counts.begin(), theirs = other.m_counts.begin();
             mine != m_counts.end() || theirs != other.m_counts.end();) {
            if (theirs == other.m_counts.end() || (mine != m_counts.end() && mine->first < theirs->first)) {
                return std::to_string(mine->second) + " " + mine->first + " against none";
            }
            if (mine == m_counts.end() || theirs->first < mine->first) {
                return "no " + theirs->first + " against " + std::to_string(theirs->second);
            }
            if (mine->second != theirs->second) {
                return std::to_string(mine->second) + " " + mine->first + " against " + std::to_string(theirs->second);
            }
            ++mine;
            ++theirs;
        }
        for (std::size_t i = 0; i < m_references.size() || i < other.m_references.size(); ++i) {
            const std::string mine = i < m_references.size() ? m_references[i] : "none";
            const std::string theirs = i < other.m_references.size() ? other.m_references[i] : "none";
            if (mine != theirs) {
                return "naming reference " + std::to_string(i + 1) + ": " + mine + " against " + theirs;
            }
        }
        return {};
    }

    [[nodiscard]] const std::map<std::string, std::size_t>& GetCounts() const { return m_counts; }
    // Each naming reference as "owner's what names named", objects as "CClass #n".
    [[nodiscard]] const std::vector<std::string>& GetReferences() const { return m_references; }

private:
    // A save writes an edge use with its loop's face: a use the walk reached only through
    // the ring round a listed edge, its face one that is left out, is not written.
    [[nodiscard]] bool IsUseOfUnwalkedLoop(const CObject& object) const
    {
        const auto* use = dynamic_cast<const CEdgeUse*>(&object);
        return use != nullptr && !m_walk.GetReached().contains(use->GetLoop());
    }

    // The edges that the uses in the walked loops lie on.
    [[nodiscard]] std::unordered_set<const CObject*> EdgesOfWalkedLoops() const
    {
        std::unordered_set<const CObject*> edges;
        for (const CObject* object : m_walk.GetOrder()) {
            if (const auto* use = dynamic_cast<const CEdgeUse*>(object); use != nullptr && !IsUseOfUnwalkedLoop(*use)) {
                edges.insert(use->GetEdge());
            }
        }
        return edges;
    }

    // The object's name: its class and place among those of its class, "null", or, for
    // one the model does not hold, its class and "unheld". What the model keeps for names
    // is walked, and known, when first named.
    std::string Know(const CObject* object, const std::unordered_set<const CObject*>& kept)
    {
        if (object == nullptr) {
            return "null";
        }
        if (!m_walk.GetReached().contains(object) && kept.contains(object)) {
            m_walk.WalkFrom(object);
        }
        for (; m_known < m_walk.GetOrder().size(); ++m_known) {
            const CObject* next = m_walk.GetOrder()[m_known];
            m_names[next] = std::string(next->GetRuntimeClass()->m_lpszClassName) + " #" +
                            std::to_string(++m_perClass[next->GetRuntimeClass()->m_lpszClassName]);
        }
        const auto name = m_names.find(object);
        return name != m_names.end() ? name->second
                                     : std::string(object->GetRuntimeClass()->m_lpszClassName) + " unheld";
    }

    void AddReferences(const CObject& object, const std::unordered_set<const CObject*>& kept)
    {
        const auto add = [&](const char* what, const CObject* named) {
            const std::string owner = Know(&object, kept);
            m_references.push_back(owner + "'s " + what + " names " + Know(named, kept));
        };
        const auto point = [&](const char* what, const CModelPointRef& reference) {
            add(what, reference.GetFirstEntity());
            for (const CEntity* step : reference.GetFirstPath().GetEntities()) {
                add("first path", step);
            }
            add(what, reference.GetSecondEntity());
            for (const CEntity* step : reference.GetSecondPath().GetEntities()) {
                add("second path", step);
            }
        };
        if (const auto* text = dynamic_cast<const CText*>(&object)) {
            point("anchor", text->GetAnchor());
        } else if (const auto* linear = dynamic_cast<const CDimensionLinear*>(&object)) {
            point("first point", linear->GetFirstPoint());
            point("second point", linear->GetSecondPoint());
        } else if (const auto* radial = dynamic_cast<const CDimensionRadial*>(&object)) {
            add("edge", radial->GetEdge());
        } else if (const auto* relationship = dynamic_cast<const CRelationship*>(&object)) {
            add("first end", relationship->GetFirst());
            add("second end", relationship->GetSecond());
        } else if (const auto* page = dynamic_cast<const CViewPage*>(&object)) {
            for (const CDrawingElement* hidden : page->GetHiddenElements()) {
                add("hidden element", hidden);
            }
            for (const CLayer* layer : page->GetVisibleLayers()) {
                // The oldest format, which stores no attributes, lists only the layers whose
                // stored page state is hidden.
                if (m_attributes || (layer->GetPageFlags() & CLayer::kPageHidden) != 0) {
                    add("layer", layer);
                }
            }
            for (const CSectionPlane* plane : page->GetSectionPlanes()) {
                add("section plane", plane);
            }
        } else if (const auto* component = dynamic_cast<const CComponent*>(&object)) {
            add("active section plane", component->GetActiveSectionPlane());
        }
    }

    COwnershipWalk m_walk;
    bool m_attributes = true;
    std::map<std::string, std::size_t> m_counts;
    std::vector<std::string> m_references;
    std::unordered_map<const CObject*, std::string> m_names;
    std::unordered_map<std::string, std::size_t> m_perClass;
    std::size_t m_known = 0;  // the objects of the walk's order named so far
    std::size_t m_named = 0;  // the objects of the walk's order whose references are added
};
