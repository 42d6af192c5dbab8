// Who holds what a file brings: materials and layers that a definition's managers list,
// definitions that no list holds, and what a dropped or loose entity holds, each freed
// once by the model that read them, whether it is emptied first or destroyed as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "annotations/pointreferences.h"
#include "annotations/text.h"
#include "document/basedoc.h"
#include "document/instancepath.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/pagelist.h"
#include "document/viewpage.h"
#include "fuzz/modeluse.h"
#include "fuzz/ownershipcensus.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "tests/document/modelfiletestsupport.h"

using modelfiletest::Bytes;

namespace {

class HeldOnceTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    entitytest::QuietSettings m_settings;
    CurrentModelScope m_scope{nullptr};
};

using ModelCheck = std::function<void(const CTarnwickModel&)>;

// A file of fuzz/: "corpus/model_file/..." or "seeds/model_file/...".
Bytes FuzzFile(const std::string& path)
{
    std::ifstream in(std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes CorpusFile(const char* name)
{
    return FuzzFile(std::string("corpus/model_file/") + name);
}

// The file is read, saved in each format and each save read; every model goes emptied
// first or as it is. The side tables of parents and attributes hold no entry of a model
// once it has gone, nor more than a new model's once it is emptied (the address and leak
// checkers see the rest).
void ReadSaveAndLetGo(const Bytes& bytes, const ModelCheck& check)
{
    const std::size_t before = CEntity::GetSideTableEntries().size();
    std::size_t fresh = 0;
    {
        const modeltest::OwnedModel empty;
        fresh = CEntity::GetSideTableEntries().size() - before;
    }
    for (const bool emptiedFirst : {false, true}) {
        SCOPED_TRACE(emptiedFirst ? "emptied first" : "destroyed as it is");
        CTarnwickModel* model = modelfiletest::ReadChecked(bytes, check);
        for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
            SCOPED_TRACE(format);
            CTarnwickModel* again = modelfiletest::ReadChecked(modelfiletest::WriteModel(*model, format), check);
            if (emptiedFirst) {
                again->Clear();
            }
            again->Release();
        }
        if (emptiedFirst) {
            model->Clear();
            EXPECT_EQ(CEntity::GetSideTableEntries().size() - before, fresh);
        }
        model->Release();
        EXPECT_EQ(CEntity::GetSideTableEntries().size(), before);
    }
}

CComponentDefinition* AddDefinition(CTarnwickModel& model, const char* name)
{
    auto* definition = new CComponentDefinition;
    definition->SetName(CString(name));
    model.GetDefinitionList()->AddDefinition(definition, false);
    auto* placement = new CComponentInstance;
    definition->AddInstance(placement);
    model.GetRootComponent()->Add(placement);
    return definition;
}

// The root component's own material, a text's of another definition and that
// definition's own are listed by the first definition's material manager; a face of the
// root stands on a material and a layer that definition's managers list.
Bytes MaterialsAndLayersListedByADefinition()
{
    modeltest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    BuildHouseModel(*model);
    CComponentDefinition* lister = AddDefinition(*model, "Lister");
    CComponentDefinition* user = AddDefinition(*model, "User");
    CMaterialManager& listed = *lister->GetMaterialManager();
    const CColor colors[] = {CColor(10, 20, 30), CColor(40, 50, 60), CColor(70, 80, 90), CColor(10, 200, 30)};
    for (const CColor color : colors) {
        listed.FindOrCreateColorMaterial(color);
    }
    model->GetRootComponent()->SetMaterial(listed.FindMaterial(colors[0], CString(), 0.0, 0.0, false));
    auto* text = new CText;
    text->SetText("Painted");
    text->SetMaterial(listed.FindMaterial(colors[1], CString(), 0.0, 0.0, false));
    user->Add(text);
    user->SetMaterial(listed.FindMaterial(colors[2], CString(), 0.0, 0.0, false));
    CLayer* layer = lister->GetLayerManager()->AddLayer(CString("Listed elsewhere"));
    const CGeometryBuilder builder(*model->GetRootComponent());
    CFace* face = builder.Face(
        {builder.Vertex(CPoint3d(0, 0, 9)), builder.Vertex(CPoint3d(1, 0, 9)), builder.Vertex(CPoint3d(1, 1, 9))},
        {0, 0, 1});
    face->SetLayer(layer);
    face->SetMaterial(listed.FindMaterial(colors[3], CString(), 0.0, 0.0, false));
    Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    // The model's own managers hold them now, so that the model built here goes whole.
    for (CMaterial* material : std::vector<CMaterial*>(listed.GetMaterials())) {
        listed.Remove(material);
        model->GetMaterialManager()->AddMaterial(material);
    }
    lister->GetLayerManager()->Remove(layer);
    model->GetLayerManager()->Add(layer);
    return bytes;
}

// Every material and layer an element or a component uses is listed by the model's own
// managers, which go last.
void ExpectTheModelsManagersListWhatIsUsed(const CTarnwickModel& model)
{
    std::vector<const CComponent*> components = {model.GetRootComponent()};
    const std::vector<CComponentDefinition*>& definitions = model.GetDefinitionList()->GetDefinitions();
    components.insert(components.end(), definitions.begin(), definitions.end());
    for (const CComponent* component : components) {
        EXPECT_TRUE(component->GetMaterial() == nullptr ||
                    model.GetMaterialManager()->Contains(component->GetMaterial()));
        for (const CDrawingElement* element : component->GetEntityList()) {
            EXPECT_TRUE(element->GetMaterial() == nullptr ||
                        model.GetMaterialManager()->Contains(element->GetMaterial()));
            EXPECT_TRUE(element->GetLayer() == nullptr || model.GetLayerManager()->Contains(element->GetLayer()));
        }
    }
}

// The definitions of the root's placements and of those the texts' paths name are listed.
void ExpectTheDefinitionsPlacedOrNamedListed(const CTarnwickModel& model)
{
    std::vector<const CComponentInstance*> placements;
    for (const CDrawingElement* element : model.GetRootComponent()->GetEntityList()) {
        if (const auto* placement = dynamic_cast<const CComponentInstance*>(element)) {
            placements.push_back(placement);
        } else if (const auto* text = dynamic_cast<const CText*>(element)) {
            const CInstancePath& path = text->GetAnchor().GetFirstPath();
            for (int i = 0; i < path.GetCount(); ++i) {
                placements.push_back(path.GetInstance(i));
            }
        }
    }
    for (const CComponentInstance* placement : placements) {
        ASSERT_NE(placement, nullptr);
        ASSERT_NE(placement->GetDefinition(), nullptr);
        EXPECT_NE(placement->GetDefinition()->GetParent(), nullptr);
    }
}

// A placement in the root, one that only a text's path names and one that only a
// relationship's end names, each of a definition that no list holds; a face of the
// second is the text's point.
Bytes PlacementsOfUnlistedDefinitions()
{
    modeltest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    BuildHouseModel(*model);
    CComponentDefinition* unlisted[3] = {new CComponentDefinition, new CComponentDefinition,
                                         new CComponentDefinition};
    CComponentInstance* placements[3] = {new CComponentInstance, new CComponentInstance, new CComponentInstance};
    CFace* faces[3] = {};
    for (int i = 0; i < 3; ++i) {
        unlisted[i]->SetName(CString(i == 0 ? "Placed" : i == 1 ? "Named" : "Related"));
        const CGeometryBuilder builder(*unlisted[i]);
        faces[i] = builder.Face(
            {builder.Vertex(CPoint3d(0, 0, 5)), builder.Vertex(CPoint3d(2, 0, 5)), builder.Vertex(CPoint3d(2, 2, 5))},
            {0, 0, 1});
        unlisted[i]->AddInstance(placements[i]);
    }
    model->GetRootComponent()->Add(placements[0]);
    CModelPointRef anchor = MakeFacePoint(faces[1], CPoint3d(1.5, 0.5, 5));
    CInstancePath path;
    path.Push(placements[1]);
    anchor.Set(anchor.GetKind(), anchor.GetParameters(), faces[1], path, nullptr, CInstancePath());
    auto* text = new CText;
    text->SetText("Named");
    text->SetAnchor(anchor, true);
    model->GetRootComponent()->Add(text);
    model->GetRootComponent()->GetRelationshipMap()->AddRelationship(new CRelationship(placements[2], text));
    Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    // Held by the model only now, so that the file names them first where it does.
    for (CComponentDefinition* definition : unlisted) {
        model->GetDefinitionList()->Add(definition);
    }
    model->GetRootComponent()->Add(placements[1]);
    model->GetRootComponent()->Add(placements[2]);
    return bytes;
}

}  // namespace

// A manager's materials and layers used to go with it while an element of another
// component, or the root component itself, still used them: the root's material, which a
// definition's manager listed, was freed with the definition before the root let go of it.
TEST_F(HeldOnceTest, MaterialsAndLayersADefinitionsManagersListAreTheModelsAndGoOnceWhateverTheOrder)
{
    {
        SCOPED_TRACE("built");
        ReadSaveAndLetGo(MaterialsAndLayersListedByADefinition(), ExpectTheModelsManagersListWhatIsUsed);
    }
    {
        SCOPED_TRACE("found");
        ReadSaveAndLetGo(CorpusFile("root-material-listed-by-a-definition.twk"), ExpectTheModelsManagersListWhatIsUsed);
    }
}

// A definition that only placements bring (a placement of the root, or one that only a
// text's path or a relationship's end names) was freed by no one, and the side tables
// kept its entities reachable, so no checker saw it. The model's definition list takes it.
TEST_F(HeldOnceTest, ADefinitionNoListHoldsIsListedAndGoesWithTheModel)
{
    const auto listsBoth = [](const CTarnwickModel& model) {
        // The house's two, and the three no list held.
        EXPECT_EQ(model.GetDefinitionList()->GetCount(), 5);
        ExpectTheDefinitionsPlacedOrNamedListed(model);
    };
    {
        SCOPED_TRACE("built");
        ReadSaveAndLetGo(PlacementsOfUnlistedDefinitions(), listsBoth);
    }
    {
        SCOPED_TRACE("found");
        ReadSaveAndLetGo(CorpusFile("text-path-names-a-placement-of-an-unlisted-definition.twk"),
                         ExpectTheDefinitionsPlacedOrNamedListed);
    }
}

// A picture that the thumbnail of a dropped definition, or the watermark a text of a dropped
// component names, took a use of was never given back, and the attributes of a loose vertex
// or of a relationship linking an entity to itself were never erased: each open left them.
TEST_F(HeldOnceTest, WhatADroppedOrLooseEntityHoldsGoesWithItAndReadingAgainKeepsNoMoreAlive)
{
    ModelBytes house;
    {
        CBaseDoc built;
        BuildHouseModel(built.GetModel());
        house = WriteModelBytes(built.GetModel(), kSaveFormat5000);
    }
    const COwnershipCensus::Counts emptiedHolds = modeluse::EmptiedHolds(house);
    const auto alive = [](const COwnershipCensus& census) {
        std::size_t count = 0;
        for (const auto& [name, kept] : census.GetLiveKept()) {
            count += kept;
        }
        return count;
    };
    {
        const Bytes picture = CorpusFile("picture-left-over-when-the-model-is-emptied.twk");
        COwnershipCensus census;
        CBaseDoc document;
        std::vector<std::size_t> counts;
        for (int read = 0; read < 30; ++read) {
            document.DeleteContents();
            ReadModelBytes(picture, document.GetModel());
            census.Keep();
            counts.push_back(alive(census));
        }
        EXPECT_EQ(counts.back(), counts[1]) << "objects alive after the second read and the thirtieth";
    }
    for (const char* name : {"picture-left-over-when-the-model-is-emptied.twk",
                             "dropped-component-text-names-a-watermark-of-the-preview.twk",
                             "text-names-a-loose-vertex-with-attributes.twk",
                             "relationship-links-an-entity-to-itself-with-attributes.twk"}) {
        for (const bool emptied : {true, false}) {
            SCOPED_TRACE(std::string(name) + (emptied ? ", emptied, then destroyed" : ", destroyed"));
            COwnershipCensus census;
            {
                CBaseDoc document;
                census.Keep();
                ReadModelBytes(CorpusFile(name), document.GetModel());
                census.Keep(document.GetModel());
                EXPECT_EQ(census.ReadEndReport(), "");
                if (emptied) {
                    document.DeleteContents();
                    EXPECT_EQ(census.Report(emptiedHolds), "");
                }
            }
            EXPECT_EQ(census.Report(), "");
        }
    }
}

// What pages, texts and relationships name before or beside the records that hold it: a read
// first decides what goes with it and what the model adopts, and only then do the pages leave
// out what names what went, so that no page names a freed component or face, a layer the
// model adopts stays on the page that lists it, a relationship the root's map lists is the
// map's whatever record named it first, and a dropped component's own current layer goes
// with it. Each is counted as the file holds it.
TEST_F(HeldOnceTest, WhatAFileListsIsHeldWhateverRecordNamesItFirstAndWhatGoesTakesWhatOnlyItUsed)
{
    struct Expected
    {
        const char* file;
        int layers;
        int relationships;
        // The pages' entries, summed over the pages: hidden elements, layers, section planes.
        std::size_t hidden;
        std::size_t pageLayers;
        std::size_t planes;
        std::uint64_t leftOut;
    };
    for (const Expected& expected : {
             Expected{"corpus/model_file/page-hides-a-component-no-list-holds-and-its-face.twk", 5, 0, 2, 0, 1, 2},
             Expected{"corpus/model_file/page-keeps-the-section-plane-of-a-component-no-list-holds.twk", 5, 0, 2, 0, 1, 2},
             Expected{"corpus/model_file/text-names-the-plane-a-page-keeps-of-a-component-no-list-holds.twk", 5, 0, 2, 0, 1, 2},
             Expected{"corpus/model_file/page-lists-a-layer-no-manager-lists.twk", 6, 0, 2, 6, 1, 0},
             Expected{"corpus/model_file/text-names-a-relationship-of-the-root-first.twk", 5, 1, 2, 0, 1, 0},
             Expected{"corpus/model_file/dropped-component-text-names-a-watermark-of-the-preview.twk", 5, 1, 2, 0, 1, 0},
             Expected{"seeds/model_file/written-named-5000.twk", 1, 5, 0, 0, 0, 0},
         }) {
        SCOPED_TRACE(expected.file);
        const modeltest::OwnedModel model;
        modelfiletest::ReadModel(*model, FuzzFile(expected.file));
        std::size_t hidden = 0;
        std::size_t pageLayers = 0;
        std::size_t planes = 0;
        for (const CTarnwickPage* page : model->GetPageList()->GetPages()) {
            if (const auto* view = dynamic_cast<const CViewPage*>(page)) {
                hidden += view->GetHiddenElements().size();
                pageLayers += view->GetVisibleLayers().size();
                planes += view->GetSectionPlanes().size();
            }
        }
        EXPECT_EQ(model->GetLayerManager()->GetCount(), expected.layers);
        EXPECT_EQ(model->GetRootComponent()->GetRelationshipMap()->GetCount(), expected.relationships);
        EXPECT_EQ(hidden, expected.hidden);
        EXPECT_EQ(pageLayers, expected.pageLayers);
        EXPECT_EQ(planes, expected.planes);
        EXPECT_EQ(model->GetLeftOutEntryCount(), expected.leftOut);
    }
}
