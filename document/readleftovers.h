#pragma once
// CReadLeftovers: what a model-file read made inside references that do not hold what
// they name (a page's hidden elements, layers and section planes, an old curve record's
// chain ends, a naming reference that read as null or whose record went) and that nothing
// holds once every record is read. A later record may take up what such a reference made
// (the root's list a face that a page named first), so nothing is decided while the
// records are read: this looks, when they are all read, at what holds each of those
// objects, and drops the elements, loops, edge uses, vertices, curves, attributes and
// watermarks that nothing reaches from outside them. What a naming record stands on is
// held by the model, which keeps it. The other kinds (materials, layers, fonts,
// definitions) have their holders settled by the model, which adopts them.

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/types.h"

class CArchive;
class CObject;
class CVertex;
class CWatermark;

class CReadLeftovers
{
public:
    // The model's own vertices and watermarks, which it holds.
    CReadLeftovers(CArchive& ar, const std::vector<CVertex*>& looseVertices,
                   const std::vector<CWatermark*>& watermarks);

    CReadLeftovers(const CReadLeftovers&) = delete;
    CReadLeftovers& operator=(const CReadLeftovers&) = delete;

    // Hands what nothing reaches to the archive, to be freed when it closes; the table
    // reads null for it from then on. The count dropped.
    std::size_t Drop();
    // What stayed because a naming record names it, in the order read: the model keeps
    // those that nothing else holds once the curves are settled (an edge dropped here may
    // leave the vertex a text names without edges).
    [[nodiscard]] std::vector<CObject*> GetKeptForNames() const;

private:
    void AddWhatCandidatesHold();
    void AddNamed(const CObject* object, UINT holderNumber);
    [[nodiscard]] bool IsCandidate(const CObject* object) const;
    // The candidate's place in m_candidates; none for what is not a candidate.
    [[nodiscard]] std::optional<std::size_t> IndexOf(const CObject* object) const;
    [[nodiscard]] bool IsHeldFromOutside(const CObject* object) const;
    [[nodiscard]] bool IsNamed(const CObject* object) const;
    // Whether the candidate was reached from what stays (false before Drop).
    [[nodiscard]] bool IsReached(const CObject* object) const;
    [[nodiscard]] bool IsPartOfWhatGoes(const CObject* object) const;
    void NoteListedFromOutside();
    void Reach(const CObject* object);
    void ReachWhatItHolds(const CObject& object);

    CArchive& m_ar;
    // Sorted by address, and as read.
    std::vector<CObject*> m_candidates;
    std::vector<CObject*> m_candidatesAsRead;
    std::vector<const CObject*> m_named;
    // What naming records among the candidates stand on, by record: held while the record is.
    std::vector<std::pair<const CObject*, const CObject*>> m_namedByCandidates;
    // The model's loose vertices and watermarks.
    std::vector<const CObject*> m_looseVertices;
    std::vector<const CObject*> m_curvesUsedElsewhere;
    // The loops and edge uses that a face or a loop not among the candidates lists.
    std::vector<const CObject*> m_listedFromOutside;
    std::unordered_map<const CObject*, int> m_usesByCandidates;
    std::vector<bool> m_reached;
    std::vector<const CObject*> m_pending;
};
