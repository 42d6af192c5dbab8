#pragma once
// CCurveRegistry: the curves met while a model file or a copy is read, each with the
// edges that named it in the order they were read. A curve record does not store its
// chain, so the chain is rebuilt from these edges once everything is read; a curve
// whose edges do not form one chain of exactly that many edges is dissolved.

#include <vector>

class CCurve;
class CEdge;
class CObject;

class CCurveRegistry
{
public:
    // Forgets every entry.
    static void Reset();
    // Enters the edge under its curve; an edge without a curve, or one already listed,
    // is ignored.
    static void Add(CEdge* edge);
    // Takes the edge out of every entry, and an entry left without edges with it: for an
    // edge that a read drops before the curves are joined up.
    static void Forget(const CEdge* edge);
    // What a resolve left: the curves it joined up, which their edges now hold (sorted
    // by address), the dissolved curves it did not erase because a record names them,
    // and the edges without a parent component that it did not erase because a record
    // names them or one of their vertices. No edge uses a curve it spared.
    struct Outcome
    {
        std::vector<const CCurve*> joined;
        std::vector<CCurve*> sparedCurves;
        std::vector<CEdge*> sparedEdges;
    };
    // Rebuilds or dissolves each entry's curve, the newest first, then forgets them.
    // With eraseOrphans the edges of a dissolved curve that have no parent component
    // are erased. A dissolved curve, or such an edge, that is among the named objects
    // (sorted by address), or an edge whose vertex is, stays for the caller to keep:
    // the records that name it point at it.
    static Outcome Resolve(bool eraseOrphans, const std::vector<const CObject*>& sortedNamed = {});

    [[nodiscard]] static int GetEntryCount();
    // The curves with an edge for which `outside` is true among the edges listed under them.
    template <typename Predicate>
    [[nodiscard]] static std::vector<const CCurve*> GetCurvesWithEdge(Predicate outside);
    // The edges listed under the curve; empty when it has no entry.
    [[nodiscard]] static std::vector<CEdge*> GetEdgesOf(const CCurve* curve);

    // A curve met, with the edges that named it in the order they were read.
    struct Entry
    {
        CCurve* curve = nullptr;
        std::vector<CEdge*> edges;
    };

private:
    // One list for the program: reading and copying never overlap.
    static std::vector<Entry>& Entries();
};

template <typename Predicate>
std::vector<const CCurve*> CCurveRegistry::GetCurvesWithEdge(Predicate outside)
{
    std::vector<const CCurve*> curves;
    for (const Entry& entry : Entries()) {
        for (const CEdge* edge : entry.edges) {
            if (outside(edge)) {
                curves.push_back(entry.curve);
                break;
            }
        }
    }
    return curves;
}
