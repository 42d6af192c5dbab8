/*
 * Tests for CThumbnail: its default camera, reading version 0 and version 1 records built byte by
 * byte, writing back the same bytes, the undo swap, the validity check, and who keeps the picture
 * when an earlier record holds it or when a model read fails. The helpers write pieces of the
 * archive format through RecordBuilder, and Read feeds the bytes through settingstest::ReadAll
 * with the schema numbers of CEntity, CThumbnail, CCamera and CDib. The fixture registers the
 * model classes and keeps an undo suspender alive for the whole test, so nothing is recorded.
 * Thumbnails made with new end through documenttest::Dispose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/classregistration.h"
#include "document/componentdefinition.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/thumbnail.h"
#include "fuzz/ownershipcensus.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "tests/document/imagetestsupport.h"
#include "tests/document/modelfiletestsupport.h"
#include "tests/document/settingstestsupport.h"

using settingstest::Bytes;
using settingstest::Recorder;
using settingstest::RecordBuilder;
using settingstest::Store;

namespace {

// A new class in an object reference: the tag, the schema word and the name.
void PutClass(RecordBuilder& record, WORD schema, const std::string& name)
{
    // 0xFFFF marks a class the archive has not seen yet; the schema word and the name length
    // follow it.
    record.Word(0xFFFF).Word(schema).Word(static_cast<WORD>(name.size()));
    // One byte per character with no terminator; the length word tells the reader where the name
    // ends.
    for (const char c : name) {
        record.Byte(static_cast<BYTE>(c));
    }
}

// The old embedded camera: eye, direction, up, two values, projection, auxiliary point.
void PutOldCamera(RecordBuilder& record)
{
    // The eye is at (0, 0, 9) looking along −Z with +Y up; the version 0 test reads the target as
    // eye plus direction, (0, 0, 8), and the field of view as the 40.0 written next.
    record.Triple(0, 0, 9).Triple(0, 0, -1).Triple(0, 1, 0).Double(0.5).Double(50.0).Bool(true);
    record.Double(40.0).Double(3.0).Triple(0, 0, 0);
}

CDib* MakePicture()
{
    // A 2 by 2 bitmap filled with one colour; release() hands it over without the unique pointer
    // freeing it.
    auto bmp = imagetest::MakeFilledBitmap(2, 2, 0xFF336699, false);
    auto* dib = new CDib;
    dib->Create(bmp.release(), 0, 2, 2, false);
    return dib;
}

void Read(CThumbnail& thumbnail, const Bytes& bytes, int version)
{
    // Only the CThumbnail schema changes between calls; CEntity is at 3, CCamera at 4 and CDib at
    // 2.
    settingstest::ReadAll(bytes, {{"CEntity", 3}, {"CThumbnail", version}, {"CCamera", 4}, {"CDib", 2}},
                          [&](CArchive& ar) { thumbnail.Serialize(ar); });
}

class ThumbnailTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    // Lives as long as the fixture, so every change a test makes goes unrecorded.
    const CUndoSuspender m_suspender;
};

}  // namespace

TEST_F(ThumbnailTest, ANewThumbnailLooksAlongPlusZWithoutAPicture)
{
    auto* thumbnail = new CThumbnail;
    const CCamera& camera = thumbnail->GetCamera();
    // A new thumbnail's camera has its target at (0, 0, 2).
    EXPECT_TRUE(camera.GetTarget().IsEqual(CPoint3d(0, 0, 2), 1e-12));
    EXPECT_EQ(camera.GetValueA(), 0.0);
    EXPECT_EQ(camera.GetFieldOfView(), 30.0);
    EXPECT_EQ(thumbnail->GetImage(), nullptr);
    documenttest::Dispose(thumbnail);
}

TEST_F(ThumbnailTest, AVersionZeroRecordHoldsTheCameraInItsOldFormInPlace)
{
    // Version 0: the entity header, the camera written inline in its old form, then a null
    // picture.
    RecordBuilder record;
    record.Entity();
    PutOldCamera(record);
    record.Null();
    auto* thumbnail = new CThumbnail;
    Read(*thumbnail, record.Get(), 0);
    // The target is the eye's z of 9 plus the direction's −1, giving (0, 0, 8).
    EXPECT_TRUE(thumbnail->GetCamera().GetTarget().IsEqual(CPoint3d(0, 0, 8), 1e-12));
    EXPECT_EQ(thumbnail->GetCamera().GetFieldOfView(), 40.0);
    documenttest::Dispose(thumbnail);
}

TEST_F(ThumbnailTest, APictureThatDoesNotDecodeIsKeptAndAnEmptyOneWrittenAsNull)
{
    RecordBuilder record;
    record.Entity();
    // Version 1 writes the camera as an object of a new class, so the class tag and name come
    // first.
    PutClass(record, 4, "CCamera");
    PutOldCamera(record);  // the full record starts the same way
    // The rest of the full camera record after the old-form fields.
    record.Double(0.0).Bool(true).Bool(false).String("").Double(0.0);
    PutClass(record, 2, "CDib");
    // The picture ends with the three raw bytes 'a', 'b', 'c', which do not decode as an image.
    record.Int(4).Int(3).Byte('a').Byte('b').Byte('c');
    auto* thumbnail = new CThumbnail;
    Read(*thumbnail, record.Get(), 1);
    // The picture object is kept even though it holds no image.
    ASSERT_NE(thumbnail->GetImage(), nullptr);
    EXPECT_FALSE(thumbnail->GetImage()->HasImage());
    EXPECT_EQ(thumbnail->GetCamera().GetEye().z, 9.0);
    const Bytes kept = Store([&](CArchive& ar) { thumbnail->Serialize(ar); });
    // Writing the thumbnail again reproduces the undecoded bytes at the end of the record.
    EXPECT_EQ(Bytes(kept.end() - 3, kept.end()), (Bytes{'a', 'b', 'c'}));

    auto* empty = new CDib;
    thumbnail->SetImage(empty);
    const Bytes written = Store([&](CArchive& ar) { thumbnail->Serialize(ar); });
    // An empty picture is written as a null reference, so the record ends in two zero bytes.
    EXPECT_EQ(written[written.size() - 2], 0);
    EXPECT_EQ(written[written.size() - 1], 0);
    documenttest::Dispose(thumbnail);
}

// An empty picture that an earlier record read and holds (a watermark's) is that record's:
// the thumbnail neither takes it nor hands it to the archive to free under its holder.
TEST_F(ThumbnailTest, AnEmptyPictureThatAnEarlierRecordHoldsIsLeftToIt)
{
    auto* held = new CDib;
    // The one use stands for the earlier record that holds the picture.
    held->AddUse();
    RecordBuilder record;
    record.Entity();
    PutOldCamera(record);
    // Refers back to the picture that MapObject registered as the archive's first object, instead
    // of writing it again.
    record.Word(1);  // the picture: the object numbered 1, read before
    auto* thumbnail = new CThumbnail;
    settingstest::ReadAll(record.Get(), {{"CEntity", 3}, {"CThumbnail", 0}, {"CDib", 2}}, [&](CArchive& ar) {
        ar.MapObject(held);
        thumbnail->Serialize(ar);
    });
    EXPECT_EQ(thumbnail->GetImage(), nullptr);
    // The thumbnail neither drops the picture nor adds a use, so the holder's single use is the
    // last, and releasing it returns zero.
    EXPECT_EQ(held->GetUseCount(), 1);
    EXPECT_EQ(held->ReleaseUse(), 0);
    documenttest::Dispose(thumbnail);
}

TEST_F(ThumbnailTest, AThumbnailWithAPictureReadsBackAndWritesTheSameBytes)
{
    auto* written = new CThumbnail;
    written->SetImage(MakePicture());
    const Bytes bytes = Store([&](CArchive& ar) { written->Serialize(ar); });
    auto* read = new CThumbnail;
    Read(*read, bytes, 1);
    ASSERT_NE(read->GetImage(), nullptr);
    EXPECT_TRUE(read->GetImage()->HasImage());
    EXPECT_TRUE(read->GetCamera().IsEqual(written->GetCamera()));
    // Writing what was read yields the original bytes exactly.
    EXPECT_EQ(Store([&](CArchive& ar) { read->Serialize(ar); }), bytes);

    // kSaveFormat3000 writes the older schemas, CEntity 2 and CThumbnail 0, which the read below
    // declares to match.
    const Bytes oldest = Store([&](CArchive& ar) { written->Serialize(ar); }, kSaveFormat3000);
    auto* old = new CThumbnail;
    settingstest::ReadAll(oldest, {{"CEntity", 2}, {"CThumbnail", 0}, {"CDib", 2}},
                          [&](CArchive& ar) { old->Serialize(ar); });
    EXPECT_TRUE(old->GetCamera().IsEqual(written->GetCamera()));
    EXPECT_NE(old->GetImage(), nullptr);
    documenttest::Dispose(old);
    documenttest::Dispose(written);
    documenttest::Dispose(read);
}

TEST_F(ThumbnailTest, UndoingAChangeDropsThePictureAndAsksForANewOne)
{
    auto* thumbnail = new CThumbnail;
    thumbnail->SetImage(MakePicture());
    CCamera moved = thumbnail->GetCamera();
    moved.SetFieldOfView(55.0);
    // The copy keeps the 30 degree camera and serves as the undo state that SwapData brings back.
    CThumbnail snapshot(*thumbnail);
    thumbnail->SetCamera(moved);

    Recorder posts(kThumbnailClearedNotification);
    posts.TakeNoWord();
    // Swapping in the old data restores the 30 degree field of view, drops the picture and posts
    // one cleared notification with the thumbnail as its pointer.
    thumbnail->SwapData(snapshot);
    EXPECT_EQ(thumbnail->GetCamera().GetFieldOfView(), 30.0);
    EXPECT_EQ(thumbnail->GetImage(), nullptr);
    ASSERT_EQ(posts.pointers.size(), 1u);
    EXPECT_EQ(posts.pointers[0], thumbnail);
    documenttest::Dispose(thumbnail);
}

TEST_F(ThumbnailTest, AnInvalidCameraFailsTheCheck)
{
    auto* thumbnail = new CThumbnail;
    CCamera broken;
    // An infinite eye coordinate makes the camera invalid, which the check reports as
    // kValidityStale.
    broken.SetView(CPoint3d(std::numeric_limits<double>::infinity(), 0, 0), CPoint3d(), CVector3d(0, 1, 0), 0, 0,
                   true, 30.0, 1.0);
    thumbnail->SetCamera(broken);
    const CValidityCheckScope checking;
    EXPECT_EQ(thumbnail->CheckValidity(kValidityModeCheck, nullptr), kValidityStale);
    documenttest::Dispose(thumbnail);
}

// A thumbnail that went without being erased once kept its use of the picture. A read
// that fails deletes what it made unerased, a definition's thumbnail among them: the
// thumbnail gives its use back as it goes, and the picture goes with the read's own use.
TEST_F(ThumbnailTest, AReadThatFailsAfterADefinitionsThumbnailTookItsPictureFreesThePicture)
{
    modelfiletest::OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    CComponentDefinition* definition = built->GetDefinitionList()->GetDefinition(0);
    ASSERT_NE(definition, nullptr);
    auto* thumbnail = dynamic_cast<CThumbnail*>(definition->GetThumbnail());
    ASSERT_NE(thumbnail, nullptr);
    thumbnail->SetImage(MakePicture());
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    {
        // What a first read makes for good is made before the census.
        modelfiletest::OwnedModel whole;
        // Reading the whole file once first means things made once for the process are not counted
        // as left over by the failing read.
        modelfiletest::ReadModel(*whole, file);
    }
    // Cutting off the last byte makes the read fail partway, after the definition's thumbnail has
    // taken its picture.
    const Bytes cut(file.begin(), file.end() - 1);
    COwnershipCensus census;
    ASSERT_TRUE(census.IsWatching());
    {
        modelfiletest::OwnedModel model;
        census.Keep();
        // The read must throw CArchiveException; the census watches what it makes before and
        // after.
        EXPECT_THROW(modelfiletest::ReadModel(*model, cut), CArchiveException);
        census.Keep();
    }
    // An empty report is the pass condition.
    EXPECT_EQ(census.Report(), "");
}
