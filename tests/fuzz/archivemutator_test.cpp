#include "fuzz/archivemutator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"

namespace {

using archivemutator::Kind;
using archivemutator::Notes;
using archivemutator::Pieces;
using Bytes = std::vector<std::uint8_t>;

class ArchiveMutator : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CBaseDoc built;
        BuildHouseModel(built.GetModel());
        m_house = WriteModelBytes(built.GetModel(), 5000);
        m_notes = archivemutator::NoteInput(m_house.data(), m_house.size());
        ASSERT_TRUE(m_notes.renumberable);
    }

    // The tag of the notes at the position; null when none lies there.
    static const archivemutator::Tag* TagAt(const Notes& notes, std::uint32_t position)
    {
        for (const auto& tag : notes.tags) {
            if (tag.position == position) {
                return &tag;
            }
        }
        return nullptr;
    }

    // A reference back to an object (r) and an object of a class it accepts other than the
    // one it names (e), made before it or after it; false when the house has none.
    bool FindPair(bool later, std::size_t& r, std::size_t& e) const
    {
        for (r = 0; r < m_notes.tags.size(); ++r) {
            const auto& from = m_notes.tags[r];
            if (from.kind != Kind::object || from.requested == nullptr) {
                continue;
            }
            for (e = 0; e < m_notes.tags.size(); ++e) {
                const auto& to = m_notes.tags[e];
                if (to.MakesObject() && to.HasRecord() && to.entry != from.entry &&
                    (to.entry > from.known) == later && to.runtimeClass->IsDerivedFrom(from.requested)) {
                    return true;
                }
            }
        }
        return false;
    }

    Bytes Written(const Pieces& pieces) const
    {
        Bytes out;
        EXPECT_TRUE(archivemutator::Write(m_house.data(), m_notes, pieces, 1 << 20, out));
        return out;
    }

    ModelBytes m_house;
    Notes m_notes;
};

TEST_F(ArchiveMutator, TheHouseReadThroughTheObserverIsNotedWholeAndItsPiecesWriteItAgain)
{
    EXPECT_GT(m_notes.tags.size(), 100u);
    EXPECT_FALSE(m_notes.versions.empty());
    EXPECT_EQ(Written(m_notes.pieces), Bytes(m_house.begin(), m_house.end()));
}

TEST_F(ArchiveMutator, AReferenceRePointedToAnEarlierObjectReadsThatObjectThere)
{
    std::size_t r = 0;
    std::size_t e = 0;
    ASSERT_TRUE(FindPair(false, r, e));
    Pieces pieces;
    ASSERT_TRUE(archivemutator::RePoint(m_notes, r, e, pieces));
    const Bytes mutated = Written(pieces);
    const Notes read = archivemutator::NoteInput(mutated.data(), mutated.size());
    const auto* there = TagAt(read, m_notes.tags[r].position);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->kind, Kind::object);
    EXPECT_EQ(there->entry, m_notes.tags[e].entry);
    EXPECT_EQ(there->runtimeClass, m_notes.tags[e].runtimeClass);
}

TEST_F(ArchiveMutator, AReferenceRePointedToALaterObjectReadsThatObjectsRecordThereAndItsNumberWhereTheRecordWas)
{
    std::size_t r = 0;
    std::size_t e = 0;
    ASSERT_TRUE(FindPair(true, r, e));
    Pieces pieces;
    ASSERT_TRUE(archivemutator::RePoint(m_notes, r, e, pieces));
    const Bytes mutated = Written(pieces);
    const Notes read = archivemutator::NoteInput(mutated.data(), mutated.size());
    const auto* there = TagAt(read, m_notes.tags[r].position);
    ASSERT_NE(there, nullptr);
    EXPECT_TRUE(there->MakesObject());
    EXPECT_EQ(there->runtimeClass, m_notes.tags[e].runtimeClass);
    // The read goes on past the record's old place, where a reference names it.
    bool namedAgain = false;
    for (const auto& tag : read.tags) {
        namedAgain = namedAgain || (tag.kind == Kind::object && tag.entry == there->entry);
    }
    EXPECT_TRUE(namedAgain);
}

TEST_F(ArchiveMutator, ARepeatedRecordThatAReferenceFollowsIsReadTwice)
{
    // A record of a list, say, right after which a reference that takes its class is read.
    auto followed = [this](const archivemutator::Tag& tag) {
        const auto* next = tag.HasRecord() ? TagAt(m_notes, tag.end) : nullptr;
        return next != nullptr && (next->requested == nullptr || tag.runtimeClass->IsDerivedFrom(next->requested));
    };
    std::size_t x = 0;
    while (x < m_notes.tags.size() && !followed(m_notes.tags[x])) {
        ++x;
    }
    ASSERT_LT(x, m_notes.tags.size());
    Pieces pieces;
    ASSERT_TRUE(archivemutator::Repeat(m_notes, x, false, pieces));
    const Bytes mutated = Written(pieces);
    EXPECT_GT(mutated.size(), m_house.size());
    const auto& tag = m_notes.tags[x];
    const Notes read = archivemutator::NoteInput(mutated.data(), mutated.size());
    const auto* copy = TagAt(read, tag.end);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->MakesObject());
    EXPECT_EQ(copy->runtimeClass, tag.runtimeClass);
}

}  // namespace
