#pragma once
// CModelBuilder: makes a model through the model's own operations, as the bytes of an
// input ask, for the fuzz target that writes models and hands the files to the model
// file check (fuzz/model_build.cpp). Byte mutations of a file seldom reach the shapes that
// broke reads: objects no list holds that other records name (a page hiding a placement
// of a definition no list holds, a page keeping the section plane of such a definition, a
// text naming that plane, a page listing a layer no manager lists, a text first naming a
// relationship of the root, a curve on edges no list holds). Here each operation makes
// one object or one reference: objects in a list or in none, and references from every
// holder (a page's hidden elements, layers and section planes, a text's or a dimension's
// points and their paths, a relationship's ends, a component's active section plane, a
// manager's current layer, an element's layer and material) to any object of any kind,
// before or after it in the order the save writes.
//
// Each operation is a byte, then a few operand bytes (0 past the input's end); an operand
// that picks an object is taken modulo the count of objects of its kind made or found so
// far, 255 picking the last. An operation whose objects are missing, or that the model refuses, does nothing.
// The builder never hands the model a state its interface forbids: a definition is placed
// only where CanPlaceIn allows, a component's active plane is one it holds, an object is
// taken out of its list only to be handed back, and a face never (the model takes a face out
// only to erase it). Nor a state the program cannot reach: only a read lists a definition in
// a definition's list, and a read refuses a component that reaches itself through
// placements and lists together (which CanPlaceIn, weighing placements only, does not see),
// so a definition is placed or listed only in a component it does not reach.
//
// What the model does not hold when it is written stays the builder's: Adopt() hands every
// such object back to its list (or the root's) afterwards, so that the model, destroyed
// with its document, frees what the builder made exactly once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "annotations/dimensionlinear.h"
#include "annotations/pointreferences.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "document/basedoc.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/group.h"
#include "document/instancepath.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/modelpointref.h"
#include "document/pagelist.h"
#include "document/tarnwickmodel.h"
#include "document/viewpage.h"
#include "fuzz/modelsummary.h"
#include "foundation/arc3d.h"
#include "foundation/color.h"
#include "foundation/plane3d.h"
#include "foundation/transformation.h"
#include "model/arccurve.h"
#include "model/curve.h"
#include "model/edge.h"
#include "model/entitycontainer.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/undosuspender.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/vertex.h"
#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/seedmodels.h"

class CModelBuilder
{
public:
    // Operations an input runs at most, so that one input stays quick.
    static constexpr std::size_t kMaxOperations = 64;

    // The operations, one per value of an input's operation byte (modulo the count).
    enum class EOperation : std::uint8_t
    {
        kDefinition,
        kPlacement,
        kFace,
        kEdge,
        kCurve,
        kSectionPlane,
        kActivePlane,
        kMaterial,
        kLayer,
        kPage,
        kPageHides,
        kPageLayer,
        kPagePlane,
        kSelectPage,
        kText,
        kDimension,
        kRelationship,
        kElementLayer,
        kElementMaterial,
        kCurrentLayer,
        kListDefinition,
        kUnlist,
        kCount
    };

    // What one input built: the model written in each format, and how many objects no
    // list held when it was written.
    struct SBuilt
    {
        std::vector<ModelBytes> files;
        // What the model held when each file was written, by class, as a summary counts it.
        std::vector<std::map<std::string, std::size_t>> held;
        std::size_t loose = 0;
    };

    // Builds the model the input asks for, its first byte choosing the start (0: the sample
    // house, n: the nth seed model), writes it in each of the formats and lets it go. Throws
    // what the writer throws.
    static SBuilt BuildAndWrite(const std::uint8_t* data, std::size_t size, const std::vector<SeedFile>& seeds,
                                const std::vector<int>& formats)
    {
        SBuilt built;
        CBaseDoc document;
        CTarnwickModel& model = document.GetModel();
        const CurrentModelScope scope(&model);
        const CUndoSuspender suspender;
        const std::size_t start = size == 0 ? 0 : data[0] % (seeds.size() + 1);
        if (start == 0) {
            BuildHouseModel(model);
        } else {
            ReadModelBytes(seeds[start - 1].bytes, model);
        }
        CModelBuilder builder(model);
        if (size > 0) {
            builder.Run(data + 1, size - 1);
        }
        built.loose = builder.CountLoose();
        try {
            for (const int format : formats) {
                built.files.push_back(WriteModelBytes(model, format));
                // After the save, which may make what it writes (a definition's new thumbnail).
                // What a seed's read kept for a record the builder took out (a relationship)
                // is held by the model still but no longer its save's, as after an erase.
                built.held.push_back(
                    CModelSummary(model, format != 3000, CModelSummary::EUnnamedKept::kLeftOut).GetCounts());
            }
        } catch (...) {
            builder.Adopt();
            throw;
        }
        builder.Adopt();
        return built;
    }

    // The model must be current, with changes unrecorded, while the builder runs.
    explicit CModelBuilder(CTarnwickModel& model) : m_model(model) { Gather(); }
    CModelBuilder(const CModelBuilder&) = delete;
    CModelBuilder& operator=(const CModelBuilder&) = delete;

    // Runs the operations the bytes ask for.
    void Run(const std::uint8_t* data, std::size_t size)
    {
        m_data = data;
        m_size = size;
        m_at = 0;
        for (std::size_t done = 0; done < kMaxOperations && m_at < m_size; ++done) {
            const auto operation = static_cast<EOperation>(Byte() % static_cast<unsigned>(EOperation::kCount));
            try {
                Apply(operation);
            } catch (const CException&) {
                // Refused by the model: the next operation goes on.
            }
        }
    }

    // Hands every object no list holds back to its list (or the root component's), last
    // made first, so that the model frees it.
    void Adopt()
    {
        for (auto it = m_loose.rbegin(); it != m_loose.rend(); ++it) {
            AdoptOne(it->first, it->second);
        }
        m_loose.clear();
        for (CCurve* curve : m_bareCurves) {
            // A curve is its edges': one that none uses is given an edge of the root's.
            if (curve->GetParent() == nullptr) {
                auto* edge = new CEdge(new CVertex(CPoint3d(-5, -5, 0)), new CVertex(CPoint3d(-6, -5, 0)), false);
                m_model.GetRootComponent()->Add(edge);
                edge->SetCurve(curve);
            }
        }
        m_bareCurves.clear();
    }

    // How many objects no list holds right now (for tests).
    [[nodiscard]] std::size_t CountLoose() const
    {
        return static_cast<std::size_t>(std::count_if(m_loose.begin(), m_loose.end(),
                                                      [](const auto& loose) { return loose.first->GetParent() == nullptr; }));
    }

private:
    // --- reading the input ---
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // 255 picks the last one made, which a seed can name without counting what the start
    // model holds.
    template <typename T>
    T* Pick(const std::vector<T*>& pool)
    {
        const std::uint8_t index = Byte();
        if (pool.empty()) {
            return nullptr;
        }
        return index == 255 ? pool.back() : pool[index % pool.size()];
    }
    double Coordinate() { return static_cast<double>(Byte() % 64) - 32.0; }
    CPoint3d Point()
    {
        const double x = Coordinate();
        const double y = Coordinate();
        return CPoint3d(x, y, Coordinate() / 4.0);
    }
    std::string Name(const char* stem) { return std::string(stem) + std::to_string(++m_made); }

    // --- what the model holds at the start ---
    void Gather()
    {
        CComponent* root = m_model.GetRootComponent();
        GatherComponent(root, nullptr);
        if (CPageList* pages = m_model.GetPageList()) {
            for (CTarnwickPage* page : pages->GetPages()) {
                if (auto* view = dynamic_cast<CViewPage*>(page)) {
                    m_pages.push_back(view);
                }
            }
        }
    }

    void GatherComponent(CComponent* component, CComponent* listedIn)
    {
        m_components.push_back(component);
        if (auto* definition = dynamic_cast<CComponentDefinition*>(component)) {
            m_definitions.push_back(definition);
            m_hideable.push_back(definition);
            m_listedIn[definition] = listedIn;
        }
        for (CDrawingElement* element : component->GetEntityList()) {
            Note(element);
            if (const CComponent* nested = element->GetNestedComponent()) {
                m_places.emplace(component, nested);
            }
        }
        for (CMaterial* material : component->GetMaterialManager()->GetMaterials()) {
            m_materials.push_back(material);
        }
        for (CLayer* layer : component->GetLayerManager()->GetLayers()) {
            m_layers.push_back(layer);
        }
        CRelationshipMap* relationships = component->GetRelationshipMap();
        for (int i = 0; i < relationships->GetCount(); ++i) {
            m_relationships.push_back(relationships->GetRelationship(i));
        }
        // A copy: a definition's list does not change while it is walked, but the walk adds.
        const std::vector<CComponentDefinition*> nested = component->GetDefinitionList()->GetDefinitions();
        for (CComponentDefinition* definition : nested) {
            GatherComponent(definition, component);
        }
    }

    // Files the element among the kinds it is of.
    void Note(CDrawingElement* element)
    {
        m_elements.push_back(element);
        m_hideable.push_back(element);
        if (auto* face = dynamic_cast<CFace*>(element)) {
            m_faces.push_back(face);
            m_loops.push_back(face->GetOuterLoop());
        } else if (auto* edge = dynamic_cast<CEdge*>(element)) {
            m_edges.push_back(edge);
            m_vertices.push_back(edge->GetStartVertex());
            if (edge->GetCurve() != nullptr) {
                m_curves.push_back(edge->GetCurve());
            }
        } else if (auto* placement = dynamic_cast<CComponentInstance*>(element)) {
            m_placements.push_back(placement);
        } else if (auto* plane = dynamic_cast<CSectionPlane*>(element)) {
            m_planes.push_back(plane);
        }
    }

    // An object of any kind, the first operand choosing the kind; null sometimes.
    CEntity* AnyEntity()
    {
        switch (Byte() % 14) {
        case 0: return Pick(m_elements);
        case 1: return Pick(m_faces);
        case 2: return Pick(m_edges);
        case 3: return Pick(m_vertices);
        case 4: return Pick(m_loops);
        case 5: return Pick(m_curves);
        case 6: return Pick(m_definitions);
        case 7: return Pick(m_placements);
        case 8: return Pick(m_planes);
        case 9: return Pick(m_materials);
        case 10: return Pick(m_layers);
        case 11: return Pick(m_pages);
        case 12: return Pick(m_relationships);
        default: return nullptr;
        }
    }

    // The element goes into the component, first in its list when asked, else last.
    static void Insert(CComponent* component, CDrawingElement* element, bool first)
    {
        if (!first) {
            component->Add(element);
            return;
        }
        const std::vector<CDrawingElement*> after = component->GetEntityList();
        for (CDrawingElement* moved : after) {
            component->Remove(moved);
        }
        component->Add(element);
        for (CDrawingElement* moved : after) {
            component->Add(moved);
        }
    }

    // The holder chooses by one operand: in the component (first or last), or in no list,
    // to be handed to it by Adopt.
    void Place(CDrawingElement* element, CComponent* component, std::uint8_t how)
    {
        Note(element);
        switch (how % 3) {
        case 0: Insert(component, element, false); break;
        case 1: Insert(component, element, true); break;
        default: m_loose.emplace_back(element, component); break;
        }
    }

    void Apply(EOperation operation)
    {
        switch (operation) {
        case EOperation::kDefinition: MakeDefinition(); break;
        case EOperation::kPlacement: MakePlacement(); break;
        case EOperation::kFace: MakeFace(); break;
        case EOperation::kEdge: MakeEdge(); break;
        case EOperation::kCurve: MakeCurve(); break;
        case EOperation::kSectionPlane: MakeSectionPlane(); break;
        case EOperation::kActivePlane: ActivatePlane(); break;
        case EOperation::kMaterial: MakeMaterial(); break;
        case EOperation::kLayer: MakeLayer(); break;
        case EOperation::kPage: MakePage(); break;
        case EOperation::kPageHides: PageHides(); break;
        case EOperation::kPageLayer: PageShowsLayer(); break;
        case EOperation::kPagePlane: PageKeepsPlane(); break;
        case EOperation::kSelectPage: SelectPage(); break;
        case EOperation::kText: MakeText(); break;
        case EOperation::kDimension: MakeDimension(); break;
        case EOperation::kRelationship: MakeRelationship(); break;
        case EOperation::kElementLayer: GiveLayer(); break;
        case EOperation::kElementMaterial: GiveMaterial(); break;
        case EOperation::kCurrentLayer: MakeLayerCurrent(); break;
        case EOperation::kListDefinition: ListDefinition(); break;
        case EOperation::kUnlist: Unlist(); break;
        case EOperation::kCount: break;
        }
    }

    // --- components ---
    // A definition listed by a component, or by none.
    void MakeDefinition()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        const bool listed = how % 2 == 0;
        if (how % 4 == 3 && how >= 128) {
            MakeComponentNoListHolds();
            return;
        }
        auto* definition = new CComponentDefinition;
        definition->SetName(CString(Name("Built").c_str()));
        m_components.push_back(definition);
        m_definitions.push_back(definition);
        m_hideable.push_back(definition);
        if (listed) {
            holder->GetDefinitionList()->Add(definition);
            m_listedIn[definition] = holder;
        } else {
            m_listedIn[definition] = nullptr;
            m_loose.emplace_back(definition, m_model.GetRootComponent()->GetDefinitionList());
        }
    }

    // A plain component, which no list holds and a record may still name (a page hides it):
    // elements go into it as into any other. It is handed to the root afterwards, which frees
    // it with the model.
    void MakeComponentNoListHolds()
    {
        auto* component = new CComponent;
        m_components.push_back(component);
        m_hideable.push_back(component);
        m_loose.emplace_back(component, m_model.GetRootComponent());
    }

    // A placement (a group for some) of a definition, in a component that CanPlaceIn allows.
    void MakePlacement()
    {
        CComponentDefinition* definition = Pick(m_definitions);
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        if (definition == nullptr || !definition->CanPlaceIn(holder) || Reaches(definition, holder)) {
            return;
        }
        m_places.emplace(holder, definition);
        CComponentInstance* placement = how % 2 == 0 ? new CComponentInstance : new CGroup;
        definition->AddInstance(placement);
        CTransformation transform;
        const CPoint3d at = Point();
        transform.SetTranslation(CVector3d(at.x, at.y, at.z));
        placement->SetTransform(transform);
        Place(placement, holder, how / 2);
    }

    // A definition no list holds goes into a component's list, unless the definition
    // reaches that component.
    void ListDefinition()
    {
        CComponentDefinition* definition = Pick(m_definitions);
        CComponent* holder = Pick(m_components);
        if (definition == nullptr || definition->GetParent() != nullptr || Reaches(definition, holder)) {
            return;
        }
        holder->GetDefinitionList()->Add(definition);
        m_listedIn[definition] = holder;
    }

    // True when the component is the start or lies in what the start places or lists, as
    // the model will hold them once Adopt has handed back what no list holds: the nesting
    // a read checks.
    bool Reaches(const CComponent* start, const CComponent* component) const
    {
        std::vector<const CComponent*> pending{start};
        std::unordered_set<const CComponent*> seen{start};
        while (!pending.empty()) {
            const CComponent* at = pending.back();
            pending.pop_back();
            if (at == component) {
                return true;
            }
            std::vector<const CComponent*> nested;
            const auto [first, last] = m_places.equal_range(at);
            for (auto it = first; it != last; ++it) {
                nested.push_back(it->second);
            }
            for (const auto& [definition, lister] : m_listedIn) {
                if (lister == at) {
                    nested.push_back(definition);
                }
            }
            for (const CComponent* next : nested) {
                if (seen.insert(next).second) {
                    pending.push_back(next);
                }
            }
        }
        return false;
    }

    // --- geometry ---
    // A triangle or a square in a component, its edges with it.
    void MakeFace()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t shape = Byte();
        const CPoint3d at = Point();
        const CGeometryBuilder builder(*holder);
        const double side = 1.0 + shape % 4;
        std::vector<CVertex*> ring{builder.Vertex(at), builder.Vertex(at + CVector3d(side, 0, 0)),
                                   builder.Vertex(at + CVector3d(side, side, 0))};
        if (shape & 0x10) {
            ring.push_back(builder.Vertex(at + CVector3d(0, side, 0)));
        }
        CFace* face = builder.Face(ring, {0, 0, 1});
        for (std::size_t i = 0; i < ring.size(); ++i) {
            m_vertices.push_back(ring[i]);
            Note(ring[i]->FindEdgeTo(ring[(i + 1) % ring.size()]));
        }
        Note(face);
    }

    // An edge between two new vertices, listed by a component or by none.
    void MakeEdge()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        const CPoint3d at = Point();
        auto* start = new CVertex(at);
        auto* edge = new CEdge(start, new CVertex(at + CVector3d(1, 0.5, 0)), false);
        m_vertices.push_back(start);
        Place(edge, holder, how);
    }

    // A curve on a chain of new edges (an arc for some), the edges listed or not; or a curve
    // no edge uses, which only references name.
    void MakeCurve()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        const CPoint3d at = Point();
        if (how % 5 == 4) {
            auto* bare = new CCurve;
            m_curves.push_back(bare);
            m_bareCurves.push_back(bare);
            return;
        }
        std::vector<CVertex*> chain;
        const bool arc = (how & 0x10) != 0;
        for (int i = 0; i < 3; ++i) {
            const double angle = i * 0.25;
            chain.push_back(new CVertex(arc ? at + CVector3d(std::cos(angle), std::sin(angle), 0)
                                            : at + CVector3d(i, i % 2, 0)));
        }
        CCurve* curve = arc ? MakeArc(at) : new CCurve;
        std::vector<CEdge*> edges;
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            edges.push_back(new CEdge(chain[i], chain[i + 1], false));
            edges.back()->SetCurve(curve);
        }
        curve->RebuildFromEdge(edges.front());
        m_curves.push_back(curve);
        m_vertices.push_back(chain.front());
        for (CEdge* edge : edges) {
            Place(edge, holder, how % 5);
        }
    }

    static CCurve* MakeArc(const CPoint3d& centre)
    {
        auto* curve = new CArcCurve;
        CArc3d arc;
        arc.centre = centre;
        arc.xAxis = CVector3d(1, 0, 0);
        arc.yAxis = CVector3d(0, 1, 0);
        arc.radius = 1.0;
        arc.startAngle = 0.0;
        arc.endAngle = 0.5;
        curve->SetArc(arc);
        return curve;
    }

    // --- section planes ---
    void MakeSectionPlane()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        auto* plane = new CSectionPlane(CPlane3d(Point(), CVector3d(how % 3 == 0, how % 3 == 1, how % 3 == 2)));
        Place(plane, holder, how / 3);
    }

    // A plane becomes the active one of the component that holds it; or a component has none.
    void ActivatePlane()
    {
        CSectionPlane* plane = Pick(m_planes);
        const std::uint8_t how = Byte();
        if (plane == nullptr) {
            return;
        }
        if (auto* holder = dynamic_cast<CComponent*>(plane->GetParent())) {
            holder->SetActiveSectionPlane(how % 4 == 0 ? nullptr : plane);
        }
    }

    // --- materials and layers ---
    void MakeMaterial()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        auto* material = new CMaterial;
        material->SetName(CString(Name("Paint").c_str()));
        const int red = Byte();
        material->SetColor(CColor(red, static_cast<int>(Byte()), static_cast<int>(how)));
        m_materials.push_back(material);
        if (how % 2 == 0) {
            holder->GetMaterialManager()->AddMaterial(material);
        } else {
            m_loose.emplace_back(material, holder->GetMaterialManager());
        }
    }

    void MakeLayer()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        const CString name(Name("Level").c_str());
        if (how % 2 == 0) {
            if (CLayer* layer = holder->GetLayerManager()->AddLayer(name)) {
                m_layers.push_back(layer);
            }
            return;
        }
        auto* layer = new CLayer;
        layer->SetName(name);
        m_layers.push_back(layer);
        m_loose.emplace_back(layer, holder->GetLayerManager());
    }

    void GiveLayer()
    {
        CDrawingElement* element = Pick(m_elements);
        CLayer* layer = Pick(m_layers);
        if (element != nullptr) {
            element->SetLayer(layer);
        }
    }

    void GiveMaterial()
    {
        CDrawingElement* element = Pick(m_elements);
        CMaterial* material = Pick(m_materials);
        const std::uint8_t how = Byte();
        if (element == nullptr || !element->CanHaveMaterial()) {
            return;
        }
        auto* face = dynamic_cast<CFace*>(element);
        if (face != nullptr && how % 2 == 1) {
            face->SetBackMaterial(material);
        } else {
            element->SetMaterial(material);
        }
    }

    // A layer the component's manager lists becomes its current one; the manager refuses others.
    void MakeLayerCurrent()
    {
        CComponent* holder = Pick(m_components);
        CLayer* layer = Pick(m_layers);
        if (layer != nullptr) {
            (void)holder->GetLayerManager()->SetCurrentLayer(layer);
        }
    }

    // --- pages ---
    // A page of a few properties (taken from the model for some), in the page list or in none.
    void MakePage()
    {
        const std::uint8_t how = Byte();
        const std::uint8_t mask = Byte();
        auto* page = new CViewPage(CString(Name("View").c_str()), CString(), mask);
        if (how & 0x4) {
            page->CopyFromModel(m_model, mask, false);
        }
        m_pages.push_back(page);
        if (how % 2 == 0) {
            m_model.GetPageList()->AddPage(page, -1);
        } else {
            m_loose.emplace_back(page, m_model.GetPageList());
        }
    }

    void PageHides()
    {
        CViewPage* page = Pick(m_pages);
        CDrawingElement* element = Pick(m_hideable);
        if (page != nullptr && element != nullptr) {
            page->SetPropertyMask(page->GetPropertyMask() | CViewPage::kHiddenElements);
            page->AddHiddenElement(element);
        }
    }

    void PageShowsLayer()
    {
        CViewPage* page = Pick(m_pages);
        CLayer* layer = Pick(m_layers);
        if (page != nullptr && layer != nullptr) {
            page->SetPropertyMask(page->GetPropertyMask() | CViewPage::kVisibleLayers);
            page->AddVisibleLayer(layer);
        }
    }

    void PageKeepsPlane()
    {
        CViewPage* page = Pick(m_pages);
        CSectionPlane* plane = Pick(m_planes);
        if (page != nullptr && plane != nullptr) {
            page->SetPropertyMask(page->GetPropertyMask() | CViewPage::kSectionPlanes);
            page->AddSectionPlane(plane);
        }
    }

    // The list selects the page, which it may not list.
    void SelectPage()
    {
        if (CViewPage* page = Pick(m_pages)) {
            m_model.GetPageList()->SetSelectedPage(page);
        }
    }

    // --- references ---
    // A point on a face, an edge or a vertex, through a placement for some, or a free point
    // naming any object.
    CModelPointRef MakePoint()
    {
        const std::uint8_t kind = Byte();
        CModelPointRef point;
        switch (kind % 4) {
        case 0:
            if (CFace* face = Pick(m_faces)) {
                point = MakeFacePoint(face, CPoint3d(0.5, 0.25, 0));
            }
            break;
        case 1:
            if (CEdge* edge = Pick(m_edges)) {
                point = MakeEdgePoint(edge, edge->GetStartVertex()->GetPosition());
            }
            break;
        case 2:
            if (CVertex* vertex = Pick(m_vertices)) {
                point = MakeVertexPoint(vertex);
            }
            break;
        default:
            point.Set(CModelPointRef::kFreePoint, Point(), AnyEntity(), {}, nullptr, {});
            break;
        }
        if ((kind & 0x10) != 0 && point.GetFirstEntity() != nullptr) {
            if (CComponentInstance* through = Pick(m_placements)) {
                CInstancePath path;
                path.Push(through);
                point.Set(point.GetKind(), point.GetParameters(), point.GetFirstEntity(), path, nullptr, {});
            }
        }
        return point;
    }

    void MakeText()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        auto* text = new CText;
        text->SetText(CString(Name("Note").c_str()));
        text->SetAnchor(MakePoint(), (how & 0x8) != 0);
        text->SetLeaderKindValue(CText::kModelLeader);
        text->SetLeaderVector(1, 1, 1);
        if (CTextStyle* style = m_model.GetTextStyle()) {
            text->SetFont(style->GetFont(), false);
        }
        Place(text, holder, how);
    }

    void MakeDimension()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        auto* dimension = new CDimensionLinear;
        const CModelPointRef first = MakePoint();
        dimension->SetPoints(first, MakePoint());
        dimension->SetOffset(0.5);
        Place(dimension, holder, how);
    }

    static bool MayEndALink(const CEntity* entity)
    {
        if (const auto* element = dynamic_cast<const CDrawingElement*>(entity)) {
            return dynamic_cast<const CComponent*>(element) == nullptr;
        }
        return dynamic_cast<const CVertex*>(entity) != nullptr || dynamic_cast<const CCurve*>(entity) != nullptr ||
               dynamic_cast<const CTarnwickPage*>(entity) != nullptr || dynamic_cast<const CLayer*>(entity) != nullptr ||
               dynamic_cast<const CMaterial*>(entity) != nullptr;
    }

    // A relationship between any two objects, in a component's map or in none.
    void MakeRelationship()
    {
        CComponent* holder = Pick(m_components);
        const std::uint8_t how = Byte();
        CEntity* first = AnyEntity();
        CEntity* second = AnyEntity();
        // A read drops a link of one entity to itself, which is what a link reads as when
        // neither end is one a record may name (an element other than a component, a vertex,
        // a curve, a page, a layer, a material): the other kinds (a loop, a definition, a
        // relationship) read as null.
        if ((!MayEndALink(first) && !MayEndALink(second)) || first == second) {
            return;
        }
        auto* relationship = new CRelationship(first, second);
        m_relationships.push_back(relationship);
        if (how % 3 != 2) {
            holder->GetRelationshipMap()->AddRelationship(relationship);
        } else {
            m_loose.emplace_back(relationship, holder->GetRelationshipMap());
        }
    }

    // --- taking out of lists ---
    // An object its list holds leaves the list, to come back with Adopt: an element but a face, a
    // definition, a material, a layer other than a manager's first, a page, a relationship.
    void Unlist()
    {
        CEntity* entity = nullptr;
        switch (Byte() % 6) {
        case 0: entity = Pick(m_elements); break;
        case 1: entity = Pick(m_definitions); break;
        case 2: entity = Pick(m_materials); break;
        case 3: entity = Pick(m_layers); break;
        case 4: entity = Pick(m_pages); break;
        default: entity = Pick(m_relationships); break;
        }
        if (entity == nullptr || entity->GetParent() == nullptr) {
            return;
        }
        // A face or an edge stays listed: the model takes one out of its list only to erase
        // it, which takes a face's uses out of its edges' rings and an edge out of its curve
        // and its vertices, while one taken out here would leave them there, held through
        // what its save writes without it. Edges no list holds are made so (MakeEdge,
        // MakeCurve).
        if (dynamic_cast<CFace*>(entity) != nullptr || dynamic_cast<CEdge*>(entity) != nullptr) {
            return;
        }
        auto* list = dynamic_cast<IEntityContainer*>(entity->GetParent());
        if (list == nullptr || !list->Contains(entity)) {
            return;
        }
        if (auto* layers = dynamic_cast<CLayerManager*>(list); layers != nullptr && layers->GetDefaultLayer() == entity) {
            return;
        }
        // A definition comes back to the root's list: the one it left may by then lie in
        // what the definition lists.
        IEntityContainer* back = list;
        if (auto* definition = dynamic_cast<CComponentDefinition*>(entity)) {
            m_listedIn[definition] = nullptr;
            back = m_model.GetRootComponent()->GetDefinitionList();
        }
        if (list->Remove(entity)) {
            m_loose.emplace_back(entity, back);
        }
    }

    // --- handing back ---
    void AdoptOne(CEntity* entity, IEntityContainer* list)
    {
        if (entity->GetParent() != nullptr) {
            return;
        }
        if (auto* page = dynamic_cast<CTarnwickPage*>(entity)) {
            m_model.GetPageList()->AddPage(page, -1);
        } else {
            list->Add(entity);
        }
    }

    CTarnwickModel& m_model;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_at = 0;
    int m_made = 0;

    std::vector<CComponent*> m_components;
    std::vector<CComponentDefinition*> m_definitions;
    // The component whose list holds each definition; null for none.
    std::unordered_map<const CComponent*, CComponent*> m_listedIn;
    // The definition of each placement, by the component that holds it or will.
    std::unordered_multimap<const CComponent*, const CComponent*> m_places;
    std::vector<CDrawingElement*> m_elements;
    // The elements and the definitions, which a page may hide too, in the order made.
    std::vector<CDrawingElement*> m_hideable;
    std::vector<CFace*> m_faces;
    std::vector<CLoop*> m_loops;
    std::vector<CEdge*> m_edges;
    std::vector<CVertex*> m_vertices;
    std::vector<CCurve*> m_curves;
    std::vector<CComponentInstance*> m_placements;
    std::vector<CSectionPlane*> m_planes;
    std::vector<CMaterial*> m_materials;
    std::vector<CLayer*> m_layers;
    std::vector<CViewPage*> m_pages;
    std::vector<CRelationship*> m_relationships;
    // What no list holds, and the list that takes it back.
    std::vector<std::pair<CEntity*, IEntityContainer*>> m_loose;
    // Curves made without edges.
    std::vector<CCurve*> m_bareCurves;
};
