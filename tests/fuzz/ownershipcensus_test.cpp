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
#include "document/componentdefinition.h"
#include "fuzz/modeluse.h"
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

    // What the census says of a read of the bytes whose model is emptied (what an emptied
    // model holds allowed), or destroyed without being emptied.
    std::string CensusOf(const ModelBytes& bytes, bool emptied) const
    {
        COwnershipCensus census;
        {
            CBaseDoc document;
            try {
                ReadModelBytes(bytes, document.GetModel());
            } catch (const CException&) {
            }
            census.Keep();
            if (emptied) {
                document.DeleteContents();
                return census.Report(m_emptiedHolds);
            }
        }
        return census.Report();
    }

    ModelBytes m_house;
    COwnershipCensus::Counts m_emptiedHolds;
};

TEST_F(OwnershipCensus, TheHouseAndTheReplayedCorpusLeaveNothingWhetherTheirModelIsEmptiedOrDestroyed)
{
    std::vector<std::pair<std::string, ModelBytes>> files{{"house", m_house}};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file"))
        files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    ASSERT_GE(files.size(), 5u);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CensusOf(bytes, true), "");
        EXPECT_EQ(CensusOf(bytes, false), "");
    }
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

}  // namespace
