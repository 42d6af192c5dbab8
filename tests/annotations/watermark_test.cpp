/*
 * Tests reading, writing, checking, copying and erasing of watermarks, above all when a watermark
 * takes a use of its picture and when it gives that use back. Records are built by hand with
 * Record and read in place under each save format's class versions, with pictures mapped as known
 * objects. Round trips then store the read copy again and compare it with the first store.
 * MakePicture makes pictures with no uses, so each use a test counts was taken by a watermark or
 * by the test itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "annotations/constructionmessages.h"
#include "annotations/watermark.h"
#include "document/dib.h"
#include "document/imageadapter/imageapp.h"
#include "imaging/iltextexception.h"
#include "model/undooperation.h"
#include "tests/annotations/annotationtestsupport_b.h"

using namespace annotationtest;

namespace {

// A 2 x 1 picture made as the image service makes stored images, on the heap, without
// uses.
CDib* MakePicture()
{
    const std::vector<std::uint8_t> pixels{10, 20, 30, 255, 40, 50, 60, 255};
    return GetImageLibApp()->MakeDib(2, 1, 32, pixels.data());
}

// A record with the given position whose picture is reference 1 (or none).
Bytes Record(int format, std::uint32_t position, bool withPicture)
{
    // After the entity part come a flag, the file name, the time, the position, the picture
    // reference and the in-front flag, the same in every format.
    Bytes body = EntityPart(format);
    PutBool(body, true);
    PutString(body, "mark.png");
    PutInt64(body, 1234567890123);
    PutInt(body, static_cast<std::int32_t>(position));
    // Reference 1 is the first object handed to ReadInPlace.
    PutReference(body, withPicture ? 1 : 0);
    PutBool(body, false);
    return body;
}

void ExpectRecordFields(const CWatermark& watermark)
{
    EXPECT_TRUE(watermark.GetFlag());
    EXPECT_EQ(watermark.GetFileName(), CString("mark.png"));
    EXPECT_EQ(watermark.GetTime(), 1234567890123);
    // Only records made with position 4 pass this check.
    EXPECT_EQ(watermark.GetPosition(), 4u);
    EXPECT_FALSE(watermark.IsInFront());
}

}  // namespace

TEST(WatermarkRecord, ANewWatermarkSitsBottomRightInFrontWithoutAPicture)
{
    const CWatermark watermark;
    EXPECT_EQ(watermark.GetPosition(), CWatermark::kBottomRight);
    EXPECT_TRUE(watermark.IsInFront());
    EXPECT_EQ(watermark.GetImage(), nullptr);
    EXPECT_EQ(watermark.GetTime(), 0);
    EXPECT_TRUE(watermark.GetFileName().IsEmpty());
    EXPECT_EQ(watermark.GetTypeId(), kTypeWatermark);
}

TEST(WatermarkRecord, EveryFormatHoldsTheSameFieldsAndANullPictureIsAllowed)
{
    for (const int format : kFormats) {
        CWatermark watermark;
        ReadInPlace(watermark, format, Record(format, 4, false));
        ExpectRecordFields(watermark);
        EXPECT_EQ(watermark.GetImage(), nullptr);

        Bytes written;
        CWatermark* read = RoundTrip(watermark, format, &written);
        ASSERT_NE(read, nullptr);
        ExpectRecordFields(*read);
        // Storing the read copy again gives the bytes first written, so a round trip changes
        // nothing.
        EXPECT_EQ(StoreObject(*read, format), written) << format;
        Dispose(read);
    }
}

TEST(WatermarkRecord, APictureIsWrittenAndReadBackWithItsBytesAndOneUse)
{
    for (const int format : kFormats) {
        auto* watermark = new CWatermark;
        // The picture is reference 1, and reading the record takes one use of it.
        ReadInPlace(*watermark, format, Record(format, 4, true), {MakePicture()});
        ASSERT_NE(watermark->GetImage(), nullptr);
        EXPECT_EQ(watermark->GetImage()->GetUseCount(), 1);

        Bytes written;
        CWatermark* read = RoundTrip(*watermark, format, &written);
        ASSERT_NE(read->GetImage(), nullptr);
        // The read copy has a picture of its own, again with one use and a width of 2.
        EXPECT_EQ(read->GetImage()->GetUseCount(), 1);
        EXPECT_EQ(read->GetImage()->GetWidth(), 2);
        EXPECT_TRUE(read->GetImage()->IsValid());
        EXPECT_EQ(StoreObject(*read, format), written) << format;
        Dispose(read);
        Dispose(watermark);
    }
}

// A picture named by two watermarks of one file was deleted by each of them.
TEST(WatermarkRecord, APictureSharedByTwoWatermarksLivesUntilTheLastOneIsErased)
{
    CDib* picture = MakePicture();
    auto* first = new CWatermark;
    auto* second = new CWatermark;
    ReadInPlace(*first, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {picture});
    ReadInPlace(*second, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {picture});
    // Each watermark that reads the shared picture takes a use of it.
    EXPECT_EQ(picture->GetUseCount(), 2);
    Dispose(first);
    EXPECT_EQ(picture->GetUseCount(), 1);
    // The first erase gives back only its own use, and the picture stays valid.
    EXPECT_TRUE(picture->IsValid());
    Dispose(second);
}

// The operation let go of used to delete the watermark with the picture's use still taken.
TEST(Watermark, AWatermarkErasedIntoAnUndoOperationKeepsItsPictureUntilTheOperationGoes)
{
    CDib* picture = MakePicture();
    // The test's own use, to see the watermark's go.
    picture->AddUse();
    auto* watermark = new CWatermark;
    ReadInPlace(*watermark, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {picture});
    {
        const entitytest::OpenOperation operation;
        // Erasing inside an open operation keeps the watermark in the operation, with its picture
        // and its use.
        watermark->Erase();
        ASSERT_EQ(operation.Get().GetErasedEntities().size(), 1u);
        EXPECT_EQ(picture->GetUseCount(), 2);
        EXPECT_EQ(watermark->GetImage(), picture);
    }
    // Once the operation goes at the end of the scope, the watermark's use is given back and only
    // the test's use remains.
    EXPECT_EQ(picture->GetUseCount(), 1);
    (void)picture->ReleaseUse();
}

TEST(Watermark, AWatermarkMadeAndErasedInOneOperationGivesBackItsPicture)
{
    CDib* picture = MakePicture();
    picture->AddUse();
    {
        const entitytest::OpenOperation operation;
        auto* watermark = new CWatermark;
        ReadInPlace(*watermark, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {picture});
        EXPECT_EQ(picture->GetUseCount(), 2);
        // A watermark made in the same operation gives back its use at the erase itself.
        watermark->Erase();
        EXPECT_EQ(picture->GetUseCount(), 1);
    }
    (void)picture->ReleaseUse();
}

TEST(Watermark, ACloneHasEveryFieldButThePictureAndSwappingLeavesThePicturesInPlace)
{
    auto* watermark = new CWatermark;
    ReadInPlace(*watermark, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {MakePicture()});
    CDib* picture = watermark->GetImage();

    auto* clone = static_cast<CWatermark*>(watermark->Clone());
    ExpectRecordFields(*clone);
    // The clone gets every recorded field but no picture.
    EXPECT_EQ(clone->GetImage(), nullptr);

    CWatermark plain;
    // The swap moves the fields but not the picture. plain gets the record's fields and no
    // picture, while the watermark keeps its picture and takes plain's defaults.
    plain.SwapData(*watermark);
    ExpectRecordFields(plain);
    EXPECT_EQ(plain.GetImage(), nullptr);
    EXPECT_EQ(watermark->GetImage(), picture);
    EXPECT_EQ(watermark->GetPosition(), CWatermark::kBottomRight);
    EXPECT_TRUE(watermark->IsInFront());
    Dispose(clone);
    Dispose(watermark);
}

TEST(Watermark, SettingTheSameInFrontValueRecordsNothing)
{
    const entitytest::OpenOperation operation;
    auto* watermark = new CWatermark;
    // True is already the new watermark's value, so nothing is recorded. The change to false is
    // recorded.
    watermark->SetInFront(true);
    EXPECT_EQ(operation.Get().FindRecord(watermark), nullptr);
    watermark->SetInFront(false);
    EXPECT_NE(operation.Get().FindRecord(watermark), nullptr);
    EXPECT_FALSE(watermark->IsInFront());
    Dispose(watermark);
}

TEST(Watermark, AnImageFileBecomesThePictureAndAFileThatCannotBeReadLeavesNone)
{
    // A folder of this process's own under the test's temporary folder.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("watermark_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "mark.png").string();
    CDib* source = MakePicture();
    ASSERT_TRUE(GetImageLibApp()->SaveImageFile(source, CString(path.c_str())));
    delete source;

    auto* watermark = new CWatermark;
    // Loading the saved file makes a picture with one use and sets the position given.
    watermark->SetImageFile(CString(path.c_str()), CWatermark::kTopLeft);
    ASSERT_NE(watermark->GetImage(), nullptr);
    EXPECT_EQ(watermark->GetImage()->GetWidth(), 2);
    EXPECT_EQ(watermark->GetImage()->GetUseCount(), 1);
    EXPECT_EQ(watermark->GetPosition(), CWatermark::kTopLeft);

    const std::string missing = (folder / "missing.png").string();
    // A file that cannot be read throws and leaves no picture, though the file name is still
    // taken.
    EXPECT_THROW(watermark->SetImageFile(CString(missing.c_str()), CWatermark::kCentre), ILTextException);
    EXPECT_EQ(watermark->GetImage(), nullptr);
    EXPECT_EQ(watermark->GetFileName(), CString(missing.c_str()));
    Dispose(watermark);
    std::filesystem::remove_all(folder);
}

TEST(Watermark, APositionBeyondTheNinePlacesAndAPictureThatCannotBeDrawnFailTheCheck)
{
    CWatermark misplaced;
    // Position 9 lies past the nine places, and the log names it together with the entity's label.
    ReadInPlace(misplaced, kSaveFormat5000, Record(kSaveFormat5000, 9, false));
    CString log;
    EXPECT_EQ(CheckAlone(misplaced, log), kValidityStale);
    EXPECT_EQ(log, CString::Formatted(GetConstructionMessageFormat(kMsgWatermarkPositionInvalid), 9u,
                                      GetEntityLabel(&misplaced)));

    auto* blank = new CWatermark;
    // A default CDib, a picture that cannot be drawn.
    ReadInPlace(*blank, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {new CDib});
    EXPECT_EQ(CheckAlone(*blank, log), kValidityStale);
    EXPECT_EQ(log, CString::Formatted(GetConstructionMessageFormat(kMsgWatermarkImageInvalid), GetEntityLabel(blank)));
    Dispose(blank);

    CWatermark sound;
    // A new watermark has no picture and a valid position, and checks sound.
    EXPECT_EQ(CheckAlone(sound, log), kValiditySound);
}

TEST(WatermarkRecord, AfterARecordThatEndsEarlyDeletingWhatTheArchiveMadeFreesEverything)
{
    auto* watermark = new CWatermark;
    ReadInPlace(*watermark, kSaveFormat5000, Record(kSaveFormat5000, 4, true), {MakePicture()});
    Bytes bytes = StoreObject(*watermark, kSaveFormat5000);
    Dispose(watermark);
    // Dropping the last byte makes the record end early. The read must fail at end of file, and
    // the session must free what the archive made.
    bytes.pop_back();
    EXPECT_EQ(ReadAndDeleteEverything(bytes, kSaveFormat5000), CArchiveException::endOfFile);
}
