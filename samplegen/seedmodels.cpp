/*
 * Builds each seed model into a fresh CTarnwickModel and writes it in three save formats. Each
 * builder adds geometry to the root component through the CGeometryBuilder helpers here (squares,
 * discs, edge chains). A builder may also push objects that no model list holds into a Loose
 * vector, whose deleter frees them. WriteSeedFiles runs every builder with undo suspended and the
 * model current, writes the bytes, then releases the model before its loose objects go. Every
 * picture comes from one fixed four-by-four image.
 */
#include "samplegen/seedmodels.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>

#include "annotations/constructiongeometry.h"
#include "annotations/constructionline.h"
#include "annotations/constructionpoint.h"
#include "annotations/dimension.h"
#include "annotations/dimensionlinear.h"
#include "annotations/dimensionradial.h"
#include "annotations/dimensionstyle.h"
#include "annotations/pointreferences.h"
#include "annotations/polyline3d.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "annotations/watermark.h"
#include "document/component.h"
#include "document/componentbehavior.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/facetexturecoords.h"
#include "document/fontmanager.h"
#include "document/group.h"
#include "document/image.h"
#include "document/imageadapter/imageapp.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/pagelist.h"
#include "document/renderingoptions.h"
#include "document/shadowinfo.h"
#include "document/tarniscs.h"
#include "document/tarnwickmodel.h"
#include "document/tarnwickpage.h"
#include "document/texture.h"
#include "document/viewpage.h"
#include "foundation/transformation.h"
#include "model/arccurve.h"
#include "model/attribute.h"
#include "model/attributecontainer.h"
#include "model/attributenamed.h"
#include "model/curve.h"
#include "model/edge.h"
#include "model/face.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/undosuspender.h"
#include "model/vertex.h"
#include "platform/guid.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/placing.h"

namespace {

// Objects no list of the model holds, which relationships name: freed after the model.
// A component is erased: deleted whole it would leave what its constructor made for its
// managers (the default layer) held only by the tables beside the entities.
struct LooseDeleter
{
    // A component is erased with undo suspended for the call; every other entity is deleted
    // directly.
    void operator()(CEntity* entity) const
    {
        if (auto* component = dynamic_cast<CComponent*>(entity)) {
            const CUndoSuspender suspender;
            component->Erase();
        } else {
            delete entity;
        }
    }
};
using Loose = std::vector<std::unique_ptr<CEntity, LooseDeleter>>;

// A picture four pixels square.
CDib* MakePicture()
{
    // Forty-eight bytes, three per pixel at 24 bits. Byte i holds i*16 cut to eight bits, so the
    // values climb 0, 16 ... 240 and wrap to 0 at i = 16.
    std::vector<std::uint8_t> pixels(4 * 4 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 16);
    }
    return GetImageLibApp()->MakeDib(4, 4, 24, pixels.data());
}

// A textured material of that picture.
CMaterial* AddPictureMaterial(CTarnwickModel& model, const char* name)
{
    // The texture takes the picture and a unit width and height, and the material copies the
    // texture's average colour. The material goes to the model's material manager and is returned
    // for a face to use.
    auto* texture = new CTexture;
    texture->SetImage(MakePicture());
    texture->SetFileName("checks.png");
    texture->SetWidth(1.0);
    texture->SetHeight(1.0);
    auto* material = new CMaterial;
    material->SetName(name);
    material->SetTexture(texture);
    material->SetKind(1);
    material->SetColor(texture->GetAverageColor());
    model.GetMaterialManager()->AddMaterial(material);
    return material;
}

// A square facing up, its corner at (x, 0, 0); its corners in `corners` when asked.
CFace* AddSquare(CComponent& component, double x, double size = 1.0, std::vector<CVertex*>* corners = nullptr)
{
    const CGeometryBuilder builder(component);
    // Corners run counter-clockwise seen from +z; for example x = 3 and size 1 give (3,0), (4,0),
    // (4,1), (3,1).
    const std::vector<CVertex*> ring{builder.Vertex(CPoint3d(x, 0, 0)), builder.Vertex(CPoint3d(x + size, 0, 0)),
                                     builder.Vertex(CPoint3d(x + size, size, 0)),
                                     builder.Vertex(CPoint3d(x, size, 0))};
    if (corners != nullptr) {
        *corners = ring;
    }
    return builder.Face(ring, {0, 0, 1});
}

// Edges from each vertex to the next, each on the curve.
std::vector<CEdge*> Chain(CComponent& component, const std::vector<CVertex*>& vertices, CCurve* curve)
{
    const CGeometryBuilder builder(component);
    std::vector<CEdge*> edges;
    // n vertices give n - 1 edges, and fewer than two give none. All the edges share the one
    // curve, and repeating the first vertex at the end closes the chain.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        edges.push_back(builder.Edge(vertices[i], vertices[i + 1]));
        edges.back()->SetCurve(curve);
    }
    return edges;
}

// A disc of eight edges on an arc curve about (cx, 0, 0); its first edge.
CEdge* AddDisc(CComponent& component, double cx)
{
    const CGeometryBuilder builder(component);
    std::vector<CVertex*> ring;
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees on the unit circle, so the eighth vertex sits at 315 degrees.
        const double angle = i * std::numbers::pi / 4.0;
        ring.push_back(builder.Vertex(CPoint3d(cx + std::cos(angle), std::sin(angle), 0)));
    }
    auto* curve = new CArcCurve;
    CArc3d arc;
    arc.centre = CPoint3d(cx, 0, 0);
    arc.xAxis = CVector3d(1, 0, 0);
    arc.yAxis = CVector3d(0, 1, 0);
    arc.radius = 1.0;
    arc.startAngle = 0.0;
    arc.endAngle = 2.0 * std::numbers::pi;
    curve->SetArc(arc);
    // The first vertex is appended again, so Chain makes eight edges, the last running from 315
    // degrees back to 0.
    std::vector<CVertex*> closed = ring;
    closed.push_back(ring.front());
    const std::vector<CEdge*> edges = Chain(component, closed, curve);
    // Runs after Chain has put the curve on all eight edges.
    curve->RebuildFromEdge(edges.front());
    builder.Face(ring, {0, 0, 1});
    return edges.front();
}

// The Loose argument goes unused here; every builder shares one signature so that WriteSeedFiles
// can call them from one table.
void BuildCurves(CTarnwickModel& model, Loose&)
{
    CComponent& root = *model.GetRootComponent();
    (void)AddDisc(root, 0.0);
    const CGeometryBuilder builder(root);
    auto* polyline = new CCurve;
    // Four vertices along y = 3, peaking at (2, 4), give the three edges of the polyline curve.
    const std::vector<CEdge*> edges =
        Chain(root, {builder.Vertex(CPoint3d(0, 3, 0)), builder.Vertex(CPoint3d(1, 3, 0)),
                     builder.Vertex(CPoint3d(2, 4, 0)), builder.Vertex(CPoint3d(3, 3, 0))},
              polyline);
    polyline->RebuildFromEdge(edges.front());
    CFace* face = AddSquare(root, 3.0);
    face->SetMaterial(AddPictureMaterial(model, "Checks"));
    auto* coords = new CFaceTextureCoords;
    Matrix3 placed = Matrix3Identity();
    placed[6] = 0.5;
    coords->SetFrontMatrix(placed);
    face->GetOrCreateAttributeContainer(coords);
}

void BuildAnnotations(CTarnwickModel& model, Loose&)
{
    CComponent& root = *model.GetRootComponent();
    std::vector<CVertex*> corners;
    (void)AddSquare(root, 0.0, 1.0, &corners);
    root.Add(new CConstructionPoint(CPoint3d(2, 0, 0)));
    root.Add(new CConstructionLine(CBoundedLine3d(CPoint3d(3, 0, 0), CPoint3d(3, 0, 3))));
    root.Add(new CPolyline3d({CPoint3d(4, 0, 0), CPoint3d(5, 1, 0), CPoint3d(6, 0, 0)}));
    root.Add(new CSectionPlane(CPlane3d(CPoint3d(0, 0, 0.5), CVector3d(0, 0, -1))));
    auto* label = new CText;
    label->SetText("Corner");
    label->SetAnchor(MakeVertexPoint(corners[0]), false);
    label->SetLeaderKindValue(CText::kModelLeader);
    label->SetLeaderVector(1, -1, 1);
    // The font is set only when the model has a text style; otherwise SetFont is not called.
    if (CTextStyle* style = model.GetTextStyle()) {
        label->SetFont(style->GetFont(), false);
    }
    root.Add(label);
    auto* linear = new CDimensionLinear;
    linear->SetPoints(MakeVertexPoint(corners[0]), MakeVertexPoint(corners[1]));
    linear->SetOffset(-0.5);
    root.Add(linear);
    auto* radial = new CDimensionRadial;
    // Measures a second disc centred at x = 8, through that disc's first edge.
    radial->SetEdge(AddDisc(root, 8.0));
    radial->SetLeader(0.75, 1.5);
    root.Add(radial);
}

// Creates a placement of the given type, registers it with the definition, moves it x along the x
// axis and adds it to the holder; serves instances, groups and images alike.
template <typename Placement>
Placement* Place(CComponentDefinition* definition, CComponent& holder, double x)
{
    auto* placement = new Placement;
    definition->AddInstance(placement);
    CTransformation transform;
    transform.SetTranslation(CVector3d(x, 0, 0));
    placement->SetTransform(transform);
    holder.Add(placement);
    return placement;
}

void BuildComponents(CTarnwickModel& model, Loose&)
{
    CComponent& root = *model.GetRootComponent();
    // Only the block's instance at x = 0 goes on this layer. The half-size group sits at x = 2 and
    // the image at x = 4, so the three placements don't overlap.
    CLayer* layer = model.GetLayerManager()->AddLayer("Placed");
    CComponentDefinition* block = AddDefinition(model, "Block");
    (void)AddSquare(*block, 0.0);
    Place<CComponentInstance>(block, root, 0.0)->SetLayer(layer);
    CComponentDefinition* group = AddDefinition(model, "Group#1");
    (void)AddSquare(*group, 0.0, 0.5);
    Place<CGroup>(group, root, 2.0);
    CComponentDefinition* picture = AddDefinition(model, "Image#1");
    AddSquare(*picture, 0.0)->SetMaterial(AddPictureMaterial(model, "Picture"));
    Place<CImage>(picture, root, 4.0);
    // A page that keeps everything a page can, so that its record holds every part.
    auto* page = new CViewPage("Placed", "", CViewPage::kAllProperties);
    model.GetPageList()->AddPage(page, -1);
    page->CopyFromModel(model, CViewPage::kAllProperties, false);
    model.SetPreviewImage(MakePicture());
}

void BuildAttributes(CTarnwickModel& model, Loose&)
{
    CComponent& root = *model.GetRootComponent();
    CFace* first = AddSquare(root, 0.0);
    CFace* second = AddSquare(root, 2.0);
    auto* attribute = new CAttributeNamed;
    // The attribute goes into the first face's container, and the second relationship then names
    // that container together with the attribute.
    first->GetOrCreateAttributeContainer(attribute);
    CRelationshipMap& relationships = *root.GetRelationshipMap();
    relationships.AddRelationship(new CRelationship(first, second));
    relationships.AddRelationship(new CRelationship(first->GetAttributeContainer(), attribute));
}

// One loose object of each class the program writes only inside another's record, or
// never makes as an object of its own; each pair named by one relationship.
void BuildNamed(CTarnwickModel& model, Loose& loose)
{
    CComponent& root = *model.GetRootComponent();
    (void)AddSquare(root, 0.0);
    auto* texture = new CTexture;
    texture->SetFileName("loose.png");
    // This texture has a file name but no image, unlike the one AddPictureMaterial makes.
    loose.emplace_back(texture);
    loose.emplace_back(new CTarnwickPage(CString("Loose"), CString()));
    loose.emplace_back(new CWatermark());
    loose.emplace_back(new CAttribute());
    loose.emplace_back(new CMaterialManager());
    loose.emplace_back(new CLayerManager());
    loose.emplace_back(new CDefinitionList());
    loose.emplace_back(new CRelationshipMap());
    loose.emplace_back(new CPageList());
    loose.emplace_back(new CFontManager());
    loose.emplace_back(new CDimensionStyle());
    loose.emplace_back(new CTextStyle());
    loose.emplace_back(new CRenderingOptions());
    loose.emplace_back(new CShadowInfo());
    loose.emplace_back(new CComponentBehavior());
    loose.emplace_back(new CTarnisCS());
    loose.emplace_back(new CComponent());
    loose.emplace_back(new CEntity());
    loose.emplace_back(new CDrawingElement());
    loose.emplace_back(new CConstructionGeometry());
    loose.emplace_back(new CDimension());
    CRelationshipMap& relationships = *root.GetRelationshipMap();
    // Objects are paired in order: (0,1), (2,3) and so on. With the 21 objects above, the last
    // one, index 20, has no partner, so its relationship names it with null on the second side.
    for (std::size_t i = 0; i < loose.size(); i += 2) {
        CEntity* second = i + 1 < loose.size() ? loose[i + 1].get() : nullptr;
        relationships.AddRelationship(new CRelationship(loose[i].get(), second));
    }
}

// Each kind is written in these formats, in this order.
constexpr int kFormats[] = {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000};

}  // namespace

std::vector<SeedFile> WriteSeedFiles()
{
    const struct
    {
        const char* kind;
        void (*build)(CTarnwickModel&, Loose&);
    } kinds[] = {{"curves", &BuildCurves},
                 {"annotations", &BuildAnnotations},
                 {"components", &BuildComponents},
                 {"attributes", &BuildAttributes},
                 {"named", &BuildNamed}};
    std::vector<SeedFile> files;
    for (const auto& kind : kinds) {
        // loose is declared before the model and destroyed at the end of the iteration, after
        // model->Release(). The loose objects therefore outlive the model whose relationships name
        // them.
        Loose loose;
        auto* model = new CTarnwickModel;
        {
            // Undo is suspended and the model made current only while building; both end before
            // the model is written.
            const CUndoSuspender suspender;
            const CurrentModelScope scope(model);
            model->SetModelId(GUID{0x5eed0001, 0x97, 0x3, {'w', 'r', 'i', 't', 't', 'e', 'n', 0}});
            kind.build(*model, loose);
        }
        for (const int format : kFormats) {
            // For example, the components model in format 4000 becomes
            // written-components-4000.twk; five kinds by three formats give fifteen files.
            files.push_back({std::string("written-") + kind.kind + "-" + std::to_string(format) + ".twk",
                             WriteModelBytes(*model, format)});
        }
        // Released only once all three formats have been written from it.
        model->Release();
    }
    return files;
}
