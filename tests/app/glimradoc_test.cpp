#include "app/glimradoc.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "app/glimraapp.h"
#include "app/glimraview.h"
#include "app/mainframe.h"
#include "apptestsupport.h"
#include "document/pagelist.h"
#include "foundation/notificationcenter.h"
#include "platform/exceptions.h"
#include "platform/profile.h"
#include "platform/settingsstore.h"
#include "platform/ui/document.h"
#include "platform/ui/modaldialog.h"
#include "platform/ui/recentfilelist.h"
#include "samplefiles.h"
#include "annotations/pointreferences.h"
#include "annotations/text.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/viewpage.h"
#include "model/edge.h"
#include "model/face.h"
#include "model/undosuspender.h"
#include "model/vertex.h"
#include "model/wholemodelrelease.h"
#include "foundation/slaballocator.h"
#include "fuzz/ownershipcensus.h"
#include "fuzz/referencewalk.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/gridmodel.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/placementmodels.h"
#include "samplegen/sectionmodels.h"
#include "samplegen/stressmodels.h"
#include "tests/document/namedfirstfiles.h"
#include "tests/document/twicelistedfiles.h"
#include "tests/heapinuse.h"

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int PageCount(CGlimraDoc& document)
{
    return static_cast<int>(document.GetModel().GetPageList()->GetPages().size());
}

// A save's hidden new file in the model's folder.
bool LeftoversBeside(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (entry.path().filename().string().starts_with(".saving-"))
            return true;
    return false;
}

// How much of the view's next frame is more than its background (every fourth pixel
// of every fourth row), or -1 where no frame was drawn.
int PixelsUnlikeTheBackground(CGlimraView& view)
{
    view.OnPaint();
    const QImage* frame = view.GetPresentedFrame();
    if (frame == nullptr || view.GetFramesSwapped() == 0)
        return -1;
    const QColor background = frame->pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < frame->height(); y += 4)
        for (int x = 0; x < frame->width(); x += 4)
            differing += frame->pixelColor(x, y) != background ? 1 : 0;
    return differing;
}

std::string AsString(const ModelBytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A square whose root list names its face again where its third edge stood: the face
// is listed first, so the entry is a two-byte reference that a damaged byte can turn
// into the face's.
std::string SquareListingItsFaceTwice()
{
    auto* model = new CTarnwickModel;
    ModelBytes bytes;
    {
        const CurrentModelScope scope(model);
        const CUndoSuspender suspender;
        CComponent& root = *model->GetRootComponent();
        CVertex* corners[4] = {new CVertex(CPoint3d(0, 0, 0)), new CVertex(CPoint3d(1, 0, 0)),
                               new CVertex(CPoint3d(1, 1, 0)), new CVertex(CPoint3d(0, 1, 0))};
        CEdge* edges[4];
        for (int i = 0; i < 4; ++i)
            edges[i] = new CEdge(corners[i], corners[(i + 1) % 4], false);
        auto* face = new CFace(4, edges, CPlane3d(CPoint3d(), CVector3d(0, 0, 1)));
        for (CDrawingElement* element : std::vector<CDrawingElement*>{face, edges[0], edges[1], face, edges[3]})
            root.Add(element);
        bytes = WriteModelBytes(*model, kSaveFormat5000);
        // Whole again, so that the model lets each element go once.
        while (root.Remove(face))
        {
        }
        root.Add(face);
        root.Add(edges[2]);
    }
    model->Release();
    return AsString(bytes);
}

class OpenRoadTest : public ::testing::Test, public IObserver
{
protected:
    void SetUp() override
    {
        apptest::PrepareApplication();
        (void)apptest::Samples();
        dataHome = std::filesystem::temp_directory_path() / ("glimra-doc-" + std::to_string(::getpid()));
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        GetNotificationCenter().AddObserver(kResynchUINotification, this);
    }
    void TearDown() override
    {
        GetNotificationCenter().RemoveObserver(this);
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dataHome);
    }
    void OnNotify(const std::string&, void* data) override { resyncs.push_back(data); }

    bool Start(CGlimraApp& app, const std::string& file)
    {
        std::vector<CString> arguments{CString("glimra")};
        if (!file.empty())
            arguments.push_back(CString::FromUtf8(file));
        app.SetArguments(arguments);
        return app.InitInstance();
    }
    static CGlimraDoc& Document(CGlimraApp& app)
    {
        return *dynamic_cast<CGlimraDoc*>(app.GetMainFrame()->GetActiveDocument());
    }

    // Opens the file from the command line, draws it, saves it to a new name and writes it in
    // the two older formats, opens and draws each of those, and opens the file again through
    // File > Open's call. A census sees, as each read ends, every object its archive made
    // freed or held by the model, by one owner, and no owner naming a freed object; and every
    // object each read kept destroyed exactly once by the time the program has gone, and none
    // reached by the tables beside the entities then, which the leak checker takes as live.
    void OpenDrawSaveInEachFormatAndOpenAgain(const std::string& file)
    {
        // What the program makes once for good at its first frame and save (the options a
        // frame draws with by default, the version it writes) is made before any census.
        static const bool walked =
            (OpenDrawSaveInEachFormatAndOpenAgain(apptest::Samples().Path("house-5000.twk"), nullptr), true);
        (void)walked;
        SCOPED_TRACE(file);
        COwnershipCensus census;
        ASSERT_TRUE(census.IsWatching());
        OpenDrawSaveInEachFormatAndOpenAgain(file, &census);
        CWholeModelRelease::LetGoPending();
        EXPECT_EQ(census.ReadEndReport(), "");
        EXPECT_EQ(census.Report(), "");
    }
    // The walk, each read kept by the census, if there is one, once it has ended, and every
    // reference of what each document opened holds walked beside it (fuzz/referencewalk.h).
    void OpenDrawSaveInEachFormatAndOpenAgain(const std::string& file, COwnershipCensus* census)
    {
        const std::string saved = apptest::Samples().Path("saved-again.twk");
        CGlimraApp app;
        // What the program made before a read (the window, the document, the last frames) is
        // not the read's.
        const auto begin = [census] {
            if (census != nullptr)
                census->Keep();
        };
        const auto walkReferences = [census, &app] {
            if (census == nullptr)
                return;
            CReferenceWalk walk;
            walk.Walk(Document(app).GetModel());
            EXPECT_EQ(walk.Report(), "");
        };
        const auto keep = [census, &app, &walkReferences] {
            if (census != nullptr)
                census->Keep(Document(app).GetModel());
            walkReferences();
        };
        const auto open = [&](const std::string& path) {
            begin();
            const bool opened = app.OpenDocumentFile(CString::FromUtf8(path)) != nullptr;
            keep();
            return opened;
        };
        // The start makes the window with the read: the file's read is looked at when it
        // opens again, last.
        ASSERT_TRUE(Start(app, file));
        walkReferences();
        begin();
        CGlimraView& view = *app.GetActiveGlimraView();
        EXPECT_GT(PixelsUnlikeTheBackground(view), 0);
        ASSERT_TRUE(Document(app).OnSaveDocument(CString::FromUtf8(saved)));
        ASSERT_TRUE(open(saved));
        EXPECT_GT(PixelsUnlikeTheBackground(view), 0);
        for (const int format : {kSaveFormat4000, kSaveFormat3000})
        {
            SCOPED_TRACE(format);
            ASSERT_TRUE(open(file));
            ASSERT_TRUE(WriteModelFile(Document(app).GetModel(), saved, format));
            ASSERT_TRUE(open(saved));
            EXPECT_EQ(Document(app).GetModel().GetLoadStatus(), CTarnwickModel::kLoadOk);
            EXPECT_GT(PixelsUnlikeTheBackground(view), 0);
        }
        ASSERT_TRUE(open(file));
        EXPECT_GT(PixelsUnlikeTheBackground(view), 0);
        app.ExitInstance();
        std::filesystem::remove(saved);
    }

    // A sample written once for the test program by the builder.
    static std::string WriteSample(const std::string& name, void (*build)(CTarnwickModel&))
    {
        const std::string path = apptest::Samples().Path(name);
        if (!std::filesystem::exists(path))
        {
            auto* model = new CTarnwickModel;
            build(*model);
            EXPECT_TRUE(WriteModelFile(*model, path, kSaveFormat5000));
            model->Release();
        }
        return path;
    }
    // A grid, labels, textures and section planes, each unlike the house.
    static std::vector<std::string> OtherSamples()
    {
        return {WriteSample("grid.twk", [](CTarnwickModel& m) { BuildGridModel(m, 20000); }),
                WriteSample("labels.twk", [](CTarnwickModel& m) { BuildShortLabelsModel(m, 200); }),
                WriteSample("materials.twk", [](CTarnwickModel& m) { BuildMaterialsModel(m, 8, 8, 128); }),
                WriteSample("sections.twk", [](CTarnwickModel& m) { BuildBoxPlanesModel(m, 5); })};
    }

    std::filesystem::path dataHome;
    apptest::MemorySettings settings;
    apptest::MessageBoxRecorder boxes;
    std::vector<void*> resyncs;
};

TEST_F(OpenRoadTest, StartUpOpensTheSampleNamedOnTheCommandLineAndDrawsItsFirstFrame)
{
    CGlimraApp app;
    ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
    CGlimraDoc& document = Document(app);
    EXPECT_EQ(document.GetModelFileName(), CString("house-5000.twk"));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(PageCount(document), 3);

    CPageTabs& tabs = app.GetMainFrame()->GetPageTabs();
    EXPECT_EQ(tabs.GetTabCount(), 3);
    EXPECT_EQ(tabs.GetCurrentTab(), -1);
    EXPECT_TRUE(tabs.IsVisible());

    CGlimraView* view = app.GetActiveGlimraView();
    EXPECT_EQ(view->GetModel(), &document.GetModel());
    EXPECT_TRUE(view->GetViewDefinition().GetCamera().IsEqual(document.GetModel().GetCamera()));
    const int differing = PixelsUnlikeTheBackground(*view);
    EXPECT_GE(view->GetFramesDrawn(), 1);
    const QImage* frame = view->GetPresentedFrame();
    ASSERT_NE(frame, nullptr);
    // Once the core draws frames, the house shows: the picture is more than its background.
    if (view->GetFramesSwapped() > 0) {
        EXPECT_GT(differing, frame->width() * frame->height() / 16 / 10);
    }
    EXPECT_TRUE(boxes.calls.empty());
    app.ExitInstance();
}

constexpr const char* kNotAModel = "This does not appear to be a Tarnwick model!";

TEST_F(OpenRoadTest, FilesThatCannotBeShownGiveTheirMessageAndLeaveAnUntitledEmptyDocument)
{
    const struct
    {
        const char* file;
        const char* message;
        UINT helpId;
    } rows[] = {{"notes.twk", kNotAModel, 0},
                {"empty.twk", kNotAModel, 0},
                {"one-byte.twk", kNotAModel, 0},
                {"too-new.twk",
                 "The file was created in a newer version of Tarnwick.\n\nYou have version 5.0.232\nYou need version 6.1.7",
                 10024}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        boxes.calls.clear();
        const std::string path = apptest::Samples().Path(row.file);
        const std::string bytes = ReadBytes(path);
        CGlimraApp app;
        ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
        EXPECT_EQ(app.OpenDocumentFile(CString::FromUtf8(path)), nullptr);

        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, CString(row.message));
        EXPECT_EQ(boxes.calls[0].helpId, row.helpId);
        CGlimraDoc& document = Document(app);
        EXPECT_TRUE(document.GetPathName().IsEmpty());
        EXPECT_TRUE(document.GetModelFileName().IsEmpty());
        EXPECT_EQ(PageCount(document), 0);
        EXPECT_EQ(app.GetMainFrame()->GetPageTabs().GetTabCount(), 0);
        EXPECT_FALSE(app.GetMainFrame()->GetPageTabs().IsVisible());
        EXPECT_EQ(app.GetRecentFileList()->GetCount(), 1);
        // The refused file is no longer the document's: Ctrl+S never writes over it.
        EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
        EXPECT_EQ(ReadBytes(path), bytes);
        app.ExitInstance();
    }
}

// A square whose hole had a corner at y = NaN once crashed the tessellator at the first
// frame; a copy lying where the view could not place it was once said to draw too much.
TEST_F(OpenRoadTest, AModelCutShortHoldingANumberThatIsNotFiniteOrLyingTooFarOutIsRefusedWithThatReasonInPlainWords)
{
    const std::string whole = ReadBytes(apptest::Samples().Path("house-5000.twk"));
    const std::string cutShort = apptest::Samples().Path("cut-short.twk");
    std::ofstream(cutShort, std::ios::binary) << whole.substr(0, whole.size() / 2);
    const std::string nanHole = apptest::Samples().Path("nan-hole.twk");
    auto* model = new CTarnwickModel;
    BuildNonFiniteHoleModel(*model, 1);
    EXPECT_TRUE(WriteModelFile(*model, nanHole, kSaveFormat5000));
    model->Release();
    const std::string farOut = apptest::Samples().Path("far-out.twk");
    model = new CTarnwickModel;
    BuildPlacedThroughModel(*model, {{1e-19, 2e38}});
    EXPECT_TRUE(WriteModelFile(*model, farOut, kSaveFormat5000));
    model->Release();
    const struct
    {
        const std::string& path;
        const char* reason;
    } rows[] = {{cutShort, "the file is cut short"},
                {nanHole, "a number is not finite"},
                {farOut,
                 "parts of the model lie too far out or are scaled too far up or down for the view to show"}};
    CGlimraApp app;
    ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
    for (const auto& row : rows) {
        boxes.calls.clear();
        EXPECT_EQ(app.OpenDocumentFile(CString::FromUtf8(row.path)), nullptr);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, CString("Unable to open \"") + CString::FromUtf8(row.path) +
                                           CString("\".\nThe file cannot be read: ") + CString(row.reason) +
                                           CString("."));
        std::filesystem::remove(row.path);
    }
    app.ExitInstance();
}

TEST_F(OpenRoadTest, ANonModelNamedOnTheCommandLineEndsTheRunWithStatusOneAfterItsMessage)
{
    for (const char* file : {"notes.twk", "empty.twk", "one-byte.twk"})
    {
        SCOPED_TRACE(file);
        boxes.calls.clear();
        CGlimraApp app;
        std::string path = apptest::Samples().Path(file);
        char program[] = "glimra";
        char* arguments[] = {program, path.data()};
        EXPECT_EQ(app.Run(2, arguments), 1);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, CString(kNotAModel));
        EXPECT_EQ(app.GetRecentFileList()->GetCount(), 0);
    }
}

// Files the fuzzers found, and a model whose own members hold materials, layers, fonts
// and attributes cut short at many places: each read fails, and the model that read it
// goes (at the end of the run, or when the next file opens) without touching what the
// read freed. The address checker fails the test where it would.
TEST_F(OpenRoadTest, FilesThatFailPartWayAreRefusedOnTheCommandLineAndFromFileOpenAndTheNextFileOpens)
{
    const std::filesystem::path source(GLIMRA_SOURCE_DIR);
    std::vector<std::string> files;
    // The kept findings whose read fails; others are read with their faults mended.
    for (const auto& entry : std::filesystem::directory_iterator(source / "fuzz" / "corpus" / "model_file"))
    {
        if (entry.path().filename().string().starts_with("read-fails-"))
            files.push_back(entry.path().string());
    }
    const std::string holders = ReadBytes((source / "fuzz" / "seeds" / "model_file" / "holders-5000.twk").string());
    for (int part = 1; part < 16; ++part)
    {
        files.push_back(apptest::Samples().Path("holders-cut-" + std::to_string(part) + ".twk"));
        std::ofstream(files.back(), std::ios::binary) << holders.substr(0, holders.size() * part / 16);
    }
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        std::string path = file;
        char program[] = "glimra";
        char* arguments[] = {program, path.data()};
        CGlimraApp started;
        EXPECT_EQ(started.Run(2, arguments), 1);
    }
    CGlimraApp app;
    ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
    CGlimraView& view = *app.GetActiveGlimraView();
    const int shown = PixelsUnlikeTheBackground(view);
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        boxes.calls.clear();
        EXPECT_EQ(app.OpenDocumentFile(CString::FromUtf8(file)), nullptr);
        EXPECT_EQ(boxes.calls.size(), 1u);
        ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(apptest::Samples().Path("house-5000.twk"))), nullptr);
        EXPECT_EQ(PageCount(Document(app)), 3);
        // The house draws whole again, as it did first.
        EXPECT_GT(PixelsUnlikeTheBackground(view), shown * 9 / 10);
    }
    app.ExitInstance();
    for (int part = 1; part < 16; ++part)
        std::filesystem::remove(apptest::Samples().Path("holders-cut-" + std::to_string(part) + ".twk"));
}

std::filesystem::path ModelFileCorpus()
{
    return std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
}

// The kept files are walked in shards, each a test of its own, so that the walks, each long
// under the sanitizers, run side by side: a process costs seconds to start (the house and the
// first frame), a file about as much again, so a test of one file each would spend as much
// starting as walking on two cores.
constexpr int kCorpusShards = 8;

class OpenRoadFileTest : public OpenRoadTest, public ::testing::WithParamInterface<int>
{
};

// The kept files whose read succeeds, as the folder holds them when the test runs.
std::vector<std::string> CorpusFilesThatRead()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ModelFileCorpus()))
    {
        if (!entry.path().filename().string().starts_with("read-fails-"))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Files the fuzzers and users found, and files made here, whose read drops an object that
// another record names (a current material or layer no manager lists, an attribute whose own
// attributes broke off, a layer that a face holds and a page shows, no manager listing it, a
// layer that a page made and the drawing axes name again), or whose records only name an
// entity that nothing lists (a watermark, a page, a vertex):
// each opens from the command line and from File > Open, draws, is saved to a new
// name and written in the two older formats, and each of those opens and draws. The
// address checker fails the test where a frame or a save touches what the read freed, and
// the leak checker where a read leaves something to no one.
TEST_P(OpenRoadFileTest, FilesWhoseRecordsDropWhatOthersNameOpenDrawSaveAndOpenAgain)
{
    const std::vector<std::string> files = CorpusFilesThatRead();
    ASSERT_GE(files.size(), static_cast<std::size_t>(kCorpusShards));
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < files.size(); i += kCorpusShards)
    {
        SCOPED_TRACE(files[i]);
        OpenDrawSaveInEachFormatAndOpenAgain((ModelFileCorpus() / files[i]).string());
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, OpenRoadFileTest, ::testing::Range(0, kCorpusShards));

// A text's point is the first record to name a face of a definition that only a page's
// hidden placement brings: the page drops the placement with its definition, and the face,
// which the definition took up, stays with the model for the text instead of pointing at
// the freed definition (the address checker) or being held by no one (the leak checker).
TEST_F(OpenRoadTest, AFaceATextNamesFirstOutlivesTheDefinitionAPageDropsUnderIt)
{
    const std::string file = apptest::Samples().Path("face-a-text-names-in-a-definition-a-page-drops.twk");
    {
        auto* model = new CTarnwickModel;
        BuildHouseModel(*model);
        auto* definition = new CComponentDefinition;
        const CGeometryBuilder builder(*definition);
        CFace* face = builder.Face({builder.Vertex(CPoint3d(0, 0, 5)), builder.Vertex(CPoint3d(2, 0, 5)),
                                    builder.Vertex(CPoint3d(2, 2, 5))},
                                   {0, 0, 1});
        auto* placement = new CComponentInstance;
        definition->AddInstance(placement);
        auto* text = new CText;
        text->SetText("Dropped");
        text->SetAnchor(MakeFacePoint(face, CPoint3d(1.5, 0.5, 5)), true);
        model->GetRootComponent()->Add(text);
        auto* page = dynamic_cast<CViewPage*>(model->GetPageList()->GetPage(0));
        ASSERT_NE(page, nullptr);
        page->AddHiddenElement(placement);
        ASSERT_TRUE(WriteModelFile(*model, file, kSaveFormat5000));
        // Held by the model only now, so that the file names them first where it does.
        model->GetRootComponent()->GetDefinitionList()->Add(definition);
        model->GetRootComponent()->Add(placement);
        model->Release();
    }
    OpenDrawSaveInEachFormatAndOpenAgain(file);
    std::filesystem::remove(file);
}

// A text's point, a relationship's end or a text's old anchor is the first record to name
// what it names; a face of the root stands on a material and a layer that a definition's
// managers list. Each file opens, draws, saves in each format and opens again, and what
// each read kept goes once. One kind for each road, a loop or a definition, which the
// record reads as null while what it made stays for the record that takes it up: the
// reading tests of the document take every such kind down every road.
TEST_F(OpenRoadTest, WhatARecordOnlyNamingItBringsFirstOpensDrawsSavesAndOpensAgain)
{
    std::vector<std::pair<std::string, ModelBytes>> files;
    std::set<namedfirsttest::Road> roads;
    for (const namedfirsttest::Kind kind : {namedfirsttest::Kind::kLoop, namedfirsttest::Kind::kDefinition})
    {
        for (const namedfirsttest::NamedFirst& row : namedfirsttest::kNamedFirst)
        {
            if (row.kind == kind && row.refusedWith == 0 && roads.insert(row.road).second)
                files.emplace_back(row.name, namedfirsttest::WriteNamedFirst(row.kind, row.road).front());
        }
    }
    files.emplace_back("root-uses-what-a-definition-lists",
                       namedfirsttest::WriteRootUsesWhatADefinitionLists().front());
    for (const auto& [name, bytes] : files)
    {
        const std::string file = apptest::Samples().Path(name + ".twk");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        OpenDrawSaveInEachFormatAndOpenAgain(file);
        std::filesystem::remove(file);
    }
}

TEST_F(OpenRoadTest, AModelThatWouldDrawTooMuchIsRefusedFromFileOpenAndTheCommandLine)
{
    // Regression: a few kilobytes of definitions that each hold two of the next once kept
    // the program drawing for minutes, and File > Open froze the window it was showing.
    const auto write = [](int levels) {
        const std::string path = apptest::Samples().Path("doubling-" + std::to_string(levels) + ".twk");
        auto* model = new CTarnwickModel;
        BuildDoublingModel(*model, levels);
        EXPECT_TRUE(WriteModelFile(*model, path, kSaveFormat5000));
        model->Release();
        return path;
    };
    const std::string under = write(10);
    std::string past = write(41);
    const CString refusal = CString("Unable to open \"") + CString::FromUtf8(past) +
                            CString("\".\nThe file cannot be read: the model would draw too much to show.");
    {
        CGlimraApp app;
        ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
        EXPECT_NE(app.OpenDocumentFile(CString::FromUtf8(under)), nullptr);
        EXPECT_TRUE(boxes.calls.empty());
        EXPECT_EQ(app.OpenDocumentFile(CString::FromUtf8(past)), nullptr);
        ASSERT_EQ(boxes.calls.size(), 1u);
        EXPECT_EQ(boxes.calls[0].text, refusal);
        app.ExitInstance();
    }
    boxes.calls.clear();
    CGlimraApp app;
    char program[] = "glimra";
    char* arguments[] = {program, past.data()};
    EXPECT_EQ(app.Run(2, arguments), 1);
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, refusal);
}

TEST_F(OpenRoadTest, FileNewEmptiesTheModelHidesTheTabsAndPostsResyncWithTheModel)
{
    CGlimraApp app;
    ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
    resyncs.clear();
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_NEW));
    CGlimraDoc& document = Document(app);
    EXPECT_TRUE(document.GetPathName().IsEmpty());
    EXPECT_EQ(PageCount(document), 0);
    EXPECT_FALSE(app.GetMainFrame()->GetPageTabs().IsVisible());
    ASSERT_EQ(resyncs.size(), 2u);
    EXPECT_EQ(resyncs[0], nullptr);
    EXPECT_EQ(resyncs[1], &document.GetModel());
    EXPECT_EQ(GetCurrentModel(), &document.GetModel());
    app.ExitInstance();
}

// Pins a past fault: the document's model keeps its address from file to file, so the
// view kept what the last model's frames had left.
TEST_F(OpenRoadTest, EachOpenAndFileNewForgetWhatTheLastModelsFramesLeftInTheView)
{
    const std::string grid = OtherSamples()[0];
    CGlimraApp app;
    ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
    CGlimraView& view = *app.GetActiveGlimraView();
    const auto leaveFrames = [&view] {
        view.OnPaint();
        ASSERT_GT(view.GetFramesSwapped(), 0);
        ASSERT_GT(view.GetFrameCost().GetExpectedUnits(IModelView::kFullDrawingLevel, 0), 0U);
        // A slow drag that lowered the level it starts at.
        view.RecordFrameTime(2.0);
        view.BeginInteraction(0);
        view.SetDrawingLevel(3);
        view.EndInteraction();
        ASSERT_EQ(view.GetRememberedLevel(), 3);
    };
    const auto forgotten = [&view] {
        EXPECT_EQ(view.GetFrameCost().GetExpectedUnits(IModelView::kFullDrawingLevel, 0), 0U);
        EXPECT_EQ(view.GetAverageFrameTime(), 0.0);
        EXPECT_EQ(view.GetLastFrameTime(), 0.0);
        EXPECT_EQ(view.GetRememberedLevel(), IModelView::kFullDrawingLevel);
        EXPECT_FALSE(view.GetEdgePassCache().HasKeptLines());
        EXPECT_EQ(view.GetTransparencyOrders().GetOrderCount(), 0U);
    };
    leaveFrames();
    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(grid)), nullptr);
    ASSERT_EQ(view.GetModel(), &Document(app).GetModel());
    forgotten();
    leaveFrames();
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_NEW));
    forgotten();
    app.ExitInstance();
}

// A drop of the house over a grid of ten million triangles froze the window for
// seconds: the grid was taken apart first, mended edge by edge.
TEST_F(OpenRoadTest, AFileOpenedOverALargeModelShowsAtOnceAndTheLastGoesWhileTheProgramIdles)
{
    const std::string grid = WriteSample("large-grid.twk", [](CTarnwickModel& m) { BuildGridModel(m, 40000); });
    CSlabAllocator& faces = CSlabAllocator::ForClass<CFace>();
    std::size_t houseFaces = faces.GetLiveCount();
    {
        auto* house = new CTarnwickModel;
        BuildHouseModel(*house);
        houseFaces = faces.GetLiveCount() - houseFaces;
        house->Release();
    }
    const std::size_t before = faces.GetLiveCount();
    CGlimraApp app;
    ASSERT_TRUE(Start(app, grid));
    CGlimraView& view = *app.GetActiveGlimraView();
    view.OnPaint();
    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(apptest::Samples().Path("house-5000.twk"))), nullptr);
    EXPECT_EQ(Document(app).GetModelFileName(), CString("house-5000.twk"));
    EXPECT_TRUE(CWholeModelRelease::IsPending());
    // The loop turns a few times on the way to the house's first frame: none of the grid
    // goes before that frame.
    const int drawn = view.GetFramesDrawn();
    const std::size_t held = faces.GetLiveCount();
    for (int turn = 0; turn < 1000 && view.GetFramesDrawn() == drawn; ++turn)
    {
        EXPECT_EQ(faces.GetLiveCount(), held);
        QCoreApplication::processEvents();
    }
    EXPECT_GT(view.GetFramesDrawn(), drawn);
    // The program's loop turns while the grid's faces and edges wait.
    for (int turn = 0; turn < 100000 && CWholeModelRelease::IsPending(); ++turn)
        apptest::ProcessEvents();
    EXPECT_FALSE(CWholeModelRelease::IsPending());
    EXPECT_EQ(faces.GetLiveCount(), before + houseFaces);
    app.ExitInstance();
}

// What the last model left would pile up over a session of files opened one after
// another: once every kind was opened, further rounds keep no more.
TEST_F(OpenRoadTest, OpeningTheSameFilesInTurnKeepsNoMoreMemoryRoundAfterRound)
{
    std::vector<std::string> files = OtherSamples();
    files.push_back(apptest::Samples().Path("house-5000.twk"));
    CGlimraApp app;
    ASSERT_TRUE(Start(app, files.back()));
    CGlimraView& view = *app.GetActiveGlimraView();
    const auto round = [&] {
        for (const std::string& file : files)
        {
            ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(file)), nullptr) << file;
            view.OnPaint();
        }
    };
    // The first rounds fill what stays whatever is opened: fonts, glyphs, the window's
    // buffers.
    round();
    round();
    const std::size_t before = HeapBytesInUse();
    for (int i = 0; i < 3; ++i)
        round();
    const auto kept = static_cast<long long>(HeapBytesInUse()) - static_cast<long long>(before);
    EXPECT_LT(kept, 256 * 1024) << "bytes kept over three rounds";
    app.ExitInstance();
}

TEST_F(OpenRoadTest, ARecentFileOpensAgainAndOneThatFailsLeavesTheList)
{
    const std::string first = apptest::Samples().Copy("house-5000.twk", "recent-a.twk");
    const std::string second = apptest::Samples().Copy("house-3000.twk", "recent-b.twk");
    CGlimraApp app;
    ASSERT_TRUE(Start(app, first));
    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(second)), nullptr);
    CRecentFileList& recent = *app.GetRecentFileList();
    ASSERT_EQ(recent.GetCount(), 2);
    EXPECT_EQ(recent[1], CString::FromUtf8(first));

    std::filesystem::remove(first);
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_MRU_FILE1 + 1));
    EXPECT_EQ(recent.GetCount(), 1);
    EXPECT_EQ(boxes.calls.size(), 1u);

    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(Document(app).GetPathName(), CString::FromUtf8(second));
    EXPECT_EQ(PageCount(Document(app)), 3);
    app.ExitInstance();
    std::filesystem::remove(second);
}

TEST_F(OpenRoadTest, CtrlSRewritesTheOpenedFileInTheNewestFormatAndItReadsBack)
{
    const std::string path = apptest::Samples().Copy("house-3000.twk", "saved.twk");
    CGlimraApp app;
    ASSERT_TRUE(Start(app, path));
    EXPECT_EQ(app.GetMainFrame()->GetAction(ID_FILE_SAVE)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    Document(app).SetModifiedFlag();
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
    EXPECT_FALSE(Document(app).IsModified());
    EXPECT_FALSE(LeftoversBeside(path));
    EXPECT_TRUE(boxes.calls.empty());

    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(path)), nullptr);
    EXPECT_EQ(Document(app).GetModel().GetVersionInfo().GetMajor(), 5);
    EXPECT_EQ(PageCount(Document(app)), 3);
    app.ExitInstance();
    std::filesystem::remove(path);
}

TEST_F(OpenRoadTest, SaveAsGivesTheDocumentTheNewNameInTheTitleAndTheRecentFilesAndAddsTheExtension)
{
    const std::string path = apptest::Samples().Copy("house-5000.twk", "before-save-as.twk");
    const std::string chosen = apptest::Samples().Path("renamed");
    CGlimraApp app;
    ASSERT_TRUE(Start(app, path));
    // The file is gone, so Ctrl+S says so and offers Save As; the user types a name without extension.
    std::filesystem::remove(path);
    int prompts = 0;
    const SavePathPrompt previous = SetSavePathPrompt([&](CString& answer) {
        ++prompts;
        answer = CString::FromUtf8(chosen);
        return true;
    });
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
    SetSavePathPrompt(previous);

    EXPECT_EQ(prompts, 1);
    const CString saved = CString::FromUtf8(chosen + ".twk");
    CGlimraDoc& document = Document(app);
    EXPECT_EQ(document.GetPathName(), saved);
    EXPECT_EQ(document.GetModelFileName(), CString("renamed.twk"));
    EXPECT_EQ(app.GetMainFrame()->GetWindow()->windowTitle(), QStringLiteral("renamed.twk - Tarnwick Glimra"));
    ASSERT_EQ(app.GetRecentFileList()->GetCount(), 2);
    EXPECT_EQ((*app.GetRecentFileList())[0], saved);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, CString("Unable to save \"") + CString::FromUtf8(path) +
                                       CString("\".\nThe file is gone: No such file or directory"));
    ASSERT_NE(app.OpenDocumentFile(saved), nullptr);
    EXPECT_EQ(PageCount(Document(app)), 3);
    app.ExitInstance();
    std::filesystem::remove(saved.ToUtf8());
}

// Uses the Save As dialog as a user would, run by the program itself: types each name given
// into its file name box and presses Return, answers each question that follows (the
// dialog's own box and the program's), and presses Escape once no name is left.
class CSaveAsUser
{
public:
    CSaveAsUser(std::vector<QString> names, int answer) : m_names(std::move(names)), m_answer(answer)
    {
        m_previousDialogs = SetModalDialogSink([this](QDialog& dialog) {
            ++dialogs;
            m_running = true;
            LookAgain();
            const int result = dialog.exec();
            m_running = false;
            return result;
        });
        m_previousBoxes = SetMessageBoxSink([this](const CMessageBoxCall& call) {
            questions.push_back(call.text.ToUtf8());
            noByDefault.push_back((call.type & MB_DEFBUTTON2) != 0);
            return m_answer;
        });
    }
    ~CSaveAsUser()
    {
        SetModalDialogSink(std::move(m_previousDialogs));
        SetMessageBoxSink(std::move(m_previousBoxes));
    }
    CSaveAsUser(const CSaveAsUser&) = delete;
    CSaveAsUser& operator=(const CSaveAsUser&) = delete;

    int dialogs = 0;
    std::vector<std::string> questions;
    // Per question: Return would have answered No.
    std::vector<bool> noByDefault;

private:
    // One look is always pending while the dialog runs; it is asked for before anything
    // that waits (a question box runs inside the key that brought it up).
    void LookAgain()
    {
        QTimer::singleShot(5, &m_context, [this] { Act(); });
    }
    void Act()
    {
        if (!m_running)
            return;
        LookAgain();
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
        {
            questions.push_back(box->text().toStdString());
            noByDefault.push_back(box->defaultButton() == box->button(QMessageBox::No));
            if (m_answer == IDYES)
                box->button(QMessageBox::Yes)->click();
            else
                QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr || !dialog->isVisible())
            return;
        if (m_names.empty())
        {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(m_names.front());
        m_names.erase(m_names.begin());
        QTest::keyClick(name, Qt::Key_Return);
    }

    std::vector<QString> m_names;
    int m_answer;
    bool m_running = false;
    QObject m_context;
    ModalDialogSink m_previousDialogs;
    MessageBoxSink m_previousBoxes;
};

// Fixed: Save As wrote files it never asked about (a name without extension, a link leading nowhere, a dot-name).
TEST_F(OpenRoadTest, SaveAsAsksOnceAboutTheFileItWillWriteWhateverIsTypedAndNoLeavesEveryFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = dataHome / "models";
    const std::vector<std::string> files{"precious.twk", "precious.bak", ".precious.twk", ".q", ".twk"};
    const std::string link = "dangling.twk";
    const auto lay = [&] {
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const std::string& name : files)
            std::ofstream(folder / name) << "precious";
        fs::create_symlink("nowhere", folder / link);
    };
    // Every file laid but the one named is as it was, and the link still leads nowhere.
    const auto expectLaidBut = [&](const std::string& written) {
        for (const std::string& name : files)
            EXPECT_TRUE(name == written || ReadBytes((folder / name).string()) == "precious") << name << " was replaced";
        if (written != link)
        {
            EXPECT_EQ(fs::read_symlink(folder / link), "nowhere");
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "nowhere"))) << "written through the link";
    };
    const struct
    {
        const char* typed;
        const char* written;
    } rows[] = {{"precious", "precious.twk"},
                {"precious.twk", "precious.twk"},
                {"precious.bak", "precious.bak"},
                // A leading dot starts a hidden name, not an extension.
                {".precious", ".precious.twk"},
                // A link stands at its name even where it leads nowhere.
                {"dangling", "dangling.twk"},
                {"dangling.twk", "dangling.twk"},
                // Nothing stands at the file written: nothing is asked about the file typed.
                {".q", ".q.twk"},
                {".twk", ".twk.twk"}};
    CGlimraApp app;
    ASSERT_TRUE(Start(app, ""));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.typed);
        lay();
        const bool taken = fs::exists(fs::symlink_status(folder / row.written));
        const QString typed = QString::fromStdString((folder / row.typed).string());
        std::vector<std::string> question;
        if (taken)
            question.push_back(std::string(row.written) + " already exists.\nDo you want to replace it?");
        app.OnFileNew();
        Document(app).SetModifiedFlag();
        if (taken)
        {
            CSaveAsUser no({typed}, IDNO);
            EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
            EXPECT_EQ(no.dialogs, 1) << "the dialog stays open after a No";
            EXPECT_EQ(no.questions, question);
            EXPECT_EQ(no.noByDefault, std::vector<bool>{true});
            EXPECT_TRUE(Document(app).IsModified());
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 6) << "nothing beside";
            expectLaidBut("");
        }
        {
            CSaveAsUser yes({typed}, IDYES);
            EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
            EXPECT_EQ(yes.dialogs, 1);
            EXPECT_EQ(yes.questions, question);
        }
        EXPECT_FALSE(Document(app).IsModified());
        EXPECT_EQ(Document(app).GetPathName(), CString::FromUtf8((folder / row.written).string()));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / row.written)));
        EXPECT_TRUE(ReadBytes((folder / row.written).string()) != "precious") << "the model was not written";
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), taken ? 6 : 7);
        expectLaidBut(row.written);
    }
    app.ExitInstance();
}

TEST_F(OpenRoadTest, CtrlSAsksBeforeReplacingAFileAnotherProgramPutInPlaceOfTheOpenedOne)
{
    const std::string path = apptest::Samples().Copy("house-5000.twk", "replaced.twk");
    CGlimraApp app;
    ASSERT_TRUE(Start(app, path));
    const std::string other = apptest::Samples().Copy("house-3000.twk", "replacement.twk");
    std::filesystem::rename(other, path);
    const std::string otherBytes = ReadBytes(path);
    Document(app).SetModifiedFlag();
    {
        apptest::MessageBoxRecorder no(IDNO);
        EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
        ASSERT_EQ(no.calls.size(), 1u);
        EXPECT_NE(no.calls[0].text.Find(CString("changed by another program")), -1);
        EXPECT_EQ(ReadBytes(path), otherBytes);
        EXPECT_TRUE(Document(app).IsModified());
    }
    {
        apptest::MessageBoxRecorder yes(IDYES);
        EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
        EXPECT_EQ(yes.calls.size(), 1u);
        EXPECT_FALSE(Document(app).IsModified());
    }
    EXPECT_NE(ReadBytes(path), otherBytes);
    ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(path)), nullptr);
    EXPECT_EQ(Document(app).GetModel().GetVersionInfo().GetMajor(), 5);
    app.ExitInstance();
    std::filesystem::remove(path);
}

// Files the model's writer made, damaged afterwards: bytes appended to the house, a run
// of zeros inside the grid's entity list that ends every record early, and a square's
// list naming its face where an edge stood (which once opened silently and was saved
// without the edge); and written so: faces and edges that a definition's list and the
// root's both name (which once refused the file). Such a file opens with a word on what
// was not read or was left out, and Ctrl+S over it asks first.
TEST_F(OpenRoadTest, AModelReadOnlyInPartOpensWithAMessageAndItsSaveAsksFirst)
{
    const std::string house = ReadBytes(apptest::Samples().Path("house-5000.twk"));
    auto* built = new CTarnwickModel;
    BuildGridModel(*built, 200);
    const ModelBytes gridBytes = WriteModelBytes(*built, kSaveFormat5000);
    built->Release();
    const std::string grid(gridBytes.begin(), gridBytes.end());
    const struct
    {
        const char* file;
        std::string bytes;
        const char* unread;
        const char* leftOut;
        // What the root holds when the file is opened again after the save.
        int root;
    } rows[] = {
        {"whole.twk", house, nullptr, nullptr, -1},
        {"appended.twk", house + std::string(5000, 'Z'), "5000", nullptr, -1},
        {"zero-run.twk", grid.substr(0, 19864) + std::string(2079, '\0') + grid.substr(19864), "11799", "178", -1},
        {"face-twice.twk", SquareListingItsFaceTwice(), nullptr, "1", 5},
        {"root-face-in-definition.twk", AsString(twicelistedtest::WriteRootFaceAlsoInADefinition()), nullptr, "1", 9},
        {"definition-face-edge-in-root.twk", AsString(twicelistedtest::WriteDefinitionFaceWithAnEdgeInTheRoot()),
         nullptr, "1", 0},
        {"root-face-edges-in-definition.twk", AsString(twicelistedtest::WriteRootFaceAndItsEdgesAlsoInADefinition()),
         nullptr, "5", 9}};
    CGlimraApp app;
    ASSERT_TRUE(Start(app, ""));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        const std::string path = apptest::Samples().Path(row.file);
        std::ofstream(path, std::ios::binary) << row.bytes;
        boxes.calls.clear();
        testing::internal::CaptureStderr();
        ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(path)), nullptr);
        const std::string errors = testing::internal::GetCapturedStderr();
        const std::size_t asked = row.unread != nullptr || row.leftOut != nullptr ? 1 : 0;
        ASSERT_EQ(boxes.calls.size(), asked);
        if (row.unread != nullptr)
        {
            EXPECT_EQ(boxes.calls[0].text.Find(CString("Only part of this file was read: its last ") +
                                               CString(row.unread) +
                                               CString(" bytes belong to no part of the model.\nThe file may be "
                                                       "damaged; what was read is shown.")),
                      0);
            EXPECT_NE(errors.find(path + ": the last " + row.unread + " bytes of the file were not read"),
                      std::string::npos);
        }
        if (row.leftOut != nullptr)
        {
            EXPECT_NE(boxes.calls[0].text.Find(CString("Entries of this file's entity lists that were empty or named "
                                                       "an element listed twice were left out: ") +
                                               CString(row.leftOut) + CString(".")),
                      -1);
            EXPECT_NE(errors.find(path + ": entries of the entity lists that were empty or named an element listed "
                                         "twice were left out: " + row.leftOut),
                      std::string::npos);
        }
        {
            apptest::MessageBoxRecorder no(IDNO);
            EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
            ASSERT_EQ(no.calls.size(), asked);
            if (asked != 0)
            {
                EXPECT_EQ(no.calls[0].type, UINT{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2});
                EXPECT_NE(no.calls[0].text.Find(CString::FromUtf8(path) + CString("\" was read only in part")), -1);
                EXPECT_EQ(ReadBytes(path), row.bytes);
            }
        }
        {
            // Once saved, the file is whole again and the next save asks nothing.
            apptest::MessageBoxRecorder yes(IDYES);
            EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
            EXPECT_TRUE(app.GetMainFrame()->SendCommand(ID_FILE_SAVE));
            EXPECT_EQ(yes.calls.size(), asked);
        }
        boxes.calls.clear();
        ASSERT_NE(app.OpenDocumentFile(CString::FromUtf8(path)), nullptr);
        EXPECT_TRUE(boxes.calls.empty());
        if (row.root >= 0)
        {
            EXPECT_EQ(Document(app).GetModel().GetRootComponent()->GetCount(), row.root);
        }
        std::filesystem::remove(path);
    }
    app.ExitInstance();
}

TEST_F(OpenRoadTest, ADamagedSettingsFileIsNamedInTheWindowOnce)
{
    const std::filesystem::path file = dataHome / "settings" / "registry.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{ not json";
    CSettingsStore store{CString::FromUtf8(file.string())};
    SetProfileStore(&store);
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        boxes.calls.clear();
        CGlimraApp app;
        ASSERT_TRUE(Start(app, apptest::Samples().Path("house-5000.twk")));
        ASSERT_EQ(boxes.calls.size(), start == 0 ? 1u : 0u);
        if (start == 0)
        {
            EXPECT_NE(boxes.calls[0].text.Find(CString::FromUtf8(file.string())), -1);
            EXPECT_NE(boxes.calls[0].text.Find(CString("is damaged and was moved aside to \"registry.json.corrupt\"")),
                      -1);
            EXPECT_TRUE(app.GetMainFrame()->IsWindowVisible());
        }
        app.ExitInstance();
    }
    SetProfileStore(nullptr);
}

// A document whose writing meets a full disk after part of the file was written.
class FailingWriteDoc : public CGlimraDoc
{
public:
    void Serialize(CArchive& archive) override
    {
        CGlimraDoc::Serialize(archive);
        if (archive.IsStoring())
            throw CFileException(CFileException::diskFull, ENOSPC);
    }
};

TEST_F(OpenRoadTest, AFailedSaveKeepsTheOriginalWholeTellsTheUserAndOffersSaveAs)
{
    int prompts = 0;
    const SavePathPrompt previous = SetSavePathPrompt([&](CString&) {
        ++prompts;
        return false;
    });
    const std::string path = apptest::Samples().Copy("house-5000.twk", "kept.twk");
    const std::string before = ReadBytes(path);
    {
        FailingWriteDoc document;
        ASSERT_TRUE(document.OnOpenDocument(CString::FromUtf8(path)));
        document.SetPathName(CString::FromUtf8(path));
        document.SetModifiedFlag();
        EXPECT_FALSE(document.DoFileSave());
        EXPECT_TRUE(document.IsModified());
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(LeftoversBeside(path));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, CString("Unable to save \"") + CString::FromUtf8(path) +
                                       CString("\".\nThe file could not be written: No space left on device"));
    EXPECT_EQ(prompts, 1);
    SetSavePathPrompt(previous);
    std::filesystem::remove(path);
}

}  // namespace
