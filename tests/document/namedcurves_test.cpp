// Files in which a text's point or a relationship's end is the first record to name a
// curve or an edge, while the curve registry joins up or dissolves the curve only at the
// end of the read: the model holds each such object exactly once, whether it is emptied
// before it goes or goes with everything in it. And a closed arc whose oldest-format
// record names its chain's start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "annotations/pointreferences.h"
#include "annotations/text.h"
#include "model/arccurve.h"
#include "model/curve.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "tests/document/documenttestsupport.h"
#include "tests/document/modelfiletestsupport.h"

using modelfiletest::Bytes;

namespace {

class NamedCurvesTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    entitytest::QuietSettings m_settings;
    CurrentModelScope m_scope{nullptr};
};

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The model goes as the program lets it go when the next file opens (emptied first), or
// as a test or the fuzz target lets it go (released with everything in it).
void LetGo(CTarnwickModel* model, bool emptyFirst)
{
    if (emptyFirst) {
        model->Clear();
    }
    model->Release();
}

// Reads the file, saves it in each format and reads each save; every model goes emptied
// first or not. The address checker fails the test where a save or a model's end touches
// what the read freed, the leak checker where the read leaves something to no one.
void ReadSaveInEachFormatAndReadAgain(const Bytes& bytes, bool emptyFirst)
{
    auto* model = new CTarnwickModel;
    modelfiletest::ReadModel(*model, bytes);
    EXPECT_EQ(model->GetLoadStatus(), CTarnwickModel::kLoadOk);
    for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
        SCOPED_TRACE(format);
        const Bytes saved = modelfiletest::WriteModel(*model, format);
        auto* again = new CTarnwickModel;
        modelfiletest::ReadModel(*again, saved);
        EXPECT_EQ(again->GetLoadStatus(), CTarnwickModel::kLoadOk);
        (void)modelfiletest::WriteModel(*again, format);
        LetGo(again, emptyFirst);
    }
    LetGo(model, emptyFirst);
}

// Two edges of the component, apart or chained, on one new curve.
CCurve* CurveOfTwoEdges(CComponent& component, double y, bool chained)
{
    const CGeometryBuilder builder(component);
    CVertex* a = builder.Vertex(CPoint3d(0, y, 0));
    CVertex* b = builder.Vertex(CPoint3d(1, y, 0));
    CVertex* c = chained ? b : builder.Vertex(CPoint3d(2, y, 0));
    CVertex* d = builder.Vertex(CPoint3d(3, y, 0));
    auto* curve = new CCurve;
    builder.Edge(a, b)->SetCurve(curve);
    builder.Edge(c, d)->SetCurve(curve);
    return curve;
}

void AddText(CComponent& component, const CModelPointRef& anchor)
{
    auto* text = new CText;
    text->SetText("Named");
    text->SetAnchor(anchor, true);
    component.Add(text);
}

CModelPointRef Naming(CEntity* entity)
{
    CModelPointRef anchor;
    anchor.Set(CModelPointRef::kFreePoint, CPoint3d(), entity, {}, nullptr, {});
    return anchor;
}

}  // namespace

TEST_F(NamedCurvesTest, FilesWhoseTextFirstNamesACurveOrAnEdgeReadSaveAndGoEmptiedOrNot)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"text-names-a-curve-its-edges-take-up-later.twk",
                             "text-names-a-curve-whose-edges-do-not-chain.twk",
                             "text-names-an-edge-of-a-curve-that-breaks.twk", "text-names-a-curve-no-edge-uses.twk"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFile(corpus / name);
        ASSERT_FALSE(bytes.empty());
        for (const bool emptyFirst : {false, true}) {
            SCOPED_TRACE(emptyFirst);
            ReadSaveInEachFormatAndReadAgain(bytes, emptyFirst);
        }
    }
}

// A definition's texts and relationship come before the root's entities in the file and
// are the first to name: a curve whose record claims no edges while two chained edges of
// the root use it, a curve whose edges do not chain, an edge no component lists on a
// curve whose edges do not chain, a curve whose record claims three edges that no edge
// uses, and (where a curve's record names its first edge) the vertex of an edge that
// only that record brings, on a curve whose edges do not chain. A text of the root names
// a curve whose edges, read before it, do not chain.
TEST_F(NamedCurvesTest, ADefinitionsTextsAndRelationshipFirstNameCurvesAndEdgesTheReadJoinsOrDissolves)
{
    Bytes files[2];
    auto* unused = new CCurve;
    {
        auto* model = new CTarnwickModel;
        BuildHouseModel(*model);
        const CurrentModelScope scope(model);
        const CUndoSuspender suspender;
        CComponent& root = *model->GetRootComponent();
        auto* definition = new CComponentDefinition;
        CCurve* takenUpLater = CurveOfTwoEdges(root, 20, true);
        CCurve* apart = CurveOfTwoEdges(root, 21, false);
        CCurve* breaks = CurveOfTwoEdges(*definition, 22, false);
        auto* unlisted = new CEdge(new CVertex(CPoint3d(5, 22, 0)), new CVertex(CPoint3d(6, 22, 0)), false);
        unlisted->SetCurve(breaks);
        CCurve* vertexBreaks = CurveOfTwoEdges(*definition, 23, false);
        auto* broughtByCurve = new CEdge(new CVertex(CPoint3d(5, 23, 0)), new CVertex(CPoint3d(6, 23, 0)), false);
        broughtByCurve->SetCurve(vertexBreaks);
        vertexBreaks->SetFirstEdge(broughtByCurve);
        AddText(*definition, Naming(apart));
        AddText(*definition, MakeEdgePoint(unlisted, CPoint3d(5.5, 22, 0)));
        AddText(*definition, Naming(unused));
        AddText(*definition, MakeVertexPoint(broughtByCurve->GetStartVertex()));
        AddText(root, Naming(CurveOfTwoEdges(root, 24, false)));
        definition->GetRelationshipMap()->AddRelationship(new CRelationship(takenUpLater, apart));
        model->GetDefinitionList()->AddDefinition(definition, false);
        auto* placement = new CComponentInstance;
        definition->AddInstance(placement);
        root.Add(placement);
        takenUpLater->SetEdgeCount(0);
        unused->SetEdgeCount(3);
        files[0] = modelfiletest::WriteModel(*model, kSaveFormat5000);
        files[1] = modelfiletest::WriteModel(*model, kSaveFormat3000);
        takenUpLater->SetEdgeCount(2);
        unused->SetEdgeCount(0);
        vertexBreaks->SetFirstEdge(nullptr);
        // Held by the definition only now, so that the files name them first where they do.
        definition->Add(unlisted);
        definition->Add(broughtByCurve);
        model->Release();
    }
    for (const Bytes& file : files) {
        for (const bool emptyFirst : {false, true}) {
            SCOPED_TRACE(emptyFirst);
            ReadSaveInEachFormatAndReadAgain(file, emptyFirst);
        }
    }
    delete unused;
}

// An oldest-format record names a closed arc's start, and the edge it names is not the one
// the chain is read from first. The newer formats keep that start only in the arc's axes:
// a save in either reads back starting there, and saves the same bytes again.
TEST_F(NamedCurvesTest, AClosedArcKeepsTheStartItsOldRecordNamesThroughANewerSave)
{
    Bytes old;
    {
        auto* model = new CTarnwickModel;
        const CurrentModelScope scope(model);
        const CUndoSuspender suspender;
        const CGeometryBuilder builder(*model->GetRootComponent());
        std::vector<CVertex*> ring;
        for (int i = 0; i < 8; ++i) {
            const double angle = i * kPi / 4.0;
            ring.push_back(builder.Vertex(CPoint3d(std::cos(angle), std::sin(angle), 0)));
        }
        auto* curve = new CArcCurve;
        CArc3d arc;
        arc.xAxis = CVector3d(1, 0, 0);
        arc.yAxis = CVector3d(0, 1, 0);
        arc.radius = 1.0;
        arc.endAngle = kTwoPi;
        curve->SetArc(arc);
        std::vector<CEdge*> edges;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            edges.push_back(builder.Edge(ring[i], ring[(i + 1) % ring.size()]));
            edges.back()->SetCurve(curve);
        }
        curve->RebuildFromEdge(edges[0]);
        curve->SetFirstEdge(edges[3]);
        curve->SetLastEdge(edges[2]);
        old = modelfiletest::WriteModel(*model, kSaveFormat3000);
        model->Release();
    }
    auto* read = new CTarnwickModel;
    modelfiletest::ReadModel(*read, old);
    ASSERT_EQ(read->GetLoadStatus(), CTarnwickModel::kLoadOk);
    for (const int format : {kSaveFormat5000, kSaveFormat4000}) {
        SCOPED_TRACE(format);
        const Bytes saved = modelfiletest::WriteModel(*read, format);
        auto* again = new CTarnwickModel;
        modelfiletest::ReadModel(*again, saved);
        const Bytes resaved = modelfiletest::WriteModel(*again, format);
        EXPECT_EQ(modelfiletest::FirstDifference(modelfiletest::WithoutStamp(saved, format),
                                                 modelfiletest::WithoutStamp(resaved, format)),
                  -1);
        again->Release();
    }
    read->Release();
}
