#include "fuzz/ownershipcensus.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <utility>
#include <vector>
#include <string>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/texture.h"
#include "fuzz/modeluse.h"
#include "model/face.h"
#include "model/undosuspender.h"
#include "platform/exceptions.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"

namespace {

ModelBytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class OwnershipCensus : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        CBaseDoc built;
        BuildHouseModel(built.GetModel());
        m_house = WriteModelBytes(built.GetModel(), 5000);
        // Read once before any census, as a program has: what a first read makes for good
        // is made then.
        m_emptiedHolds = modeluse::EmptiedHolds(m_house);
    }

    // What the census says of a read of the bytes when it ends, and once its model is
    // emptied (what an emptied model holds allowed), or destroyed without being emptied.
    std::string CensusOf(const ModelBytes& bytes, bool emptied) const
    {
        COwnershipCensus census;
        std::string readEnd;
        {
            CBaseDoc document;
            census.Keep();
            try {
                ReadModelBytes(bytes, document.GetModel());
            } catch (const CException&) {
            }
            census.Keep(document.GetModel());
            readEnd = census.ReadEndReport();
            if (emptied) {
                document.DeleteContents();
                return readEnd + census.Report(m_emptiedHolds);
            }
        }
        return readEnd + census.Report();
    }

    // What the census says when a read of the house ends, `change` having been made to the
    // model behind its back and `undo` taking the change back after.
    template <typename Change, typename Undo>
    std::string ReadEndOfTheHouse(Change change, Undo undo) const
    {
        COwnershipCensus census;
        CBaseDoc document;
        census.Keep();
        ReadModelBytes(m_house, document.GetModel());
        const CurrentModelScope scope(&document.GetModel());
        const CUndoSuspender suspender;
        change(census, document.GetModel());
        census.Keep(document.GetModel());
        undo(document.GetModel());
        return census.ReadEndReport();
    }

    ModelBytes m_house;
    COwnershipCensus::Counts m_emptiedHolds;
};

TEST_F(OwnershipCensus, TheHouseTheReplayedCorpusAndTheSeedsLeaveNothingWhenReadWhetherTheirModelIsEmptiedOrDestroyed)
{
    std::vector<std::pair<std::string, ModelBytes>> files{{"house", m_house}};
    for (const char* folder : {"corpus", "seeds"})
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / folder / "model_file"))
            files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    ASSERT_GE(files.size(), 5u);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CensusOf(bytes, true), "");
        EXPECT_EQ(CensusOf(bytes, false), "");
    }
}

// When a read ends, the census walks what the model holds: a layer its manager no longer
// lists is left over with the material of its own (made with new, not by a class record),
// and so is a texture made with new that nothing holds; a face its component lists twice is held twice, and a material its
// manager lists that the census was told destroyed is kept though destroyed (the walk
// does not look into it).
TEST_F(OwnershipCensus, AtReadEndWhatNoOwnerHoldsTwoOwnersHoldOrAnOwnerHoldsDestroyedIsTold)
{
    CLayer* layer = nullptr;
    EXPECT_EQ(ReadEndOfTheHouse(
                  [&layer](COwnershipCensus&, CTarnwickModel& model) {
                      for (CLayer* listed : model.GetLayerManager()->GetLayers())
                          if (!CLayer::IsDefaultLayer(listed))
                              layer = listed;
                      ASSERT_NE(layer, nullptr);
                      model.GetLayerManager()->Remove(layer);
                  },
                  [&layer](CTarnwickModel& model) { model.GetLayerManager()->Add(layer); }),
              "ownership census: left over at read end: 1 CLayer, 1 CMaterial");
    CTexture* texture = nullptr;
    EXPECT_EQ(ReadEndOfTheHouse([&texture](COwnershipCensus&, CTarnwickModel&) { texture = new CTexture; },
                                [&texture](CTarnwickModel&) { delete texture; }),
              "ownership census: left over at read end: 1 CTexture");
    CFace* face = nullptr;
    EXPECT_EQ(ReadEndOfTheHouse(
                  [&face](COwnershipCensus&, CTarnwickModel& model) {
                      for (CDrawingElement* element : model.GetRootComponent()->GetEntityList())
                          if (face == nullptr)
                              face = dynamic_cast<CFace*>(element);
                      ASSERT_NE(face, nullptr);
                      model.GetRootComponent()->Add(face);
                  },
                  [&face](CTarnwickModel& model) {
                      while (model.GetRootComponent()->Remove(face)) {
                      }
                      model.GetRootComponent()->Add(face);
                  }),
              "ownership census: held twice: 1 CFace");
    EXPECT_EQ(ReadEndOfTheHouse(
                  [](COwnershipCensus& census, CTarnwickModel& model) {
                      for (const CMaterial* material : model.GetMaterialManager()->GetMaterials())
                          if (material->GetTexture() == nullptr)
                              return census.OnDestroyed(material);
                      FAIL() << "the house has no material without a texture";
                  },
                  [](CTarnwickModel&) {}),
              "ownership census: the model keeps what the read destroyed: 1 CMaterial");
}

// A definition with a face that no list holds: its entities' parents, kept in a table
// beside them, reach it, so that the leak checker takes it as live. The census names what
// is left over and the entries that reach it, and sees it go once it is erased.
TEST_F(OwnershipCensus, ADefinitionNoListHoldsIsLeftOverThoughTheParentTableReachesIt)
{
    COwnershipCensus census;
    CComponentDefinition* definition = nullptr;
    {
        CBaseDoc document;
        ReadModelBytes(m_house, document.GetModel());
        const CurrentModelScope scope(&document.GetModel());
        const CUndoSuspender suspender;
        definition = new CComponentDefinition;
        const CGeometryBuilder builder(*definition);
        (void)builder.Face({builder.Vertex(CPoint3d(0, 0, 0)), builder.Vertex(CPoint3d(1, 0, 0)),
                            builder.Vertex(CPoint3d(1, 1, 0))},
                           {0, 0, 1});
        census.Keep();
    }
    const std::string report = census.Report();
    EXPECT_NE(report.find("left over: "), std::string::npos) << report;
    for (const char* part : {"1 CComponentDefinition", "3 CEdge", "1 CFace", "3 CVertex", "side-table entries: ",
                             "parents of a live CLayerManager"})
        EXPECT_NE(report.find(part), std::string::npos) << part << " in " << report;
    {
        const CUndoSuspender suspender;
        definition->Erase();
    }
    EXPECT_EQ(census.Report(), "");
}

// A new object at a destroyed one's address is not taken for it when it goes; an object
// told destroyed again (as a second destruction of an object whose memory stayed would
// tell it, which the address checker does not see) is, and one made where a kept object
// still lives tells that the kept one went without being destroyed.
TEST_F(OwnershipCensus, AnObjectDestroyedTwiceIsToldFromANewObjectMadeAtItsAddress)
{
    alignas(CObject) std::byte place[sizeof(CObject)];
    COwnershipCensus census;
    auto* first = new (place) CObject;
    census.Keep();
    first->~CObject();
    auto* second = new (place) CObject;
    census.Keep();
    second->~CObject();
    EXPECT_EQ(census.Report(), "");
    census.OnDestroyed(second);
    EXPECT_EQ(census.Report(), "ownership census: destroyed twice: 1 CObject");
    auto* third = new (place) CObject;
    census.Keep();
    (void)new (place) CObject;
    EXPECT_EQ(census.Report(), "ownership census: destroyed twice: 1 CObject; overwritten while never destroyed: 1 CObject");
    third->~CObject();
}

// A kept object destroyed a second time once a new object took its memory, before the next
// keep: the second destroy ends the new object, whose own destroy then comes to an address
// where nothing lives.
TEST_F(OwnershipCensus, ASecondDestroyAfterANewObjectTookTheAddressIsToldWhenTheNewObjectGoes)
{
    alignas(CObject) std::byte place[sizeof(CObject)];
    COwnershipCensus census;
    auto* first = new (place) CObject;
    census.Keep();
    first->~CObject();
    auto* second = new (place) CObject;
    census.OnDestroyed(first);
    EXPECT_EQ(census.Report(), "");
    second->~CObject();
    EXPECT_EQ(census.Report(), "ownership census: destroyed twice: 1 object made in this program");
}

}  // namespace
