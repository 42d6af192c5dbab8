/*
 * Tests for CTarnwickModel: how a model is made and freed by reference count, how it becomes the
 * current model and takes or leaves the current undo manager, what Clear empties and puts back,
 * and what the undo log holds when a model is left to the process at exit. The fixture turns undo
 * logging off and clears the current model and undo manager before each test body, so every model
 * starts from the same state. Models made with new end through Release, whose last call deletes
 * the model and posts its deletion. Tests that add entities, read files or clear fonts first make
 * the model current.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "document/component.h"
#include "document/layer.h"
#include "annotations/dimensionstyle.h"
#include "annotations/textstyle.h"
#include "document/classregistration.h"
#include "document/componentbehavior.h"
#include "document/componentcs.h"
#include "document/dib.h"
#include "document/fontmanager.h"
#include "document/layermanager.h"
#include "document/optionsmanager.h"
#include "document/optionsprovider.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "model/validitylog.h"
#include "document/tarnwickmodel.h"
#include "foundation/modelid.h"
#include "foundation/notificationcenter.h"
#include "document/componentdefinition.h"
#include "document/definitionlist.h"
#include "foundation/slaballocator.h"
#include "foundation/versioninfo.h"
#include "model/backreferencemap.h"
#include "model/edge.h"
#include "model/edgeuse.h"
#include "model/face.h"
#include "model/undosuspender.h"
#include "model/vertex.h"
#include "model/undomanager.h"
#include "model/undooperation.h"
#include "samplegen/modelfiles.h"
#include "tests/document/documenttestsupport.h"

using documenttest::CProbeElement;
using undotest::RecordingListener;
using undotest::TestEnvironment;

namespace {

// Each test starts with no current model and no current undo manager; both are put
// back afterwards.
class TarnwickModelTest : public ::testing::Test
{
protected:
    // The logging switch is written before any model exists, because a model's undo manager takes
    // it when built: the exit test sets it to true before building and then expects IsLogging to
    // be true.
    TarnwickModelTest()
    {
        WriteProfileBool("Undo", "Logging", false);
        SetCurrentModel(nullptr);
        SetCurrentUndoManager(nullptr);
    }

    // Supplies LogPath, which the exit test reads back from disk.
    TestEnvironment m_environment;
    // Declared after m_environment, so it is destroyed first and restores the current model while
    // the environment still exists.
    CurrentModelScope m_scope;
};

// Collects the data pointer of each notification it gets. Registered for kDeleteModelNotification,
// each entry is the address of a model already deleted, so it is only compared and never
// dereferenced.
class CDeletionObserver : public IObserver
{
public:
    void OnNotify(const std::string& /*name*/, void* data) override { deleted.push_back(data); }
    std::vector<void*> deleted;
};

}  // namespace

TEST_F(TarnwickModelTest, ANewModelTakesTheUndoManagerOnlyWhenNoneIsCurrentAndRestoresTheCurrentModel)
{
    // The first model is made while no undo manager is current, so its own becomes current, yet
    // the model itself does not.
    CTarnwickModel* first = new CTarnwickModel;
    EXPECT_EQ(GetCurrentModel(), nullptr);
    EXPECT_EQ(GetCurrentUndoManager(), first->GetUndoManager());
    EXPECT_EQ(first->GetRootComponent()->GetModel(), first);

    first->MakeCurrent();
    // Made while the first is current, the second model takes neither the current model nor the
    // current undo manager.
    CTarnwickModel* second = new CTarnwickModel;
    EXPECT_EQ(GetCurrentModel(), first);
    EXPECT_EQ(GetCurrentUndoManager(), first->GetUndoManager());

    // Making a model current also makes its undo manager current.
    SetCurrentModel(second);
    EXPECT_EQ(GetCurrentUndoManager(), second->GetUndoManager());
    // Releasing the current model to zero clears both the current model and the current undo
    // manager.
    EXPECT_EQ(second->Release(), 0);
    EXPECT_EQ(GetCurrentModel(), nullptr);
    EXPECT_EQ(GetCurrentUndoManager(), nullptr);
    EXPECT_EQ(first->Release(), 0);
}

TEST_F(TarnwickModelTest, ANewModelStartsWithItsDefaultsAndNoHistory)
{
    CTarnwickModel* model = new CTarnwickModel;
    // The count starts at one for the creator, which is why each test ends with a single Release.
    EXPECT_EQ(model->GetRefCount(), 1);
    EXPECT_TRUE(IsNullGuid(model->GetModelId()));
    EXPECT_TRUE(model->IsDisplayAxes());
    EXPECT_EQ(model->GetLoadStatus(), 0);
    EXPECT_EQ(model->GetTypeId(), 34);
    EXPECT_TRUE(model->GetUndoManager()->GetUndoStack().empty());
    ASSERT_NE(model->GetLayerManager(), nullptr);
    EXPECT_TRUE(model->GetLayerManager()->IsBroadcasting());
    EXPECT_EQ(CLayer::GetDisplayName(model->GetLayerManager()->GetCurrentLayer()), CString("Layer0"));
    EXPECT_TRUE(model->GetSelectionSet().AreNotificationsEnabled());
    // A new model already has two DB listeners; the Clear test adds one and still counts three
    // after Clear, so Clear keeps the registrations.
    EXPECT_EQ(model->GetUndoManager()->GetDBListenerCount(), 2);
    model->Release();
}

TEST_F(TarnwickModelTest, TheLastReleaseDeletesTheModelAndTellsEveryone)
{
    CTarnwickModel* model = new CTarnwickModel;
    RecordingListener listener;
    model->GetUndoManager()->AddDBListener(&listener);
    CDeletionObserver observer;
    GetNotificationCenter().AddObserver(kDeleteModelNotification, &observer);

    // With the count at two, the first Release returns one and posts nothing; only the release
    // that reaches zero deletes and notifies.
    model->AddRef();
    EXPECT_EQ(model->Release(), 1);
    EXPECT_TRUE(observer.deleted.empty());
    EXPECT_EQ(model->Release(), 0);

    GetNotificationCenter().RemoveObserver(&observer);
    ASSERT_EQ(observer.deleted.size(), 1u);
    // The observer gets the model's address as the notification data, and the undo manager's
    // listeners hear "model deleted" once.
    EXPECT_EQ(observer.deleted[0], model);
    EXPECT_EQ(listener.Count("model deleted"), 1);
    // Deleting the model leaves change recording switched on.
    EXPECT_TRUE(IsRecordingChanges());
}

// The program's end leaves its model to the process; the undo log once lost the line
// that the model's end writes.
TEST_F(TarnwickModelTest, AModelLeftToTheProcessWritesWhatItsDestructionWritesToTheLogAndClosesIt)
{
    // In the fast style the child runs the statement straight after forking, so it sees the
    // profile switch and fixture state set in this test.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Set before either model is built, so both log.
    WriteProfileBool("Undo", "Logging", true);
    // Reads the whole file each time it is called, so every check sees what is on disk at that
    // moment.
    const auto logText = [&] {
        std::ifstream in(m_environment.LogPath(0), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto build = [] {
        auto* model = new CTarnwickModel;
        EXPECT_TRUE(model->GetUndoManager()->IsLogging());
        model->GetUndoManager()->WriteLog("Opened\n");
        return model;
    };
    // The reference run: build writes "Opened\n" and the ordinary destruction adds "File New\n",
    // giving exactly "Opened\nFile New\n".
    build()->Release();
    const std::string destroyed = logText();
    EXPECT_EQ(destroyed, "Opened\nFile New\n");
    // The child ends as the program does, without freeing the model or checking leaks.
    EXPECT_EXIT(
        {
            CTarnwickModel* model = build();
            model->AbandonAtExit();
            const bool closed = !model->GetUndoManager()->IsLogging() && logText() == destroyed;
            model->Release();
            std::_Exit(closed && logText() == destroyed ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
}

// Clear must drop the undo history and an operation still open, reset the id and description,
// remove the entity set, keep only the style fonts and restart entity numbering.
TEST_F(TarnwickModelTest, ClearEmptiesTheModelAndItsHistory)
{
    CTarnwickModel* model = new CTarnwickModel;
    model->MakeCurrent();
    RecordingListener listener;
    model->GetUndoManager()->AddDBListener(&listener);
    // Operation 1 is committed onto the undo stack; operation 2 stays open when Clear runs, so
    // both the stack and the open operation are checked afterwards.
    model->GetUndoManager()->Start(1);
    model->AddEntity(new CProbeElement);
    model->GetUndoManager()->Commit();
    model->GetUndoManager()->Start(2);
    GUID id;
    CreateGuid(id);
    model->SetModelId(id);
    model->SetDescription("A house");
    (void)model->GetEntitySet();
    CEntity* styleFont = model->GetTextStyle()->GetFont();
    // Counted before the text font is added, so after Clear the count must fall back to this
    // number.
    const int styleFonts = model->GetFontManager()->GetCount();
    const void* textFont = model->GetFontManager()->GetFont("A text's own face", false, false, 12, 6);

    model->Clear();

    EXPECT_EQ(listener.Count("model cleared"), 1);
    EXPECT_TRUE(model->GetUndoManager()->GetUndoStack().empty());
    EXPECT_EQ(model->GetUndoManager()->GetOpenOperation(), nullptr);
    EXPECT_TRUE(model->GetRootComponent()->IsEmpty());
    EXPECT_TRUE(model->GetDescription().IsEmpty());
    EXPECT_TRUE(IsNullGuid(model->GetModelId()));
    EXPECT_EQ(model->FindEntitySet(), nullptr);
    EXPECT_EQ(model->GetLayerManager()->GetCount(), 1);
    // A text's font goes with the texts; the style keeps its own.
    EXPECT_EQ(model->GetFontManager()->GetCount(), styleFonts);
    EXPECT_TRUE(model->GetFontManager()->Contains(styleFont));
    for (int i = 0; i < styleFonts; ++i) {
        EXPECT_NE(model->GetFontManager()->GetAt(i), textFont);
    }
    // Two listeners of the new model plus the recording listener; Clear leaves all three in place.
    EXPECT_EQ(model->GetUndoManager()->GetDBListenerCount(), 3);
    // Numbering started again: the default layer made anew is the first entity.
    EXPECT_EQ(model->GetLayerManager()->GetDefaultLayer()->GetId(), 1);
    model->Release();
}

// A file may give the text style and the dimension style one font. The emptied model
// keeps it for both, and the next read, which drops the styles' fonts of an empty model,
// once erased it a second time.
TEST_F(TarnwickModelTest, AFontBothStylesHoldGoesOnceWhenTheNextFileIsReadIntoTheEmptiedModel)
{
    // Serialized bytes of a model whose two styles share one font, read twice below into the same
    // model.
    ModelBytes shared;
    {
        CTarnwickModel* model = new CTarnwickModel;
        model->MakeCurrent();
        // Gives the dimension style the text style's own font object, so the file holds a single
        // font for both.
        model->GetDimensionStyle()->SetFont(model->GetTextStyle()->GetFont(), false);
        shared = WriteModelBytes(*model, kSaveFormat5000);
        model->Release();
    }
    CTarnwickModel* model = new CTarnwickModel;
    model->MakeCurrent();
    ReadModelBytes(shared, *model);
    ASSERT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
    // The first read keeps the sharing, which the second read then has to deal with after Clear.
    ASSERT_EQ(model->GetDimensionStyle()->PeekFont(), model->GetTextStyle()->PeekFont());
    // Clear keeps the shared font for both styles; the following read of the same bytes must still
    // load and must leave the two styles sharing one font.
    model->Clear();
    ReadModelBytes(shared, *model);
    EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
    EXPECT_EQ(model->GetDimensionStyle()->PeekFont(), model->GetTextStyle()->PeekFont());
    model->Release();
}

TEST_F(TarnwickModelTest, TheCurrentModelIsRestoredWhenAnExceptionPassesTheScope)
{
    CTarnwickModel* outer = new CTarnwickModel;
    CTarnwickModel* inner = new CTarnwickModel;
    outer->MakeCurrent();
    try {
        // The scope makes inner current together with its undo manager; its destructor runs while
        // the exception unwinds and puts outer and outer's undo manager back.
        const CurrentModelScope scope(inner);
        EXPECT_EQ(GetCurrentModel(), inner);
        EXPECT_EQ(GetCurrentUndoManager(), inner->GetUndoManager());
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentModel(), outer);
    EXPECT_EQ(GetCurrentUndoManager(), outer->GetUndoManager());
    inner->Release();
    outer->Release();
}



TEST_F(TarnwickModelTest, AddingAnEntityRecordsTheAdditionInTheOpenOperation)
{
    CTarnwickModel* model = new CTarnwickModel;
    model->MakeCurrent();
    // Start hands back the open operation, and AddEntity records into it.
    CUndoOperation* operation = model->GetUndoManager()->Start(3);
    auto* element = new CProbeElement;
    // AddEntity returns its argument and places it under the root component.
    EXPECT_EQ(model->AddEntity(element), element);
    EXPECT_EQ(element->GetParent(), model->GetRootComponent());
    ASSERT_EQ(operation->GetAddedPairs().size(), 1u);
    EXPECT_EQ(operation->GetAddedPairs()[0].first, element);
    CEntitySet touched;
    // The root component counts as touched because it got a new child.
    operation->CollectTouchedComponents(touched);
    EXPECT_TRUE(touched.Contains(model->GetRootComponent()));
    model->GetUndoManager()->Commit();
    model->Release();
}

TEST_F(TarnwickModelTest, ANewModelMakesEveryMemberOwnedByItAndLooksFromTheDefaultCamera)
{
    CTarnwickModel* model = new CTarnwickModel;
    EXPECT_NE(model->GetDrawingAxes(), nullptr);
    ASSERT_NE(model->GetComponentAxes(), nullptr);
    // The component axes are made at one fifteenth of unit size, about 0.0667, and drawn with
    // depth testing.
    EXPECT_DOUBLE_EQ(model->GetComponentAxes()->GetSize(), 1.0 / 15.0);
    EXPECT_TRUE(model->GetComponentAxes()->IsDepthTested());
    EXPECT_NE(model->GetComponentBehavior(), nullptr);
    EXPECT_NE(model->GetOptionsManager(), nullptr);
    EXPECT_NE(model->GetDimensionStyle(), nullptr);
    EXPECT_NE(model->GetTextStyle(), nullptr);
    ASSERT_NE(model->GetFontManager(), nullptr);
    // The font manager lives under the root component, like the model's other entities.
    EXPECT_EQ(model->GetFontManager()->GetParent(), model->GetRootComponent());
    ASSERT_NE(model->GetRenderingOptions(), nullptr);
    ASSERT_NE(model->GetShadowInfo(), nullptr);
    EXPECT_EQ(model->GetRootComponent()->GetModel(), model);
    EXPECT_EQ(model->GetPreviewImage(), nullptr);
    EXPECT_TRUE(model->IsRedefineThumbnailOnSave());
    EXPECT_EQ(model->GetReservedWord(0), 0);
    // Default camera: eye at (0, 0, 500) looking at the origin, in perspective with a 30 degree
    // field of view.
    EXPECT_TRUE(model->GetCamera().GetEye() == CPoint3d(0, 0, 500));
    EXPECT_TRUE(model->GetCamera().GetTarget() == CPoint3d(0, 0, 0));
    EXPECT_TRUE(model->GetCamera().IsPerspective());
    EXPECT_DOUBLE_EQ(model->GetCamera().GetFieldOfView(), 30.0);
    EXPECT_EQ(model->GetActiveInstance(), nullptr);
    // With no active instance, the root component is the active component.
    EXPECT_EQ(model->GetActiveComponent(), model->GetRootComponent());
    model->Release();
}

TEST_F(TarnwickModelTest, ClearDropsThePreviewAndPutsTheCameraSettingsAndAxesBack)
{
    // Registers the model classes this test needs before the model is built.
    RegisterModelClasses();
    CTarnwickModel* model = new CTarnwickModel;
    model->SetPreviewImage(new CDib);
    model->GetCamera().SetView(CPoint3d(1, 1, 1), CPoint3d(0, 0, 0), CVector3d(0, 0, 1), 1.0, 1000.0, false, 40.0,
                               10.0);
    {
        // The suspender keeps these two option changes out of undo recording.
        const CUndoSuspender suspender;
        model->GetRenderingOptions()->SetShowHiddenGeometry(true);
        model->GetShadowInfo()->SetDisplayShadows(true);
    }
    model->SetDisplayAxes(false);
    // The AxisOptions provider reflects the model's axis switch, so the false set just above reads
    // back as false here.
    COptionsProvider* axes = model->GetOptionsManager()->GetProvider(CString("AxisOptions"));
    ASSERT_NE(axes, nullptr);
    EXPECT_FALSE(axes->GetValue(CString("DisplayAxes")).AsBool());

    model->Clear();

    // The same provider pointer taken before Clear reads true again, so Clear keeps the provider
    // and resets its value.
    EXPECT_TRUE(axes->GetValue(CString("DisplayAxes")).AsBool());
    EXPECT_EQ(model->GetPreviewImage(), nullptr);
    EXPECT_TRUE(model->GetCamera().GetEye() == CPoint3d(0, 0, 500));
    EXPECT_FALSE(model->GetRenderingOptions()->IsShowHiddenGeometry());
    EXPECT_FALSE(model->GetShadowInfo()->IsDisplayShadows());
    EXPECT_TRUE(model->IsDisplayAxes());
    model->Release();
}

TEST_F(TarnwickModelTest, AssigningShadowSettingsCopiesThemAndPostsTheAssignment)
{
    CTarnwickModel* model = new CTarnwickModel;
    // A free-standing settings object whose value is copied into the model below.
    CShadowInfo settings;
    {
        const CUndoSuspender suspender;
        settings.SetDisplayShadows(true);
    }
    struct Observer : IObserver
    {
        void OnNotify(const std::string& /*name*/, void* data) override
        {
            codes.push_back(static_cast<CShadowNotificationData*>(data)->code);
        }
        std::vector<int> codes;
    } observer;
    // The observer collects the code of each shadow notification; the assignment must post
    // kShadowAssigned last.
    GetNotificationCenter().AddObserver(kShadowNotification, &observer);
    model->SetShadowInfo(settings);
    GetNotificationCenter().RemoveObserver(&observer);
    EXPECT_TRUE(model->GetShadowInfo()->IsDisplayShadows());
    // Asserted before back() so that an empty list ends the test instead of reading past it.
    ASSERT_FALSE(observer.codes.empty());
    EXPECT_EQ(observer.codes.back(), kShadowAssigned);
    model->Release();
}

TEST_F(TarnwickModelTest, TheModelCheckRunsDespiteTheBypassAndFindsANewModelSound)
{
    CTarnwickModel* model = new CTarnwickModel;
    // With the bypass set, the check in kValidityModeCheck still runs and reports a new model as
    // sound.
    SetValidityCheckBypass(true);
    ClearValidityLog();
    EXPECT_EQ(model->FixValidityErrors(kValidityModeCheck, false), kValiditySound);
    // The check neither clears the bypass nor stays marked as checking when it returns.
    EXPECT_TRUE(IsValidityCheckBypassed());
    EXPECT_FALSE(model->IsChecking());
    model->FreeDisplayResources();
    model->Release();
}

TEST_F(TarnwickModelTest, ClearingFreesEveryDefinitionsTopologyAndTheAllocatorsKeepOnlyTheirFirstBlock)
{
    // Counts CEdgeUse objects alive in the slab allocator, so the test can tell whether Clear
    // frees each one.
    CSlabAllocator& uses = CSlabAllocator::ForClass<CEdgeUse>();
    const std::size_t usesBefore = uses.GetLiveCount();
    // Held by value, so it is destroyed at the end of the scope instead of through Release.
    CTarnwickModel model;
    model.MakeCurrent();
    {
        // Building runs without undo recording, so no undo operation keeps the topology alive.
        const CUndoSuspender suspender;
        for (int i = 0; i < 200; ++i) {
            auto* definition = new CComponentDefinition;
            model.GetDefinitionList()->Add(definition);
            CVertex* v[3] = {new CVertex(CPoint3d(0, 0, 0)), new CVertex(CPoint3d(1, 0, 0)),
                             new CVertex(CPoint3d(0, 1, 0))};
            CEdge* edges[3];
            for (int e = 0; e < 3; ++e) {
                // Edge e joins vertex e to vertex (e + 1) % 3, closing the triangle: 0–1, 1–2,
                // 2–0.
                edges[e] = new CEdge(v[e], v[(e + 1) % 3], false);
                definition->Add(edges[e]);
            }
            definition->Add(new CFace(3, edges, CPlane3d(v[0]->GetPosition(), CVector3d(0, 0, 1))));
        }
    }
    // 200 definitions, each with one face bounded by three edges, give 600 more edge uses.
    ASSERT_EQ(uses.GetLiveCount(), usesBefore + 600);
    {
        const CUndoSuspender suspender;
        model.Clear();
    }
    EXPECT_TRUE(model.GetDefinitionList()->IsEmpty());
    // Clearing the definitions must free every edge use the test made.
    EXPECT_EQ(uses.GetLiveCount(), usesBefore);
    // From an empty start the allocator must give back every block but its first, which keeps what
    // it holds within 4096 bytes.
    if (usesBefore == 0 && CSlabAllocator::kObjectBlockBytes != 0) {
        EXPECT_LE(uses.GetHeldBytes(), 4096u);
    }
}
