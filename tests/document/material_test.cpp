/*
 * Tests the material type: its setters and the undo records they leave, its archive readers across
 * class versions, its naming helpers, and how it shares a texture and picture. The fixture makes a
 * current undo manager and opens one operation, so a test can ask whether a setter saved the
 * material into it. Archive tests build bytes with Store, pin class versions with a FileVersions
 * object for as long as Load runs, and read the bytes back with a reader function or with
 * Serialize. Several tests write a sentinel after a record to prove the reader took exactly that
 * record's bytes. Each material read back is released with Dispose.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "document/material.h"
#include "document/texture.h"
#include "tests/document/materialtestsupport.h"
#include "model/undomanager.h"
#include "model/undooperation.h"
#include "model/undorecord.h"
#include "platform/exceptions.h"
#include "tests/document/documenttestsupport.h"

using documenttest::Bytes;
using documenttest::Dispose;
using documenttest::FileVersions;
using documenttest::Load;
using documenttest::Store;
using undotest::TestEnvironment;

namespace {

// A current manager with an open operation, to see what the setters record.
class MaterialTest : public ::testing::Test
{
protected:
    // Logging is switched off before the manager exists. Making the manager current is what lets
    // setters on m_material find an operation to record into.
    MaterialTest()
    {
        WriteProfileBool("Undo", "Logging", false);
        m_manager = std::make_unique<CUndoManager>(nullptr);
        SetCurrentUndoManager(m_manager.get());
        {
            const CUndoSuspender suspender;
            // The material is made under a suspender, so making it records nothing. Start(1) then
            // opens the operation that Recorded searches.
            m_material = new CMaterial;
        }
        m_operation = m_manager->Start(1);
    }
    // The open operation is committed before the material is erased. Erasing runs under a
    // suspender so it records nothing, and the manager is destroyed only after that.
    ~MaterialTest() override
    {
        m_manager->Commit();
        const CUndoSuspender suspender;
        m_material->Erase();
        m_manager.reset();
    }

    // True once any setter has saved this material into the open operation. It does not tell which
    // field changed.
    [[nodiscard]] bool Recorded() const { return m_operation->FindRecord(m_material) != nullptr; }

    // Writes the material and reads it back as a file of the given class version.
    CMaterial* RoundTrip(int version)
    {
        // Written with the current writer, then read with CEntity pinned at 3 and CMaterial at the
        // given version, so the reader takes that version's branch. The caller owns the result and
        // must Dispose it.
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(m_material); });
        const FileVersions versions({{"CEntity", 3}, {"CMaterial", version}});
        CMaterial* read = nullptr;
        Load(bytes, [&](CArchive& ar) { ArchiveReadMaterial(ar, read); });
        return read;
    }

    // Declared before the manager, so the environment is built first and destroyed last.
    TestEnvironment m_environment;
    std::unique_ptr<CUndoManager> m_manager;
    CMaterial* m_material = nullptr;
    CUndoOperation* m_operation = nullptr;
};

}  // namespace


TEST_F(MaterialTest, ATransparencyWithinTheToleranceChangesAndRecordsNothing)
{
    // The starting transparency here is 0.5. A step of 0.0009 is ignored: the value stays 0.5 and
    // nothing is recorded. A step of 0.001 counts as a change, so the cut-off lies between those
    // two.
    m_material->SetTransparency(0.5009);
    EXPECT_DOUBLE_EQ(m_material->GetTransparency(), 0.5);
    EXPECT_FALSE(Recorded());
    m_material->SetTransparency(0.501);
    EXPECT_DOUBLE_EQ(m_material->GetTransparency(), 0.501);
    EXPECT_TRUE(Recorded());
}

TEST_F(MaterialTest, SettersRecordOnlyRealChanges)
{
    // Each of these four calls sets a value the new material already holds, so none of them
    // records.
    m_material->SetName("<auto>");
    m_material->SetSecondName("");
    m_material->SetColor(CColor());
    m_material->SetKind(kMaterialColor);
    EXPECT_FALSE(Recorded());
    // The first real change saves a copy of the material into the operation.
    m_material->SetSecondName("Oak");
    EXPECT_TRUE(Recorded());
    EXPECT_TRUE(m_operation->FindRecord(m_material)->HasSavedCopy());
    // Second names compare without regard to case: "OAK" after "Oak" changes nothing and keeps
    // "Oak".
    m_material->SetSecondName("OAK");
    EXPECT_EQ(m_material->GetSecondName(), CString("Oak"));
}

TEST_F(MaterialTest, TheUseCountNeverFallsBelowZero)
{
    // Removing a use at zero leaves the count at zero instead of going negative.
    m_material->RemoveUse(false);
    EXPECT_EQ(m_material->GetUseCount(), 0);
    // Two adds and one remove leave exactly one use, and at least one of these calls records.
    m_material->AddUse(true);
    m_material->AddUse(false);
    m_material->RemoveUse(false);
    EXPECT_EQ(m_material->GetUseCount(), 1);
    EXPECT_TRUE(Recorded());
}


TEST_F(MaterialTest, TheRecordRoundTripsEveryField)
{
    {
        // Every field is set under a suspender, so this setup leaves no record. Version 12 must
        // return all seven fields unchanged.
        const CUndoSuspender suspender;
        m_material->SetName("Brick");
        m_material->SetSecondName("red");
        m_material->SetColor(CColor(200, 50, 40, 255));
        m_material->SetTransparency(0.25);
        m_material->SetUseTransparency(true);
        m_material->SetHidden(true);
        m_material->SetAbsoluteHue(1);
    }
    CMaterial* read = RoundTrip(12);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), CString("Brick"));
    EXPECT_EQ(read->GetSecondName(), CString("red"));
    EXPECT_EQ(read->GetColorValue(), CColor(200, 50, 40, 255));
    EXPECT_DOUBLE_EQ(read->GetTransparency(), 0.25);
    EXPECT_TRUE(read->UsesTransparency());
    EXPECT_TRUE(read->IsHidden());
    EXPECT_EQ(read->GetAbsoluteHue(), 1);
    Dispose(read);
}

TEST_F(MaterialTest, AFlaggedMaterialIsReadOnlyBehindANonZeroNumber)
{
    // ArchiveReadFlaggedMaterial reads a 32-bit flag and, only if it is non-zero, a material; its
    // result says whether a material was read. The value 77 follows in both cases.
    for (const std::int32_t flag : {0, 1}) {
        const Bytes bytes = Store([&](CArchive& ar) {
            ar << flag;
            if (flag != 0) {
                ar.WriteObject(m_material);
            }
            ar << std::int32_t{77};
        });
        const FileVersions versions({{"CEntity", 3}, {"CMaterial", 12}});
        // read starts as m_material so the test can see whether the reader wrote to it. A clear
        // flag must leave it alone.
        CMaterial* read = m_material;
        bool found = false;
        std::int32_t after = 0;
        Load(bytes, [&](CArchive& ar) {
            found = ArchiveReadFlaggedMaterial(ar, read);
            ar >> after;
        });
        EXPECT_EQ(found, flag != 0);
        EXPECT_EQ(after, 77) << "the reader stops where the record's material ends";
        if (flag != 0) {
            // A set flag replaces the pointer with a newly read material.
            ASSERT_NE(read, m_material);
            EXPECT_NE(read, nullptr);
            Dispose(read);
        } else {
            EXPECT_EQ(read, m_material) << "a clear flag leaves the material as it is";
        }
    }
}

TEST_F(MaterialTest, AnOlderRecordDerivesTheTransparencySwitchFromTheValue)
{
    {
        const CUndoSuspender suspender;
        m_material->SetColor(CColor(1, 1, 1));
        // Version 11 stores no transparency switch; the reader derives it from the value. 0.0005
        // comes back switched off, and 0.2 further down comes back switched on.
        m_material->SetTransparency(0.0005);
    }
    CMaterial* faint = RoundTrip(11);
    EXPECT_FALSE(faint->UsesTransparency());
    Dispose(faint);

    {
        const CUndoSuspender suspender;
        m_material->SetTransparency(0.2);
    }
    CMaterial* clear = RoundTrip(11);
    EXPECT_TRUE(clear->UsesTransparency());
    Dispose(clear);
}

TEST_F(MaterialTest, AVersion8RecordWithoutTextureIsAPlainOpaqueColour)
{
    {
        const CUndoSuspender suspender;
        m_material->SetColor(CColor(1, 1, 1));
        // A version 8 read without a texture drops hue and transparency: hue 1 becomes 0, 0.7
        // becomes 0.0, and the kind is plain colour.
        m_material->SetAbsoluteHue(1);
        m_material->SetTransparency(0.7);
    }
    CMaterial* read = RoundTrip(8);
    EXPECT_EQ(read->GetKind(), kMaterialColor);
    EXPECT_EQ(read->GetAbsoluteHue(), 0);
    EXPECT_DOUBLE_EQ(read->GetTransparency(), 0.0);
    EXPECT_FALSE(read->UsesTransparency());
    Dispose(read);
}


TEST(MaterialNamesTest, TrailingDigitsAreStrippedAndTheAutomaticPrefixKept)
{
    // Only a final run of digits is removed. "Brick12" gives "Brick", an all-digit name becomes
    // empty, and "A1b" keeps its inner digit.
    EXPECT_EQ(StripTrailingDigits("Brick12"), CString("Brick"));
    EXPECT_EQ(StripTrailingDigits("123"), CString(""));
    EXPECT_EQ(StripTrailingDigits("A1b"), CString("A1b"));
    // A name starting with the automatic prefix is returned as it is.
    EXPECT_EQ(ExpandAutoNamePrefix("*3"), CString("*3"));
}

namespace {

// Keeps the picture beside its material, so a test can check the picture's use count after the
// material is gone.
struct TexturedMaterial
{
    CMaterial* material;
    CDib* picture;
};

// A coloured-texture material whose picture the test holds a use of as well.
TexturedMaterial MakeTexturedMaterial()
{
    const CUndoSuspender suspender;
    auto* material = new CMaterial;
    material->SetName("Oak");
    material->SetColor(CColor(90, 60, 30));
    auto* texture = new CTexture;
    CDib* picture = materialtest::MakePicture(2, 2);
    picture->AddUse();
    texture->SetImage(picture);
    texture->SetFileName("oak.png");
    texture->SetWidth(48.0);
    material->SetTexture(texture);
    material->SetKind(kMaterialColoredTexture);
    return {material, picture};
}

}  // namespace

TEST(MaterialTextureTest, ATexturedRecordRoundTripsAndWritesTheSameBytesInEveryFormat)
{
    TestEnvironment environment;
    const TexturedMaterial made = MakeTexturedMaterial();
    // Each save format must read back with the same fields, and writing the read copy again must
    // give the same bytes. Format 3000 files carry CEntity version 2.
    for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(made.material); }, format);
        CMaterial* read = nullptr;
        Bytes again;
        {
            const FileVersions versions({{"CEntity", format == kSaveFormat3000 ? 2 : 3},
                                         {"CMaterial", 12},
                                         {"CTexture", 4},
                                         {"CDib", 2}});
            Load(bytes, [&](CArchive& ar) { ArchiveReadMaterial(ar, read); });
            again = Store([&](CArchive& ar) { ar.WriteObject(read); }, format);
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetKind(), kMaterialColoredTexture);
        EXPECT_TRUE(read->IsTextured());
        ASSERT_NE(read->GetTexture(), nullptr);
        // The texture read back points to the material that read it as its parent.
        EXPECT_EQ(read->GetTexture()->GetParent(), read);
        EXPECT_EQ(read->GetTexture()->GetFileName(), CString("oak.png"));
        EXPECT_DOUBLE_EQ(read->GetTexture()->GetWidth(), 48.0);
        EXPECT_EQ(read->GetTexture()->GetImageWidth(), 2);
        EXPECT_EQ(read->GetColorValue(), CColor(90, 60, 30));
        EXPECT_EQ(again, bytes);
        Dispose(read);
    }
    Dispose(made.material);
    // Once the material is disposed, the test's own use is the last one left, so releasing it
    // reaches 0.
    EXPECT_EQ(made.picture->ReleaseUse(), 0);
}

TEST(MaterialTextureTest, AVersion8RecordTakesItsKindAndColourFromTheTexturePicture)
{
    TestEnvironment environment;
    CDib* picture = materialtest::MakePicture(1, 1);
    for (const bool withPicture : {true, false}) {
        SCOPED_TRACE(withPicture);
        // A version 8 record built by hand, its fields in the order the version 8 reader takes
        // them: a texture record with tint (7, 8, 9), then colour (200, 0, 0).
        const Bytes bytes = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ArchiveWriteString(ar, "Brick");
            ArchiveWriteBool(ar, true);
            materialtest::WriteTextureRecord(ar, 4, withPicture ? picture : nullptr, 12.0, 12.0, "brick.jpg",
                                             CColor(7, 8, 9));
            ArchiveWriteBool(ar, false);
            ar << CColor(200, 0, 0);
            ArchiveWriteString(ar, "");
        });
        auto* read = new CMaterial;
        {
            const FileVersions versions({{"CEntity", 3}, {"CMaterial", 8}, {"CTexture", 4}, {"CDib", 2}});
            Load(bytes, [&](CArchive& ar) { read->Serialize(ar); });
        }
        // With a picture, the kind is texture and the colour comes from the texture record.
        // Without one, the material falls back to a plain colour from the record's own value.
        EXPECT_EQ(read->GetKind(), withPicture ? kMaterialTexture : kMaterialColor);
        EXPECT_EQ(read->GetColorValue(), withPicture ? CColor(7, 8, 9) : CColor(200, 0, 0));
        EXPECT_EQ(read->GetAbsoluteHue(), 0);
        EXPECT_FALSE(read->UsesTransparency());
        EXPECT_EQ(read->IsPlainColor(), !withPicture);
        Dispose(read);
    }
    delete picture;
}

TEST(MaterialTextureTest, AnOldRecordNamesItsTextureAndASecondHolderIsRefused)
{
    TestEnvironment environment;
    CTexture texture;
    // The same texture object is written twice. The archive's second write of one object refers
    // back to the first, so both records name one texture.
    const Bytes bytes = Store([&](CArchive& ar) {
        for (int i = 0; i < 2; ++i) {
            ar.WriteObject(nullptr);
            ArchiveWriteString(ar, "Shared");
            ArchiveWriteBool(ar, true);
            ar.WriteObject(&texture);
            ar << std::int32_t{3};
        }
    });
    auto* first = new CMaterial;
    auto* second = new CMaterial;
    CTexture* named = nullptr;
    {
        const FileVersions versions({{"CEntity", 3}, {"CMaterial", 3}, {"CTexture", 4}});
        Load(bytes, [&](CArchive& ar) {
            first->Serialize(ar);
            named = first->GetTexture();
            try {
                // The second material receives a texture that the first already holds, and its
                // read must fail with badIndex.
                second->Serialize(ar);
                ADD_FAILURE() << "a texture with two materials was accepted";
            } catch (const CArchiveException& error) {
                EXPECT_EQ(error.m_cause, CArchiveException::badIndex);
            }
        });
    }
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetParent(), first);
    // The version 3 record stores the use count, here 3, after the texture.
    EXPECT_EQ(first->GetUseCount(), 3);
    // The archive made the texture: the material does not delete it with itself.
    delete first;
    delete second;
    delete named;
}

TEST(MaterialTextureTest, TheViewColourIsOpaqueAtTransparencyZero)
{
    // Once the colour path took the transparency itself as the alpha, so that an
    // opaque material drew invisible.
    TestEnvironment environment;
    const CUndoSuspender suspender;
    CMaterial material;
    // With the switch on, the alpha follows 1 - transparency: 0.0 gives 255, and 0.75 gives 63,
    // which is 255 × 0.25 = 63.75 without its fraction. With the switch off, the colour comes back
    // whole.
    material.SetColor(CColor(10, 20, 30, 255));
    material.SetUseTransparency(true);
    material.SetTransparency(0.0);
    EXPECT_EQ(material.GetViewColor().GetAlphaByte(), 255);
    material.SetTransparency(0.75);
    EXPECT_EQ(material.GetViewColor().GetAlphaByte(), 63);
    material.SetUseTransparency(false);
    EXPECT_EQ(material.GetViewColor(), CColor(10, 20, 30, 255));
}

TEST(MaterialTextureTest, AMaterialDeletedBeforeItsEraseTakesItsTextureAlongButACopyDoesNot)
{
    TestEnvironment environment;
    const TexturedMaterial made = MakeTexturedMaterial();
    // One use belongs to the test, the other to the texture.
    EXPECT_EQ(made.picture->GetUseCount(), 2);
    // Deleting a clone leaves the original's picture at two uses.
    delete made.material->Clone();
    EXPECT_EQ(made.picture->GetUseCount(), 2);
    // Deleting the original before any Erase releases its texture's use of the picture.
    delete made.material;
    EXPECT_EQ(made.picture->GetUseCount(), 1);
    EXPECT_EQ(made.picture->ReleaseUse(), 0);
}

TEST(MaterialTextureTest, KindsDecideBetweenTheColourAndTheTexture)
{
    TestEnvironment environment;
    const TexturedMaterial made = MakeTexturedMaterial();
    CMaterial& material = *made.material;
    const CUndoSuspender suspender;
    // As a coloured texture, the material's colour tints the texture, and GetColor returns that
    // tint.
    EXPECT_EQ(material.GetTexture()->GetTint(), CColor(90, 60, 30));
    EXPECT_EQ(material.GetColor(), CColor(90, 60, 30)) << "a tinted texture averages to its tint";
    // As a plain texture, the tint is cleared to a default colour and GetColor is the picture's
    // average.
    material.SetKind(kMaterialTexture);
    EXPECT_EQ(material.GetTexture()->GetTint(), CColor());
    EXPECT_EQ(material.GetColor(), made.picture->GetAverageColor());
    EXPECT_TRUE(material.IsOpaque());
    // As a plain colour, the texture is dropped, and its use of the picture goes with it.
    material.SetKind(kMaterialColor);
    EXPECT_EQ(material.GetTexture(), nullptr);
    EXPECT_TRUE(material.IsPlainColor());
    EXPECT_EQ(made.picture->GetUseCount(), 1);
    Dispose(made.material);
    EXPECT_EQ(made.picture->ReleaseUse(), 0);
}

TEST(MaterialTextureTest, TheOldestRecordsDropTheirExtraWordAndKeepTheUseCount)
{
    TestEnvironment environment;
    struct Case
    {
        int version;
        std::int32_t useCount;
    };
    // Version 2 carries an extra flag and word that the reader skips. Versions up to 4 store a use
    // count, so version 5 reads as 0 uses.
    for (const Case& c : {Case{2, 4}, Case{5, 0}}) {
        SCOPED_TRACE(c.version);
        const Bytes bytes = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ArchiveWriteString(ar, "Old");
            if (c.version < 3) {
                ArchiveWriteBool(ar, true);
                ar << std::int32_t{99};
            }
            ArchiveWriteBool(ar, false);
            if (c.version <= 4) {
                ar << c.useCount;
            }
            // The sentinel shows the reader stopped at the record's end in both versions.
            ar << std::int32_t{0x5EED};
        });
        auto* read = new CMaterial;
        std::int32_t sentinel = 0;
        {
            const FileVersions versions({{"CEntity", 3}, {"CMaterial", c.version}});
            Load(bytes, [&](CArchive& ar) {
                read->Serialize(ar);
                ar >> sentinel;
            });
        }
        EXPECT_EQ(sentinel, 0x5EED);
        EXPECT_EQ(read->GetName(), CString("Old"));
        EXPECT_EQ(read->GetUseCount(), c.useCount);
        EXPECT_EQ(read->GetKind(), kMaterialColor);
        EXPECT_EQ(read->GetColorValue(), GetDefaultMaterialColor());
        Dispose(read);
    }
}

TEST(MaterialTextureTest, ATransparencyOutOfRangeIsReadAsOpaque)
{
    TestEnvironment environment;
    // 1.5, -0.2 and NaN are read as 0.0, an opaque material, while 1.0005 is kept as written.
    for (const double transparency : {1.5, -0.2, std::numeric_limits<double>::quiet_NaN(), 1.0005}) {
        SCOPED_TRACE(transparency);
        materialtest::MaterialFields fields;
        fields.transparency = transparency;
        fields.useTransparency = true;
        const Bytes bytes = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ArchiveWriteString(ar, fields.name);
            ArchiveWriteBool(ar, false);
            materialtest::WriteMaterialTail(ar, fields);
        });
        auto* read = new CMaterial;
        {
            const FileVersions versions({{"CEntity", 3}, {"CMaterial", 12}});
            Load(bytes, [&](CArchive& ar) { read->Serialize(ar); });
        }
        EXPECT_DOUBLE_EQ(read->GetTransparency(), transparency == 1.0005 ? 1.0005 : 0.0);
        Dispose(read);
    }
}

// A record that stops partway (in its picture, or between the texture's sizes) may still be
// kept, as a later reference names its layer: its save, read and saved again, is unchanged.
TEST(MaterialTextureTest, ARecordStoppingPartwaySavesWhatItsSaveReadsBack)
{
    TestEnvironment environment;
    const FileVersions versions({{"CEntity", 3}, {"CMaterial", 12}, {"CTexture", 4}, {"CDib", 2}});
    for (const bool inPicture : {true, false}) {
        // The record ends right after a NaN, either inside the picture or between the texture's
        // sizes, depending on inPicture.
        const Bytes cut = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ArchiveWriteString(ar, "Cut");
            ArchiveWriteBool(ar, true);
            ArchiveWriteBool(ar, inPicture);
            ar << std::numeric_limits<double>::quiet_NaN();
        });
        CMaterial* read[2] = {new CMaterial, new CMaterial};
        // The read throws, but read[0] keeps what it took before the cut and can still be saved.
        EXPECT_THROW(Load(cut, [&](CArchive& ar) { read[0]->Serialize(ar); }), CArchiveException);
        const Bytes saved = Store([&](CArchive& ar) { read[0]->Serialize(ar); });
        Load(saved, [&](CArchive& ar) { read[1]->Serialize(ar); });
        // A second load and save of that save must give the same bytes, so the cut record stays
        // stable.
        EXPECT_EQ(Store([&](CArchive& ar) { read[1]->Serialize(ar); }), saved) << inPicture;
        Dispose(read[0]);
        Dispose(read[1]);
    }
}
