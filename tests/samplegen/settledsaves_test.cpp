// A file read, saved, and the save read and saved again gives the same bytes in each save
// format: for every model the sample generator makes and every file of the replayed corpus.
// A save that is not yet settled changes the model a little at every save, and a user who
// opens and saves a file twice finds two files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "document/classregistration.h"
#include "document/componentdefinition.h"
#include "document/definitionlist.h"
#include "document/pagelist.h"
#include "document/tarnwickmodel.h"
#include "document/viewpage.h"
#include "foundation/point3d.h"
#include "foundation/transformation.h"
#include "foundation/versioninfo.h"
#include "platform/archive.h"
#include "foundation/arc3d.h"
#include "foundation/unitvector3d.h"
#include "model/arccurve.h"
#include "model/edge.h"
#include "samplegen/faceshapes.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/placementmodels.h"
#include "samplegen/samplekinds.h"
#include "tests/document/ownedmodel.h"
#include "tests/model/entitytestsupport.h"

namespace {

using modeltest::OwnedModel;

constexpr int kFormats[] = {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000};

// Replayed corpus files left out while their saves do not settle for a cause of their own,
// each with that cause in a comment. None at present.
constexpr std::array<const char*, 0> kUnsettledCorpusFiles{};

ModelBytes SavedWithoutStamp(CTarnwickModel& model, int format)
{
    ModelBytes bytes = WriteModelBytes(model, format);
    const std::size_t stamp = GetTimeStampOffset(format);
    if (bytes.size() >= stamp + 8) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(stamp), 8, BYTE{0});
    }
    return bytes;
}

// The oldest format keeps a camera as its eye and a unit direction, which a read turns into
// a target one unit away: the direction's last bits may move from save to save. The 24 bytes
// after each of the model's eyes are blanked where they hold in both saves a unit vector, the
// same to the last bits.
void BlankOldCameraDirections(ModelBytes& one, ModelBytes& other, const std::vector<CPoint3d>& eyes)
{
    constexpr std::size_t kPoint = 3 * sizeof(double);
    const auto units = [](const BYTE* one, const BYTE* other) {
        double a[3];
        double b[3];
        std::memcpy(a, one, sizeof a);
        std::memcpy(b, other, sizeof b);
        return std::abs(a[0] * a[0] + a[1] * a[1] + a[2] * a[2] - 1.0) < 1e-9 &&
               std::abs(a[0] - b[0]) < 1e-12 && std::abs(a[1] - b[1]) < 1e-12 && std::abs(a[2] - b[2]) < 1e-12;
    };
    for (const CPoint3d& eye : eyes) {
        const double numbers[3] = {eye.x, eye.y, eye.z};
        BYTE pattern[kPoint];
        std::memcpy(pattern, numbers, kPoint);
        for (auto at = one.begin();
             (at = std::search(at, one.end(), std::begin(pattern), std::end(pattern))) != one.end(); ++at) {
            const std::size_t direction = static_cast<std::size_t>(at - one.begin()) + kPoint;
            if (direction + kPoint <= std::min(one.size(), other.size()) &&
                std::equal(at, at + kPoint, other.begin() + (at - one.begin())) &&
                units(&one[direction], &other[direction])) {
                std::fill_n(one.begin() + static_cast<std::ptrdiff_t>(direction), kPoint, BYTE{0});
                std::fill_n(other.begin() + static_cast<std::ptrdiff_t>(direction), kPoint, BYTE{0});
            }
        }
    }
}

// The eyes of the model's camera and of its pages' cameras.
std::vector<CPoint3d> CameraEyes(const CTarnwickModel& model)
{
    std::vector<CPoint3d> eyes = {model.GetCamera().GetEye()};
    for (const CTarnwickPage* page : model.GetPageList()->GetPages()) {
        if (const auto* view = dynamic_cast<const CViewPage*>(page)) {
            eyes.push_back(view->GetCamera().GetEye());
        }
    }
    return eyes;
}

// The first byte at which the two saves differ; -1 when they do not.
long FirstDifference(ModelBytes one, ModelBytes other, int format, const CTarnwickModel& read)
{
    if (format == kSaveFormat3000) {
        BlankOldCameraDirections(one, other, CameraEyes(read));
    }
    const auto at = std::mismatch(one.begin(), one.end(), other.begin(), other.end());
    return at.first == one.end() && at.second == other.end() ? -1 : static_cast<long>(at.first - one.begin());
}

// False when the read refuses the bytes.
bool Read(const ModelBytes& bytes, CTarnwickModel& model)
{
    try {
        ReadModelBytes(bytes, model);
    } catch (const CException&) {
        return false;
    }
    return model.GetLoadStatus() == CTarnwickModel::kLoadOk;
}

// The file read, then saved in each format; that save read and saved again must give the
// same bytes. False when the file itself does not read.
bool ExpectSettled(const ModelBytes& file)
{
    OwnedModel first;
    if (!Read(file, *first)) {
        return false;
    }
    for (const int format : kFormats) {
        SCOPED_TRACE(format);
        const ModelBytes saved = SavedWithoutStamp(*first, format);
        OwnedModel second;
        EXPECT_TRUE(Read(saved, *second));
        const ModelBytes again = SavedWithoutStamp(*second, format);
        EXPECT_EQ(again.size(), saved.size());
        EXPECT_EQ(FirstDifference(saved, again, format, *second), -1);
    }
    return true;
}

ModelBytes ReadCorpusFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return ModelBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The arc curves that the edges of the model and of its definitions name.
std::size_t CountArcCurves(const CTarnwickModel& model)
{
    std::vector<const CComponent*> components = {model.GetRootComponent()};
    for (const CComponentDefinition* definition : model.GetDefinitionList()->GetDefinitions()) {
        components.push_back(definition);
    }
    std::set<const CCurve*> arcs;
    for (const CComponent* component : components) {
        for (const CDrawingElement* element : component->GetEntityList()) {
            const auto* edge = dynamic_cast<const CEdge*>(element);
            if (edge != nullptr && edge->GetCurve() != nullptr && edge->GetCurve()->IsArc()) {
                arcs.insert(edge->GetCurve());
            }
        }
    }
    return arcs.size();
}

// An arc of `segments` edges about `centre` in the plane of `normal`, spanning `span`
// radians (2*pi closes it), its vertices where the arc puts them.
void AddArc(CComponent& component, const CPoint3d& centre, const CVector3d& normal, double radius, double span,
            int segments)
{
    const CUnitVector3d unitNormal(normal);
    CUnitVector3d xUnit;
    CUnitVector3d yUnit;
    unitNormal.GetPerpendicularAxes(xUnit, yUnit);
    CArc3d arc;
    arc.centre = centre;
    arc.xAxis = CVector3d(xUnit) * radius;
    arc.SetNormal(CVector3d(unitNormal));
    arc.Update(true);
    arc.startAngle = 0.0;
    arc.endAngle = span;
    const bool closed = span >= 2.0 * std::acos(-1.0);
    const CGeometryBuilder builder(component);
    std::vector<CVertex*> vertices;
    for (int i = 0; i <= segments; ++i) {
        if (closed && i == segments) {
            vertices.push_back(vertices.front());
            break;
        }
        CPoint3d point;
        arc.GetPointAtAngle(span * i / segments, point);
        vertices.push_back(builder.Vertex(point));
    }
    auto* curve = new CArcCurve;
    curve->SetArc(arc);
    std::vector<CEdge*> edges;
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        edges.push_back(builder.Edge(vertices[i], vertices[i + 1]));
        edges.back()->SetCurve(curve);
    }
    curve->RebuildFromEdge(edges.front());
}

class SettledSavesTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    entitytest::QuietSettings m_settings;
};

}  // namespace

TEST_F(SettledSavesTest, EveryModelTheGeneratorMakesSavesTheSameBytesOnceReadInEveryFormat)
{
    std::vector<std::pair<std::string, std::function<void(CTarnwickModel&)>>> builds = {
        {"house", &BuildHouseModel},
        {"stretched", [](CTarnwickModel& m) { BuildShapedBoxesModel(m, CTransformation::Scaling(2, 0.5, 3), 2); }},
        {"stacked squares made",
         [](CTarnwickModel& m) { BuildStackedShapesModel(m, CTransformation::Scaling(2, 0.5, 3), 2, true, true); }},
        {"stacked boxes",
         [](CTarnwickModel& m) { BuildStackedShapesModel(m, CTransformation::Scaling(2, 0.5, 3), 2, false, false); }},
    };
    // Small sizes, three of each kind at least: the later ones of a kind may differ from the
    // first (tilted placements turn by their number, 0.2 and 0.4 degrees).
    SSampleOptions options;
    options.pictureSide = 4;
    for (const SSampleKind& kind : SampleKinds()) {
        builds.emplace_back(kind.option, [&kind, &options](CTarnwickModel& m) { kind.build(m, 3, 2, options); });
    }
    for (const SFaceShapeKind& shape : FaceShapeKinds()) {
        builds.emplace_back(shape.name, [&shape](CTarnwickModel& m) { (void)BuildFaceShapeModel(m, shape.name, 2, 2); });
    }
    for (const auto& [name, build] : builds) {
        SCOPED_TRACE(name);
        OwnedModel made;
        build(*made);
        // A corner that is not a number: the read refuses the damaged file it makes.
        EXPECT_EQ(ExpectSettled(WriteModelBytes(*made, kSaveFormat5000)), name != "--nanhole");
    }
}

// A read refits the arc of a curve whose record does not name its last edge: the refit of
// what a save wrote must not move it by a last bit at every save.
TEST_F(SettledSavesTest, ArcsOfEverySizeTiltAndSpanSaveTheSameBytesOnceRead)
{
    OwnedModel made;
    CComponent& root = *made->GetRootComponent();
    const CVector3d normals[] = {{0, 0, 1}, {0.3, -0.2, 0.93}, {1, 1, 1}, {-0.01, 0.7, 0.2}};
    const double radii[] = {0.013, 1.0 / 3.0, 7.77, 1234.5};
    const double spans[] = {0.7, 2.0, 4.9, 2.0 * std::acos(-1.0)};
    int n = 0;
    for (const CVector3d& normal : normals) {
        for (const double radius : radii) {
            for (const double span : spans) {
                ++n;
                AddArc(root, CPoint3d(n * 2513.37, -n * 0.731, n / 7.0), normal, radius, span, 3 + n % 11);
            }
        }
    }
    EXPECT_TRUE(ExpectSettled(WriteModelBytes(*made, kSaveFormat5000)));
}

TEST_F(SettledSavesTest, EveryFileOfTheReplayedCorpusSavesTheSameBytesOnceReadInEveryFormat)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    int settled = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string name = entry.path().filename().string();
        if (std::find(std::begin(kUnsettledCorpusFiles), std::end(kUnsettledCorpusFiles), name) !=
            std::end(kUnsettledCorpusFiles)) {
            continue;
        }
        SCOPED_TRACE(name);
        const ModelBytes file = ReadCorpusFile(entry.path());
        // Files whose read fails are tested where failed reads are.
        EXPECT_EQ(ExpectSettled(file), !name.starts_with("read-fails-"));
        settled += name.starts_with("read-fails-") ? 0 : 1;
    }
    EXPECT_GE(settled, 20);
}

// Fuzzed files whose arc a read refitted so that the next read refitted it elsewhere (a full
// circle with a vertex just off it, an edge through the centre, a vertex far out, a normal
// not of unit length, a circle in a format-3000 record that names the chain's ends and
// whose x axis points away from its start, a whole circle whose record names the ends of a
// chain of two edges against their directions), and one whose read left the layers it adopted
// without a current one:
// each save, read and saved again, gives the same bytes and keeps every arc.
TEST_F(SettledSavesTest, ArcsARefitMovedAndLayersAdoptedWithoutACurrentOneSettleInEveryFormat)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"arc-full-circle-sweep-lost-at-second-read.twk",
                             "arc-refit-turns-its-axes-once-saved-in-format-4000.twk",
                             "arc-through-a-vertex-too-far-out-to-square.twk",
                             "arc-with-axes-of-unequal-length-refits-differently-once-read.twk",
                             "arc-whose-named-start-lies-off-its-x-axis-in-format-3000.twk",
                             "arc-whose-named-ends-run-against-its-edges-refits-as-a-whole-circle.twk",
                             "definition-placed-with-a-layer-saves-a-byte-differently-once-read.twk"}) {
        SCOPED_TRACE(name);
        const ModelBytes file = ReadCorpusFile(corpus / name);
        EXPECT_TRUE(ExpectSettled(file));
        OwnedModel first;
        ASSERT_TRUE(Read(file, *first));
        for (const int format : kFormats) {
            OwnedModel second;
            ASSERT_TRUE(Read(SavedWithoutStamp(*first, format), *second));
            EXPECT_EQ(CountArcCurves(*second), CountArcCurves(*first)) << format;
        }
    }
}
