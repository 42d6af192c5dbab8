#include "fuzz/archivemutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "fuzz/modelsummary.h"
#include "model/curve.h"
#include "model/undosuspender.h"
#include "platform/exceptions.h"
#include "platform/memfile.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/seedmodels.h"

namespace {

using archivemutator::Kind;
using archivemutator::Notes;
using archivemutator::Segments;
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

    Bytes Written(const Segments& segments) const
    {
        Bytes out;
        EXPECT_TRUE(archivemutator::Write(m_house.data(), m_notes, segments, 1 << 20, out));
        return out;
    }

    ModelBytes m_house;
    Notes m_notes;
};

TEST_F(ArchiveMutator, TheHouseReadThroughTheObserverIsNotedWholeAndItsSegmentsWriteItAgain)
{
    EXPECT_GT(m_notes.tags.size(), 100u);
    EXPECT_FALSE(m_notes.versions.empty());
    EXPECT_EQ(Written(m_notes.segments), Bytes(m_house.begin(), m_house.end()));
}

// Regression: a read that told an observer of its references did not take a naming reference
// for its record's, and read two fuzzed files into other objects than the program's read.
TEST_F(ArchiveMutator, AReadToldToAnObserverHoldsWhatTheProgramsReadHolds)
{
    struct Unheard final : CArchiveReadObserver
    {
        void OnTag(const Tag&) override {}
        void OnRecordEnd(UINT, ULONGLONG) override {}
    } unheard;
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"dropped-component-text-names-a-watermark-of-the-preview.twk",
                             "face-named-only-by-a-relationship-that-goes.twk"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        const ModelBytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CBaseDoc read;
        ReadModelBytes(bytes, read.GetModel());
        CBaseDoc told;
        {
            const CUndoSuspender suspender;
            CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
            CArchive ar(&file, CArchive::load);
            ar.SetReadObserver(&unheard);
            told.GetModel().Serialize(ar);
        }
        EXPECT_EQ(CModelSummary(read.GetModel()).FirstDifference(CModelSummary(told.GetModel())), "");
    }
}

TEST_F(ArchiveMutator, AReferenceRePointedToAnEarlierObjectReadsThatObjectThere)
{
    std::size_t r = 0;
    std::size_t e = 0;
    ASSERT_TRUE(FindPair(false, r, e));
    Segments segments;
    ASSERT_TRUE(archivemutator::RePoint(m_notes, r, e, segments));
    const Bytes mutated = Written(segments);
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
    Segments segments;
    ASSERT_TRUE(archivemutator::RePoint(m_notes, r, e, segments));
    const Bytes mutated = Written(segments);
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
    Segments segments;
    ASSERT_TRUE(archivemutator::Repeat(m_notes, x, false, segments));
    const Bytes mutated = Written(segments);
    EXPECT_GT(mutated.size(), m_house.size());
    const auto& tag = m_notes.tags[x];
    const Notes read = archivemutator::NoteInput(mutated.data(), mutated.size());
    const auto* copy = TagAt(read, tag.end);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->MakesObject());
    EXPECT_EQ(copy->runtimeClass, tag.runtimeClass);
}

// What a check of mutated inputs saw: mutations made, and those whose file the model
// reader read whole along the segments, every tag where a segment put it.
struct Checked
{
    int mutations = 0;
    int readAlong = 0;
    int paired = 0;
};

// Where each tag or reference segment starts in the written file, as the writer lays it out:
// a reference takes two bytes (these files hold fewer than 0x7FFF objects), a new object's
// tag two, or its class's name with it where the class is first used. Raw segments: none.
std::vector<std::size_t> SegmentStarts(const Notes& notes, const Segments& segments)
{
    std::vector<std::size_t> starts(segments.size(), SIZE_MAX);
    std::vector<bool> classNamed(notes.madeBy.size(), false);
    std::size_t at = 0;
    for (std::size_t p = 0; p < segments.size(); ++p) {
        const auto& segment = segments[p];
        if (segment.type == archivemutator::Segment::raw) {
            at += segment.b - segment.a;
            continue;
        }
        starts[p] = at;
        at += 2;
        if (segment.type == archivemutator::Segment::tag && notes.tags[segment.a].MakesObject()) {
            const std::uint32_t classEntry = notes.tags[segment.a].classEntry;
            if (!classNamed[classEntry]) {
                classNamed[classEntry] = true;
                at += notes.tags[notes.madeBy[classEntry] - 1].width - 2;
            }
        }
    }
    return starts;
}

// Reads the mutated bytes the segments give through the model reader, and checks each tag it
// reads where a segment put one against what that segment came from: a new object's tag makes
// an object of the class the input's tag made, and a reference names an object made from
// the record it named in the input (or a copy of it, when the record was repeated), or
// reads null when that record is no longer made before it. A file whose records now read
// otherwise (a repeated item of a counted list, say) is checked until its read leaves the
// segments: its numbers are the reader's, not the mutator's.
void CheckMutation(const ModelBytes& input, const Notes& notes, const Segments& segments, Checked& checked,
                   const archivemutator::Patches& patches = {})
{
    Bytes mutated;
    ASSERT_TRUE(archivemutator::Write(input.data(), notes, segments, 1 << 20, mutated, patches));
    bool whole = true;
    {
        CBaseDoc document;
        try {
            ReadModelBytes(ModelBytes(mutated.begin(), mutated.end()), document.GetModel());
            whole = document.GetModel().GetLoadStatus() == CTarnwickModel::kLoadOk;
        } catch (...) {
            whole = false;
        }
    }
    const Notes read = archivemutator::NoteInput(mutated.data(), mutated.size());
    const std::vector<std::size_t> starts = SegmentStarts(notes, segments);
    std::vector<std::size_t> origin;  // the read's entry -> the input's tag that made it, + 1
    std::size_t p = 0;
    bool along = true;
    for (const auto& tag : read.tags) {
        while (p < segments.size() && (starts[p] == SIZE_MAX || starts[p] < tag.position)) {
            along = along && starts[p] == SIZE_MAX;  // a tag segment the read went past
            ++p;
        }
        if (!along || p == segments.size() || starts[p] != tag.position) {
            along = false;
            break;
        }
        const auto& segment = segments[p++];
        origin.resize(std::max<std::size_t>(origin.size(), tag.entry + 1), 0);
        std::uint32_t named = segment.a;  // the input's entry the segment names
        if (segment.type == archivemutator::Segment::tag) {
            const auto& was = notes.tags[segment.a];
            if (was.MakesObject()) {
                ASSERT_TRUE(tag.MakesObject()) << "at " << tag.position;
                ASSERT_EQ(tag.runtimeClass, was.runtimeClass) << "at " << tag.position;
                origin[tag.entry] = segment.a + 1;
                continue;
            }
            named = was.kind == Kind::null ? 0 : was.entry;
        }
        ASSERT_FALSE(tag.MakesObject()) << "at " << tag.position;
        const std::size_t madeBy = named < notes.madeBy.size() ? notes.madeBy[named] : 0;
        if (tag.kind == Kind::null) {
            const bool madeBefore =
                named != 0 && std::find(origin.begin(), origin.end(), madeBy) != origin.end();
            EXPECT_FALSE(madeBefore) << "at " << tag.position << ": null where its record was made before";
            continue;
        }
        ASSERT_NE(named, 0u) << "at " << tag.position << ": an object where the input had null";
        // The record, and with it the class: each new object's tag was checked for it.
        EXPECT_EQ(origin[tag.entry], madeBy) << "at " << tag.position << ": another record than it named";
    }
    for (; along && p < segments.size(); ++p) {
        along = starts[p] == SIZE_MAX;
    }
    checked.mutations += 1;
    checked.readAlong += whole && along ? 1 : 0;
}

// The house and the written seeds of each format, each as the mutator notes it.
std::vector<std::pair<std::string, ModelBytes>> Inputs()
{
    std::vector<std::pair<std::string, ModelBytes>> inputs;
    CBaseDoc built;
    BuildHouseModel(built.GetModel());
    inputs.emplace_back("house", WriteModelBytes(built.GetModel(), 5000));
    for (SeedFile& seed : WriteSeedFiles()) {
        inputs.emplace_back(seed.name, std::move(seed.bytes));
    }
    return inputs;
}

// Re-pointing references and records, to objects before and after them, as the mutator
// chooses them (alone, or with the counts of the records they named and name), repeating
// records, and moving, adding and dropping list items: every other reference of each file
// still names the record it named, renumbered. Most of these files read whole.
TEST_F(ArchiveMutator, EveryOtherReferenceOfAMutatedFileStillNamesTheRecordItNamed)
{
    Checked checked;
    archivemutator::Random random(97);
    for (const auto& [name, input] : Inputs()) {
        SCOPED_TRACE(name);
        const Notes notes = archivemutator::NoteInput(input.data(), input.size());
        ASSERT_TRUE(notes.renumberable);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const std::size_t r = random.Below(notes.tags.size());
            const std::size_t e = archivemutator::detail::TargetChosen(notes, r, random);
            Segments segments;
            if (e < notes.tags.size() && archivemutator::RePoint(notes, r, e, segments)) {
                CheckMutation(input, notes, segments, checked);
            }
            const std::size_t x = archivemutator::detail::RecordChosen(notes, random);
            if (x < notes.tags.size() && archivemutator::Repeat(notes, x, i % 2 == 0, segments)) {
                CheckMutation(input, notes, segments, checked);
            }
            archivemutator::Patches patches;
            if (e < notes.tags.size() &&
                archivemutator::RePointCounted(input.data(), notes, r, e, random, segments, patches)) {
                CheckMutation(input, notes, segments, checked, patches);
                checked.paired += 1;
            }
            if (archivemutator::detail::ListChanged(input.data(), notes, random, segments, patches)) {
                CheckMutation(input, notes, segments, checked, patches);
                checked.paired += 1;
            }
        }
    }
    EXPECT_GT(checked.mutations, 450);
    EXPECT_GT(checked.paired, 120);
    EXPECT_GT(checked.readAlong, checked.mutations / 4);
}

// The sizes of the counted lists the notes found, sorted; with `all` false only those of
// two items or more (a number before a single reference may only look like a count, and
// the records that a mutation moves hold many such).
std::vector<std::size_t> ListSizes(const Notes& notes, bool all = false)
{
    std::vector<std::size_t> sizes;
    for (const auto& list : notes.lists)
        if (all || list.items.size() >= 2)
            sizes.push_back(list.items.size());
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// An item moved from one list into another of its class, added to one or dropped from one:
// the lists of each mutated file that reads whole, noted again, are those of the input with
// the counts changed so. A record moved after a record that named what it made reads as
// null there and breaks the read: some of these files do not read whole.
TEST_F(ArchiveMutator, AListItemMovedAddedOrDroppedChangesTheCountsOfItsListsWithIt)
{
    const auto changed = [this](std::size_t a, int byA, std::size_t b, int byB) {
        std::vector<std::size_t> sizes = ListSizes(m_notes, true);
        *std::find(sizes.begin(), sizes.end(), m_notes.lists[a].items.size()) += byA;
        *std::find(sizes.begin(), sizes.end(), m_notes.lists[b].items.size()) += byB;
        std::erase_if(sizes, [](std::size_t size) { return size < 2; });
        std::sort(sizes.begin(), sizes.end());
        return sizes;
    };
    int readWhole[3] = {0, 0, 0};
    const auto check = [&](int way, const Segments& segments, const archivemutator::Patches& patches,
                           const std::vector<std::size_t>& expected) {
        Bytes mutated;
        ASSERT_TRUE(archivemutator::Write(m_house.data(), m_notes, segments, 1 << 20, mutated, patches));
        CBaseDoc document;
        try {
            ReadModelBytes(ModelBytes(mutated.begin(), mutated.end()), document.GetModel());
        } catch (const CException&) {
            return;
        }
        readWhole[way] += document.GetModel().GetLoadStatus() == CTarnwickModel::kLoadOk ? 1 : 0;
        EXPECT_EQ(ListSizes(archivemutator::NoteInput(mutated.data(), mutated.size())), expected);
    };
    for (std::size_t a = 0; a < m_notes.lists.size(); ++a) {
        for (std::size_t b = 0; b < m_notes.lists.size(); ++b) {
            const auto& from = m_notes.lists[a].items;
            const auto& to = m_notes.lists[b].items;
            if (a == b || from.size() < 2 || to.size() < 2 ||
                m_notes.tags[from[0]].runtimeClass != m_notes.tags[to[0]].runtimeClass) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "lists at " << m_notes.lists[a].countPosition << " and "
                                            << m_notes.lists[b].countPosition);
            Segments segments;
            archivemutator::Patches patches;
            if (archivemutator::MoveItem(m_house.data(), m_notes, a, 0, b, 0, segments, patches))
                check(0, segments, patches, changed(a, -1, b, +1));
            ASSERT_TRUE(archivemutator::DropItem(m_house.data(), m_notes, a, from.size() - 1, segments, patches));
            check(1, segments, patches, changed(a, -1, b, 0));
            ASSERT_TRUE(archivemutator::AddItem(m_house.data(), m_notes, b, 0, from[0], segments, patches));
            check(2, segments, patches, changed(a, 0, b, +1));
        }
    }
    EXPECT_GE(readWhole[0], 2);
    EXPECT_GE(readWhole[1], 2);
    EXPECT_GE(readWhole[2], 2);
}

// Each curve's record counts the edges that name it. An edge's curve re-pointed alone leaves
// a count wrong; re-pointed with the counts, each curve's count still counts its edges.
TEST_F(ArchiveMutator, AnEdgesCurveRePointedWithTheCountsLeavesEachCurveCountingItsEdges)
{
    ModelBytes curves;
    for (SeedFile& seed : WriteSeedFiles())
        if (seed.name == "written-curves-5000.twk")
            curves = std::move(seed.bytes);
    const auto counted = [](const Bytes& bytes) {
        const Notes notes = archivemutator::NoteInput(bytes.data(), bytes.size());
        int curves = 0;
        int right = 0;
        for (std::size_t t = 0; t < notes.tags.size(); ++t)
            if (notes.tags[t].MakesObject() && notes.tags[t].runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CCurve))) {
                curves += 1;
                right += archivemutator::detail::CountsOf(bytes.data(), notes, t).empty() ? 0 : 1;
            }
        return std::pair{curves, right};
    };
    const Notes notes = archivemutator::NoteInput(curves.data(), curves.size());
    ASSERT_EQ(counted(Bytes(curves.begin(), curves.end())), std::pair(2, 2));
    // The second curve's first edge, and the first curve.
    std::vector<std::size_t> made;
    for (std::size_t t = 0; t < notes.tags.size(); ++t)
        if (notes.tags[t].MakesObject() && notes.tags[t].runtimeClass->IsDerivedFrom(RUNTIME_CLASS(CCurve)))
            made.push_back(t);
    std::size_t r = 0;
    while (r < notes.tags.size() && !(notes.tags[r].kind == Kind::object && notes.tags[r].entry == notes.tags[made[1]].entry))
        ++r;
    ASSERT_LT(r, notes.tags.size());
    Segments segments;
    archivemutator::Patches patches;
    Bytes mutated;
    ASSERT_TRUE(archivemutator::RePoint(notes, r, made[0], segments));
    ASSERT_TRUE(archivemutator::Write(curves.data(), notes, segments, 1 << 20, mutated));
    EXPECT_EQ(counted(mutated), std::pair(2, 0));
    archivemutator::Random random(5);
    ASSERT_TRUE(archivemutator::RePointCounted(curves.data(), notes, r, made[0], random, segments, patches));
    ASSERT_TRUE(archivemutator::Write(curves.data(), notes, segments, 1 << 20, mutated, patches));
    EXPECT_EQ(counted(mutated), std::pair(2, 2));
}

}  // namespace
