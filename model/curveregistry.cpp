#include "model/curveregistry.h"

#include <algorithm>

#include "model/curve.h"
#include "model/edge.h"
#include "model/vertex.h"

namespace {

using CurveEntry = CCurveRegistry::Entry;

// Whether the chain's ends are the two edges, whichever way round.
bool EndsAre(const CCurve* curve, const CEdge* one, const CEdge* other)
{
    return (curve->GetFirstEdge() == one && curve->GetLastEdge() == other) ||
           (curve->GetFirstEdge() == other && curve->GetLastEdge() == one);
}

// Whether the chain closes on itself: at each end of each edge another edge of the
// curve goes on.
bool ClosesOnItself(const CCurve* curve, const std::vector<CEdge*>& edges)
{
    return std::all_of(edges.begin(), edges.end(), [curve](const CEdge* edge) {
        return curve->GetNextCurveEdge(edge->GetStartVertex(), edge) != nullptr &&
               curve->GetNextCurveEdge(edge->GetEndVertex(), edge) != nullptr;
    });
}

// Whether the two edges can be the ends of a ring: each is another edge of it, and they meet
// at a joint where no further edge of the curve does.
bool MeetAsRingEnds(const CCurve* curve, const CEdge* one, const CEdge* other)
{
    if (one == nullptr || other == nullptr || one == other) {
        return false;
    }
    const CVertex* joint = one->GetCommonVertex(other);
    return joint != nullptr && curve->GetNextCurveEdge(joint, one) == other &&
           curve->GetNextCurveEdge(joint, other) == one;
}

// Whether the chain from the curve's first edge to its last starts where it ends, the
// edges' directions asked afresh: what they cached may answer for other ends.
bool StartsWhereItEnds(const CCurve* curve)
{
    const auto along = [curve](const CEdge* edge, bool start) {
        const bool reversed = curve->GetEdgeDirection(edge) == kCurveDirectionReversed;
        return start != reversed ? edge->GetStartVertex() : edge->GetEndVertex();
    };
    return along(curve->GetFirstEdge(), true) == along(curve->GetLastEdge(), false);
}

// The curve's chain must hold exactly the edges that named it. When it knew its last
// edge before, the walk must end there or at its two old ends the other way round, or a
// walk from that last edge must come back to the old first edge. A curve joined up is
// refitted to its chain's ends, whether or not its record named them: the arc a record
// stored need not run between them, and a save in a format that names no end would read
// back as the arc refitted, another than the one saved.
bool ResolveEntry(CurveEntry& entry)
{
    CCurve* curve = entry.curve;
    const int n = static_cast<int>(entry.edges.size());
    // Ends that an older record named but that are not among the curve's edges are
    // not trusted, nor even looked at: such an edge may already be gone.
    auto listed = [&entry](const CEdge* edge) {
        return edge != nullptr && std::find(entry.edges.begin(), entry.edges.end(), edge) != entry.edges.end();
    };
    CEdge* oldFirst = listed(curve->GetFirstEdge()) ? curve->GetFirstEdge() : nullptr;
    CEdge* oldLast = listed(curve->GetLastEdge()) ? curve->GetLastEdge() : nullptr;
    if (curve->ChainFromEdge(oldFirst != nullptr ? oldFirst : entry.edges.front(), n) != n) {
        return false;
    }
    // A closed chain whose start no record names starts where its curve does: the newer
    // formats keep that start only in the arc's axes, and the edge read first need not be
    // the one the file's writer started at (a save of an oldest-format file whose record
    // named another).
    if (oldFirst == nullptr && curve->IsClosed(true)) {
        CEdge* start = curve->FindEdgeAtStoredStart(entry.edges);
        if (start != nullptr && start != curve->GetFirstEdge()) {
            if (curve->ChainFromEdge(start, n) != n) {
                return false;
            }
            // The walk would put the seam where other drawn geometry meets the ring; the
            // axes name the start as well as an older record's ends do.
            if (ClosesOnItself(curve, entry.edges)) {
                curve->SetFirstEdge(start);
                curve->SetLastEdge(curve->GetNextCurveEdge(CCurve::GetStartVertexAlong(start), start));
            }
        }
    }
    if (oldLast != nullptr) {
        // A ring may start at any of its joints: the walk puts its seam where other drawn
        // geometry meets it first, and which joint that is hangs on the way the walk goes,
        // so a record naming two ends that meet on the ring names a start as good as the
        // walk's (an oldest-format save of a ring whose seam a newer read put elsewhere).
        const bool namedRing = ClosesOnItself(curve, entry.edges) && MeetAsRingEnds(curve, oldFirst, oldLast);
        const bool joined = namedRing || curve->GetLastEdge() == oldLast || EndsAre(curve, oldFirst, oldLast) ||
                            (curve->ChainFromEdge(oldLast, n) == n && curve->GetLastEdge() == oldFirst);
        if (!joined) {
            return false;
        }
        // A record that names both ends keeps them as named. Which way the walk goes hangs
        // on the edges' directions, which an arc's axes decide, and a vertex off the circle
        // may turn them: the save of a chain taken the other way round would name its ends
        // the other way round from the record it was read from. Named against the edges'
        // directions, an open chain may start and end at one joint and be refitted as a
        // whole circle, while a save in a format that names no end reads back the walk's
        // ends: the walk's ends stand.
        if (namedRing || EndsAre(curve, oldFirst, oldLast)) {
            CEdge* const walkedFirst = curve->GetFirstEdge();
            CEdge* const walkedLast = curve->GetLastEdge();
            curve->SetFirstEdge(oldFirst);
            curve->SetLastEdge(oldLast);
            if (StartsWhereItEnds(curve) && !ClosesOnItself(curve, entry.edges)) {
                curve->SetFirstEdge(walkedFirst);
                curve->SetLastEdge(walkedLast);
            }
        }
    }
    curve->Update(true, false);
    return true;
}

bool IsNamed(const std::vector<const CObject*>& sortedNamed, const CObject* object)
{
    return std::binary_search(sortedNamed.begin(), sortedNamed.end(), object);
}

// Erasing an edge erases a vertex it leaves without edges: an edge stays when a record
// names it or either of its vertices.
bool EdgeIsNamed(const std::vector<const CObject*>& sortedNamed, const CEdge* edge)
{
    return IsNamed(sortedNamed, edge) || IsNamed(sortedNamed, edge->GetStartVertex()) ||
           IsNamed(sortedNamed, edge->GetEndVertex());
}

void Dissolve(CurveEntry& entry, bool eraseOrphans, const std::vector<const CObject*>& sortedNamed,
              CCurveRegistry::Outcome& outcome)
{
    for (auto it = entry.edges.rbegin(); it != entry.edges.rend(); ++it) {
        CEdge* edge = *it;
        edge->RecordChange(true);
        edge->SetCurve(nullptr);
        if (eraseOrphans && edge->GetParentComponent() == nullptr) {
            if (EdgeIsNamed(sortedNamed, edge)) {
                outcome.sparedEdges.push_back(edge);
            } else {
                edge->Erase();
            }
        }
    }
    entry.curve->SetEdgeCount(0);
    entry.curve->SetFirstEdge(nullptr);
    entry.curve->SetLastEdge(nullptr);
    if (IsNamed(sortedNamed, entry.curve)) {
        outcome.sparedCurves.push_back(entry.curve);
    } else {
        entry.curve->Erase();
    }
}

} // namespace

std::vector<CCurveRegistry::Entry>& CCurveRegistry::Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

void CCurveRegistry::Reset()
{
    Entries().clear();
}

void CCurveRegistry::Add(CEdge* edge)
{
    if (edge == nullptr || edge->GetCurve() == nullptr) {
        return;
    }
    std::vector<CurveEntry>& entries = Entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->curve == edge->GetCurve()) {
            if (std::find(it->edges.rbegin(), it->edges.rend(), edge) == it->edges.rend()) {
                it->edges.push_back(edge);
            }
            return;
        }
    }
    entries.push_back({edge->GetCurve(), {edge}});
}

void CCurveRegistry::Forget(const CEdge* edge)
{
    std::vector<CurveEntry>& entries = Entries();
    for (CurveEntry& entry : entries) {
        std::erase(entry.edges, edge);
    }
    std::erase_if(entries, [](const CurveEntry& entry) { return entry.edges.empty(); });
}

CCurveRegistry::Outcome CCurveRegistry::Resolve(bool eraseOrphans, const std::vector<const CObject*>& sortedNamed)
{
    // Taken out first: erasing entities may read a file's worth of curves anew.
    std::vector<CurveEntry> entries;
    entries.swap(Entries());
    Outcome outcome;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (ResolveEntry(*it)) {
            outcome.joined.push_back(it->curve);
        } else {
            Dissolve(*it, eraseOrphans, sortedNamed, outcome);
        }
    }
    std::sort(outcome.joined.begin(), outcome.joined.end());
    return outcome;
}

int CCurveRegistry::GetEntryCount()
{
    return static_cast<int>(Entries().size());
}

std::vector<CEdge*> CCurveRegistry::GetEdgesOf(const CCurve* curve)
{
    for (const CurveEntry& entry : Entries()) {
        if (entry.curve == curve) {
            return entry.edges;
        }
    }
    return {};
}
