/*
 * Tests that whole model files round-trip through reading and writing. They cover each save
 * format, hand-built files for every era of version gates, and the preview and header reader. They
 * also cover files that are foreign, too new, cut short or self-nesting, the limits on nesting and
 * drawing budget, numbers that are not finite, and damaged root-list entries. Helpers in the
 * unnamed namespaces either build byte streams (WriteHandBuilt, WriteSquare,
 * BuildModelOfDistinctNumbers) or inspect what a read left (DescribeEntities, ExpectEmpty,
 * ArchiveCauseOfRead). Several tests read many files into one model in turn, so each read must
 * clear what the previous read left, including the global loaded version map that TearDown checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "annotations/constructionline.h"
#include "annotations/dimensionlinear.h"
#include "annotations/dimensionradial.h"
#include "annotations/dimensionstyle.h"
#include "annotations/polyline3d.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "annotations/watermark.h"
#include "document/componentbehavior.h"
#include "document/entitycopier.h"
#include "document/facetexturecoords.h"
#include "document/fontmanager.h"
#include "document/layer.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/modelpages.h"
#include "document/pagelist.h"
#include "document/optionsmanager.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/tarnwickpage.h"
#include "foundation/typedvalue.h"
#include "model/attributecontainer.h"
#include "model/attributenamed.h"
#include "model/curveregistry.h"
#include "model/edgeuse.h"
#include "model/enumedgeuse.h"
#include "model/loop.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/memfile.h"
#include "platform/quitrequest.h"
#include "samplegen/gridmodel.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/placementmodels.h"
#include "samplegen/stressmodels.h"
#include "tests/document/modelfiletestsupport.h"

using modelfiletest::Bytes;
using modelfiletest::OwnedModel;
using modelfiletest::ReadSaying;

namespace {

// SetUp registers the model classes so the archive can create objects by name. TearDown fails any
// test that leaves a loaded version map behind, because a read sets that map globally and must
// clear it however it ends.
class ModelFileTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }
    void TearDown() override { EXPECT_EQ(GetLoadedVersionMap(), nullptr); }

    entitytest::QuietSettings m_settings;
    // Each test starts with no current model; code that builds entities opens its own
    // CurrentModelScope over the model it builds.
    CurrentModelScope m_scope{nullptr};
};

// What a hand-built file holds beyond the gates its two versions open.
struct HandBuiltFile
{
    // Its build number is what every file-version gate below compares against; 5.0.232 gives
    // 5000232, as the preview test checks, so 0.1.199 gives 1199.
    CVersionInfo version;
    // Written as the CTarnwickModel entry of the version map; it drives every model-version gate
    // (mv) in WriteHandBuilt.
    int modelVersion = 12;
    // When set, a default-constructed CDib is written as the preview; the preview test reads such
    // a file as a picture that cannot be shown.
    bool emptyPreview = false;
    // Serialized only when the build number is at least 1054 and the model version is below 3, so
    // it must be non-null for such eras; the caller keeps and erases it.
    CMaterialManager* oldMaterials = nullptr;
    // The font manager lists none of the fonts the styles name.
    bool emptyFontList = false;
};

// Writes the top-level record field by field under the gates of the file version and
// the model version; the embedded records come from a fresh model's members.
Bytes WriteHandBuilt(const HandBuiltFile& layout)
{
    // Only supplies default records (behaviour, options, root, pages, styles) to write; none of
    // its entities are checked afterwards.
    OwnedModel source;
    const int fv = layout.version.GetBuildNumber();
    const int mv = layout.modelVersion;
    // The map names only the model class, so the reader takes mv from it as the model version.
    CVersionMap map = modelfiletest::MapWith({{"CTarnwickModel", mv}});
    CDib emptyPicture;
    // A stack vertex that is only written, never added to a model, so nothing else frees it.
    CVertex vertex(CPoint3d(1, 2, 3));
    return settingstest::Store([&](CArchive& ar) {
        ArchiveWriteString(ar, CString("Tarnwick Model"));
        CVersionInfo(layout.version).Serialize(ar);
        // The string after the identifier is not the description: the frame test expects the
        // writer to leave it empty, and the description comes later behind gate 1059.
        if (fv >= 1046) {
            GUID id{};
            CreateGuid(id);
            SerializeGuid(id, ar);
            ArchiveWriteString(ar, CString("dropped"));
        }
        // A zero time stamp; ReadAllOf only needs the bytes to line up.
        ar << LONGLONG{0};
        // Before build 1022 there is no map, so the file carries no model version; the era test
        // then builds the layout as model version 0.
        if (fv >= 1022) {
            ar.WriteObject(&map);
        }
        if (mv >= 7) {
            // The writer puts 1 and 1200 in these two words, as the frame test shows; 5 and 6
            // prove the reader takes any values there.
            ar << std::int32_t{5} << std::int32_t{6};
        }
        if (mv >= 4) {
            // Without a preview (below model version 4), the header reader answers
            // kHeaderNoPreview, as the era-0.1.100, version-3 file in the preview test shows.
            ar.WriteObject(layout.emptyPreview ? &emptyPicture : nullptr);
            ArchiveWriteBool(ar, true);
        }
        if (fv >= 1055) {
            source->GetComponentBehavior()->Serialize(ar);
        }
        if (fv >= 1059) {
            ArchiveWriteString(ar, CString("Hand-built"));
        }
        CCamera camera;
        // Every era is checked for this eye, which proves both the old in-place form and the
        // object form are read.
        camera.SetView(CPoint3d(1, 2, 3), CPoint3d(0, 0, 0), CVector3d(0, 0, 1), 1.0, 1000.0, true, 30.0, 133.0);
        // Up to model version 10 the camera is written in place; later as an object. This matches
        // the oldest save format, the only one that does not name CCamera.
        if (mv <= 10) {
            camera.WriteOldForm(ar);
        } else {
            ar.WriteObject(&camera);
        }
        if (fv >= 1023) {
            source->GetRenderingOptions()->Serialize(ar);
        }
        // The dropped top-level vertices: with a map, one vertex named twice, the second
        // time through the long tag form (0x7FFF and a 32-bit index).
        if (fv >= 1022) {
            // The first WriteObject gives the vertex a new-object tag and a stored index; the
            // second entry refers back to it through that index, so the reader must resolve a
            // reference it has already read.
            ar << std::int32_t{2};
            ar.WriteObject(&vertex);
            ar << WORD{0x7FFF} << static_cast<std::uint32_t>(ar.GetStoredIndex(&vertex));
        } else {
            // Files without a map hold a one-entry list whose entry is null.
            ar << std::int32_t{1};
            ar.WriteObject(nullptr);
        }
        // Model version 0 has two null objects where later versions put the root component.
        if (mv == 0) {
            ar << std::int32_t{2};
            ar.WriteObject(nullptr);
            ar.WriteObject(nullptr);
        } else {
            source->GetRootComponent()->Serialize(ar);
        }
        if (mv >= 2) {
            source->GetShadowInfo()->Serialize(ar);
        }
        if (mv >= 12) {
            modelpages::WritePageList(ar, source->GetPageList());
        } else if (fv >= 1043) {
            ar << std::int32_t{1};
            ar.WriteObject(nullptr);
        }
        // Two strings that only files from build 1047 with a model version below 6 carry.
        if (fv >= 1047 && mv < 6) {
            ar << std::int32_t{2};
            ArchiveWriteString(ar, CString("one"));
            ArchiveWriteString(ar, CString("two"));
        }
        // The era test expects a material named "Old paint" in the read model exactly under this
        // gate, so the reader must take these materials into the model.
        if (fv >= 1054 && mv < 3) {
            layout.oldMaterials->Serialize(ar);
        }
        if (fv >= 1154) {
            source->GetDrawingAxes()->Serialize(ar);
        }
        if (fv >= 1199) {
            // Sixteen words holding their own indices; the era test reads reserved word 15 back as
            // 15 from build 1199 and as 0 before.
            for (std::int32_t i = 0; i < 16; ++i) {
                ar << i;
            }
        }
        if (mv >= 5) {
            source->GetOptionsManager()->Serialize(ar);
        }
        if (mv >= 8) {
            source->GetDimensionStyle()->Serialize(ar);
        }
        if (mv >= 10) {
            source->GetTextStyle()->Serialize(ar);
        }
        if (mv >= 9) {
            CFontManager empty;
            (layout.emptyFontList ? &empty : source->GetFontManager())->Serialize(ar);
        }
    });
}

// Reads the whole file; every byte must be used.
void ReadAllOf(CTarnwickModel& model, const Bytes& bytes)
{
    // The memory file serves the bytes in place; the archive reads them through its own buffer.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    model.Serialize(ar);
    // A reader that stops early, or one that reads fields its gates should skip, leaves a nonzero
    // count here or throws.
    EXPECT_EQ(ar.GetRemainingBytes(), 0u);
}

// What a read made, in the order of the root's list and then of each definition's: each
// entity's class, its id counted from the first one's (ids go out as objects are made),
// its material's and layer's names, and the points it stands on.
std::vector<std::string> DescribeEntities(const CTarnwickModel& model)
{
    // The root's list comes first, then each definition's list in the definition list's order, so
    // two reads of one file give lines in the same order.
    std::vector<const CComponent*> components{model.GetRootComponent()};
    for (const CComponentDefinition* definition : model.GetDefinitionList()->GetDefinitions()) {
        components.push_back(definition);
    }
    std::vector<std::string> described;
    // Ids are made relative to the first entity described, so two reads in one process compare
    // equal although ids keep rising from object to object.
    std::int32_t firstId = 0;
    for (const CComponent* component : components) {
        for (const CDrawingElement* entity : component->GetEntityList()) {
            if (described.empty()) {
                firstId = entity->GetId();
            }
            std::vector<CPoint3d> points;
            // An edge gives its two endpoints and a face the points of its outer loop; other
            // classes give no points.
            if (const auto* edge = dynamic_cast<const CEdge*>(entity)) {
                points = {edge->GetStartVertex()->GetPosition(), edge->GetEndVertex()->GetPosition()};
            } else if (const auto* face = dynamic_cast<const CFace*>(entity)) {
                face->GetOuterLoop()->GetPoints(points, nullptr);
            }
            // One line per entity: class name, relative id, material name or "-", and the layer's
            // display name, followed by the points.
            std::string text = std::string(entity->GetRuntimeClass()->m_lpszClassName) + " " +
                               std::to_string(entity->GetId() - firstId) + " " +
                               (entity->GetMaterial() != nullptr ? entity->GetMaterial()->GetName().ToUtf8() : "-") +
                               " " + CLayer::GetDisplayName(entity->GetLayer()).ToUtf8();
            for (const CPoint3d& point : points) {
                text += " " + std::to_string(point.x) + "," + std::to_string(point.y) + "," + std::to_string(point.z);
            }
            described.push_back(std::move(text));
        }
    }
    return described;
}

bool HoldsMaterialNamed(CTarnwickModel& model, const char* name)
{
    for (const CMaterial* material : model.GetMaterialManager()->GetMaterials()) {
        // Compares names exactly and stops at the first match.
        if (material->GetName() == CString(name)) {
            return true;
        }
    }
    return false;
}

// The model holds nothing a file could have brought.
void ExpectEmpty(CTarnwickModel& model)
{
    EXPECT_EQ(model.GetRootComponent()->GetCount(), 0);
    EXPECT_EQ(model.GetDefinitionList()->GetCount(), 0);
    // A model with nothing read still holds one layer, so a count of 1 means no layer came from
    // the file.
    EXPECT_EQ(model.GetLayerManager()->GetCount(), 1);
    EXPECT_EQ(model.GetMaterialManager()->GetCount(), 0);
    EXPECT_EQ(model.GetPreviewImage(), nullptr);
    EXPECT_TRUE(model.GetDescription().IsEmpty());
    EXPECT_TRUE(IsNullGuid(model.GetModelId()));
    // Both of these are process-wide; a read that ends badly must leave neither a loaded map nor
    // curve registry entries behind.
    EXPECT_EQ(GetLoadedVersionMap(), nullptr);
    EXPECT_EQ(CCurveRegistry::GetEntryCount(), 0);
}

// Returns the archive exception's cause, or -1 when the read finished without one; tests use a
// value of 0 or more to mean the read threw. Exceptions of other types pass through.
int ArchiveCauseOfRead(CTarnwickModel& model, const Bytes& bytes)
{
    try {
        modelfiletest::ReadModel(model, bytes);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

}  // namespace

TEST_F(ModelFileTest, AModelWrittenReadAndWrittenAgainGivesTheSameBytesInEverySaveFormat)
{
    // Each format rebuilds the sample, writes it, reads it into a fresh model and writes that
    // again; the two writes must match byte for byte apart from the stamp.
    for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        OwnedModel built;
        modelfiletest::BuildSampleModel(*built);
        const Bytes first = modelfiletest::WriteModel(*built, format);

        OwnedModel read;
        modelfiletest::ReadModel(*read, first);
        // The read has to put back the global state it changes: no current model, and change
        // recording on again.
        EXPECT_EQ(GetCurrentModel(), nullptr);
        EXPECT_TRUE(IsRecordingChanges());
        EXPECT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
        EXPECT_EQ(read->GetDescription(), CString("A small sample"));
        EXPECT_EQ(GuidToString(read->GetModelId()), GuidToString(built->GetModelId()));
        EXPECT_EQ(read->GetRootComponent()->GetCount(), built->GetRootComponent()->GetCount());
        EXPECT_EQ(read->GetDefinitionList()->GetCount(), 1);
        ASSERT_NE(read->GetPreviewImage(), nullptr);
        EXPECT_TRUE(read->GetPreviewImage()->HasImage());
        // A preview read from the file is kept rather than redrawn on the next save.
        EXPECT_FALSE(read->IsRedefineThumbnailOnSave());
        EXPECT_TRUE(read->GetCamera().GetEye() == CPoint3d(10, 20, 30));
        EXPECT_EQ(read->GetPageList()->GetCount(), 2);
        EXPECT_EQ(read->GetPageList()->GetSelectedPage(), read->GetPageList()->GetPage(0));

        const Bytes second = modelfiletest::WriteModel(*read, format);
        // The stamp is cut out because each write stamps its own time; -1 means no differing byte.
        EXPECT_EQ(modelfiletest::FirstDifference(modelfiletest::WithoutStamp(first, format),
                                                modelfiletest::WithoutStamp(second, format)),
                  -1);
        // Only the oldest format keeps the camera in place rather than as an object.
        EXPECT_EQ(modelfiletest::NamesClass(first, "CCamera"), format != kSaveFormat3000);
    }
}

// Texts' points and a relationship's ends that named an attribute or its container once
// made a save in format 3000, which holds no attributes, that could not be read back. Every
// format reads back whole; a point or an end stands on no attribute or container when read.
TEST_F(ModelFileTest, EachSaveFormatReadsBackWholeWhereTextsAndRelationshipsNameAttributes)
{
    for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        OwnedModel built;
        modelfiletest::BuildSampleModel(*built);
        {
            const CurrentModelScope scope(&*built);
            const CUndoSuspender suspender;
            CComponent& root = *built->GetRootComponent();
            // The fifth entity of the sample root; both texts and both relationships below refer
            // to it, its attribute container or the attribute.
            CDrawingElement* face = root.GetEntityList()[4];
            auto* attribute = new CAttributeNamed;
            // Makes the container that holds the new attribute; the next line fetches it so it can
            // be named.
            face->GetOrCreateAttributeContainer(attribute);
            CAttributeContainer* container = face->GetAttributeContainer();
            // One free-point text is anchored on the container and one on the attribute, so each
            // kind of attribute reference is written once.
            for (CEntity* named : std::initializer_list<CEntity*>{container, attribute}) {
                CModelPointRef anchor;
                anchor.Set(CModelPointRef::kFreePoint, CPoint3d(), named, {}, nullptr, {});
                auto* text = new CText;
                text->SetAnchor(anchor, true);
                root.Add(text);
            }
            // Each relationship has the face at one end and an attribute object at the other, in
            // both orders.
            root.GetRelationshipMap()->AddRelationship(new CRelationship(container, face));
            root.GetRelationshipMap()->AddRelationship(new CRelationship(face, attribute));
        }
        OwnedModel read;
        // ReadAllOf also checks that every byte is used, so the references to attribute objects
        // must be read as far as they were written.
        ASSERT_NO_THROW(ReadAllOf(*read, modelfiletest::WriteModel(*built, format)));
        ASSERT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
        const CComponent& root = *read->GetRootComponent();
        ASSERT_EQ(root.GetCount(), built->GetRootComponent()->GetCount());
        ASSERT_EQ(root.GetRelationshipMap()->GetCount(), 2);
        std::vector<const CEntity*> named;
        for (const CDrawingElement* element : root.GetEntityList()) {
            if (const auto* text = dynamic_cast<const CText*>(element)) {
                named.push_back(text->GetAnchor().GetFirstEntity());
            }
        }
        for (int i = 0; i < 2; ++i) {
            const auto* relationship = static_cast<const CRelationship*>(root.GetRelationshipMap()->GetAt(i));
            named.push_back(relationship->GetFirst());
            named.push_back(relationship->GetSecond());
        }
        const CDrawingElement* face = root.GetEntityList()[4];
        // Only format 3000 drops the container, because that format holds no attributes.
        EXPECT_EQ(face->GetAttributeContainer() != nullptr, format != kSaveFormat3000);
        // Expected order: the two texts' anchors come first, both null; then the first
        // relationship gives null and the face (container, face); the second gives the face and
        // null (face, attribute). Attribute objects are read back as no entity in every format.
        EXPECT_EQ(named, (std::vector<const CEntity*>{nullptr, nullptr, nullptr, face, face, nullptr}));
    }
}

TEST_F(ModelFileTest, TheFrameCarriesTheWritersVersionTheFormatsMapAndTheFixedWords)
{
    const struct
    {
        int format;
        const char* version;
        CVersionMap* (*map)();
    } cases[] = {{kSaveFormat5000, "5.0.232", GetVersionMapCurrent},
                 {kSaveFormat4000, "4.0.1", GetVersionMapPrevious},
                 {kSaveFormat3000, "3.0.1", GetVersionMapOldest}};
    // Each case writes an empty model in its format and reads the frame field by field, in the
    // order WriteHandBuilt writes them for the newest eras.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        OwnedModel model;
        const Bytes bytes = modelfiletest::WriteModel(*model, c.format);
        // Writing sets the model's version info to the format's writer version.
        EXPECT_EQ(model->GetVersionInfo().GetText(), CString(c.version));
        EXPECT_FALSE(IsNullGuid(model->GetModelId()));
        settingstest::ReadAll(bytes.size() > 0 ? bytes : bytes, {}, [&](CArchive& ar) {
            EXPECT_EQ(ArchiveReadString(ar), CString("Tarnwick Model"));
            CVersionInfo version;
            version.Serialize(ar);
            EXPECT_EQ(version.GetText(), CString(c.version));
            GUID id{};
            SerializeGuid(id, ar);
            EXPECT_EQ(GuidToString(id), GuidToString(model->GetModelId()));
            EXPECT_TRUE(ArchiveReadString(ar).IsEmpty());
            LONGLONG stamp = 0;
            ar >> stamp;
            EXPECT_GT(stamp, 1600000000);
            CVersionMap* map = nullptr;
            ReadVersionMapObject(ar, map);
            ASSERT_NE(map, nullptr);
            // The map in the file must equal the format's own map entry for entry.
            EXPECT_EQ(map->GetEntries(), c.map()->GetEntries());
            delete map;
            std::int32_t a = 0;
            std::int32_t b = 0;
            ar >> a >> b;
            // The fixed pair of words after the map; a hand-built file may hold others there.
            EXPECT_EQ(a, 1);
            EXPECT_EQ(b, 1200);
            // The remaining bytes are drained one at a time so the load ends with nothing unread.
            ar.Flush();
            // The rest is not this test's concern.
            while (ar.GetRemainingBytes() > 0) {
                BYTE skip = 0;
                ar >> skip;
            }
        });
    }
}

TEST_F(ModelFileTest, EachFormatsMapListsItsClassesInByteOrderThenTheEndMarker)
{
    int count = 0;
    const ClassVersionRow* rows = GetClassVersionTable(&count);
    // 51 table rows; the oldest format lists only 45 of them, because a negative entry in a column
    // keeps that class out of that format's map.
    ASSERT_EQ(count, 51);
    const struct
    {
        void (*write)(CArchive&);
        int ClassVersionRow::*column;
        int entries;
    } cases[] = {{WriteVersionMapCurrent, &ClassVersionRow::current, 51},
                 {WriteVersionMapPrevious, &ClassVersionRow::previous, 51},
                 {WriteVersionMapOldest, &ClassVersionRow::oldest, 45}};
    // Byte-wise order of the names, not the table's.
    std::vector<ClassVersionRow> sorted(rows, rows + count);
    std::sort(sorted.begin(), sorted.end(),
              [](const ClassVersionRow& a, const ClassVersionRow& b) { return std::string(a.name) < b.name; });
    for (const auto& c : cases) {
        const Bytes expected = settingstest::Store([&](CArchive& ar) {
            // The map class is written by hand as a new-class tag: 0xFFFF, schema 0, then the
            // name's length of 11 and its 11 bytes, as a CArchive class tag takes them.
            ar << WORD{0xFFFF} << WORD{0} << WORD{11};
            ar.Write("CVersionMap", 11);
            int written = 0;
            for (const ClassVersionRow& row : sorted) {
                // A negative version means the class is not in this format's map; each other row
                // adds its name and version.
                if (row.*c.column >= 0) {
                    ArchiveWriteString(ar, CString(row.name));
                    ar << static_cast<std::int32_t>(row.*c.column);
                    ++written;
                }
            }
            EXPECT_EQ(written, c.entries);
            // The list ends with a marker name and a zero version.
            ArchiveWriteString(ar, CString("End-Of-Version-Map"));
            ar << std::int32_t{0};
        });
        // The writer's bytes must equal the hand-built map exactly, so its order and end marker
        // cannot change without this failing.
        EXPECT_EQ(modelfiletest::FirstDifference(settingstest::Store(c.write), expected), -1);
    }
    EXPECT_STREQ(sorted.front().name, "CArcCurve");
    EXPECT_STREQ(sorted.back().name, "CWatermark");
}

TEST_F(ModelFileTest, AFileStartingWithTheOldMagicReadsAndIsWrittenBackWithTheNewOne)
{
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    // The size of the magic as an archived string, so exactly the magic is cut from the front of
    // the file.
    const std::size_t magicSize =
        settingstest::Store([](CArchive& ar) { ArchiveWriteString(ar, CString("Tarnwick Model")); }).size();
    Bytes old = settingstest::Store([](CArchive& ar) { ArchiveWriteString(ar, CString("eTarnis page")); });
    // The old magic is followed by the rest of a current file, so only the magic differs.
    old.insert(old.end(), file.begin() + static_cast<std::ptrdiff_t>(magicSize), file.end());

    OwnedModel read;
    ReadAllOf(*read, old);
    EXPECT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
    const Bytes again = modelfiletest::WriteModel(*read, kSaveFormat5000);
    // Saving the read model gives back the file with the current magic, apart from the stamp.
    EXPECT_EQ(modelfiletest::FirstDifference(modelfiletest::WithoutStamp(again, kSaveFormat5000),
                                            modelfiletest::WithoutStamp(file, kSaveFormat5000)),
              -1);
}

TEST_F(ModelFileTest, AForeignFileEndsWithStatusOneAndLeavesTheModelAsItWas)
{
    OwnedModel model;
    // The description shows whether the read touched the model.
    model->SetDescription(CString("kept"));
    const Bytes foreign = settingstest::Store([](CArchive& ar) {
        ArchiveWriteString(ar, CString("Some other file"));
        ar << std::int32_t{42};
    });
    // A foreign file does not throw; the read reports it through the load status.
    modelfiletest::ReadModel(*model, foreign);
    EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadNotAModel);
    EXPECT_EQ(model->GetDescription(), CString("kept"));
    // Pins faults: a text file read as a string's length ran off its end and was reported
    // as a damaged archive; an empty file, or a lone header length, opened as an empty model.
    for (const std::string text :
         {"Hello, this is a plain text file named like a model.\n", "hello, short\n", "", "\x0e"}) {
        modelfiletest::ReadModel(*model, Bytes(text.begin(), text.end()));
        EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadNotAModel) << text;
    }
}

TEST_F(ModelFileTest, AFileForANewerProgramEndsWithStatusTwoKeepingOnlyItsVersionAndIdentifier)
{
    const std::pair<const char*, int> tooNew[] = {
        {"CTarnwickModel", 13}, {"CSomethingNewer", 1}, {"CFace", -1}, {"CETarnisDoc", 13}};
    for (const auto& [name, version] : tooNew) {
        SCOPED_TRACE(name);
        CVersionMap map = modelfiletest::MapWith({{name, version}});
        GUID id{};
        CreateGuid(id);
        const Bytes file = settingstest::Store([&](CArchive& ar) {
            ArchiveWriteString(ar, CString("Tarnwick Model"));
            CVersionInfo(6, 1, 7).Serialize(ar);
            SerializeGuid(id, ar);
            ArchiveWriteString(ar, CString());
            ar << LONGLONG{0};
            ar.WriteObject(&map);
            // Nothing after the map is needed, because the read ends once the map is refused.
            ar << std::int32_t{-1};
        });
        OwnedModel model;
        model->SetDescription(CString("kept"));
        modelfiletest::ReadModel(*model, file);
        EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadNeedsNewerVersion);
        // The version and identifier from the frame are kept so a caller can report them, while
        // the description shows the rest of the model is left as it was.
        EXPECT_EQ(model->GetVersionInfo().GetText(), CString("6.1.7"));
        EXPECT_EQ(GuidToString(model->GetModelId()), GuidToString(id));
        EXPECT_EQ(model->GetDescription(), CString("kept"));
        // The refused map must not stay loaded.
        EXPECT_EQ(GetLoadedVersionMap(), nullptr);
    }
}

// Early files and each model version read exactly the fields their gates open.
TEST_F(ModelFileTest, HandBuiltFilesOfEveryEraReadExactlyTheFieldsTheirGatesOpen)
{
    const struct
    {
        CVersionInfo version;
        int modelVersion;
    } eras[] = {
        {CVersionInfo(0, 1, 20), 0},  {CVersionInfo(0, 1, 50), 1},  {CVersionInfo(0, 1, 100), 2},
        {CVersionInfo(0, 1, 150), 4}, {CVersionInfo(0, 1, 199), 6}, {CVersionInfo(3, 0, 1), 9},
        {CVersionInfo(3, 0, 1), 10},  {CVersionInfo(4, 0, 1), 11},  {CVersionInfo(4, 0, 1), 12},
    };
    for (const auto& era : eras) {
        SCOPED_TRACE(era.modelVersion);
        const int fv = era.version.GetBuildNumber();
        // A new manager is made for each era because it is erased after the write.
        auto* oldMaterials = new CMaterialManager;
        {
            const CUndoSuspender suspender;
            oldMaterials->AddMaterial(new CMaterial);
            oldMaterials->GetMaterials().front()->SetName(CString("Old paint"));
        }
        // Files before build 1022 have no map to carry a model version, so their layout is built
        // as version 0.
        HandBuiltFile layout{era.version, fv < 1022 ? 0 : era.modelVersion, false, oldMaterials};
        const Bytes file = WriteHandBuilt(layout);
        {
            const CUndoSuspender suspender;
            // The manager is erased without recording undo, in the same way it was filled.
            oldMaterials->Erase();
        }
        OwnedModel model;
        ReadAllOf(*model, file);
        EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
        // The description is read only from build 1059; earlier files leave it empty.
        EXPECT_EQ(model->GetDescription(), CString(fv >= 1059 ? "Hand-built" : ""));
        EXPECT_TRUE(model->GetCamera().GetEye() == CPoint3d(1, 2, 3));
        // Mirrors the write gate for old materials: the material must arrive exactly when the file
        // held it.
        EXPECT_EQ(HoldsMaterialNamed(*model, "Old paint"), fv >= 1054 && layout.modelVersion < 3);
        EXPECT_EQ(model->GetReservedWord(15), fv >= 1199 ? 15 : 0);
        // The model keeps the file's version as its own version info.
        EXPECT_EQ(model->GetVersionInfo().GetBuildNumber(), fv);
    }
}

TEST_F(ModelFileTest, ThePreviewReaderAnswersForGoodForeignTooNewOldAndUndecodableFiles)
{
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    const Bytes good = modelfiletest::WriteModel(*built, kSaveFormat5000);
    const Bytes foreign = settingstest::Store([](CArchive& ar) { ArchiveWriteString(ar, CString("Not a model")); });
    CVersionMap newer = modelfiletest::MapWith({{"CTarnwickModel", 13}});
    const Bytes tooNew = settingstest::Store([&](CArchive& ar) {
        ArchiveWriteString(ar, CString("Tarnwick Model"));
        // Build 1030 writes no identifier and the map follows the stamp, as WriteHandBuilt does
        // below build 1046; the map then asks for model version 13.
        CVersionInfo(0, 1, 30).Serialize(ar);
        ar << LONGLONG{0};
        ar.WriteObject(&newer);
    });
    // Model version 3 writes no preview object, while build 1100 still carries the description, so
    // the reader answers kHeaderNoPreview with the description.
    const Bytes old = WriteHandBuilt({CVersionInfo(0, 1, 100), 3, false, nullptr});
    // Writes an empty CDib as the preview, which the header reader refuses as a whole.
    const Bytes undecodable = WriteHandBuilt({CVersionInfo(4, 0, 1), 12, true, nullptr});
    const struct
    {
        const Bytes* bytes;
        int status;
        bool preview;
        const char* description;
    } cases[] = {{&good, kHeaderRead, true, "A small sample"},
                 {&foreign, kHeaderNotUsable, false, ""},
                 {&tooNew, kHeaderNotUsable, false, ""},
                 {&old, kHeaderNoPreview, false, "Hand-built"},
                 {&undecodable, kHeaderNotUsable, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        CDib* preview = nullptr;
        CString description;
        settingstest::Load(*c.bytes, [&](CArchive& ar) {
            // The header reader answers a status and fills the picture and the description only as
            // far as the file allows.
            EXPECT_EQ(ReadModelFileHeader(ar, preview, description), c.status);
        });
        EXPECT_EQ(preview != nullptr, c.preview);
        EXPECT_EQ(description, CString(c.description));
        EXPECT_EQ(GetLoadedVersionMap(), nullptr);
        // The caller owns a returned preview.
        delete preview;
    }
    // A full read drops the picture that cannot be shown in the same way.
    OwnedModel model;
    // The full read of the same file drops the picture but still loads the model.
    ReadAllOf(*model, undecodable);
    EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
    EXPECT_EQ(model->GetPreviewImage(), nullptr);
}

TEST_F(ModelFileTest, ThePreviewOfATruncatedOrMissingFileIsNullWithStatusFourOrOne)
{
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    const Bytes good = modelfiletest::WriteModel(*built, kSaveFormat5000);
    // The process id keeps this file apart from those of other test processes running at the same
    // time.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("glimra-preview-" + std::to_string(::getpid()) + ".twk");
    // Writes the first size bytes of the given file, replacing any earlier content.
    const auto writeFile = [&path](const Bytes& bytes, std::size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    };
    CDib* preview = nullptr;
    CString description;
    writeFile(good, good.size());
    EXPECT_EQ(ReadModelFilePreview(CString(path.string()), preview, description), kHeaderRead);
    EXPECT_NE(preview, nullptr);
    delete preview;
    // Every cut inside the header, down to the middle of the preview picture. A file that
    // ends before the header's text begins holds no model at all.
    for (std::size_t size = 1; size < 400; size += 7) {
        writeFile(good, size);
        preview = nullptr;
        const int status = ReadModelFilePreview(CString(path.string()), preview, description);
        // A single byte is too short to begin the magic, so the file is not a model at all rather
        // than a failed read.
        if (size == 1) {
            EXPECT_EQ(status, kHeaderNotUsable);
            continue;
        }
        // A cut may fall after everything the header reader needs, so success is accepted too; on
        // failure no picture may be handed back.
        EXPECT_TRUE(status == kHeaderReadFailed || status == kHeaderRead) << size;
        if (status == kHeaderReadFailed) {
            EXPECT_EQ(preview, nullptr);
        }
        delete preview;
        // Every cut must release the map the header read loaded.
        EXPECT_EQ(GetLoadedVersionMap(), nullptr);
    }
    std::filesystem::remove(path);
    // A missing file gives kHeaderCannotOpen and leaves the picture null.
    EXPECT_EQ(ReadModelFilePreview(CString(path.string()), preview, description), kHeaderCannotOpen);
    EXPECT_EQ(preview, nullptr);
}

TEST_F(ModelFileTest, APreviewEndedOrFailedLeavesTheFileVersionAndTheLoadedMapAsFound)
{
    // Once a preview of an older file left its version behind, and a later copy lost a
    // component behaviour's "shadows face sun" flag.
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    // Format 3000 writes an older file version than the current one, so reading its header changes
    // the global file version while it runs.
    const Bytes old = modelfiletest::WriteModel(*built, kSaveFormat3000);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("glimra-old-preview-" + std::to_string(::getpid()) + ".twk");
    CComponentBehavior behavior;
    behavior.SetAlwaysFacesCamera(true);
    behavior.SetShadowsFaceSun(true);
    // Sets the current file version to 5.0.232 for the rest of the test; the checks below expect
    // it back after each preview.
    const settingstest::FileVersionScope own(5, 0, 232);
    // The whole file, and one cut inside the time stamp, after the version was read.
    const std::pair<std::size_t, int> cases[] = {{old.size(), kHeaderRead}, {74, kHeaderReadFailed}};
    for (const auto& [size, status] : cases) {
        SCOPED_TRACE(size);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(old.data()), static_cast<std::streamsize>(size));
        }
        // A map installed by the caller before the preview must be the one installed after it,
        // whether the preview succeeds or fails.
        auto* loading = new CVersionMap(*GetVersionMapOldest());
        SetLoadedVersionMap(loading);
        CDib* preview = nullptr;
        CString description;
        EXPECT_EQ(ReadModelFilePreview(CString(path.string()), preview, description), status);
        delete preview;
        EXPECT_EQ(GetLoadedVersionMap(), loading);
        SetLoadedVersionMap(nullptr);
        EXPECT_EQ(GetFileVersionInfo().GetBuildNumber(), 5000232);
        CCopier copier;
        // The copier clones through the current state, so the behaviour's ShadowsFaceSun flag must
        // come through the copy unchanged.
        CEntity* copy = copier.CloneOne(&behavior);
        const auto* copied = dynamic_cast<CComponentBehavior*>(copy);
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(copied->ShadowsFaceSun());
        delete copy;
    }
    std::filesystem::remove(path);
}

// Every cut of a file raises the archive exception and leaves an empty model with no
// loaded map; run under a leak checker, nothing the read made is left behind.
TEST_F(ModelFileTest, AReadCutShortAnywhereFreesWhatItMadeAndLeavesAnEmptyModel)
{
    for (const int format : {kSaveFormat5000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        OwnedModel built;
        modelfiletest::BuildSampleModel(*built);
        const Bytes file = modelfiletest::WriteModel(*built, format);
        // One model takes every cut in turn, so each failed read must leave it empty and sound for
        // the next one.
        OwnedModel model;
        // Larger files step by 3 to bound the run time; smaller ones try every cut from 20 bytes
        // on.
        const std::size_t step = file.size() > 3000 ? 3 : 1;
        for (std::size_t size = 20; size < file.size(); size += step) {
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
            // A negative value means the cut read completed, which a cut file must not do.
            EXPECT_GE(ArchiveCauseOfRead(*model, cut), 0) << size;
            ExpectEmpty(*model);
        }
        // The model is still sound for a full read.
        modelfiletest::ReadModel(*model, file);
        EXPECT_EQ(modelfiletest::FirstDifference(
                      modelfiletest::WithoutStamp(modelfiletest::WriteModel(*model, format), format),
                      modelfiletest::WithoutStamp(file, format)),
                  -1);
    }
}

// A quit 3 s into a large read ended the program seconds later, spent taking the half-read
// model apart; where the process lets its memory go at its end the read leaves it.
TEST_F(ModelFileTest, AReadGivenUpForAQuitThatLeavesWorkLeavesTheModelAsFarAsItWasRead)
{
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    // A small archive buffer makes the file take many buffer fills, so the progress hook runs many
    // times.
    constexpr int kSmallBuffer = 512;
    int fills = 0;
    {
        OwnedModel counted;
        CMemFile bytes(file.data(), static_cast<UINT>(file.size()));
        CArchive ar(&bytes, CArchive::load, kSmallBuffer);
        // This counting read sets how many fills a full read takes, so the child below can quit on
        // the last fill.
        ar.SetProgressHook([&fills] { ++fills; });
        counted->Serialize(ar);
    }
    // More than two fills makes the last one fall after the read has already built entities.
    ASSERT_GT(fills, 2);
    // The child ends as the program does, without freeing the model or checking leaks.
    EXPECT_EXIT(
        {
            CQuitRequest::LeaveWorkAtQuit(true);
            auto* model = new CTarnwickModel;
            CMemFile bytes(file.data(), static_cast<UINT>(file.size()));
            CArchive ar(&bytes, CArchive::load, kSmallBuffer);
            int calls = 0;
            ar.SetProgressHook([&calls, fills] {
                if (++calls == fills) {
                    // A quit is requested, and the exception ends the read from inside the
                    // progress hook.
                    CQuitRequest::Request(SIGTERM);
                    throw CUserException();
                }
            });
            bool givenUp = false;
            try {
                model->Serialize(ar);
            } catch (const CUserException&) {
                givenUp = true;
            }
            const bool left = model->GetRootComponent()->GetCount() > 0 && GetLoadedVersionMap() == nullptr &&
                              CCurveRegistry::GetEntryCount() == 0;
            std::_Exit(givenUp && left ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(ModelFileTest, AFileWhoseComponentContainsItselfIsRefused)
{
    OwnedModel built;
    CComponentDefinition* definition = nullptr;
    CComponentInstance* inner = nullptr;
    {
        const CurrentModelScope scope(&*built);
        const CUndoSuspender suspender;
        definition = new CComponentDefinition;
        // The definition gets a square so it draws something apart from its own instance.
        modelfiletest::AddSquare(*definition, 1.0);
        built->GetDefinitionList()->AddDefinition(definition, false);
        auto* outer = new CComponentInstance;
        definition->AddInstance(outer);
        built->GetRootComponent()->Add(outer);
        inner = new CComponentInstance;
        definition->AddInstance(inner);
        // The definition now holds an instance of itself, a cycle the writer still writes.
        definition->Add(inner);
    }
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    {
        // The cycle is undone before the model goes, which could not erase it whole.
        const CurrentModelScope scope(&*built);
        const CUndoSuspender suspender;
        // The cycle is broken before the model is destroyed; see the comment above.
        definition->Remove(inner);
        inner->Erase();
    }
    OwnedModel model;
    // The reader refuses the cycle with the generic archive cause and leaves nothing behind.
    EXPECT_EQ(ArchiveCauseOfRead(*model, file), CArchiveException::genericException);
    ExpectEmpty(*model);
}

namespace {

// Instances nested the given number of levels below the root, a square at the bottom.
// The innermost definition is listed first, so the writer never nests its records.
void BuildNestedChain(CTarnwickModel& model, int levels)
{
    // Level 0 holds the square; each later definition holds one instance of the one before it, and
    // the root places one instance of the last. For 3 levels, the root holds an instance of D2, D2
    // one of D1, D1 one of D0, and D0 the square.
    const CurrentModelScope scope(&model);
    const CUndoSuspender suspender;
    CComponentDefinition* inner = nullptr;
    for (int level = 0; level < levels; ++level) {
        auto* definition = new CComponentDefinition;
        if (inner == nullptr) {
            modelfiletest::AddSquare(*definition, 1.0);
        } else {
            auto* instance = new CComponentInstance;
            inner->AddInstance(instance);
            definition->Add(instance);
        }
        // Definitions are added innermost first, which matches the writing order described above.
        model.GetDefinitionList()->AddDefinition(definition, false);
        inner = definition;
    }
    auto* top = new CComponentInstance;
    inner->AddInstance(top);
    model.GetRootComponent()->Add(top);
}

// The doubling model's definitions, which the root component does not place.
void BuildUnplacedDoublingModel(CTarnwickModel& model, int levels)
{
    SharedModelShape shape{DoublingCopies(levels)};
    // Setting the root's copy count to 0 keeps the definitions but places none of them, so nothing
    // is drawn.
    shape.copies[0] = 0;
    BuildSharedModel(model, shape);
}

// That many instances of one square in the root component, side by side or all in the
// same place.
void BuildSquares(CTarnwickModel& model, int count, bool stacked)
{
    BuildSharedModel(model, {{count}, 2, stacked});
}

void BuildSquaresSideBySide(CTarnwickModel& model, int count)
{
    BuildSquares(model, count, false);
}

void BuildSquaresStacked(CTarnwickModel& model, int count)
{
    BuildSquares(model, count, true);
}

}  // namespace

TEST_F(ModelFileTest, ModelsAreReadUpToTheNestingLimitAndTheDrawingBudgetAndRefusedBeyondWithTheirOwnReasons)
{
    // Regression: 41 definitions, each holding two of the next, once gave 2^40 paths for
    // the view to draw; a definition nothing placed, or many cheap placements, were
    // refused although they draw little; a refused file of many elements took minutes
    // to let go of. A model whose copies lie or are scaled past what the view holds says
    // so, not that it would draw too much.
    constexpr const char* kTooMuch = "the model would draw too much to show";
    constexpr const char* kTooFar =
        "parts of the model lie too far out or are scaled too far up or down for the view to show";
    const struct
    {
        void (*build)(CTarnwickModel&, int);
        int size;
        int definitions;
        const char* refusal;  // null: read
    } cases[] = {
        {BuildNestedChain, CComponent::kMaxNestingDepth - 1, CComponent::kMaxNestingDepth - 1, nullptr},
        {BuildNestedChain, 1000, 0, "the model nests too deep"},
        {BuildDoublingModel, 12, 12, nullptr},
        {BuildDoublingModel, 41, 0, kTooMuch},
        {BuildUnplacedDoublingModel, 41, 41, nullptr},
        {BuildSquaresSideBySide, 300'000, 1, nullptr},
        // They fill the view once each.
        {BuildSquaresStacked, 300'000, 0, kTooMuch},
        {[](CTarnwickModel& model, int) { BuildPlacedThroughModel(model, {{0.0}}); }, 0, 0, kTooFar},
        {[](CTarnwickModel& model, int) { BuildPlacedThroughModel(model, {{1e-19, 2e38}}); }, 0, 0, kTooFar},
        {[](CTarnwickModel& model, int) { BuildPlacedThroughModel(model, {{1.0, 2e38}}); }, 0, 0, kTooFar},
        {[](CTarnwickModel& model, int) { BuildPlacedThroughModel(model, {{1e155}}); }, 0, 0, kTooFar},
        // Shrunk to a speck along its path, grown and shrunk on the way.
        {[](CTarnwickModel& model, int) { BuildPlacedThroughModel(model, {{1e12}, {1e-12}, {1e-12}}); }, 0, 3,
         nullptr},
    };
    for (const auto& c : cases) {
        // The case index goes into the trace, since the cases have no names.
        SCOPED_TRACE(&c - cases);
        OwnedModel built;
        c.build(*built, c.size);
        const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
        OwnedModel model;
        if (c.refusal == nullptr) {
            EXPECT_NO_THROW(modelfiletest::ReadModel(*model, file));
            // A read file keeps all its definitions; a refused one keeps none.
            EXPECT_EQ(model->GetDefinitionList()->GetCount(), c.definitions);
            continue;
        }
        try {
            modelfiletest::ReadModel(*model, file);
            // Reached only when the read did not throw.
            ADD_FAILURE() << "read";
        } catch (const CArchiveException& e) {
            EXPECT_NE(e.GetErrorMessage().ToUtf8().find(c.refusal), std::string::npos);
        }
        // A refusal empties the model like any other failed read.
        ExpectEmpty(*model);
    }
}

TEST_F(ModelFileTest, EveryClassOfTheVersionTableAndTheVersionMapAreCreatableByName)
{
    int count = 0;
    const ClassVersionRow* rows = GetClassVersionTable(&count);
    // Every class the version table names must be found by name and have a create function,
    // because the archive creates each object it reads through its class's create function.
    for (int i = 0; i < count; ++i) {
        const CRuntimeClass* cls = CRuntimeClass::FromName(rows[i].name);
        ASSERT_NE(cls, nullptr) << rows[i].name;
        EXPECT_NE(cls->m_pfnCreateObject, nullptr) << rows[i].name;
    }
    const CRuntimeClass* map = CRuntimeClass::FromName("CVersionMap");
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->m_pfnCreateObject, nullptr);
}

TEST_F(ModelFileTest, AFileReadIntoAModelThatHoldsEntitiesReplacesThemWhole)
{
    OwnedModel built;
    modelfiletest::BuildSampleModel(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    OwnedModel model;
    // The second read goes into a model that already holds the first read's entities.
    modelfiletest::ReadModel(*model, file);
    modelfiletest::ReadModel(*model, file);
    EXPECT_EQ(model->GetRootComponent()->GetCount(), built->GetRootComponent()->GetCount());
    EXPECT_EQ(model->GetDefinitionList()->GetCount(), 1);
    // The model writes the file's bytes back exactly, so nothing from the first read is left after
    // the second.
    EXPECT_EQ(modelfiletest::FirstDifference(
                  modelfiletest::WithoutStamp(modelfiletest::WriteModel(*model, kSaveFormat5000), kSaveFormat5000),
                  modelfiletest::WithoutStamp(file, kSaveFormat5000)),
              -1);
}

TEST_F(ModelFileTest, AFontThatOnlyAStyleNamesJoinsTheModelsFontManager)
{
    HandBuiltFile layout{CVersionInfo(5, 0, 232), 12, false, nullptr};
    // The font manager is written empty, so the styles' fonts exist only in the style records.
    layout.emptyFontList = true;
    const Bytes file = WriteHandBuilt(layout);
    OwnedModel model;
    ReadAllOf(*model, file);
    EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
    CEntity* font = model->GetTextStyle()->PeekFont();
    ASSERT_NE(font, nullptr);
    // After the read, the fonts both styles use must be listed in the model's font manager.
    EXPECT_TRUE(model->GetFontManager()->Contains(font));
    EXPECT_TRUE(model->GetFontManager()->Contains(model->GetDimensionStyle()->PeekFont()));
}

TEST_F(ModelFileTest, AModelReadFromAFileGivesTheSameObjectsAsOneReadFromMemory)
{
    OwnedModel built;
    // A grid spans many of the archive's buffers, so the file is read in many pieces;
    // its faces take turns among three materials, their backs another.
    BuildGridModel(*built, 400);
    {
        const CurrentModelScope scope(&*built);
        const CUndoSuspender suspender;
        CMaterialManager& materials = *built->GetMaterialManager();
        CMaterial* const colours[] = {materials.FindOrCreateColorMaterial(CColor(10, 20, 30, 255)),
                                      materials.FindOrCreateColorMaterial(CColor(40, 50, 60, 255)),
                                      materials.FindOrCreateColorMaterial(CColor(70, 80, 90, 255))};
        int turn = 0;
        // Fronts cycle through all three colours and backs through two: the first face gets front
        // 0 and back 1, the second front 1 and back 0, the third front 2 and back 1.
        for (CDrawingElement* entity : built->GetRootComponent()->GetEntityList()) {
            if (auto* face = dynamic_cast<CFace*>(entity)) {
                face->SetMaterial(colours[turn++ % 3]);
                face->SetBackMaterial(colours[turn % 2]);
            }
        }
    }
    // The sample is added to the same model on top of the grid, so pages, a definition and a
    // preview are also read through the file.
    modelfiletest::BuildSampleModel(*built);
    const Bytes bytes = modelfiletest::WriteModel(*built, kSaveFormat5000);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("glimra-read-" + std::to_string(::getpid()) + ".twk");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    OwnedModel fromMemory;
    ReadAllOf(*fromMemory, bytes);
    OwnedModel fromFile;
    {
        // A file-backed archive refills its buffer from disk many times, whereas the memory read
        // serves the bytes in place.
        CFile file(CString(path.string()), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        fromFile->Serialize(ar);
        EXPECT_EQ(ar.GetRemainingBytes(), 0u);
        // The archive is closed before the file goes out of scope.
        ar.Close();
    }
    std::filesystem::remove(path);
    EXPECT_EQ(fromFile->GetLoadStatus(), CTarnwickModel::kLoadOk);
    const std::vector<std::string> read = DescribeEntities(*fromMemory);
    // The memory read must produce as many entities as were built; the file read must then match
    // it line for line.
    EXPECT_EQ(read.size(), DescribeEntities(*built).size());
    EXPECT_EQ(DescribeEntities(*fromFile), read);
    // Lists each material's name with its use count, so materials lost or counted twice on read
    // show up.
    const auto materialUses = [](const CTarnwickModel& model) {
        std::vector<std::pair<std::string, int>> uses;
        for (const CMaterial* material : model.GetMaterialManager()->GetMaterials()) {
            uses.emplace_back(material->GetName().ToUtf8(), material->GetUseCount());
        }
        return uses;
    };
    EXPECT_EQ(materialUses(*fromMemory), materialUses(*built));
    EXPECT_EQ(materialUses(*fromFile), materialUses(*built));
    EXPECT_EQ(fromFile->GetLayerManager()->GetCount(), built->GetLayerManager()->GetCount());
    EXPECT_EQ(fromFile->GetPageList()->GetCount(), 2);
}

// Whatever ends a read before the file does leaves a count of the bytes not read: data
// appended to a whole file, or a run of zeros inside the grid's entity list, which reads
// as null references and then as zero counts, empty strings and null references up to
// the end of the record. One model reads them all, so a count never outlives its file.
TEST_F(ModelFileTest, TheBytesAfterTheEndOfTheModelsRecordAreCounted)
{
    // Builds one model and returns its format 5000 bytes, so each file comes from its own model.
    const auto written = [](void (*build)(CTarnwickModel&)) {
        OwnedModel model;
        build(*model);
        return WriteModelBytes(*model, kSaveFormat5000);
    };
    const ModelBytes house = written([](CTarnwickModel& model) { BuildHouseModel(model); });
    const ModelBytes grid = written([](CTarnwickModel& model) { BuildGridModel(model, 200); });
    // The run goes in after the 130th face of the entity list.
    ASSERT_EQ(grid.size(), 30354u);
    ModelBytes appended = house;
    // 5000 bytes after a whole record are all reported unread.
    appended.insert(appended.end(), 5000, BYTE{0x5A});
    ModelBytes zeroRun = grid;
    zeroRun.insert(zeroRun.begin() + 19864, 2079, BYTE{0});
    const struct
    {
        const char* name;
        const ModelBytes& bytes;
        std::uint64_t unread;
        int faces;
    } rows[] = {{"house with bytes appended", appended, 5000, -1},
                {"whole house", house, 0, -1},
                {"grid with a zero run", zeroRun, 11799, 130},
                {"whole grid", grid, 0, 200}};
    // One model takes all rows, so a whole file read after a damaged one must reset the count to
    // 0.
    OwnedModel model;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReadModelBytes(row.bytes, *model);
        EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
        EXPECT_EQ(model->GetUnreadByteCount(), row.unread);
        // Rows with -1 leave the face count unchecked.
        if (row.faces >= 0) {
            const auto& entities = model->GetRootComponent()->GetEntityList();
            EXPECT_EQ(std::count_if(entities.begin(), entities.end(),
                                    [](const CDrawingElement* entity) { return dynamic_cast<const CFace*>(entity); }),
                      row.faces);
        }
    }
}

namespace {

// Named values of a kind the program never computes with: a point and a list.
void SetNamedPoint(CTarnwickModel& model, double x)
{
    orvell::utils::CTypedValue point;
    point.SetPoint(CPoint3d(x, 0, 0));
    // The point's x is the number later tests replace; SetValue reports whether the option was
    // stored.
    EXPECT_TRUE(model.GetOptionsManager()->SetValue(CString("NamedOptions"), CString("Glimra.Spot"), point));
}

void SetNamedList(CTarnwickModel& model, double first)
{
    orvell::utils::CTypedValue number;
    number.SetDouble(first);
    orvell::utils::CTypedValue text;
    text.SetString(CString("second"));
    orvell::utils::CTypedValue list;
    // A list of a number and a string; only the number is replaced later.
    list.SetArray({number, text});
    EXPECT_TRUE(model.GetOptionsManager()->SetValue(CString("NamedOptions"), CString("Glimra.List"), list));
}

// A model that holds each of the given numbers once, each in a different kind of place
// a coordinate, direction, length or angle is read from; pages and the model's own
// settings are set after the pages copied them, so that each number stays alone.
void BuildModelOfDistinctNumbers(CTarnwickModel& model)
{
    const CurrentModelScope scope(&model);
    const CUndoSuspender suspender;
    // Each page copies the model's settings here, before the distinct numbers are set, so the
    // pages hold none of them.
    for (const char* name : {"Front", "Back"}) {
        auto* page = new CViewPage(name, "", CViewPage::kAllProperties);
        model.GetPageList()->AddPage(page, -1);
        page->CopyFromModel(model, CViewPage::kAllProperties, false);
    }
    CComponent& root = *model.GetRootComponent();
    // Every number from 1001.25 on appears once in the file, so WithDoubleReplaced can find it and
    // change that place alone.
    root.Add(new CEdge(new CVertex(CPoint3d(1001.25, 0, 0)), new CVertex(CPoint3d(0, 0, 0)), false));
    const double z = 1002.25;  // the face's plane holds -z
    CVertex* corners[3] = {new CVertex(CPoint3d(0, 0, z)), new CVertex(CPoint3d(1, 0, z)),
                           new CVertex(CPoint3d(0, 1, z))};
    std::vector<CEdge*> edges;
    for (int i = 0; i < 3; ++i) {
        edges.push_back(new CEdge(corners[i], corners[(i + 1) % 3], false));
        root.Add(edges.back());
    }
    auto* face = new CFace(3, edges.data(), CPlane3d(CPoint3d(0, 0, z), CVector3d(0, 0, 1)));
    root.Add(face);
    auto* coords = new CFaceTextureCoords;
    Matrix3 shifted = Matrix3Identity();
    // Element 6 of the front matrix carries 1025.25, the "placement matrix in use" number.
    shifted[6] = 1025.25;
    coords->SetFrontMatrix(shifted);
    coords->SetFrontProjection(CVector3d(1028.25, 0, 0), false);  // kept, not used
    CTexturePlacement unused;
    unused.matrix[6] = 1029.25;  // no flags: not used
    coords->SetBackPlacement(unused);
    face->GetOrCreateAttributeContainer(coords);
    auto* definition = new CComponentDefinition;
    modelfiletest::AddSquare(*definition, 2.0);
    // The insertion point carries 1004.25, which the mending test expects the read to reset.
    definition->SetInsertionPoint(CPoint3d(1004.25, 0, 0), false);
    model.GetDefinitionList()->AddDefinition(definition, false);
    auto* instance = new CComponentInstance;
    definition->AddInstance(instance);
    CTransformation placement;
    placement.SetTranslation(CVector3d(1003.25, 0, 0));
    instance->SetTransform(placement);
    root.Add(instance);
    root.Add(new CConstructionPoint(CPoint3d(1005.25, 0, 0)));
    root.Add(new CConstructionLine(CBoundedLine3d(CPoint3d(1006.25, 0, 0), CPoint3d(1006.25, 0, 3))));
    root.Add(new CPolyline3d({CPoint3d(1007.25, 0, 0), CPoint3d(0, 0, 0)}));
    root.Add(new CSectionPlane(CPlane3d(CPoint3d(0, 0, 1008.25), CVector3d(0, 0, 1))));
    auto* text = new CText;
    text->SetAnchor(CModelPointRef(CPoint3d(1009.25, 0, 0)), false);
    text->SetLeaderKindValue(CText::kModelLeader);
    text->SetLeaderVector(1010.25, 0, 0);
    // 0.3125 and 0.6875 are the text's screen position, which the repair test expects to go back
    // to 0.5.
    text->SetScreenPosition(0.3125, 0.6875);
    // The text normal carries 1027.25, which the mending test expects to become (0, 0, 1).
    text->SetNormal(CVector3d(1027.25, 0, 1));
    root.Add(text);
    auto* linear = new CDimensionLinear;
    linear->SetPoints(CModelPointRef(CPoint3d(1011.25, 0, 0)), CModelPointRef(CPoint3d(0, 0, 0)));
    linear->SetOffset(1012.25);
    root.Add(linear);
    auto* radial = new CDimensionRadial;
    radial->SetLeader(0.8125, 1013.25);
    root.Add(radial);
    model.GetDrawingAxes()->SetAxes(CPoint3d(1014.25, 0, 0), CVector3d(1019.25, 0, 0), CVector3d(0, 1, 0),
                                    CVector3d(0, 0, 1));
    // The eye carries 1015.25 and the target 1020.25, and the field of view 37.25 is refused when
    // not finite.
    model.GetCamera().SetView(CPoint3d(1015.25, 0, 10), CPoint3d(0, 1020.25, 0), CVector3d(0, 1, 0), 1.0, 1000.0,
                              true, 37.25, 100.0);
    CCamera pageCamera = model.GetCamera();
    pageCamera.SetView(CPoint3d(1016.25, 0, 10), CPoint3d(0, 0, 0), CVector3d(0, 1, 0), 1.0, 1000.0, true, 35.0,
                       100.0);
    // Only page 1 gets a camera of its own, with eye 1016.25.
    static_cast<CViewPage*>(model.GetPageList()->GetPage(1))->SetCamera(pageCamera);
    // Set after page 1 took its copy of the camera, so 1.4375 and 1026.25 appear only in the
    // model's camera.
    model.GetCamera().SetAspectRatio(1.4375);
    model.GetCamera().SetImageWidth(1026.25);
    auto* first = static_cast<CViewPage*>(model.GetPageList()->GetPage(0));
    // Page 0's own slide and transition times carry 1023.25 and 1024.25.
    first->SetSlideTime(1023.25);
    first->SetTransitionTime(1024.25);
    const struct
    {
        const char* provider;
        const char* key;
        double value;
    } options[] = {{"UnitsOptions", "LengthSnapLength", 1017.25},
                   {"NamedOptions", "Glimra.Note", 1021.25},
                   {"SlideshowOptions", "SlideTime", 1022.25}};
    for (const auto& option : options) {
        orvell::utils::CTypedValue value;
        value.SetDouble(option.value);
        EXPECT_TRUE(model.GetOptionsManager()->SetValue(CString(option.provider), CString(option.key), value));
    }
    SetNamedPoint(model, 1030.25);
    SetNamedList(model, 1031.25);
}

template <typename T>
T* FindInRoot(CTarnwickModel& model)
{
    // Returns the first root element of type T in list order, or null when there is none.
    for (CDrawingElement* element : model.GetRootComponent()->GetEntityList()) {
        if (auto* found = dynamic_cast<T*>(element)) {
            return found;
        }
    }
    return nullptr;
}

const CViewPage& PageOf(CTarnwickModel& model, int index)
{
    // Assumes the page at that index is a CViewPage; index 1 is the page given its own camera.
    return *static_cast<const CViewPage*>(model.GetPageList()->GetPage(index));
}

orvell::utils::CTypedValue OptionOf(CTarnwickModel& model, const char* provider, const char* key)
{
    return model.GetOptionsManager()->GetProvider(CString(provider))->GetValue(CString(key));
}

CFaceTextureCoords* CoordsOf(CTarnwickModel& model)
{
    // Fetches the texture coordinates attached to the first face in the root.
    return GetFaceTextureCoords(FindInRoot<CFace>(model));
}

Bytes SavedWithoutStamp(CTarnwickModel& model)
{
    // Saves in format 5000 without the stamp, so saves made at different times compare equal.
    return modelfiletest::WithoutStamp(modelfiletest::WriteModel(model, kSaveFormat5000), kSaveFormat5000);
}

}  // namespace

// A NaN corner of a hole once crashed the tessellator, and other numbers that are not
// finite drew wrong shapes.
TEST_F(ModelFileTest, ANumberThatIsNotFiniteWhereGeometryIsReadRefusesTheFileAndLeavesAnEmptyModel)
{
    OwnedModel built;
    BuildModelOfDistinctNumbers(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    const struct
    {
        const char* place;
        double number;
    } places[] = {
        {"vertex", 1001.25},          {"face plane", -1002.25},     {"placement", 1003.25},
        {"guide point", 1005.25},     {"guide line", 1006.25},
        {"polyline", 1007.25},        {"section plane", -1008.25},  {"text anchor", 1009.25},
        {"text leader", 1010.25},     {"dimension point", 1011.25}, {"dimension offset", 1012.25},
        {"radial leader", 1013.25},   {"field of view", 37.25},
    };
    // One model takes every damaged file, so each refusal must leave it empty for the next.
    OwnedModel model;
    for (const auto& place : places) {
        for (const double bad : entitytest::kNonFinite) {
            SCOPED_TRACE(std::string(place.place) + " as " + std::to_string(bad));
            // The only changed double is the one at this place; the rest of the file is as
            // written.
            const Bytes damaged = entitytest::WithDoubleReplaced(file, place.number, bad);
            EXPECT_EQ(entitytest::ArchiveReason([&] { modelfiletest::ReadModel(*model, damaged); }),
                      entitytest::kNotFiniteReason);
            ExpectEmpty(*model);
        }
    }
    // Negative zero is finite.
    EXPECT_NO_THROW(modelfiletest::ReadModel(*model, entitytest::WithDoubleReplaced(file, 1001.25, -0.0)));

    OwnedModel holed;
    BuildNonFiniteHoleModel(*holed, 1);
    const Bytes nanHole = modelfiletest::WriteModel(*holed, kSaveFormat5000);
    // Stays under 4096 bytes, so the non-finite corner is read from a small file.
    EXPECT_LT(nanHole.size(), 4096u);
    OwnedModel refused;
    EXPECT_EQ(entitytest::ArchiveReason([&] { modelfiletest::ReadModel(*refused, nanHole); }),
              entitytest::kNotFiniteReason);
    ExpectEmpty(*refused);
}

// A file that opened before numbers were checked opens again where the record has a
// repair of its own for the number: the repair is taken and said once.
TEST_F(ModelFileTest, ANumberThatIsNotFiniteWhereTheRecordHasARepairOpensRepairedAndSaysSoOnce)
{
    OwnedModel built;
    BuildModelOfDistinctNumbers(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    using Repaired = bool (*)(CTarnwickModel&);
    const struct
    {
        const char* place;
        double number;
        Repaired repaired;
    } places[] = {
        {"camera eye", 1015.25, [](CTarnwickModel& m) { return m.GetCamera().GetEye() == CPoint3d(0, 0, 1); }},
        {"camera target", 1020.25,
         [](CTarnwickModel& m) { return m.GetCamera().GetTarget() == CPoint3d(1015.25, 0, 9); }},
        {"page camera eye", 1016.25,
         [](CTarnwickModel& m) { return PageOf(m, 1).GetCamera().GetEye() == CPoint3d(0, 0, 1); }},
        {"page slide time", 1023.25, [](CTarnwickModel& m) { return PageOf(m, 0).GetOwnSlideTime() == -1.0; }},
        {"page transition time", 1024.25,
         [](CTarnwickModel& m) { return PageOf(m, 0).GetOwnTransitionTime() == -1.0; }},
        {"snap length", 1017.25,
         [](CTarnwickModel& m) { return OptionOf(m, "UnitsOptions", "LengthSnapLength").AsDouble() == 0.0625; }},
        {"slide time", 1022.25,
         [](CTarnwickModel& m) { return OptionOf(m, "SlideshowOptions", "SlideTime").AsDouble() == 1.0; }},
        {"dimension threshold", 0.6,
         [](CTarnwickModel& m) { return m.GetDimensionStyle()->GetObliqueThreshold() == 0.0; }},
        {"text position", 0.3125, [](CTarnwickModel& m) { return FindInRoot<CText>(m)->GetScreenX() == 0.5; }},
        {"text position", 0.6875, [](CTarnwickModel& m) { return FindInRoot<CText>(m)->GetScreenY() == 0.5; }},
        {"axes origin", 1014.25, [](CTarnwickModel& m) { return m.GetDrawingAxes()->GetOrigin() == CPoint3d(); }},
        {"axes x axis", 1019.25,
         [](CTarnwickModel& m) { return m.GetDrawingAxes()->GetAxis(0) == CVector3d(1, 0, 0); }},
    };
    OwnedModel model;
    for (const auto& place : places) {
        for (const double bad : entitytest::kNonFinite) {
            SCOPED_TRACE(std::string(place.place) + " as " + std::to_string(bad));
            // The read must open the file and report the repair in what it prints.
            const std::string said = ReadSaying(*model, entitytest::WithDoubleReplaced(file, place.number, bad));
            EXPECT_TRUE(place.repaired(*model));
            // Exactly one line, however many repairs are made, and it starts with the program's
            // prefix.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(said.rfind("glimra: ", 0), 0u) << said;
        }
    }
    const double nan = entitytest::kNonFinite[0];
    // Two repairs in one text are still reported in a single line.
    const Bytes twice = entitytest::WithDoubleReplaced(entitytest::WithDoubleReplaced(file, 0.3125, nan), 0.6875, nan);
    const std::string said = ReadSaying(*model, twice);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// Stored values the program never draws with, or uses only once it changes them, once
// refused the file or were lost from it. Each opens: a value the program uses is mended
// where it would be used, a named value is the model's own and is kept; the read says so
// once, and a save writes the value so and every other value as it came.
TEST_F(ModelFileTest, AStoredNumberThatIsNotFiniteIsMendedWhereItIsUsedOrKeptAndASaveKeepsTheRest)
{
    using Expect = void (*)(CTarnwickModel&, double);
    const struct
    {
        const char* place;
        double number;
        // Applied to a sound read, these are the model's own operations that give the model the
        // damaged read should produce; a named value keeps the non-finite number itself.
        Expect expect;  // what the read makes of the sound model, by the model's own operations
    } places[] = {
        {"named number", 1021.25,
         [](CTarnwickModel& m, double bad) {
             orvell::utils::CTypedValue value;
             value.SetDouble(bad);
             (void)m.GetOptionsManager()->SetValue(CString("NamedOptions"), CString("Glimra.Note"), value);
         }},
        {"named point", 1030.25, [](CTarnwickModel& m, double bad) { SetNamedPoint(m, bad); }},
        {"named list", 1031.25, [](CTarnwickModel& m, double bad) { SetNamedList(m, bad); }},
        {"camera aspect ratio", 1.4375, [](CTarnwickModel& m, double) { m.GetCamera().SetAspectRatio(0.0); }},
        {"camera film width", 1026.25, [](CTarnwickModel& m, double) { m.GetCamera().SetImageWidth(0.0); }},
        {"placement matrix in use", 1025.25,
         [](CTarnwickModel& m, double) {
             CoordsOf(m)->SetFrontPlacement(CTexturePlacement());
         }},
        {"placement direction not projected", 1028.25,
         [](CTarnwickModel& m, double) {
             CoordsOf(m)->SetFrontProjection(CVector3d(), false);
         }},
        {"placement matrix not positioned", 1029.25,
         [](CTarnwickModel& m, double) {
             CoordsOf(m)->SetBackPlacement(CTexturePlacement());
         }},
        {"insertion point", 1004.25,
         [](CTarnwickModel& m, double) { m.GetDefinitionList()->GetDefinition(0)->ResetInsertionPoint(); }},
        {"text normal", 1027.25, [](CTarnwickModel& m, double) { FindInRoot<CText>(m)->SetNormal({0, 0, 1}); }},
    };
    OwnedModel built;
    BuildModelOfDistinctNumbers(*built);
    const Bytes file = modelfiletest::WriteModel(*built, kSaveFormat5000);
    for (const auto& place : places) {
        for (const double bad : entitytest::kNonFinite) {
            SCOPED_TRACE(std::string(place.place) + " as " + std::to_string(bad));
            // A fresh model for each case, because the expected model is built apart from it.
            OwnedModel read;
            const std::string said = ReadSaying(*read, entitytest::WithDoubleReplaced(file, place.number, bad));
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            OwnedModel expected;
            // The expected model starts from a sound read of the same file and takes only the
            // change for this place.
            modelfiletest::ReadModel(*expected, file);
            {
                const CurrentModelScope scope(&*expected);
                const CUndoSuspender suspender;
                place.expect(*expected, bad);
            }
            const Bytes saved = SavedWithoutStamp(*read);
            // The damaged read must save exactly what the sound read saves after its change, so
            // every other value came through as written.
            EXPECT_EQ(modelfiletest::FirstDifference(saved, SavedWithoutStamp(*expected)), -1);
            OwnedModel again;
            (void)ReadSaying(*again, saved);
            // Reading that save and saving again gives the same bytes, so the mended or kept value
            // is stable from one save to the next.
            EXPECT_EQ(modelfiletest::FirstDifference(SavedWithoutStamp(*again), saved), -1);
        }
    }
}

namespace {

// A square whose root list names its face again where its third edge stood, as the
// writer writes it: the face comes first, so the edges in the list are references
// to edges its loop wrote already.
Bytes WriteSquare(bool faceTwice)
{
    OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    CComponent& root = *model->GetRootComponent();
    CVertex* corners[4] = {new CVertex(CPoint3d(0, 0, 0)), new CVertex(CPoint3d(1, 0, 0)),
                           new CVertex(CPoint3d(1, 1, 0)), new CVertex(CPoint3d(0, 1, 0))};
    CEdge* edges[4];
    for (int i = 0; i < 4; ++i) {
        edges[i] = new CEdge(corners[i], corners[(i + 1) % 4], false);
    }
    auto* face = new CFace(4, edges, CPlane3d(CPoint3d(), CVector3d(0, 0, 1)));
    CDrawingElement* const third = faceTwice ? static_cast<CDrawingElement*>(face) : edges[2];
    // The root lists face, edge 0, edge 1, then either edge 2 or the face again, then edge 3; both
    // lists have five entries, so both files are the same size.
    for (CDrawingElement* element : std::initializer_list<CDrawingElement*>{face, edges[0], edges[1], third, edges[3]}) {
        root.Add(element);
    }
    const Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    if (faceTwice) {
        // Whole again, so that the model lets each element go once.
        while (root.Remove(face)) {
        }
        root.Add(face);
        root.Add(edges[2]);
    }
    return bytes;
}

}  // namespace

// One damaged reference once opened silently: the edges it stood for were gone from the
// component while the face still used them, and a save wrote the model without them.
TEST_F(ModelFileTest, AnEmptyEntryOrOneNamingAnElementListedAlreadyIsCountedAndTheFacesEdgesAreTakenBackIn)
{
    const Bytes sound = WriteSquare(false);
    const Bytes twice = WriteSquare(true);
    // The two files differ only in what the fourth entry names.
    ASSERT_EQ(twice.size(), sound.size());
    std::vector<std::size_t> differ;
    // Each write makes the model an identifier of its own and stamps its second; what
    // follows both is compared.
    for (std::size_t i = modelfiletest::StampOffset(kSaveFormat5000) + 8; i < sound.size(); ++i) {
        if (sound[i] != twice[i]) {
            differ.push_back(i);
        }
    }
    // One reference: a little-endian word whose high byte is 0 for so small a file.
    ASSERT_EQ(differ.size(), 1u);
    ASSERT_EQ(sound[differ[0] + 1], 0);
    Bytes empty = sound;
    // Clearing the low byte, with the high byte already 0, turns the entry into an empty
    // reference.
    empty[differ[0]] = 0;
    const struct
    {
        const char* name;
        const Bytes& bytes;
        std::uint64_t leftOut;
    } rows[] = {{"sound", sound, 0}, {"the face named twice", twice, 1}, {"an empty entry", empty, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedModel model;
        const std::string said = ReadSaying(*model, row.bytes);
        EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
        EXPECT_EQ(model->GetLeftOutEntryCount(), row.leftOut);
        // The read says it put the edge back only when an entry was left out.
        EXPECT_EQ(said.find("the edge is put back") != std::string::npos, row.leftOut != 0) << said;
        const CComponent& root = *model->GetRootComponent();
        // Even with a lost entry, the root holds the face and its four edges, because edges the
        // face uses are taken back into the list.
        ASSERT_EQ(root.GetCount(), 5);
        const CFace* face = FindInRoot<CFace>(*model);
        for (const CEdgeUse* use : UsesOf(face->GetOuterLoop())) {
            // Every edge of the face's loop must belong to the root component.
            EXPECT_EQ(use->GetEdge()->GetParent(), &root);
        }
        // What a save writes holds the whole square.
        OwnedModel again;
        modelfiletest::ReadModel(*again, modelfiletest::WriteModel(*model, kSaveFormat5000));
        EXPECT_EQ(again->GetRootComponent()->GetCount(), 5);
        // The save holds all five entries, so reading it again leaves nothing out.
        EXPECT_EQ(again->GetLeftOutEntryCount(), 0u);
    }
}

// A text's point and a relationship's ends only name what they point at. Where such a
// reference is the first to read an entity that nothing lists (a watermark, a page no
// page list holds, a vertex no edge holds), the model keeps it as long as the rest of the
// file: the texts and the relationship name it after the read, a save writes it back the
// same, and the model frees it with itself (the sanitized build reports it leaked else).
TEST_F(ModelFileTest, WhatOnlyATextsPointOrARelationshipNamesLastsAsLongAsTheModel)
{
    for (const int format : {kSaveFormat5000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        // None of these entities belong to the model: two watermarks, two pages outside any page
        // list, and a vertex on no edge. They are reached only through the texts and the
        // relationship.
        const std::vector<CEntity*> named = {new CWatermark, new CTarnwickPage(CString("Loose"), CString()),
                                             new CVertex(CPoint3d(1, 2, 3)), new CWatermark,
                                             new CTarnwickPage(CString("Other"), CString())};
        Bytes first;
        {
            OwnedModel built;
            modelfiletest::BuildSampleModel(*built);
            const CurrentModelScope scope(&*built);
            const CUndoSuspender suspender;
            CComponent& root = *built->GetRootComponent();
            for (int i = 0; i < 3; ++i) {
                CModelPointRef anchor;
                // The third text anchors on the vertex as a vertex point; the first two are free
                // points on the watermark and the loose page.
                anchor.Set(i == 2 ? CModelPointRef::kVertex : CModelPointRef::kFreePoint, CPoint3d(), named[i], {},
                           nullptr, {});
                auto* text = new CText;
                text->SetAnchor(anchor, true);
                root.Add(text);
            }
            // The relationship joins the second watermark and the second loose page.
            root.GetRelationshipMap()->AddRelationship(new CRelationship(named[3], named[4]));
            first = modelfiletest::WriteModel(*built, format);
        }
        // The built model never took ownership of these, so they are freed here after the write.
        for (CEntity* entity : named) {
            delete entity;
        }
        // A text built without a font takes the style's when read: the first save of
        // what was read is the one every later read and save gives back.
        Bytes saved;
        // Pass 0 reads the first file; pass 1 reads pass 0's save, whose own save must then match
        // it.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            OwnedModel read;
            modelfiletest::ReadModel(*read, pass == 0 ? first : saved);
            ASSERT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
            std::vector<const CEntity*> found;
            for (CDrawingElement* element : read->GetRootComponent()->GetEntityList()) {
                if (const auto* text = dynamic_cast<const CText*>(element)) {
                    found.push_back(text->GetAnchor().GetFirstEntity());
                }
            }
            const CRelationshipMap& relationships = *read->GetRootComponent()->GetRelationshipMap();
            ASSERT_EQ(relationships.GetCount(), 1);
            const auto* relationship = static_cast<const CRelationship*>(relationships.GetAt(0));
            found.push_back(relationship->GetFirst());
            found.push_back(relationship->GetSecond());
            ASSERT_EQ(found.size(), 5u);
            // Each reference must come back as an entity of its original class, in the order texts
            // first, then the relationship's two ends.
            EXPECT_NE(dynamic_cast<const CWatermark*>(found[0]), nullptr);
            EXPECT_NE(dynamic_cast<const CTarnwickPage*>(found[1]), nullptr);
            EXPECT_NE(dynamic_cast<const CVertex*>(found[2]), nullptr);
            EXPECT_NE(dynamic_cast<const CWatermark*>(found[3]), nullptr);
            EXPECT_NE(dynamic_cast<const CTarnwickPage*>(found[4]), nullptr);
            // The loose pages do not join the page list, which keeps the sample's two pages.
            EXPECT_EQ(read->GetPageList()->GetCount(), 2);
            const Bytes again = modelfiletest::WriteModel(*read, format);
            if (pass == 1) {
                EXPECT_EQ(modelfiletest::FirstDifference(modelfiletest::WithoutStamp(saved, format),
                                                        modelfiletest::WithoutStamp(again, format)),
                          -1);
            }
            // Kept for the next pass, which compares against it.
            saved = again;
        }
    }
}
