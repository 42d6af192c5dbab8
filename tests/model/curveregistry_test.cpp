/*
 * Tests of CCurveRegistry, reached only through static calls, so each test first calls Reset and
 * then Adds edges whose curves it should gather. Resolve then walks each curve's registered edges
 * into one chain, sets the chain's ends and edge count, and empties the registry. A curve whose
 * edges do not form one clean chain is dissolved, leaving its edges with no curve. Resolve(true)
 * also erases the orphaned edges, while Resolve(false) keeps them as plain edges. Topology from
 * the curve test support builds the vertices, edges and chains.
 */
#include <gtest/gtest.h>

#include "model/curveregistry.h"
#include "tests/model/curvetestsupport.h"

using namespace curvetest;

namespace {

// Adds the edges exactly as given, duplicates and curveless edges included, so the tests exercise
// the registry's own filtering.
void Register(const std::vector<CEdge*>& edges)
{
    for (CEdge* edge : edges) {
        CCurveRegistry::Add(edge);
    }
}

} // namespace

TEST(CurveRegistry, ListsEachEdgeOnceUnderItsCurveAndIgnoresPlainEdges)
{
    Topology topology;
    auto* curve = new CCurve;
    const auto edges = topology.Chain({topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(2, 0)}, curve);
    CEdge* plain = topology.Edge(topology.Vertex(5, 5), topology.Vertex(6, 5));
    // Reset clears entries left by an earlier test, since the registry's state outlives any one
    // test.
    CCurveRegistry::Reset();
    // The duplicate edges[0] and the plain edge with no curve must leave one entry holding two
    // edges, in the order they were first added.
    Register({edges[0], edges[1], edges[0], plain});
    EXPECT_EQ(CCurveRegistry::GetEntryCount(), 1);
    EXPECT_EQ(CCurveRegistry::GetEdgesOf(curve), edges);
    CCurveRegistry::Reset();
    EXPECT_EQ(CCurveRegistry::GetEntryCount(), 0);
}

TEST(CurveRegistry, ResolvingASoundChainFindsItsEndsAndTrustsOnlyItsOwnCount)
{
    Topology topology;
    auto* curve = new CCurve;
    const std::vector<CVertex*> v{topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(2, 0),
                                  topology.Vertex(3, 0)};
    // The chain's edges are not all built alike; the walk must still join them end to end.
    const auto edges = topology.Chain(v, curve, {false, true, false});
    // A wrong count of 99 is planted, so the 3 expected below can only come from Resolve counting
    // the chain itself.
    curve->SetEdgeCount(99);
    CCurveRegistry::Reset();
    // The edges are registered out of chain order, so the ends must come from the walk, not from
    // the order they were added in.
    Register({edges[1], edges[2], edges[0]});
    CCurveRegistry::Resolve(true);

    EXPECT_EQ(CCurveRegistry::GetEntryCount(), 0);
    EXPECT_EQ(curve->GetEdgeCount(), 3);
    std::vector<CVertex*> ends{curve->GetStartVertex(), curve->GetEndVertex()};
    // Both end lists are sorted, because the test does not fix which way round the walk runs.
    std::sort(ends.begin(), ends.end());
    std::vector<CVertex*> expected{v[0], v[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ends, expected);
    for (CEdge* edge : edges) {
        EXPECT_EQ(edge->GetCurve(), curve);
    }
}

TEST(CurveRegistry, ACurveWhoseEdgesAreNotOneChainIsDissolvedAndItsOrphansErased)
{
    Topology topology;
    bool deleted = false;
    auto* curve = new CProbeCurve(&deleted);
    CVertex* shared = topology.Vertex(9, 9);
    const auto chain = topology.Chain({topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(2, 0)}, curve);
    // A loose edge of the same curve, far from the chain, beside an edge that stays.
    topology.Edge(shared, topology.Vertex(9, 10));
    CEdge* orphan = topology.Edge(topology.Vertex(8, 9), shared, true);
    orphan->SetCurve(curve);
    CCurveRegistry::Reset();
    Register({chain[0], chain[1], orphan});
    // The orphan is dropped from the test topology before Resolve(true) erases it, as the checks
    // on shared show.
    topology.Forget(orphan);
    CCurveRegistry::Resolve(true);

    // The probe curve reports that it was deleted. Shared keeps only the edge that stays, so its
    // count is 1.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(chain[0]->GetCurve(), nullptr);
    EXPECT_EQ(chain[1]->GetCurve(), nullptr);
    EXPECT_EQ(shared->GetEdgeCount(), 1);
    EXPECT_FALSE(shared->ContainsEdge(orphan));
}

TEST(CurveRegistry, DissolvingWithoutErasingOrphansKeepsThemAsPlainEdges)
{
    Topology topology;
    auto* curve = new CCurve;
    const auto chain = topology.Chain({topology.Vertex(0, 0), topology.Vertex(1, 0)}, curve);
    CEdge* loose = topology.Edge(topology.Vertex(5, 0), topology.Vertex(6, 0), true);
    loose->SetCurve(curve);
    CCurveRegistry::Reset();
    Register({chain[0], loose});
    // With false, the loose edge loses its curve but stays on its start vertex, whose edge count
    // is still 1.
    CCurveRegistry::Resolve(false);
    EXPECT_EQ(chain[0]->GetCurve(), nullptr);
    EXPECT_EQ(loose->GetCurve(), nullptr);
    EXPECT_EQ(loose->GetStartVertex()->GetEdgeCount(), 1);
}

// A file can make a curve whose edges close into a ring with a tail: a walk that
// trusted the ring would go round for ever.
TEST(CurveRegistry, ARingWithATailEndsCleanlyAndIsDissolved)
{
    Topology topology;
    auto* curve = new CCurve;
    const std::vector<CVertex*> v{topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(1, 1)};
    const auto ring = topology.Chain({v[0], v[1], v[2], v[0]}, curve);
    const auto tail = topology.Chain({v[1], topology.Vertex(3, 0)}, curve);
    // The named ends sit on the ring and on the tail. Resolve must still finish, leaving none of
    // the four edges on the curve.
    curve->SetFirstEdge(ring[2]);
    curve->SetLastEdge(tail[0]);
    CCurveRegistry::Reset();
    Register({ring[0], ring[1], ring[2], tail[0]});
    CCurveRegistry::Resolve(true);
    for (CEdge* edge : {ring[0], ring[1], ring[2], tail[0]}) {
        EXPECT_EQ(edge->GetCurve(), nullptr);
    }
}

TEST(CurveRegistry, AnEndNamedByAnOldRecordThatIsNotOnTheCurveIsNotTrusted)
{
    Topology topology;
    auto* curve = new CCurve;
    const auto chain = topology.Chain({topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(2, 0)}, curve);
    CEdge* stranger = topology.Edge(topology.Vertex(7, 7), topology.Vertex(8, 8));
    // An end that is not among the curve's edges is ignored: the walk keeps the two-edge chain and
    // picks its own first edge.
    curve->SetFirstEdge(stranger);
    curve->SetLastEdge(stranger);
    CCurveRegistry::Reset();
    Register(chain);
    CCurveRegistry::Resolve(true);
    EXPECT_EQ(chain[0]->GetCurve(), curve);
    EXPECT_EQ(curve->GetEdgeCount(), 2);
    EXPECT_NE(curve->GetFirstEdge(), stranger);
}

// Ends an old record names the other way round from the walk stay on a plain curve, whose
// edges take their directions from the chain's ends.
TEST(CurveRegistry, EndsAnOldRecordNamesTheOtherWayRoundStayOnAPlainCurve)
{
    Topology topology;
    auto* curve = new CCurve;
    const std::vector<CVertex*> v{topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(2, 0)};
    const auto chain = topology.Chain(v, curve);
    // The ends are named reversed. They are kept, so the start vertex becomes v[2] and the end
    // vertex v[0].
    curve->SetFirstEdge(chain[1]);
    curve->SetLastEdge(chain[0]);
    CCurveRegistry::Reset();
    Register(chain);
    CCurveRegistry::Resolve(true);
    EXPECT_EQ(curve->GetFirstEdge(), chain[1]);
    EXPECT_EQ(curve->GetLastEdge(), chain[0]);
    EXPECT_EQ(curve->GetStartVertex(), v[2]);
    EXPECT_EQ(curve->GetEndVertex(), v[0]);
}

// A ring's walk puts its seam at the first joint where other drawn geometry meets it; ends
// an old record names at another joint of the ring keep the curve, starting there.
TEST(CurveRegistry, EndsAnOldRecordNamesAtAnyJointOfARingKeepItAsNamed)
{
    Topology topology;
    auto* curve = new CCurve;
    const std::vector<CVertex*> v{topology.Vertex(0, 0), topology.Vertex(1, 0), topology.Vertex(1, 1),
                                  topology.Vertex(0, 1)};
    const auto ring = topology.Chain({v[0], v[1], v[2], v[3], v[0]}, curve);
    // This edge meets the ring at v[3], where the walk's own seam would go. The named ends at the
    // v[0] joint still decide the start.
    topology.Edge(v[3], topology.Vertex(-1, 2));
    curve->SetFirstEdge(ring[0]);
    curve->SetLastEdge(ring[3]);
    CCurveRegistry::Reset();
    Register(ring);
    CCurveRegistry::Resolve(true);
    for (CEdge* edge : ring) {
        ASSERT_EQ(edge->GetCurve(), curve);
    }
    EXPECT_EQ(curve->GetEdgeCount(), 4);
    EXPECT_EQ(curve->GetFirstEdge(), ring[0]);
    EXPECT_EQ(curve->GetLastEdge(), ring[3]);
}
