#include "document/readleftovers.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "annotations/watermark.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/dib.h"
#include "document/layer.h"
#include "document/material.h"
#include "document/twfont.h"
#include "document/loadsession.h"
#include "model/attribute.h"
#include "model/attributecontainer.h"
#include "model/curve.h"
#include "model/curveregistry.h"
#include "model/drawingelement.h"
#include "model/edge.h"
#include "model/edgeuse.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/vertex.h"
#include "platform/archive.h"

namespace {

// The kinds this looks after; the model settles the holders of the others (it adopts a
// definition no list holds).
bool IsDroppable(const CObject* object)
{
    if (dynamic_cast<const CComponentDefinition*>(object) != nullptr) {
        return false;
    }
    return dynamic_cast<const CDrawingElement*>(object) != nullptr || dynamic_cast<const CLoop*>(object) != nullptr ||
           dynamic_cast<const CEdgeUse*>(object) != nullptr || dynamic_cast<const CVertex*>(object) != nullptr ||
           dynamic_cast<const CCurve*>(object) != nullptr ||
           dynamic_cast<const CAttributeContainer*>(object) != nullptr ||
           dynamic_cast<const CAttribute*>(object) != nullptr || dynamic_cast<const CWatermark*>(object) != nullptr;
}

// The kinds the model adopts when no list holds them.
bool IsAdopted(const CObject* object)
{
    return dynamic_cast<const CMaterial*>(object) != nullptr || dynamic_cast<const CLayer*>(object) != nullptr ||
           dynamic_cast<const CTwFont*>(object) != nullptr ||
           dynamic_cast<const CComponentDefinition*>(object) != nullptr;
}

// The numbers the runs cover, each once: runs nest and overlap.
std::vector<CArchive::NamedRange> Merged(std::vector<CArchive::NamedRange> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const CArchive::NamedRange& a, const CArchive::NamedRange& b) { return a.first < b.first; });
    std::vector<CArchive::NamedRange> merged;
    for (const CArchive::NamedRange& run : runs) {
        if (!merged.empty() && run.first <= merged.back().last + 1) {
            merged.back().last = std::max(merged.back().last, run.last);
        } else {
            merged.push_back(run);
        }
    }
    return merged;
}

bool In(const std::vector<const CObject*>& sorted, const CObject* object)
{
    return std::binary_search(sorted.begin(), sorted.end(), object);
}

// Calls visit on each edge use of a ring from its first until it comes round, or until
// it runs into a loop short of its first (the use marked at each power of two steps is
// met again). visit returns true to stop.
template <typename Visit>
bool AnyInRing(CEdgeUse* first, CEdgeUse* (CEdgeUse::*next)() const, Visit visit)
{
    const CEdgeUse* marked = nullptr;
    std::size_t power = 1;
    std::size_t sinceMarked = 0;
    for (CEdgeUse* use = first; use != nullptr;) {
        if (visit(use)) {
            return true;
        }
        use = (use->*next)();
        if (use == first || use == marked) {
            return false;
        }
        if (++sinceMarked == power) {
            marked = use;
            power *= 2;
            sinceMarked = 0;
        }
    }
    return false;
}

// Calls visit with each object this one holds, or uses and so keeps: a component's
// elements, a face's loops, a loop's edge uses, a use's edge, an edge's vertices and
// curve, an entity's attributes.
template <typename Visit>
void ForEachHeld(const CObject& object, Visit visit)
{
    if (const auto* entity = dynamic_cast<const CEntity*>(&object)) {
        visit(entity->GetAttributeContainer());
    }
    if (const auto* component = dynamic_cast<const CComponent*>(&object)) {
        for (CDrawingElement* element : component->GetEntityList()) {
            visit(element);
        }
    } else if (const auto* face = dynamic_cast<const CFace*>(&object)) {
        for (std::int32_t i = 0; i < face->GetLoopCount(); ++i) {
            visit(face->GetLoop(i));
        }
    } else if (const auto* loop = dynamic_cast<const CLoop*>(&object)) {
        (void)AnyInRing(loop->GetFirstEdgeUse(), &CEdgeUse::GetNext, [&visit](CEdgeUse* use) {
            visit(use);
            return false;
        });
    } else if (const auto* use = dynamic_cast<const CEdgeUse*>(&object)) {
        visit(use->GetEdge());
    } else if (const auto* edge = dynamic_cast<const CEdge*>(&object)) {
        visit(edge->GetStartVertex());
        visit(edge->GetEndVertex());
        visit(edge->GetCurve());
    } else if (const auto* container = dynamic_cast<const CAttributeContainer*>(&object)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            visit(container->GetAt(i));
        }
    }
}

}  // namespace

CReadLeftovers::CReadLeftovers(CArchive& ar, const std::vector<CVertex*>& looseVertices,
                               const std::vector<CWatermark*>& watermarks)
    : m_ar(ar)
{
    // What a naming reference made whose record went (with a dropped component) is held,
    // if at all, by others too.
    std::vector<CArchive::NamedRange> runs = ar.GetHeldElsewhere();
    for (const CArchive::NamedRange& run : ar.GetNamedObjects()) {
        if (ar.HasLostItsHolder(run)) {
            runs.push_back(run);
        }
    }
    for (const CArchive::NamedRange& run : Merged(std::move(runs))) {
        for (UINT i = run.first; i <= run.last; ++i) {
            if (CObject* object = ar.GetLoadedObject(i); object != nullptr && dynamic_cast<CEntity*>(object) != nullptr) {
                m_candidates.push_back(object);
            }
        }
    }
    m_candidatesAsRead = m_candidates;
    std::sort(m_candidates.begin(), m_candidates.end());
    if (m_candidates.empty()) {
        return;
    }
    AddWhatCandidatesHold();
    // What a naming record stands on: the model keeps it when nothing else holds it, as
    // long as the record stays.
    for (const CArchive::NamedRange& run : ar.GetNamedObjects()) {
        if (const CObject* object = ar.GetLoadedObject(run.first)) {
            AddNamed(object, run.holder);
        }
    }
    for (const CArchive::NamedEarlier& entry : ar.GetNamedEarlier()) {
        AddNamed(entry.object, entry.holder);
    }
    std::sort(m_namedByCandidates.begin(), m_namedByCandidates.end());
    std::sort(m_named.begin(), m_named.end());
    m_looseVertices.assign(looseVertices.begin(), looseVertices.end());
    m_looseVertices.insert(m_looseVertices.end(), watermarks.begin(), watermarks.end());
    std::sort(m_looseVertices.begin(), m_looseVertices.end());
    for (const CCurve* curve :
         CCurveRegistry::GetCurvesWithEdge([this](const CEdge* edge) { return !IsCandidate(edge); })) {
        m_curvesUsedElsewhere.push_back(curve);
    }
    std::sort(m_curvesUsedElsewhere.begin(), m_curvesUsedElsewhere.end());
}

// What a candidate holds goes or stays with it, wherever it was read: another list that
// held an edge or face first may have given it up to a candidate (a damaged file listed it
// twice), or a candidate's list may name what a record before it made. Such an object is
// not the model's unless something outside the candidates holds it too.
void CReadLeftovers::AddWhatCandidatesHold()
{
    std::vector<CObject*> added;
    std::unordered_set<const CObject*> seen;
    const auto add = [this, &added, &seen](CObject* held) {
        if (held != nullptr && !IsCandidate(held) && seen.insert(held).second) {
            added.push_back(held);
        }
    };
    for (const CObject* candidate : m_candidates) {
        ForEachHeld(*candidate, add);
    }
    for (std::size_t i = 0; i < added.size(); ++i) {
        ForEachHeld(*added[i], add);
    }
    if (!added.empty()) {
        m_candidates.insert(m_candidates.end(), added.begin(), added.end());
        std::sort(m_candidates.begin(), m_candidates.end());
    }
}

// A record that was dropped names nothing; one among the candidates holds what it names
// only while it stays.
void CReadLeftovers::AddNamed(const CObject* object, UINT holderNumber)
{
    if (m_ar.HasLostItsHolder(holderNumber)) {
        return;
    }
    const CObject* holder = holderNumber != 0 ? m_ar.GetLoadedObject(holderNumber) : nullptr;
    if (holder != nullptr && IsCandidate(holder)) {
        m_namedByCandidates.emplace_back(holder, object);
    } else {
        m_named.push_back(object);
    }
}

bool CReadLeftovers::IsCandidate(const CObject* object) const
{
    return IndexOf(object).has_value();
}

std::optional<std::size_t> CReadLeftovers::IndexOf(const CObject* object) const
{
    const auto found = std::lower_bound(m_candidates.begin(), m_candidates.end(), object);
    if (found == m_candidates.end() || *found != object) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - m_candidates.begin());
}

bool CReadLeftovers::IsNamed(const CObject* object) const
{
    return In(m_named, object);
}

// Held by a holder that is not itself among the candidates, or by the model.
bool CReadLeftovers::IsHeldFromOutside(const CObject* object) const
{
    // The model adopts it, with what it holds.
    if (IsNamed(object) || IsAdopted(object)) {
        return true;
    }
    const auto* entity = static_cast<const CEntity*>(object);
    const auto outside = [this](const CObject* holder) { return holder != nullptr && !IsCandidate(holder); };
    if (dynamic_cast<const CLoop*>(object) != nullptr || dynamic_cast<const CEdgeUse*>(object) != nullptr) {
        return In(m_listedFromOutside, object);
    }
    if (const auto* vertex = dynamic_cast<const CVertex*>(object)) {
        if (outside(vertex->GetParent()) || In(m_looseVertices, vertex)) {
            return true;
        }
        for (int i = 0; i < vertex->GetEdgeCount(); ++i) {
            if (outside(vertex->GetEdgeAt(i))) {
                return true;
            }
        }
        return false;
    }
    if (dynamic_cast<const CWatermark*>(object) != nullptr) {
        return In(m_looseVertices, object);
    }
    if (dynamic_cast<const CCurve*>(object) != nullptr) {
        return In(m_curvesUsedElsewhere, object);
    }
    if (const auto* attribute = dynamic_cast<const CAttribute*>(object)) {
        // Each container that holds it counts a use; those among the candidates reach it.
        const auto counted = m_usesByCandidates.find(attribute);
        return attribute->GetRefCount() > (counted != m_usesByCandidates.end() ? counted->second : 0);
    }
    if (outside(entity->GetParent())) {
        return true;
    }
    if (const auto* edge = dynamic_cast<const CEdge*>(object)) {
        // A face outside uses it.
        return AnyInRing(edge->GetFirstEdgeUse(), &CEdgeUse::GetNextAroundEdge,
                         [&outside](const CEdgeUse* use) { return outside(use); });
    }
    return false;
}

// A manager, list, behaviour or style whose record a dropped reference made goes with
// what holds it, or when nothing does; the model adopts the materials, layers, fonts and
// definitions no one holds.
bool CReadLeftovers::IsPartOfWhatGoes(const CObject* object) const
{
    if (IsAdopted(object) || IsNamed(object)) {
        return false;
    }
    const CEntity* holder = static_cast<const CEntity*>(object)->GetParent();
    for (int depth = 0; holder != nullptr && depth < 8; ++depth) {
        if (IsAdopted(holder)) {
            return false;
        }
        const std::optional<std::size_t> index = IndexOf(holder);
        if (!index) {
            return false;
        }
        if (IsDroppable(holder)) {
            return !m_reached[*index];
        }
        holder = holder->GetParent();
    }
    return holder == nullptr;
}

// An edge use's record names its loop, and a loop is given the face that lists it; a
// loop's ring or a face's list may still leave one out (another record made it with the
// same loop, or another face listed it later). Each face and loop outside the candidates
// that one of them names is walked once.
void CReadLeftovers::NoteListedFromOutside()
{
    std::unordered_set<const CObject*> walked;
    const auto note = [this](const CObject* listed) {
        if (IsCandidate(listed)) {
            m_listedFromOutside.push_back(listed);
        }
    };
    for (const CObject* object : m_candidates) {
        if (const auto* use = dynamic_cast<const CEdgeUse*>(object)) {
            const CLoop* loop = use->GetLoop();
            if (loop != nullptr && !IsCandidate(loop) && walked.insert(loop).second) {
                (void)AnyInRing(loop->GetFirstEdgeUse(), &CEdgeUse::GetNext, [&note](const CEdgeUse* inRing) {
                    note(inRing);
                    return false;
                });
            }
        } else if (const auto* loop = dynamic_cast<const CLoop*>(object)) {
            const CFace* face = loop->GetFace();
            if (face != nullptr && !IsCandidate(face) && walked.insert(face).second) {
                for (std::int32_t i = 0; i < face->GetLoopCount(); ++i) {
                    note(face->GetLoop(i));
                }
            }
        }
    }
    std::sort(m_listedFromOutside.begin(), m_listedFromOutside.end());
}

void CReadLeftovers::Reach(const CObject* object)
{
    if (object == nullptr) {
        return;
    }
    const std::optional<std::size_t> index = IndexOf(object);
    if (index && !m_reached[*index]) {
        m_reached[*index] = true;
        m_pending.push_back(object);
    }
}

void CReadLeftovers::ReachWhatItHolds(const CObject& object)
{
    const auto named = std::lower_bound(m_namedByCandidates.begin(), m_namedByCandidates.end(),
                                        std::pair<const CObject*, const CObject*>(&object, nullptr));
    for (auto it = named; it != m_namedByCandidates.end() && it->first == &object; ++it) {
        Reach(it->second);
    }
    ForEachHeld(object, [this](const CObject* held) { Reach(held); });
}

std::size_t CReadLeftovers::Drop()
{
    for (const CObject* object : m_candidates) {
        if (const auto* container = dynamic_cast<const CAttributeContainer*>(object)) {
            for (int i = 0; i < container->GetCount(); ++i) {
                ++m_usesByCandidates[container->GetAt(i)];
            }
        }
    }
    NoteListedFromOutside();
    m_reached.assign(m_candidates.size(), false);
    for (const CObject* object : m_candidates) {
        if (IsHeldFromOutside(object)) {
            Reach(object);
        }
    }
    while (!m_pending.empty()) {
        const CObject* object = m_pending.back();
        m_pending.pop_back();
        ReachWhatItHolds(*object);
    }
    std::vector<CObject*> dropped;
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        if (!m_reached[i] && (IsDroppable(m_candidates[i]) || IsPartOfWhatGoes(m_candidates[i]))) {
            dropped.push_back(m_candidates[i]);
        }
    }
    // What a naming reference read as null that no record can take up (a model named
    // inside the file, say), other than a picture, which textures share.
    for (const UINT index : m_ar.GetUnnamed()) {
        CObject* object = m_ar.GetLoadedObject(index);
        if (object != nullptr && dynamic_cast<const CEntity*>(object) == nullptr &&
            dynamic_cast<const CDib*>(object) == nullptr) {
            dropped.push_back(object);
        }
    }
    const std::size_t count = dropped.size();
    if (count != 0) {
        CLoadSession::DropObjects(m_ar, std::move(dropped));
    }
    return count;
}

std::vector<CObject*> CReadLeftovers::GetKeptForNames() const
{
    // What a candidate that stays names stays for that name, as what a record outside the
    // candidates names does: nothing else may hold it (a placement only a dimension's path
    // names), and reached, it was not dropped.
    std::vector<const CObject*> namedByKept;
    for (const auto& [holder, named] : m_namedByCandidates) {
        if (IsReached(holder)) {
            namedByKept.push_back(named);
        }
    }
    std::sort(namedByKept.begin(), namedByKept.end());
    std::vector<CObject*> kept;
    for (CObject* object : m_candidatesAsRead) {
        if (IsNamed(object) || (IsReached(object) && In(namedByKept, object))) {
            kept.push_back(object);
        }
    }
    return kept;
}

bool CReadLeftovers::IsReached(const CObject* object) const
{
    const std::optional<std::size_t> index = IndexOf(object);
    return index && *index < m_reached.size() && m_reached[*index];
}
