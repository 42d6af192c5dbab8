/*
 * Tests of layers and their managers: names, the hidden material a layer carries, the page state,
 * the records each format writes and reads, and what a manager does with its current layer when
 * layers are added, hidden, removed, read from old or broken records, or shared. The manager tests
 * start from a fixture that owns one manager holding only its default layer. The file-level test
 * builds a model with two layers of one name, writes it, may patch the bytes so the second layer
 * stands only as the current layer, then reads it back and saves it again. Each archive test
 * writes with Store, reads with Load, and pins the record versions with FileVersions when the
 * bytes follow an older layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/component.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/texture.h"
#include "tests/document/materialtestsupport.h"
#include "document/tarnwickmodel.h"
#include "foundation/color.h"
#include "foundation/notificationcenter.h"
#include "model/undomanager.h"
#include "model/undooperation.h"
#include "tests/document/documenttestsupport.h"
#include "tests/document/modelfiletestsupport.h"

using documenttest::Bytes;
using documenttest::Dispose;
using documenttest::FileVersions;
using documenttest::Load;
using documenttest::Store;
using undotest::TestEnvironment;

namespace {

// A manager of its own with its default layer, as a component makes it.
class LayerManagerTest : public ::testing::Test
{
protected:
    // Undo logging is turned off before the manager exists. EnsureDefaultLayer gives every test
    // one listed layer that is also current, which the tests below take as their starting point.
    LayerManagerTest()
    {
        WriteProfileBool("Undo", "Logging", false);
        m_manager = new CLayerManager;
        m_manager->EnsureDefaultLayer();
    }
    // A layer a test removes is no longer listed by this manager, so that test disposes it itself.
    ~LayerManagerTest() override { Dispose(m_manager); }

    TestEnvironment m_environment;
    CLayerManager* m_manager = nullptr;
};

// Writes down the codes of "Layer Changed".
class CLayerObserver : public IObserver
{
public:
    // The observer is registered for exactly its own lifetime, so each test sees only the codes
    // posted while its observer exists.
    CLayerObserver() { GetNotificationCenter().AddObserver(kLayerChangedNotification, this); }
    ~CLayerObserver() override { GetNotificationCenter().RemoveObserver(this); }
    void OnNotify(const std::string& /*name*/, void* data) override
    {
        // Every "Layer Changed" notification is taken to carry a LayerChangedData.
        codes.push_back(static_cast<LayerChangedData*>(data)->code);
    }
    std::vector<int> codes;
};

// The ways a file names two layers of one name: both listed, the second as the current
// layer that the list leaves out, or as a face's own layer that no list holds.
enum class SecondLayer
{
    // The order matters: the test casts each value to an index that picks the layer expected to be
    // current.
    kListed,
    kCurrentNotListed,
    kFacesOwn,
};

// Where the run first stands in the bytes from the offset on; the size when nowhere.
std::size_t Find(const Bytes& bytes, const Bytes& run, std::size_t from = 0)
{
    // The search starts at the offset. When the run is absent the result equals bytes.size(),
    // which callers must check before they index.
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), run.begin(), run.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

// Page flags that only the second layer has, so that its record's end is found.
constexpr std::uint32_t kSecondLayersFlags = 0x5EED0000;

// The root's list named Layer0, Walls and the second layer last, then the current layer
// back (a short reference): the list now ends at Walls and the second layer's own record
// is the current layer's reference. Nothing is written before the root's layers.
void LeaveTheCurrentLayerOutOfTheList(Bytes& bytes)
{
    // The class name as the archive writes it: a two-byte length of 6 followed by the six letters.
    const Bytes layerClass = {6, 0, 'C', 'L', 'a', 'y', 'e', 'r'};
    // The count stands before the new-class tag and the schema of the first layer.
    const std::size_t count = Find(bytes, layerClass) - 4 - sizeof(std::int32_t);
    // kSecondLayersFlags in little-endian order. The two bytes right after them are the reference
    // that ends the second layer's record.
    const Bytes flags = {0x00, 0x00, 0xED, 0x5E};
    const std::size_t reference = Find(bytes, flags) + flags.size();
    ASSERT_LT(reference + 2, bytes.size());
    // The list must hold three layers: Layer0, Walls and the second one.
    ASSERT_EQ(bytes[count], 3);
    ASSERT_LT(bytes[reference + 1], 0x7F) << "not a short reference to an object read";
    // With the count cut from 3 to 2 and the two reference bytes gone, the second layer's full
    // record is what gets read as the current layer. For example, if the class name stood at
    // offset 100, the count would be the byte at 92.
    bytes[count] = 2;
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(reference),
                bytes.begin() + static_cast<std::ptrdiff_t>(reference + 2));
}

// A model file whose root lists the layer Walls and holds a face on a second layer named
// walls, the second named as the case says.
Bytes WriteTwoLayersOfOneName(SecondLayer second)
{
    const modelfiletest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    CLayerManager& layers = *model->GetLayerManager();
    layers.AddLayer("Walls");
    // In the kFacesOwn case the layer belongs to no manager, so this pointer owns it until the
    // function returns.
    std::unique_ptr<CLayer> own;
    CLayer* layer = nullptr;
    if (second == SecondLayer::kFacesOwn) {
        own = std::make_unique<CLayer>();
        layer = own.get();
    } else {
        layer = layers.AddLayer("Second");
        layers.SetCurrentLayer(layer);
    }
    layer->SetName("walls");
    // The unusual flags both mark the bytes that Find looks for and let the test check that the
    // read layer kept its page state.
    layer->SetPageFlags(kSecondLayersFlags);
    CFace* face = modelfiletest::AddSquare(*model->GetRootComponent(), 1.0);
    face->SetLayer(layer);
    Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    // `own` is destroyed before `model`, so the face lets go of the layer first. Otherwise the
    // face would still name a freed layer while the model goes.
    face->SetLayer(nullptr);
    if (second == SecondLayer::kCurrentNotListed) {
        LeaveTheCurrentLayerOutOfTheList(bytes);
    }
    return bytes;
}

// The stamp is stripped so two saves of the same content compare byte for byte.
Bytes SavedWithoutStamp(CTarnwickModel& model)
{
    return modelfiletest::WithoutStamp(modelfiletest::WriteModel(model, kSaveFormat5000), kSaveFormat5000);
}

// Returns null when the root holds no face; the caller asserts on that.
const CFace* FirstFace(const CTarnwickModel& model)
{
    for (const CDrawingElement* element : model.GetRootComponent()->GetEntityList()) {
        if (const auto* face = dynamic_cast<const CFace*>(element)) {
            return face;
        }
    }
    return nullptr;
}

}  // namespace

// Regression: a file naming two layers of one name, whether its layer list holds both or
// the second is a current layer or a face's layer that the list leaves out, showed that
// name twice in the list. The second takes a name of its own and keeps what is on it.
TEST(LayerFileTest, TwoLayersOfOneNameInAFileAreListedUnderNamesOfTheirOwn)
{
    const entitytest::QuietSettings settings;
    RegisterModelClasses();
    // No model is current while the loop builds and reads its own models.
    const CurrentModelScope keep(nullptr);
    for (const SecondLayer second : {SecondLayer::kListed, SecondLayer::kCurrentNotListed, SecondLayer::kFacesOwn}) {
        SCOPED_TRACE(static_cast<int>(second));
        const modelfiletest::OwnedModel read;
        modelfiletest::ReadModel(*read, WriteTwoLayersOfOneName(second));
        ASSERT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
        const CLayerManager& layers = *read->GetLayerManager();
        std::vector<std::string> names;
        for (const CLayer* layer : layers.GetLayers()) {
            names.push_back(CLayer::GetDisplayName(layer).ToUtf8());
        }
        // The clash is found without regard to case, so the later layer named "walls" is shown as
        // "walls#1" instead of adding a second "walls" to the list.
        ASSERT_EQ(names, (std::vector<std::string>{"Layer0", "Walls", "walls#1"}));
        const CFace* face = FirstFace(*read);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->GetLayer(), layers.GetAt(2));
        EXPECT_EQ(face->GetLayer()->GetPageFlags(), kSecondLayersFlags);
        // The listed layer of the name stands in for a current layer the list leaves out.
        const CEntity* current[] = {layers.GetAt(2), layers.GetAt(1), layers.GetAt(0)};
        EXPECT_EQ(layers.GetCurrentLayer(), current[static_cast<int>(second)]);
        const Bytes saved = SavedWithoutStamp(*read);
        const modelfiletest::OwnedModel again;
        modelfiletest::ReadModel(*again, saved);
        // -1 means the two saves do not differ, so the renamed layers read back unchanged.
        EXPECT_EQ(modelfiletest::FirstDifference(SavedWithoutStamp(*again), saved), -1);
    }
}

TEST(LayerTest, ALayerNamesItsMaterialAfterItself)
{
    const CUndoSuspender suspender;
    auto* layer = new CLayer;
    // A new layer already carries a hidden material named "Layer". Renaming the layer renames the
    // material to "Layer_" plus the layer's name.
    ASSERT_NE(layer->GetMaterial(), nullptr);
    EXPECT_EQ(layer->GetMaterial()->GetName(), CString("Layer"));
    EXPECT_TRUE(layer->GetMaterial()->IsHidden());
    layer->SetName("Walls");
    EXPECT_EQ(layer->GetMaterial()->GetName(), CString("Layer_Walls"));

    layer->SetColor(CColor());
    // A default-constructed CColor sets the material's colour value to 0.
    EXPECT_EQ(layer->GetMaterial()->GetColorValue().GetValue(), 0u);
    layer->SetColor(CColor(10, 20, 30));
    EXPECT_EQ(layer->GetMaterial()->GetColorValue(), CColor(10, 20, 30));
    EXPECT_EQ(layer->GetTypeId(), 22);
    // Erase is used to free the layer, not delete.
    layer->Erase();
}


TEST(LayerTest, ALayerIsTheDefaultOneExactlyWhileItIsNamedLayer0ThroughRenamesAndUndo)
{
    const CUndoSuspender suspender;
    auto* layer = new CLayer;
    EXPECT_FALSE(CLayer::IsDefaultLayer(layer));
    layer->SetName("Layer0");
    EXPECT_TRUE(CLayer::IsDefaultLayer(layer));
    // The clone keeps the name Layer0, so it also counts as default.
    const std::unique_ptr<CLayer> saved(static_cast<CLayer*>(layer->Clone()));
    EXPECT_TRUE(CLayer::IsDefaultLayer(saved.get()));
    layer->SetName("Walls");
    EXPECT_FALSE(CLayer::IsDefaultLayer(layer));
    // SwapData exchanges the names, so the layer is default again and the clone, now named Walls,
    // is not.
    layer->SwapData(*saved);  // as undo does
    EXPECT_TRUE(CLayer::IsDefaultLayer(layer));
    EXPECT_FALSE(CLayer::IsDefaultLayer(saved.get()));
    layer->Erase();
}

TEST(LayerTest, ThePageStateMatchesWithAndWithoutOverrides)
{
    const CUndoSuspender suspender;
    CLayer layer;
    // Traces: with flags kPageHidden and the layer shown, the state does not match. With the layer
    // hidden it matches. With kPageOverrideShown added and overrides applied, a hidden layer does
    // not match. With kPageOverrideHidden, a shown layer does match.
    layer.SetPageFlags(CLayer::kPageHidden);
    EXPECT_FALSE(layer.MatchesPageState(false));
    layer.SetHidden(true);
    EXPECT_TRUE(layer.MatchesPageState(false));
    layer.SetPageFlags(CLayer::kPageHidden | CLayer::kPageOverrideShown);
    EXPECT_FALSE(layer.MatchesPageState(true));
    layer.SetHidden(false);
    layer.SetPageFlags(CLayer::kPageHidden | CLayer::kPageOverrideHidden);
    EXPECT_TRUE(layer.MatchesPageState(true));
}


TEST(LayerTest, TheRecordCarriesNameHiddenColourAndPageFlagsExceptInTheOldestFormat)
{
    TestEnvironment environment;
    const CUndoSuspender suspender;
    CLayer layer;
    layer.SetName("Glass");
    layer.SetHidden(true);
    layer.SetColor(CColor(1, 2, 3));
    layer.SetPageFlags(0x21);

    for (const int format : {kSaveFormat5000, kSaveFormat3000}) {
        const Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(&layer); }, format);
        CLayer* read = nullptr;
        {
            // The reader is told the versions each format writes. Format 3000 has no page flags,
            // so those read back as 0 while the other fields survive.
            const FileVersions versions({{"CEntity", format == kSaveFormat3000 ? 2 : 3},
                                         {"CLayer", format == kSaveFormat3000 ? 1 : 2},
                                         {"CMaterial", 12}});
            Load(bytes, [&](CArchive& ar) { ArchiveReadLayer(ar, read); });
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), CString("Glass"));
        EXPECT_TRUE(read->IsHidden());
        EXPECT_EQ(read->GetMaterial()->GetColorValue(), CColor(1, 2, 3));
        EXPECT_EQ(read->GetMaterial()->GetName(), CString("Layer_Glass"));
        EXPECT_EQ(read->GetPageFlags(), format == kSaveFormat3000 ? 0u : 0x21u);
        read->Erase();
    }
}

TEST_F(LayerManagerTest, LayerNamesAreUniqueWithoutRegardToCase)
{
    // Refused because the fixture's Layer0 already exists; names are compared without regard to
    // case.
    EXPECT_EQ(m_manager->AddLayer("layer0"), nullptr);
    CLayer* walls = m_manager->AddLayer("Walls");
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(m_manager->AddLayer("WALLS"), nullptr);
    EXPECT_EQ(m_manager->FindLayer("walls"), walls);
    EXPECT_EQ(m_manager->GetCount(), 2);
    EXPECT_EQ(walls->GetParent(), m_manager);
    EXPECT_EQ(m_manager->GetCurrentLayer(), m_manager->GetDefaultLayer());
}

TEST_F(LayerManagerTest, NewLayersTakeTheColourTableInTurnAndStartAgainAfterTheLast)
{
    // The default layer took the first colour.
    CLayer* last = nullptr;
    // The default layer took colour 0, so L1 to L(n-1) take colours 1 to n-1 and Ln wraps to 0.
    // With four colours, for example, L4 would get colour 0 again.
    for (int i = 1; i <= kLayerColorCount; ++i) {
        last = m_manager->AddLayer(CString::Formatted("L%d", i));
    }
    EXPECT_EQ(m_manager->GetDefaultLayer()->GetMaterial()->GetColorValue(), GetLayerColor(0));
    EXPECT_EQ(last->GetMaterial()->GetColorValue(), GetLayerColor(0));
    EXPECT_EQ(static_cast<CLayer*>(m_manager->GetAt(1))->GetMaterial()->GetColorValue(), GetLayerColor(1));
}

TEST_F(LayerManagerTest, RemovingTheCurrentLayerMovesCurrentToTheFirstLeftShownOrToNone)
{
    CLayer* first = m_manager->GetDefaultLayer();
    CLayer* walls = m_manager->AddLayer("Walls");
    ASSERT_TRUE(m_manager->SetCurrentLayer(walls));
    EXPECT_TRUE(m_manager->Remove(walls));
    EXPECT_EQ(m_manager->GetCurrentLayer(), first);
    EXPECT_EQ(walls->GetParent(), nullptr);
    // A layer that is no longer listed cannot be removed a second time.
    EXPECT_FALSE(m_manager->Remove(walls));
    Dispose(walls);

    // The first layer going, the next one takes over, shown, as a read of the save has it.
    CLayer* roof = m_manager->AddLayer("Roof");
    roof->SetHidden(true);
    // Roof is the only layer left, so it becomes current and is shown, even though it was hidden.
    EXPECT_TRUE(m_manager->Remove(first));
    EXPECT_EQ(m_manager->GetCurrentLayer(), roof);
    EXPECT_FALSE(roof->IsHidden());
    m_manager->Add(first);
    EXPECT_TRUE(m_manager->Remove(roof));
    Dispose(roof);

    // With no layers left there is no current layer, and a layer that is not listed cannot be made
    // current.
    EXPECT_TRUE(m_manager->Remove(first));
    EXPECT_EQ(m_manager->GetCurrentLayer(), nullptr);
    EXPECT_FALSE(m_manager->SetCurrentLayer(first));
    Dispose(first);
}

TEST_F(LayerManagerTest, HidingTheCurrentLayerHandsCurrentToAnotherShownLayerOrIsRefused)
{
    CLayer* first = m_manager->GetDefaultLayer();
    // The only layer is current and no other layer is shown, so hiding it is refused and it stays
    // shown.
    EXPECT_FALSE(m_manager->SetLayerHidden(first, true));
    EXPECT_FALSE(first->IsHidden());

    CLayer* walls = m_manager->AddLayer("Walls");
    EXPECT_TRUE(m_manager->SetLayerHidden(first, true));
    EXPECT_TRUE(first->IsHidden());
    EXPECT_EQ(m_manager->GetCurrentLayer(), walls);
    EXPECT_EQ(m_manager->GetFirstShownLayer(), walls);
}

TEST_F(LayerManagerTest, OnlyABroadcastingManagerPostsLayerChanged)
{
    CLayerObserver observer;
    CLayer* walls = m_manager->AddLayer("Walls");
    EXPECT_TRUE(observer.codes.empty());

    m_manager->SetBroadcasting(true);
    m_manager->SetCurrentLayer(walls);
    m_manager->SetLayerHidden(m_manager->GetDefaultLayer(), true);
    m_manager->Remove(walls);
    Dispose(walls);
    m_manager->Clear();
    // Trace: making Walls current posts CurrentChanged. Hiding the default layer, which is not
    // current, posts only HiddenSet. Removing Walls, which is current, posts CurrentChanged and
    // then Removed. Clear posts Cleared. Before SetBroadcasting, adding a layer posted nothing.
    EXPECT_EQ(observer.codes, (std::vector<int>{kLayerCurrentChanged, kLayerHiddenSet, kLayerCurrentChanged,
                                                kLayerRemoved, kLayersCleared}));
    m_manager->SetBroadcasting(false);
}

TEST_F(LayerManagerTest, TheModelsRootManagerBroadcasts)
{
    CLayerObserver observer;
    const CurrentModelScope scope;
    // Unlike the fixture's manager, the model's root manager posts without any call to
    // SetBroadcasting.
    CTarnwickModel* model = new CTarnwickModel;
    model->GetLayerManager()->AddLayer("Walls");
    EXPECT_EQ(observer.codes, (std::vector<int>{kLayerAdded}));
    model->Release();
}


TEST_F(LayerManagerTest, TheRecordRoundTripsTheLayersAndTheCurrentLayer)
{
    CLayer* walls = m_manager->AddLayer("Walls");
    m_manager->SetCurrentLayer(walls);
    const Bytes bytes = Store([&](CArchive& ar) { m_manager->Serialize(ar); });

    auto* read = new CLayerManager;
    Load(bytes, [&](CArchive& ar) { read->Serialize(ar); });
    ASSERT_EQ(read->GetCount(), 2);
    EXPECT_EQ(CLayer::GetDisplayName(static_cast<CLayer*>(read->GetAt(1))), CString("Walls"));
    EXPECT_TRUE(CLayer::IsDefaultLayer(static_cast<CLayer*>(read->GetAt(0))));
    EXPECT_FALSE(CLayer::IsDefaultLayer(static_cast<CLayer*>(read->GetAt(1))));
    EXPECT_EQ(read->GetCurrentLayer(), read->GetAt(1));
    Dispose(read);
}

TEST_F(LayerManagerTest, AnOldRecordRenamesDefaultToLayer0AndFindsTheCurrentLayerByName)
{
    const CUndoSuspender suspender;
    CLayer defaultLayer;
    defaultLayer.SetName("Default");
    CLayer walls;
    walls.SetName("Walls");
    // An old record has the entity part, the count, the layers, and then the current layer as a
    // name rather than an object.
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(nullptr);  // the entity part: no attributes
        ar << std::int32_t{2};
        ar.WriteObject(&defaultLayer);
        ar.WriteObject(&walls);
        ArchiveWriteString(ar, "Default");
    });

    auto* read = new CLayerManager;
    {
        const FileVersions versions({{"CEntity", 3}, {"CLayer", 2}, {"CMaterial", 12}, {"CLayerManager", 1}});
        Load(bytes, [&](CArchive& ar) { read->Serialize(ar); });
    }
    ASSERT_EQ(read->GetCount(), 2);
    // At version 1 the layer named "Default" is renamed Layer0, and the current layer is found by
    // the name written after the layers.
    EXPECT_EQ(static_cast<CLayer*>(read->GetAt(0))->GetName(), CString("Layer0"));
    EXPECT_EQ(read->GetCurrentLayer(), read->GetAt(0));
    Dispose(read);
}


TEST_F(LayerManagerTest, ANegativeOrOversizedLayerCountIsRefused)
{
    // Both counts are refused with CArchiveException before any layer is read; the manager is
    // still disposed afterwards.
    for (const std::int32_t count : {-1, 1000000}) {
        const Bytes bytes = Store([&](CArchive& ar) {
            ar.WriteObject(nullptr);
            ar << count;
        });
        auto* read = new CLayerManager;
        EXPECT_THROW(Load(bytes, [&](CArchive& ar) { read->Serialize(ar); }), CArchiveException);
        Dispose(read);
    }
}

TEST(LayerTest, ALayerDeletedBeforeItsEraseTakesItsMaterialAlongButItsCopyDoesNot)
{
    TestEnvironment environment;
    const CUndoSuspender suspender;
    auto* layer = new CLayer;
    auto* texture = new CTexture;
    CDib* picture = materialtest::MakePicture(1, 1);
    // This is the test's own use. While the layer lives the count is 2, and deleting the clone
    // leaves it at 2, so the copy took none of the original's share.
    picture->AddUse();
    texture->SetImage(picture);
    layer->GetMaterial()->SetTexture(texture);
    delete layer->Clone();
    EXPECT_EQ(picture->GetUseCount(), 2);
    delete layer;
    EXPECT_EQ(picture->GetUseCount(), 1);
    // The layer took its share when it was deleted, so the test's release brings the count to 0.
    EXPECT_EQ(picture->ReleaseUse(), 0);
}

TEST(LayerTest, ALayerRecordCutShortLeavesNothingBehindOnceTheArchiveObjectsAreDeleted)
{
    TestEnvironment environment;
    const CUndoSuspender suspender;
    CLayer layer;
    layer.SetName("Glass");
    auto* texture = new CTexture;
    texture->SetImage(materialtest::MakePicture(2, 2));
    layer.GetMaterial()->SetTexture(texture);
    layer.GetMaterial()->SetKind(kMaterialTexture);
    Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(&layer); });
    // The record is cut at half its length and just before its end. Each cut must throw, and every
    // object the archive made is then deleted exactly once.
    for (const std::size_t cut : {bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        const Bytes shortened(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        Load(shortened, [&](CArchive& ar) {
            EXPECT_THROW((void)ar.ReadObject(nullptr), CArchiveException);
            // As the model-record fuzz target does: every object the archive made, once.
            for (UINT i = 1; i <= ar.GetMapCount(); ++i) {
                delete ar.GetLoadedObject(i);
            }
        });
    }
}

TEST_F(LayerManagerTest, ALayerThatAnotherManagerHoldsIsRefused)
{
    const CUndoSuspender suspender;
    CLayer shared;
    shared.SetName("Shared");
    // Both manager records write the same layer object, so in the second record the layer is only
    // a back reference to the object the first manager already holds.
    const Bytes bytes = Store([&](CArchive& ar) {
        for (int i = 0; i < 2; ++i) {
            ar.WriteObject(nullptr);
            ar << std::int32_t{1};
            ar.WriteObject(&shared);
            ar.WriteObject(&shared);
        }
    });
    auto* first = new CLayerManager;
    auto* second = new CLayerManager;
    Load(bytes, [&](CArchive& ar) {
        first->Serialize(ar);
        try {
            second->Serialize(ar);
            ADD_FAILURE() << "a layer with two managers was accepted";
        } catch (const CArchiveException& error) {
            // The second manager refuses the reference with badIndex, and the first manager keeps
            // its single layer.
            EXPECT_EQ(error.m_cause, CArchiveException::badIndex);
        }
    });
    EXPECT_EQ(first->GetCount(), 1);
    Dispose(first);
    Dispose(second);
}

// A current layer the manager does not list may be named by elements read before or after
// it: the manager lists it, and the first layer stays current as none has its name.
TEST_F(LayerManagerTest, AStrayCurrentLayerIsListedSoThatWhatNamesItKeepsIt)
{
    const CUndoSuspender suspender;
    CLayer listed;
    listed.SetName("Layer0");
    CLayer stray;
    stray.SetName("Walls");
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(nullptr);
        ar << std::int32_t{1};
        ar.WriteObject(&listed);
        ar.WriteObject(&stray);
        ar.WriteObject(&stray);
    });
    auto* read = new CLayerManager;
    Load(bytes, [&](CArchive& ar) {
        read->Serialize(ar);
        CLayer* again = nullptr;
        // The reference after the manager record reads back the stray layer, which the manager now
        // lists.
        ArchiveReadLayer(ar, again);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->GetName(), CString("Walls"));
        EXPECT_TRUE(read->Contains(again));
    });
    EXPECT_EQ(read->GetCount(), 2);
    // Listing the stray layer makes the count 2. No listed layer carries the stray's name, so
    // Layer0 stays current.
    EXPECT_EQ(read->GetCurrentLayer(), read->GetAt(0));
    Dispose(read);
}

TEST(LayerTest, TheOldestRecordTakesItsColourAndDropsTheMaterialItNames)
{
    TestEnvironment environment;
    const CUndoSuspender suspender;
    CMaterial named;
    // A version 0 layer record: the entity part, the name, the hidden byte, the colour, and a
    // material object that the reader drops.
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(nullptr);
        ArchiveWriteString(ar, "Roof");
        ar << BYTE{1};
        ar << CColor(40, 50, 60);
        ar.WriteObject(&named);
        ar << std::int32_t{0x5EED};
    });
    CLayer layer;
    std::int32_t sentinel = 0;
    {
        const FileVersions versions({{"CEntity", 3}, {"CLayer", 0}, {"CMaterial", 12}});
        Load(bytes, [&](CArchive& ar) {
            layer.Serialize(ar);
            ar >> sentinel;
            // The archive made the named material and nothing holds it.
            for (UINT i = 1; i <= ar.GetMapCount(); ++i) {
                delete ar.GetLoadedObject(i);
            }
        });
    }
    // The sentinel reads back intact only if the layer record consumed exactly its own bytes.
    EXPECT_EQ(sentinel, 0x5EED);
    EXPECT_EQ(layer.GetName(), CString("Roof"));
    EXPECT_TRUE(layer.IsHidden());
    EXPECT_EQ(layer.GetMaterial()->GetColorValue(), CColor(40, 50, 60));
    EXPECT_EQ(layer.GetPageFlags(), 0u);
}

TEST_F(LayerManagerTest, EveryRecordVersionFindsItsCurrentLayer)
{
    const CUndoSuspender suspender;
    CLayer first;
    first.SetName("Layer0");
    CLayer walls;
    walls.SetName("Walls");
    // Version 0 has no entity part. Versions below 3 name the current layer by a string, matched
    // here without regard to case ("walls" finds Walls), while later versions refer to the layer
    // object. In every version Walls must end up current and the sentinel must follow the record.
    for (int version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        const Bytes bytes = Store([&](CArchive& ar) {
            if (version > 0) {
                ar.WriteObject(nullptr);
            }
            ar << std::int32_t{2};
            ar.WriteObject(&first);
            ar.WriteObject(&walls);
            if (version < 3) {
                ArchiveWriteString(ar, "walls");
            } else {
                ar.WriteObject(&walls);
            }
            ar << std::int32_t{0x5EED};
        });
        auto* read = new CLayerManager;
        std::int32_t sentinel = 0;
        {
            const FileVersions versions({{"CEntity", 3}, {"CLayer", 2}, {"CMaterial", 12}, {"CLayerManager", version}});
            Load(bytes, [&](CArchive& ar) {
                read->Serialize(ar);
                ar >> sentinel;
            });
        }
        EXPECT_EQ(sentinel, 0x5EED);
        ASSERT_EQ(read->GetCount(), 2);
        EXPECT_EQ(read->GetCurrentLayer(), read->GetAt(1));
        Dispose(read);
    }
}
