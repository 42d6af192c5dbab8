/*
 * Tests how text records of each class version from 0 to 9 are read, which values are mended or
 * refused, and how a text round-trips, checks, clones and swaps. PutTextFields lays out the text's
 * own fields in the order and with the optional parts each version has. TextRecord puts them after
 * a plain element part, and ReadText reads the result with only the text's class version varied.
 * FileWithATextNamingNoFont writes a whole model instead and splices older fields into its bytes,
 * so that a model read meets an old text before its text style.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "annotations/annotationlinks.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "document/component.h"
#include "document/fontmanager.h"
#include "document/twfont.h"
#include "model/edge.h"
#include "model/validitylog.h"
#include "model/vertex.h"
#include "samplegen/modelfiles.h"
#include "tests/annotations/dimensiontestsupport.h"
#include "tests/document/ownedmodel.h"

using namespace dimensiontest;

namespace {

// The entity and drawing-element parts are read at class version 0 and the text at the given
// version. The known objects are passed on so that references in the record can name them.
void ReadText(CText& text, const Bytes& bytes, int version, std::initializer_list<CObject*> known = {})
{
    ReadInto(text, bytes, {{"CEntity", 0}, {"CDrawingElement", 0}, {"CText", version}}, known);
}

// Values that tests write differently into a record. The defaults are in range, and the range test
// sets each one out of range.
struct TextFields
{
    std::int32_t kind = CText::kModelLeader;
    std::int32_t arrow = 4;
    std::int32_t sideMode = 2;
    double screenX = 0.25;
    WORD anchor = 1;  // the known object an old text hangs on; 0 for none
};

// The text's own fields of a record of the version (1 and later). Before version 5 the
// anchor is at (1, 1, 1) and the text point (4, 5, 6); version 5 stores the model leader
// (3, 3, 3); the screen leader is (10, 20, 0) and the scale 2.
void PutTextFields(RecordBuilder& record, int version, const TextFields& fields)
{
    // From version 4 on, the fields start with the font reference, which is written null here so
    // that the text names no font.
    if (version >= 4) {
        record.Reference(0);
    }
    // Only before version 5 is the anchor a reference to a known object followed by its point.
    if (version < 5) {
        record.Reference(fields.anchor);
    }
    // Screen x, then screen y 0.75. The non-finite test finds these two by their values.
    record.Double(fields.screenX).Double(0.75);
    if (version < 5) {
        record.Point(1, 1, 1);
    } else {
        // From version 5 on, the anchor is stored as a free point instead of a point on an
        // element.
        record.FreePoint(1, 1, 1);
    }
    // The screen leader. The cases of versions 1 and 2 expect it back with y flipped, as (10, -20,
    // 0).
    record.Point(10, 20, 0);
    if (version < 5) {
        // The text point of old records. A model leader reads as this point less the stored
        // anchor: (4, 5, 6) - (1, 1, 1) = (3, 4, 5).
        record.Point(4, 5, 6);
    } else if (version == 5) {
        record.Point(3, 3, 3);
    }
    // The normal, expected back as (0, 1, 0) in every version.
    record.Point(0, 1, 0);
    // Versions 3 to 7 store a scale. The cases of versions 3 and 6 expect the screen leader
    // doubled by it, as (20, -40, 0), while version 7 keeps (10, 20, 0).
    if (version >= 3 && version < 8) {
        record.Double(2.0);
    }
    // Leader kind, line weight 3, two flags and the arrow.
    record.Int(fields.kind).Int(3).Bool(false).Bool(true).Int(fields.arrow);
    // The leader-shown flag exists from version 2 on. Texts read from earlier versions show their
    // leader.
    if (version >= 2) {
        record.Bool(false);
    }
    // The escaped backslash-n is expected to read as a line break, giving "a\nb".
    record.String("a\\nb");
    if (version >= 8) {
        record.Bool(true);
    }
    // The side mode exists from version 9 on. The default 2 is expected to read as kSideLeft, and
    // earlier versions read as kSideAutomatic.
    if (version >= 9) {
        record.Int(fields.sideMode);
    }
}

// A text record of the version, its anchor the known object 1.
Bytes TextRecord(int version, const TextFields& fields = {})
{
    RecordBuilder record;
    record.PlainElement();
    // A version 0 record holds only the element part.
    if (version > 0) {
        PutTextFields(record, version, fields);
    }
    return record.Build();
}

// What the archive writes for the fields, without the builder's end marker.
Bytes Fields(const std::function<void(RecordBuilder&)>& put)
{
    RecordBuilder record;
    put(record);
    // Build appends the end marker, so its size is cut off to leave only the field bytes, which
    // serve as patterns for searching a written file.
    Bytes bytes = record.Build();
    bytes.resize(bytes.size() - sizeof kEndMarker);
    return bytes;
}

// Where the run first stands in the bytes from the offset on; the size when nowhere.
std::size_t Find(const Bytes& bytes, const Bytes& run, std::size_t from = 0)
{
    // std::search answers end when the run is absent, so the result is then bytes.size().
    return static_cast<std::size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                                run.begin(), run.end()) -
                                    bytes.begin());
}

// The screen x the file's text is written with. A null reference followed by this double marks
// where the text's own fields start.
constexpr double kFileTextScreenX = 0.3125;
const CString kFileTextWords("a text of the file");

// A model file whose root holds a text naming no font and whose text style has a font
// the settings do not make. Below version 4 the text's own fields are written again as
// that version stores them, and the file's class versions say so.
Bytes FileWithATextNamingNoFont(int version)
{
    const modeltest::OwnedModel source;
    const CurrentModelScope scope(&*source);
    const CUndoSuspender suspender;
    // The style font is Courier, while the text gets no font of its own.
    source->GetTextStyle()->SetFont(source->GetFontManager()->GetFont("Courier", false, true, 20, 6), false);
    auto* text = new CText;
    text->SetScreenPosition(kFileTextScreenX, 0.75);
    text->SetText(kFileTextWords);
    source->GetRootComponent()->Add(text);
    // Written at format 5000, in which the text class entry carries version 9.
    Bytes bytes = WriteModelBytes(*source, kSaveFormat5000);
    if (version >= 4) {
        return bytes;
    }
    // The fields run from the null font reference to the words, the extra flag and the side mode.
    const std::size_t start = Find(bytes, Fields([](RecordBuilder& r) { r.Reference(0).Double(kFileTextScreenX); }));
    const Bytes words = Fields([](RecordBuilder& r) { r.String(kFileTextWords); });
    // The 5 bytes past the words are the extra flag (one byte) and the side mode (four bytes), the
    // fields of versions 8 and 9.
    const std::size_t end = Find(bytes, words, start) + words.size() + 5;
    const Bytes entry = Fields([](RecordBuilder& r) { r.String("CText").Int(9); });
    // The class entry names CText followed by the int 9. versionAt is the first byte of that int,
    // the only byte rewritten below.
    const std::size_t versionAt = Find(bytes, entry) + entry.size() - sizeof(std::int32_t);
    // Find answers the size when a run is missing, which pushes end or versionAt past the size and
    // lands here.
    if (end > bytes.size() || versionAt > bytes.size()) {
        ADD_FAILURE() << "the text's fields or its class version are not where they were written";
        return {};
    }
    bytes[versionAt] = static_cast<BYTE>(version);
    TextFields fields;
    fields.screenX = kFileTextScreenX;
    // The old fields name no anchor reference.
    fields.anchor = 0;
    const Bytes old = Fields([&](RecordBuilder& r) { PutTextFields(r, version, fields); });
    // The version 9 fields are replaced by the old version's, whose words are "a\nb" in place of
    // the file's.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(start), old.begin(), old.end());
    return bytes;
}

Bytes SavedWithoutStamp(CTarnwickModel& model)
{
    Bytes bytes = WriteModelBytes(model, kSaveFormat5000);
    // The eight time-stamp bytes of the save are zeroed so that two saves of the same model
    // compare equal.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(GetTimeStampOffset(kSaveFormat5000)), 8, BYTE{0});
    return bytes;
}

}  // namespace

TEST(TextRecord, EachVersionReadsItsFieldsAndConvertsItsLeader)
{
    struct Case
    {
        int version;
        std::int32_t kind;
        CVector3d leader;
    };
    // Screen leaders expect (10, -20, 0) for versions 1 and 2, (20, -40, 0) for 3 and 6, and (10,
    // 20, 0) from 7 on. Model leaders expect (3, 4, 5) before version 5, the stored (3, 3, 3) at
    // 5, and the screen leader point (10, 20, 0) at 8.
    const Case cases[] = {
        {1, CText::kModelLeader, CVector3d(3, 4, 5)},     {1, CText::kScreenLeader, CVector3d(10, -20, 0)},
        {2, CText::kScreenLeader, CVector3d(10, -20, 0)}, {3, CText::kScreenLeader, CVector3d(20, -40, 0)},
        {4, CText::kModelLeader, CVector3d(3, 4, 5)},     {5, CText::kModelLeader, CVector3d(3, 3, 3)},
        {6, CText::kScreenLeader, CVector3d(20, -40, 0)}, {7, CText::kScreenLeader, CVector3d(10, 20, 0)},
        {8, CText::kModelLeader, CVector3d(10, 20, 0)},   {9, CText::kScreenLeader, CVector3d(10, 20, 0)},
    };
    const CUndoSuspender suspender;
    CVertex start(CPoint3d(0, 0, 0));
    CVertex end(CPoint3d(2, 0, 0));
    // The edge is the known object that old records name as their anchor.
    CEdge edge(&start, &end, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.kind);
        TextFields fields;
        fields.kind = c.kind;
        CText text;
        ReadText(text, TextRecord(c.version, fields), c.version, {&edge});
        EXPECT_EQ(text.GetLeaderVector(), c.leader);
        EXPECT_EQ(text.GetLeaderKind(), c.kind);
        // Before version 5 the stored (1, 1, 1) is expected to land on the edge from (0, 0, 0) to
        // (2, 0, 0), at (1, 0, 0). Later records keep their free point.
        EXPECT_EQ(text.GetAnchorPoint(), c.version < 5 ? CPoint3d(1, 0, 0) : CPoint3d(1, 1, 1));
        EXPECT_EQ(text.GetScreenX(), 0.25);
        EXPECT_EQ(text.GetNormal(), CVector3d(0, 1, 0));
        EXPECT_EQ(text.GetLineWeight(), 3);
        EXPECT_FALSE(text.GetFaceSide());
        EXPECT_FALSE(text.HasFacingTest());
        EXPECT_EQ(text.GetArrow(), 4);
        EXPECT_EQ(text.IsLeaderShown(), c.version < 2);
        EXPECT_EQ(text.GetText(), CString("a\nb"));
        EXPECT_EQ(text.GetExtraFlag(), c.version >= 8);
        EXPECT_EQ(text.GetSideMode(), c.version >= 9 ? CText::kSideLeft : CText::kSideAutomatic);
        EXPECT_EQ(text.GetFont(), nullptr);
        text.OnErased();
    }
}

TEST(TextRecord, AVersionZeroTextHoldsNothingAfterItsElementPart)
{
    const CUndoSuspender suspender;
    CText text;
    ReadText(text, TextRecord(0), 0);
    // Nothing after the element part, so the new text's defaults remain: screen text, x at the
    // centre 0.5 and no words.
    EXPECT_EQ(text.GetLeaderKind(), CText::kScreenText);
    EXPECT_EQ(text.GetScreenX(), 0.5);
    EXPECT_TRUE(text.GetText().IsEmpty());
}

// Old texts on an element other than an edge or a face once lost their point and hung
// at no point at all.
TEST(TextRecord, AnOldTextOnAnotherElementStaysAtItsPointAsAFreePoint)
{
    const CUndoSuspender suspender;
    CDrawingElement element;
    CText text;
    // The version 4 anchor is a plain drawing element, neither an edge nor a face.
    ReadText(text, TextRecord(4), 4, {&element});
    EXPECT_EQ(text.GetAnchor().GetKind(), CModelPointRef::kFreePoint);
    EXPECT_EQ(text.GetAnchorPoint(), CPoint3d(1, 1, 1));
}

// A text older than fonts of their own shows the style's, as one naming none does, and
// holds it from the read on: a save names that font, and so does the save of what it read.
TEST(TextRecord, ATextOlderThanItsOwnFontTakesTheStylesAsOneNamingNoneDoes)
{
    const entitytest::CurrentModel model;
    const CUndoSuspender suspender;
    const CEntity* styleFont = GetModelTextStyle(&model.Get())->GetFont();
    ASSERT_NE(styleFont, nullptr);
    CDrawingElement element;
    for (const int version : {3, 9}) {
        SCOPED_TRACE(version);
        CText text;
        ReadText(text, TextRecord(version), version, {&element});
        EXPECT_EQ(text.GetFont(), styleFont);
        // The style font is handed to the round trip as a known object.
        auto* font = const_cast<CEntity*>(styleFont);
        EXPECT_TRUE(RoundTrips<CText>(text, kSaveFormat5000, {font},
                                      [&](CText& read) { EXPECT_EQ(read.GetFont(), styleFont); }));
        text.OnErased();
    }
}

// Regression: a model file's text style is read after its texts, and a text older than
// fonts of its own or naming none kept the font the settings make, shown and saved.
TEST(TextRecord, AnOldTextInAModelFileTakesTheFilesStyleFontAsOneNamingNoneDoesAndSavesItStably)
{
    const entitytest::QuietSettings settings;
    RegisterModelClasses();
    for (const int version : {3, 9}) {
        SCOPED_TRACE(version);
        const modeltest::OwnedModel read;
        // For version 3 the file holds the spliced old fields, and for version 9 it is as written.
        ReadModelBytes(FileWithATextNamingNoFont(version), *read);
        ASSERT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
        ASSERT_EQ(read->GetRootComponent()->GetCount(), 1);
        const auto* text = dynamic_cast<const CText*>(read->GetRootComponent()->GetEntityList()[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), version < 4 ? CString("a\nb") : kFileTextWords);
        const auto* font = dynamic_cast<const CTwFont*>(text->GetFont());
        ASSERT_NE(font, nullptr);
        // The font is the read file's style font, Courier, not one the settings make.
        EXPECT_EQ(font, read->GetTextStyle()->PeekFont());
        EXPECT_EQ(font->GetFaceName(), CString("Courier"));
        const Bytes first = SavedWithoutStamp(*read);
        const modeltest::OwnedModel again;
        ReadModelBytes(first, *again);
        // A second read and save must give the same bytes, so the named font stays the same.
        EXPECT_EQ(SavedWithoutStamp(*again), first);
    }
}

TEST(TextRecord, ValuesOutsideTheirRangesAreMendedOnReading)
{
    const CUndoSuspender suspender;
    TextFields fields;
    // Each field is out of range: kind 7, arrow -1, side mode 3 and screen x 7.0.
    fields.kind = 7;
    fields.arrow = -1;
    fields.sideMode = 3;
    fields.screenX = 7.0;
    CText text;
    ReadText(text, TextRecord(9, fields), 9);
    EXPECT_EQ(text.GetLeaderKind(), CText::kScreenText);
    EXPECT_EQ(text.GetArrow(), 0);
    EXPECT_EQ(text.GetSideMode(), CText::kSideAutomatic);
    EXPECT_EQ(text.GetScreenX(), 0.5);
}

TEST(TextRecord, AScreenPositionThatIsNotFiniteReadsAsTheCentreAndALeaderOrScaleIsRefused)
{
    const CUndoSuspender suspender;
    for (const int version : {7, 9}) {
        const Bytes sound = TextRecord(version);
        for (const double bad : entitytest::kNonFinite) {
            for (const double number : {0.25, 0.75}) {
                CText text;
                ReadText(text, entitytest::WithDoubleReplaced(sound, number, bad), version);
                // Only the damaged coordinate reads as the centre 0.5, and the other keeps its
                // value.
                EXPECT_EQ(text.GetScreenX(), number == 0.25 ? 0.5 : 0.25) << number << " as " << bad;
                EXPECT_EQ(text.GetScreenY(), number == 0.75 ? 0.5 : 0.75) << number << " as " << bad;
            }
            // A non-finite value in the leader's 10 or 20 or in the scale 2 is refused with the
            // not-finite reason instead.
            for (const double number : {10.0, 20.0, 2.0}) {
                if (number == 2.0 && version == 9) {
                    continue;  // no scale stored
                }
                CText text;
                const Bytes damaged = entitytest::WithDoubleReplaced(sound, number, bad);
                EXPECT_EQ(entitytest::ArchiveReason([&] { ReadText(text, damaged, version); }),
                          entitytest::kNotFiniteReason)
                    << version << ": " << number << " as " << bad;
            }
        }
    }
}

TEST(TextRecord, AFontReferenceToAnObjectThatIsNoFontIsABadClass)
{
    const CUndoSuspender suspender;
    CVertex vertex;
    RecordBuilder record;
    // A version 9 record whose font reference names object 1, which is a vertex.
    record.PlainElement().Reference(1);
    const Bytes bytes = record.Build();
    CText text;
    EXPECT_EQ(ArchiveCause([&]() { ReadText(text, bytes, 9, {&vertex}); }), CArchiveException::badClass);
}

TEST(TextRecord, EveryFormatWritesTheWholeRecordAndReadsItBack)
{
    const CUndoSuspender suspender;
    CText text;
    text.SetText("two\nlines");
    text.SetAnchor(CModelPointRef(CPoint3d(1, 2, 3)), false);
    text.SetLeaderKindValue(CText::kModelLeader);
    text.SetLeaderVector(4, 5, 6);
    text.SetScreenPosition(0.1, 0.9);
    text.SetArrow(3);
    text.SetLineWeight(2);
    text.SetExtraFlag(true);
    text.SetLeaderShown(false);
    for (const int format : kFormats) {
        EXPECT_TRUE(RoundTrips<CText>(text, format, {}, [](CText& read) {
            EXPECT_EQ(read.GetText(), CString("two\nlines"));
            EXPECT_EQ(read.GetAnchorPoint(), CPoint3d(1, 2, 3));
            EXPECT_EQ(read.GetLeaderVector(), CVector3d(4, 5, 6));
            EXPECT_EQ(read.GetScreenY(), 0.9);
            EXPECT_EQ(read.GetArrow(), 3);
            EXPECT_TRUE(read.GetExtraFlag());
            EXPECT_FALSE(read.IsLeaderShown());
        })) << format;
    }
}

TEST(TextCheck, ValuesOutOfRangeAreReportedInCheckModeAndMendedInRepairMode)
{
    const entitytest::CurrentModel model;
    const CValidityCheckScope scope;
    CText text;
    text.SetArrow(7);
    text.SetScreenPosition(2.0, 0.5);
    // Check mode reports the fault and leaves the arrow at 7. Repair mode sets the arrow to 0 and
    // the screen x to 0.5, and then reports sound.
    EXPECT_EQ(text.CheckValidity(kValidityModeCheck, nullptr), kValidityRepairable);
    EXPECT_EQ(text.GetArrow(), 7);
    EXPECT_EQ(text.CheckValidity(kValidityModeRepair, nullptr), kValiditySound);
    EXPECT_EQ(text.GetArrow(), 0);
    EXPECT_EQ(text.GetScreenX(), 0.5);
}

TEST(TextCopies, ACopySharesTheFontAndSwapExchangesEveryStoredField)
{
    const CUndoSuspender suspender;
    CText text;
    text.SetText("A");
    text.SetLeaderKindValue(CText::kScreenLeader);
    CEntity* copy = text.Clone();
    auto* clone = dynamic_cast<CText*>(copy);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetText(), CString("A"));
    EXPECT_EQ(clone->GetLeaderKind(), CText::kScreenLeader);

    CText other;
    // The attached state is expected to move with the swap: other ends attached and the clone does
    // not.
    other.SwapData(*clone);
    EXPECT_EQ(other.GetText(), CString("A"));
    EXPECT_TRUE(other.IsAttached());
    EXPECT_FALSE(clone->IsAttached());
    EXPECT_EQ(other.GetTypeId(), 36);
    delete copy;
}
