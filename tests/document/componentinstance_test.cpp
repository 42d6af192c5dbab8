/*
 * Tests how component instances, groups and images read old record versions, follow their
 * definition through the placement, answer hit tests through nested instances, repair glue and
 * size their culling box. Each record is built with a RecordBuilder and read by ReadOne or an
 * inline Load. A sentinel written after the object must come back intact, so a reader that takes
 * too few or too many bytes fails visibly. The elements defined here give fixed answers, so each
 * test can trace what the instance does with them: moving by the placement, choosing among
 * answers, recording the box asked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotations/sectionplane.h"
#include "document/classregistration.h"
#include "document/component.h"
#include "document/componentbehavior.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/group.h"
#include "document/image.h"
#include "document/material.h"
#include "document/definitionlist.h"
#include "document/instancepath.h"
#include "drawapi/renderingflags.h"
#include "foundation/boundedline3d.h"
#include "foundation/geomfilter.h"
#include "foundation/line3d.h"
#include "foundation/unitvector3d.h"
#include "model/edge.h"
#include "model/entitiesatpoint.h"
#include "model/face.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/validitylog.h"
#include "model/vertex.h"
#include "tests/document/componenttestsupport.h"
#include "tests/document/documenttestsupport.h"

using componenttest::OldFileVersions;
using componenttest::RecordBuilder;
using documenttest::Bytes;
using documenttest::Dispose;
using documenttest::Load;
using documenttest::Store;
using undotest::TestEnvironment;

namespace {

class ComponentInstanceTest : public ::testing::Test
{
protected:
    // Registers the behavior and thumbnail classes before any test reads a record that may need
    // them. The environment member is declared first, so it is built before the suspender and
    // destroyed after it.
    ComponentInstanceTest() { componenttest::EnsureBehaviorAndThumbnailClasses(); }

    TestEnvironment m_environment;
    const CUndoSuspender m_suspender;
};

// Written after every record and read back after the object, so the check fails whenever the
// object's reader stops short of its record's end or runs past it.
constexpr std::int32_t kSentinel = 0x5EED;

// A pure translation by (4, 5, 6), so a definition point (1, 1, 1) lands at (5, 6, 7) in the tests
// below.
CTransformation Placement()
{
    CTransformation placement;
    placement.SetTranslation(CVector3d(4, 5, 6));
    return placement;
}

// An instance record of the given version: no definition, the placement, then what
// the version adds.
Bytes InstanceRecord(const char* className, int version)
{
    RecordBuilder b;
    b.NewObject(className);
    b.ElementPart().Null().Transform(Placement());
    // The layouts by version: 0 writes 77 alone; 1 writes 77, the flag 1 and a null; 2 writes only
    // the flag and the null; 3 adds nothing; 4 adds the name. The sentinel reads back right only
    // if the reader skips exactly these.
    if (version < 2) {
        b.Int(77);  // dropped
    }
    if (version == 1 || version == 2) {
        b.Int(1).Null();  // a material flag, then no material after all
    }
    if (version >= 4) {
        b.String("named");
    }
    // The sentinel goes last, after whatever the version added.
    b.Int(kSentinel);
    return b.Get();
}

// Reads one object with the listed class versions mapped for the load, then checks the sentinel.
// The version map is built before Load and lives until the function returns, so it covers the
// whole read. Returns null when the object read is not a T.
template <typename T>
T* ReadOne(const Bytes& bytes, const componenttest::VersionList& versions)
{
    CObject* read = nullptr;
    const OldFileVersions map(versions);
    Load(bytes, [&](CArchive& ar) {
        read = ar.ReadObject(nullptr);
        std::int32_t sentinel = 0;
        ar >> sentinel;
        EXPECT_EQ(sentinel, kSentinel);
    });
    return dynamic_cast<T*>(read);
}

bool Near(double a, double b)
{
    // An absolute tolerance of 1e-9, fine for the small coordinates these tests use.
    return std::fabs(a - b) < 1e-9;
}

}  // namespace

TEST_F(ComponentInstanceTest, EveryInstanceVersionReadsAndGroupsAndImagesReadAtTheInstanceVersion)
{
    // Only the CComponentInstance version is mapped, so groups and images read their instance part
    // at that version too. The name is read back only from version 4; earlier versions give an
    // empty name.
    for (const char* className : {"CComponentInstance", "CGroup", "CImage"}) {
        for (int version = 0; version <= 4; ++version) {
            SCOPED_TRACE(std::string(className) + " " + std::to_string(version));
            auto* instance = ReadOne<CComponentInstance>(InstanceRecord(className, version),
                                                         {{"CComponentInstance", version}});
            ASSERT_NE(instance, nullptr);
            EXPECT_EQ(instance->GetDefinition(), nullptr);
            EXPECT_TRUE(instance->GetTransform().GetOrigin() == CPoint3d(4, 5, 6));
            EXPECT_EQ(instance->GetName(), CString(version >= 4 ? "named" : ""));
            Dispose(instance);
        }
    }
}

TEST_F(ComponentInstanceTest, TheTypesAndMaterialRulesOfTheThreeKinds)
{
    CComponentInstance instance;
    CGroup group;
    CImage image;
    // The three kinds differ in type id and material rule; unlike the other two, an image takes no
    // material, casts no shadow and has no face.
    EXPECT_EQ(instance.GetTypeId(), 5);
    EXPECT_EQ(group.GetTypeId(), 20);
    EXPECT_EQ(image.GetTypeId(), 21);
    EXPECT_TRUE(instance.CanHaveMaterial());
    EXPECT_TRUE(group.CanHaveMaterial());
    EXPECT_FALSE(image.CanHaveMaterial());
    EXPECT_TRUE(group.CastsShadows());
    EXPECT_FALSE(image.CastsShadows());
    EXPECT_TRUE(image.IsFaceSideShown());
    EXPECT_EQ(image.GetFace(), nullptr);
}

TEST_F(ComponentInstanceTest, AnImageComesBackWithARightAngledZAxisOfScaleOneAndMirroringKept)
{
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        // x scaled by 2 and y by 3, z leaning and scaled by 5.
        const CTransformation skewed(CVector3d(2, 0, 0), CVector3d(0, mirrored ? -3 : 3, 0), CVector3d(1, 0, 5),
                                     CPoint3d(7, 8, 9));
        // The current layout: element part, no definition, the placement, an empty name, then the
        // sentinel. No old version is mapped.
        RecordBuilder b;
        b.NewObject("CImage");
        b.ElementPart().Null().Transform(skewed).String("").Int(kSentinel);
        auto* image = ReadOne<CImage>(b.Get(), {});
        ASSERT_NE(image, nullptr);
        const CTransformation& t = image->GetTransform();
        EXPECT_TRUE(Near(t.GetXScale(), 2.0));
        EXPECT_TRUE(Near(t.GetYScale(), 3.0));
        EXPECT_TRUE(Near(t.GetZScale(), 1.0));
        const CUnitVector3d z = t.GetZAxis();
        // The z axis is compared up to its sign, since the mirrored case may turn it over; its
        // length sqrt(26) before the read must come back as 1.
        EXPECT_TRUE(Near(z.x, 0.0) && Near(z.y, 0.0) && Near(std::fabs(z.z), 1.0));
        EXPECT_EQ(t.IsMirrored(), mirrored);
        EXPECT_TRUE(t.GetOrigin() == CPoint3d(7, 8, 9));
        Dispose(image);
    }
    // A picture scaled to nothing keeps its normal, so that what a read made reads back
    // as it was: made anew from its axes it once lost the normal at the second read.
    CTransformation placed(CVector3d(), CVector3d(), CVector3d(0, 0, 1), CPoint3d(1, 2, 3));
    // The first read's transform is fed to the second, so the test covers reading again what a
    // read produced.
    for (int read = 0; read < 2; ++read) {
        RecordBuilder b;
        b.NewObject("CImage");
        b.ElementPart().Null().Transform(placed).String("").Int(kSentinel);
        auto* image = ReadOne<CImage>(b.Get(), {});
        ASSERT_NE(image, nullptr);
        const CUnitVector3d z = image->GetTransform().GetZAxis();
        EXPECT_EQ(CVector3d(z.x, z.y, z.z), CVector3d(0, 0, 1)) << read;
        placed = image->GetTransform();
        Dispose(image);
    }
    // A scale stored apart from the axes, too far off 1 for rounding yet within a rotation's
    // tolerance, goes into the axes: the second read once straightened them, shrinking the picture.
    placed.SetUniformScale(1.00000000002);
    // Composing with Placement() adds the translation to the scaled transform, so the scale
    // travels with a real placement.
    placed = Placement() * placed;
    double xScales[2] = {};
    for (double& xScale : xScales) {
        RecordBuilder b;
        b.NewObject("CImage");
        auto* image = ReadOne<CImage>(b.ElementPart().Null().Transform(placed).String("").Int(kSentinel).Get(), {});
        ASSERT_NE(image, nullptr);
        placed = image->GetTransform();
        xScale = placed.GetXScale();
        Dispose(image);
    }
    // Both reads must give the same x scale to within a few ulps; a second read that straightened
    // the axes would give a smaller value.
    EXPECT_DOUBLE_EQ(xScales[0], xScales[1]);
}

TEST_F(ComponentInstanceTest, AnImageReadWithAMaterialDropsItAndGivesBackTheUse)
{
    auto* material = new CMaterial;
    material->SetUseCount(3);
    RecordBuilder b;
    b.NewObject("CImage");
    // An element part of version 5: the material (the object mapped first), hidden, layer.
    b.Ref(1).Byte(0).Null();
    b.Null().Transform(CTransformation()).String("").Int(kSentinel);
    CImage* image = nullptr;
    {
        // The version map makes the element part read in its version-5 layout, which carries the
        // material, the hidden byte and the layer. The block closes the map before the checks run.
        const OldFileVersions versions({{"CDrawingElement", 5}});
        Load(b.Get(), [&](CArchive& ar) {
            // Mapped before ReadObject, so the reference in the record resolves to this material.
            ar.MapObject(material);
            image = dynamic_cast<CImage*>(ar.ReadObject(nullptr));
            std::int32_t sentinel = 0;
            ar >> sentinel;
            EXPECT_EQ(sentinel, kSentinel);
        });
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetMaterial(), nullptr);
    // The use count stays at 3, so the image dropped the material without keeping a use of it.
    EXPECT_EQ(material->GetUseCount(), 3);
    Dispose(image);
    Dispose(material);
}

TEST_F(ComponentInstanceTest, ExtentsFollowTheDefinitionThroughThePlacementAndNothingWithoutOne)
{
    auto* definition = new CComponentDefinition;
    definition->Add(new documenttest::CProbeElement(CPoint3d(1, 1, 1)));
    auto* instance = new CComponentInstance;
    CBoundingBox3d box;
    instance->GetExtents(box);
    // An instance with no definition has nothing to bound, so its box stays empty.
    EXPECT_TRUE(box.IsEmpty());

    definition->AddInstance(instance);
    instance->SetTransform(Placement());
    instance->GetExtents(box);
    // The definition's point (1, 1, 1) moved by (4, 5, 6) gives (5, 6, 7): xmin 5 and zmax 7.
    EXPECT_DOUBLE_EQ(box.xmin, 5.0);
    EXPECT_DOUBLE_EQ(box.zmax, 7.0);
    CBoundingBox3d accumulated;
    // Accumulating under the identity gives the same placed box, so ymax is 6.
    instance->AccumulateExtents(CTransformation(), accumulated);
    EXPECT_DOUBLE_EQ(accumulated.ymax, 6.0);

    instance->SetScales(CVector3d(2, 2, 2));
    EXPECT_TRUE(Near(instance->GetTransform().GetXScale(), 2.0));
    // Scaling changes the axes but keeps the origin where the placement put it.
    EXPECT_TRUE(instance->GetTransform().GetOrigin() == CPoint3d(4, 5, 6));
    instance->Erase();
    Dispose(definition);
}

// An instance that faces the camera turns about its z axis: its box holds every turn,
// and with shadows facing the sun it casts turned towards the light.
TEST_F(ComponentInstanceTest, AnInstanceFacingTheCameraBoundsEveryTurnAndCastsTurnedToTheLight)
{
    auto* definition = new CComponentDefinition;
    definition->Add(new documenttest::CProbeElement(CPoint3d(0, 0, 0)));
    definition->Add(new documenttest::CProbeElement(CPoint3d(4, 2, 6)));
    auto* behavior = dynamic_cast<CComponentBehavior*>(definition->GetBehavior());
    ASSERT_NE(behavior, nullptr);
    auto* instance = new CComponentInstance;
    definition->AddInstance(instance);
    instance->SetTransform(Placement());

    struct BoxCase
    {
        bool facesCamera;
        CBoundingBox3d expected;
    };
    // The centre (2, 1, 3) plus and minus the larger of the x and y extents (4) and the
    // z extent (6), moved by the placement.
    const BoxCase boxes[] = {
        {false, CBoundingBox3d(4, 8, 5, 7, 6, 12)},
        {true, CBoundingBox3d(2, 10, 2, 10, 3, 15)},
    };
    // Facing the camera, the box spans every turn about z: x runs 2 − 4 to 2 + 4, that is −2 to 6,
    // and moved by 4 it becomes 2 to 10. Without facing, the box is the definition's 0..4, 0..2,
    // 0..6 moved by the placement.
    for (const BoxCase& c : boxes) {
        behavior->SetAlwaysFacesCamera(c.facesCamera);
        CBoundingBox3d box;
        instance->GetExtents(box);
        EXPECT_TRUE(box.GetMin() == c.expected.GetMin() && box.GetMax() == c.expected.GetMax()) << c.facesCamera;
    }

    struct ShadowCase
    {
        const char* name;
        bool facesCamera;
        bool facesSun;
        bool developerSwitch;
        CVector3d light;
        CUnitVector3d y;
    };
    // Only with all three switches on is the y axis turned towards the light's horizontal part, as
    // with light (1, 0, −1) giving y (1, 0, 0). Light along or against y leaves y at (0, 1, 0), so
    // the turn never flips it.
    const ShadowCase shadows[] = {
        {"turned to the light", true, true, true, {1, 0, -1}, {1, 0, 0}},
        {"the light along the y axis already", true, true, true, {0, 1, -1}, {0, 1, 0}},
        {"the light against the y axis", true, true, true, {0, -1, -1}, {0, 1, 0}},
        {"shadows not facing the sun", true, false, true, {1, 0, -1}, {0, 1, 0}},
        {"not facing the camera", false, true, true, {1, 0, -1}, {0, 1, 0}},
        {"the developer switch off", true, true, false, {1, 0, -1}, {0, 1, 0}},
    };
    for (const ShadowCase& c : shadows) {
        behavior->SetAlwaysFacesCamera(c.facesCamera);
        behavior->SetShadowsFaceSun(c.facesSun);
        // A global switch, set per case and set back to true after the loop so it does not carry
        // into other tests.
        renderingflags::FixFaceMeShadows = c.developerSwitch;
        const CTransformation turned = instance->GetShadowTransform(c.light);
        const CUnitVector3d y = turned.GetYAxis();
        EXPECT_NEAR(y.x, c.y.x, 1e-9) << c.name;
        EXPECT_NEAR(y.y, c.y.y, 1e-9) << c.name;
        // The turn is about the instance's own origin, so the placement's translation stays.
        EXPECT_TRUE(turned.GetOrigin() == CPoint3d(4, 5, 6)) << c.name;
    }
    renderingflags::FixFaceMeShadows = true;
    // GetShadowTransform returns a turned transform and leaves the instance's own placement as it
    // was.
    EXPECT_TRUE(instance->GetTransform().GetYAxis().y > 0.999) << "the instance itself is not turned";
    instance->Erase();
    Dispose(definition);
}

// The glue finder's question: what lies at a point, through nested instances.
TEST_F(ComponentInstanceTest, APointOnAnEdgeInsideTwoInstancesIsFoundWithThePathOfBoth)
{
    // inner: an edge from (0, 0, 0) to (2, 0, 0); outer: an empty instance, then inner
    // lifted by 1; the top instance moves outer by (10, 0, 0).
    auto* inner = new CComponentDefinition;
    auto* edge = new CEdge(new CVertex(CPoint3d(0, 0, 0)), new CVertex(CPoint3d(2, 0, 0)), false);
    inner->Add(edge);
    auto* empty = new CComponentDefinition;
    auto* outer = new CComponentDefinition;
    // The empty instance is placed first in outer, so the search passes an instance with nothing
    // in it before reaching the edge; it must stay out of the path.
    CComponentInstance* missed = componenttest::PlaceInstance(empty, outer, CVector3d(0, 0, 0));
    CComponentInstance* middle = componenttest::PlaceInstance(inner, outer, CVector3d(0, 0, 1));
    CComponentInstance* top = componenttest::PlaceInstance(outer, nullptr, CVector3d(10, 0, 0));
    struct Case
    {
        CPoint3d point;
        bool hit;
    };
    // The edge lifted by 1 and moved by 10 runs from (10, 0, 1) to (12, 0, 1). (11, 0.0005, 1)
    // lies close enough to count; (11, 0, 0) is one unit below the edge, and (13, 0, 1) is past
    // its end.
    const Case cases[] = {{{11, 0, 1}, true}, {{11, 0.0005, 1}, true}, {{11, 0, 0}, false}, {{13, 0, 1}, false}};
    for (const Case& c : cases) {
        CInstancePath path;
        EXPECT_EQ(EntityHitsPoint(c.point, top, path), c.hit);
        if (c.hit) {
            EXPECT_EQ(path.GetEntities(), (std::vector<CEntity*>{top, middle, edge}));
        }
    }
    EXPECT_NE(missed, nullptr);
    top->Erase();
    Dispose(outer);
    Dispose(inner);
    Dispose(empty);
}

namespace {

// A point that a ray hits when it passes within 0.01 of it.
class CPickablePoint : public documenttest::CProbeElement
{
public:
    explicit CPickablePoint(const CPoint3d& point) : CProbeElement(point), m_point(point) {}

    // Projects the point onto the ray: t is the dot product of (point − origin) with the
    // direction, which for a unit direction is the distance along the ray. The ray's bounds are
    // ignored here, so bounding is left to the caller.
    bool IntersectPickRay(const CBoundedLine3d& ray, double /*pixelScale*/, CPoint3d& hitPoint,
                          double& hitParameter, CInstancePath* /*hitPath*/, bool /*skipHidden*/) const override
    {
        const CVector3d along = m_point - ray.line.origin;
        const double t = along.x * ray.line.direction.x + along.y * ray.line.direction.y + along.z * ray.line.direction.z;
        const CPoint3d nearest = ray.line.origin + CVector3d(ray.line.direction.x, ray.line.direction.y,
                                                             ray.line.direction.z) * t;
        if ((nearest - m_point).GetLength() > 0.01) {
            return false;
        }
        hitPoint = m_point;
        hitParameter = t;
        return true;
    }

private:
    CPoint3d m_point;
};

}  // namespace

TEST_F(ComponentInstanceTest, PickingInsideTwoNestedInstancesGivesThePathOutermostFirst)
{
    auto* root = new CComponent;
    auto* outerDefinition = new CComponentDefinition;
    auto* innerDefinition = new CComponentDefinition;
    root->GetDefinitionList()->Add(outerDefinition);
    root->GetDefinitionList()->Add(innerDefinition);
    auto* target = new CPickablePoint(CPoint3d(1, 0, 0));
    innerDefinition->Add(target);
    // The target (1, 0, 0) is moved by (0, 2, 0) in outer and then by (4, 5, 6), landing at (5, 7,
    // 6).
    auto* inner = componenttest::PlaceInstance(innerDefinition, outerDefinition, CVector3d(0, 2, 0));
    auto* outer = new CComponentInstance;
    outerDefinition->AddInstance(outer);
    outer->SetTransform(Placement());  // (4, 5, 6)
    root->Add(outer);

    // Straight down onto (5, 7, 6).
    const CBoundedLine3d ray(CLine3d(CPoint3d(5, 7, 100), CUnitVector3d(0, 0, -1)), false, true);
    CPoint3d hit;
    double parameter = 0.0;
    CInstancePath path;
    ASSERT_TRUE(root->IntersectPickRay(ray, 1.0, hit, parameter, &path, true));
    EXPECT_TRUE(hit == CPoint3d(5, 7, 6));
    // The ray starts at z 100 and the hit is at z 6, so the parameter is 100 − 6 = 94.
    EXPECT_NEAR(parameter, 94.0, 1e-9);
    ASSERT_EQ(path.GetCount(), 3);
    EXPECT_EQ(path.GetAt(0), outer);
    EXPECT_EQ(path.GetAt(1), inner);
    EXPECT_EQ(path.GetAt(2), target);

    const CBoundedLine3d miss(CLine3d(CPoint3d(0, 0, 100), CUnitVector3d(0, 0, -1)), false, true);
    CInstancePath none;
    EXPECT_FALSE(root->IntersectPickRay(miss, 1.0, hit, parameter, &none, true));
    // A miss leaves the path empty, so no partial path is left over from the search.
    EXPECT_TRUE(none.IsEmpty());
    // The ray test takes a line and bounds it at its start.
    CInstancePath again;
    EXPECT_TRUE(root->RayTest(CLine3d(CPoint3d(5, 7, 100), CUnitVector3d(0, 0, -1)), 1.0, hit, parameter, &again, true));
    EXPECT_EQ(again.GetCount(), 3);
    // Starting at z −100 and pointing down, the ray has the point behind its start, so a ray
    // bounded at its start misses it.
    EXPECT_FALSE(root->RayTest(CLine3d(CPoint3d(5, 7, -100), CUnitVector3d(0, 0, -1)), 1.0, hit, parameter, &again,
                               true));
    Dispose(root);
}

namespace {

// Answers 1 with its point for every line.
class CNearPoint : public documenttest::CProbeElement
{
public:
    explicit CNearPoint(const CPoint3d& point) : m_point(point) {}
    // Gives 1 and its own point for any line, so the instance alone decides which answer is
    // nearest.
    int IntersectLine(const CLine3d& /*line*/, CPoint3d& point) const override
    {
        point = m_point;
        return 1;
    }

private:
    CPoint3d m_point;
};

}  // namespace

TEST_F(ComponentInstanceTest, TheLineTestKeepsThePointNearestToTheLineThroughThePlacement)
{
    auto* root = new CComponent;
    auto* definition = new CComponentDefinition;
    root->GetDefinitionList()->Add(definition);
    definition->Add(new CNearPoint(CPoint3d(3, 0, 0)));
    definition->Add(new CNearPoint(CPoint3d(1, 0, 0)));
    definition->Add(new documenttest::CProbeElement(CPoint3d(0, 0, 0)));  // answers 0
    auto* instance = new CComponentInstance;
    definition->AddInstance(instance);
    instance->SetTransform(Placement());
    root->Add(instance);

    const CLine3d line(CPoint3d(4, 5, 0), CUnitVector3d(0, 0, 1));
    CPoint3d point;
    // The probe element answers 0 and is passed over; the two others give 1.
    EXPECT_EQ(root->IntersectLine(line, point), 1);
    // Placed, the points are (7, 5, 6) and (5, 5, 6); the line x = 4, y = 5 passes 1 from the
    // second and 3 from the first, so (5, 5, 6) is kept.
    EXPECT_TRUE(point == CPoint3d(5, 5, 6));
    Dispose(root);
}

TEST_F(ComponentInstanceTest, AnInstanceGluedOffItsFacesPlaneIsReportedAndRepairedOntoIt)
{
    auto* holder = new CComponent;
    auto* face = new CFace;  // the plane z = 0
    holder->Add(face);
    auto* instance = new CComponentInstance;
    holder->Add(instance);
    // The z axis (0, −0.8, 0.6) is tilted off the face's normal and the origin sits at z 5, so the
    // glued instance lies off the face's plane both ways.
    const CTransformation tilted(CVector3d(1, 0, 0), CVector3d(0, 0.6, 0.8), CVector3d(0, -0.8, 0.6), CPoint3d(1, 2, 5));
    instance->SetTransform(tilted * CTransformation::Scaling(2, 2, 2));
    holder->GetRelationshipMap()->AddRelationship(new CRelationship(face, instance));

    // Kept for all the checks below, so every CheckValidity runs inside one check scope.
    const CValidityCheckScope checking;
    EXPECT_EQ(instance->CheckValidity(kValidityModeCheck, nullptr), kValidityRepairable);
    EXPECT_EQ(instance->CheckValidity(kValidityModeRepair, nullptr), kValiditySound);
    const CTransformation& repaired = instance->GetTransform();
    // The repair drops the origin straight onto the plane and sets z along the normal, keeping the
    // scale of 2 from the placement.
    EXPECT_TRUE(repaired.GetOrigin() == CPoint3d(1, 2, 0));
    EXPECT_TRUE(repaired.GetZAxis().IsParallelTo(CUnitVector3d(0, 0, 1)));
    EXPECT_TRUE(Near(repaired.GetXScale(), 2.0));
    EXPECT_EQ(instance->CheckValidity(kValidityModeCheck, nullptr), kValiditySound);
    Dispose(holder);
}

namespace {

// Answers every box as told and keeps the last one asked.
class CBoxRecorder : public orvell::geometry::IGeomFilter
{
public:
    explicit CBoxRecorder(bool answer) : m_answer(answer) {}
    // TestBox is const, so the box asked goes into a mutable member; Clone copies both the answer
    // and the last box.
    [[nodiscard]] bool TestBox(const CBoundingBox3d& box) const override
    {
        asked = box;
        return m_answer;
    }
    [[nodiscard]] bool TestSegment(const CPoint3d& /*p*/, const CPoint3d& /*q*/) const override { return m_answer; }
    [[nodiscard]] bool TestPoint(const CPoint3d& /*p*/) const override { return m_answer; }
    [[nodiscard]] IGeomFilter* Clone() const override { return new CBoxRecorder(*this); }
    void Transform(const CTransformation& /*transform*/) override {}
    mutable CBoundingBox3d asked;

private:
    bool m_answer;
};

}  // namespace

// A section plane is drawn larger than the bounds it sizes itself from, so the box an
// instance is culled by grows by a tenth of its diagonal when its definition holds one.
TEST_F(ComponentInstanceTest, TheCullingBoxGrowsByATenthOfItsDiagonalForADefinitionWithASectionPlane)
{
    RegisterModelClasses();
    for (const bool withPlane : {false, true}) {
        auto* holder = new CComponent;
        auto* definition = new CComponentDefinition;
        holder->GetDefinitionList()->Add(definition);
        definition->Add(new documenttest::CProbeElement(CPoint3d(0, 0, 0)));
        definition->Add(new documenttest::CProbeElement(CPoint3d(3, 4, 0)));
        if (withPlane) {
            definition->Add(new CSectionPlane(CPlane3d(0, 0, 1, 0)));
        }
        auto* instance = new CComponentInstance;
        definition->AddInstance(instance);
        instance->SetTransform(Placement());
        holder->Add(instance);

        CBoundingBox3d bounds;
        definition->GetBounds(bounds, false);
        ASSERT_EQ(definition->GetBoundsFlag(), withPlane);
        // The margin comes from the definition's own bounds. Were they just the two points, 0..3
        // by 0..4, the diagonal 5 would give a margin of 0.5.
        const double margin = withPlane ? bounds.GetDiagonal() * 0.1 : 0.0;
        for (const bool answer : {false, true}) {
            const CBoxRecorder filter(answer);
            EXPECT_EQ(instance->IsPickable(&filter), answer);
            // The box asked is the definition's bounds grown by the margin, then moved by the
            // placement: 4 in x and 6 in z.
            EXPECT_NEAR(filter.asked.xmax, bounds.xmax + margin + 4.0, 1e-9) << withPlane;
            EXPECT_NEAR(filter.asked.zmin, bounds.zmin - margin + 6.0, 1e-9) << withPlane;
        }
        // With no filter the instance counts as pickable.
        EXPECT_TRUE(instance->IsPickable(nullptr));
        Dispose(holder);
    }
}
