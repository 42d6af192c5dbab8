/*
 * Tests CRelationshipMap as the owner of links between entities. Adding a link makes the map its
 * parent and tells the drawing element at the link's first end; removing it undoes both. Removing
 * or replacing an entity changes every link that has it at either end. The fixture's Link helper
 * adds counted relationships, and TearDown erases whatever the map still holds, so a test that
 * takes a link out must delete it itself. The record tests round-trip maps through CArchive and
 * delete the entities that loading made along with the links.
 */
#include "model/relationshipmap.h"

#include <gtest/gtest.h>

#include "model/drawingelement.h"
#include "model/relationship.h"
#include "tests/model/attributetestsupport.h"

using attributetest::Bytes;
using attributetest::Load;
using attributetest::OpenOperation;
using attributetest::Store;

// Counts destructions so that a test sees when a relationship is really gone.
class CCountedRelationship : public CRelationship
{
    DECLARE_SERIAL(CCountedRelationship)
public:
    CCountedRelationship() = default;
    CCountedRelationship(CEntity* first, CEntity* second) : CRelationship(first, second) {}
    // Each destruction adds one to the shared counter, so a test can tell freed links from links
    // that were only unlisted.
    ~CCountedRelationship() override { ++s_destroyed; }

    // Shared by every instance; SetUp resets it so each test counts from zero.
    static inline int s_destroyed = 0;
};
// Registered for archiving, so the record tests can make these relationships again when loading.
IMPLEMENT_SERIAL(CCountedRelationship, CRelationship, VERSIONABLE_SCHEMA | 0)

namespace {

// Stands in for a face: it hears when a link to it comes or goes.
class CListeningElement : public CDrawingElement
{
public:
    // One count per notice; the first test expects one notice when a link is added and one when it
    // is removed.
    void OnGeometryChanged() override { ++m_changes; }
    int m_changes = 0;
};

class RelationshipMapTest : public ::testing::Test
{
protected:
    void SetUp() override { CCountedRelationship::s_destroyed = 0; }
    // EraseAll(true) frees every link still listed; the self-link record test counts a link freed
    // this way.
    void TearDown() override { m_map.EraseAll(true); }

    // Creates a counted link that the map then holds, and returns it so a test can compare or
    // delete it.
    CRelationship* Link(CEntity* first, CEntity* second)
    {
        auto* relationship = new CCountedRelationship(first, second);
        m_map.Add(relationship);
        return relationship;
    }

    CRelationshipMap m_map;
    CListeningElement m_face;
    CEntity m_instance;
    CEntity m_other;
};

TEST_F(RelationshipMapTest, AddingAndRemovingALinkParentsItAndTellsTheElementAtItsFirstEnd)
{
    CRelationship* relationship = Link(&m_face, &m_instance);
    // A pointer already held is not added a second time: the count and the notice count both stay
    // at 1.
    m_map.Add(relationship);  // held once only
    EXPECT_EQ(m_map.GetCount(), 1);
    EXPECT_EQ(relationship->GetParent(), &m_map);
    EXPECT_EQ(m_face.m_changes, 1);

    EXPECT_TRUE(m_map.Remove(relationship));
    EXPECT_EQ(relationship->GetParent(), nullptr);
    EXPECT_EQ(m_face.m_changes, 2);
    // A second Remove finds nothing, returns false and sends no notice.
    EXPECT_FALSE(m_map.Remove(relationship));
    EXPECT_EQ(m_face.m_changes, 2);
    // GetAt past the end of the list gives null rather than failing.
    EXPECT_EQ(m_map.GetAt(0), nullptr);
    // A removed link is no longer held by the map, so the test frees it.
    delete relationship;
}

TEST_F(RelationshipMapTest, RemoveAllLeavesTheLinksAliveWithTheirParent)
{
    CRelationship* relationship = Link(&m_instance, &m_other);
    // RemoveAll only empties the list: the parent pointer stays set and nothing is destroyed.
    m_map.RemoveAll();
    EXPECT_TRUE(m_map.IsEmpty());
    EXPECT_EQ(relationship->GetParent(), &m_map);
    EXPECT_EQ(CCountedRelationship::s_destroyed, 0);
    // The map no longer lists it, so TearDown's EraseAll would not free it.
    delete relationship;
}

TEST_F(RelationshipMapTest, RemovingAnEntityErasesEveryLinkAtEitherEndKeepingTheOrderOfTheRest)
{
    CRelationship* before = Link(&m_other, &m_instance);
    Link(&m_face, &m_instance);
    Link(&m_other, &m_face);
    Link(&m_face, &m_face);
    CRelationship* after = Link(&m_instance, &m_other);

    // Three of the five links touch m_face, the self link included, so three are destroyed and the
    // two others keep their order.
    m_map.RemoveEntity(&m_face);

    EXPECT_EQ(CCountedRelationship::s_destroyed, 3);
    ASSERT_EQ(m_map.GetCount(), 2);
    EXPECT_EQ(m_map.GetAt(0), before);
    EXPECT_EQ(m_map.GetAt(1), after);
}

TEST_F(RelationshipMapTest, AddsRemovalsAndReplacedEndsGoIntoTheOpenOperation)
{
    CRelationship* old = Link(&m_face, &m_instance);
    CRelationship* moved = Link(&m_instance, &m_other);
    const OpenOperation operation;
    auto* added = new CCountedRelationship(&m_other, &m_instance);
    // Only this link, added after the operation opened, appears among the added pairs.
    m_map.AddRelationship(added);
    m_map.RemoveEntity(&m_face);
    // Every end that names m_other now names m_face: the second end of moved and the first end of
    // added.
    m_map.ReplaceEntity(&m_other, &m_face);

    using Pairs = std::vector<CUndoOperation::EntityPair>;
    EXPECT_EQ(operation.Get().GetAddedPairs(), (Pairs{{added, &m_map}}));
    EXPECT_EQ(operation.Get().GetRemovedPairs(), (Pairs{{old, &m_map}}));
    EXPECT_EQ(operation.Get().GetErasedEntities(), std::vector<CEntity*>{old});
    EXPECT_EQ(moved->GetSecond(), &m_face);
    EXPECT_EQ(added->GetFirst(), &m_face);
    // The link whose end was replaced gets a record of its own in the operation.
    EXPECT_NE(operation.Get().FindRecord(moved), nullptr);
}

class RelationshipMapRecord : public RelationshipMapTest
{
protected:
    // Reads one map record and erases what it read, ends included.
    static void ReadMap(CArchive& ar, int expectedCount)
    {
        CRelationshipMap map;
        map.Serialize(ar);
        ASSERT_EQ(map.GetCount(), expectedCount);
        for (int i = 0; i < map.GetCount(); ++i) {
            // Loading creates the ends as well, so both are deleted here before EraseAll(true)
            // frees the links.
            delete map.GetRelationship(i)->GetFirst();
            delete map.GetRelationship(i)->GetSecond();
        }
        map.EraseAll(true);
    }
};

TEST_F(RelationshipMapRecord, ALinkFromAnEntityToItselfIsDroppedAndALaterReferenceToItReadsNone)
{
    Link(&m_instance, &m_other);
    CRelationship* selfLink = Link(&m_instance, &m_instance);
    const Bytes bytes = Store([&](CArchive& ar) {
        m_map.Serialize(ar);
        // The self link goes into the record as the map's second entry, and the later reference to
        // it is written after the map.
        ar.WriteObject(selfLink);  // a later record names the dropped link again
    });
    // Reset after storing so only frees during loading count: the dropped self link and the link
    // erased by EraseAll, 2 in all.
    CCountedRelationship::s_destroyed = 0;
    Load(bytes, [](CArchive& ar) {
        CRelationshipMap map;
        map.Serialize(ar);
        ASSERT_EQ(map.GetCount(), 1);
        CRelationship* kept = map.GetRelationship(0);
        EXPECT_EQ(kept->GetParent(), &map);  // the map that lists it first holds it
        // Whoever took it would hold it past the archive, which frees it.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CRelationship)), nullptr);
        // Neither link is freed yet; the dropped one lives until the archive is done with it.
        EXPECT_EQ(CCountedRelationship::s_destroyed, 0);
        delete kept->GetFirst();
        delete kept->GetSecond();
        map.EraseAll(true);
    });
    EXPECT_EQ(CCountedRelationship::s_destroyed, 2);
}

TEST_F(RelationshipMapRecord, NullAndRepeatedReferencesAreSkipped)
{
    CRelationship* relationship = Link(&m_instance, &m_other);
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(nullptr);  // the entity part: no attribute container
        // The count claims three entries, but the relationship repeats and then a null follows;
        // both are skipped, so ReadMap expects one.
        ar << static_cast<std::int32_t>(3);
        ar.WriteObject(relationship);
        ar.WriteObject(relationship);
        ar.WriteObject(nullptr);
    });
    Load(bytes, [](CArchive& ar) { ReadMap(ar, 1); });
}

// A map erases what it holds: a second map that names a relationship of the first would
// erase it again.
TEST_F(RelationshipMapRecord, ARelationshipAnotherMapReadIsLeftToThatMap)
{
    Link(&m_instance, &m_other);
    const Bytes bytes = Store([&](CArchive& ar) {
        m_map.Serialize(ar);
        // The second record can only name the same relationship again, so it is read as a
        // reference to a link the first map already holds.
        m_map.Serialize(ar);
    });
    Load(bytes, [](CArchive& ar) {
        CRelationshipMap first;
        first.Serialize(ar);
        CRelationshipMap second;
        second.Serialize(ar);
        EXPECT_EQ(second.GetCount(), 0);
        ASSERT_EQ(first.GetCount(), 1);
        delete first.GetRelationship(0)->GetFirst();
        delete first.GetRelationship(0)->GetSecond();
        first.EraseAll(true);
    });
}

TEST_F(RelationshipMapRecord, ANegativeOrImpossibleCountIsRefusedBeforeAnythingIsRead)
{
    // After each count the record holds only one null reference; Serialize throws before ReadMap
    // reaches its count check.
    for (const std::int32_t count : {-1, 1000, CRelationshipMap::kMaxRelationships + 1}) {
        const Bytes bytes = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ar << count;
            ar.WriteObject(nullptr);
        });
        EXPECT_THROW(Load(bytes, [](CArchive& ar) { ReadMap(ar, 0); }), CArchiveException) << count;
    }
}

}  // namespace
