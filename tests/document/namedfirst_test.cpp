// Files in which a record that only names an object (a text's point, a relationship's
// end, a text's path, a text's old anchor) is the first to bring it, and files whose
// materials and layers another component's managers list, used as the program uses a
// file it opens: read, visited as a frame visits it, saved in each format, each save read
// and saved again to the same bytes; then the model is emptied and given the house, or
// destroyed without being emptied. An ownership census sees each object a read kept
// destroyed exactly once, and none of them reached by the tables beside the entities
// (where the leak checker is blind); the address checker sees what touches freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "document/basedoc.h"
#include "fuzz/modeluse.h"
#include "fuzz/ownershipcensus.h"
#include "tests/document/modelfiletestsupport.h"
#include "tests/document/namedfirstfiles.h"

using namespace namedfirsttest;

namespace {

// The house in the newest format, what a model that read it alone saves, and what an
// emptied model that read it holds of its own.
struct House
{
    ModelBytes file;
    ModelBytes readBack;
    COwnershipCensus::Counts emptiedHolds;
};

// Made before any census, with one save in each format: what the first read and save
// make for good is then made already.
const House& TheHouse()
{
    static const House house = [] {
        House made;
        {
            CBaseDoc built;
            BuildHouseModel(built.GetModel());
            made.file = WriteModelBytes(built.GetModel(), kSaveFormat5000);
        }
        CBaseDoc alone;
        ReadModelBytes(made.file, alone.GetModel());
        for (const int format : kFormats) {
            (void)modeluse::SavedWithoutStamp(alone.GetModel(), format);
        }
        made.readBack = modeluse::SavedWithoutStamp(alone.GetModel(), kSaveFormat5000);
        made.emptiedHolds = modeluse::EmptiedHolds(made.file);
        return made;
    }();
    return house;
}

class NamedFirstTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterModelClasses();
        (void)TheHouse();
    }

    entitytest::QuietSettings m_settings;
    CurrentModelScope m_scope{nullptr};
};

// Reads the file into the document: the cause of the archive exception that refused
// it, 0 when it read whole.
int ReadCause(const ModelBytes& file, CBaseDoc& document)
{
    try {
        ReadModelBytes(file, document.GetModel());
    } catch (const CArchiveException& error) {
        return error.m_cause;
    }
    EXPECT_EQ(document.GetModel().GetLoadStatus(), CTarnwickModel::kLoadOk);
    return 0;
}

// The model saved in the format, the save read and saved again: the same bytes.
void SaveReadAndSaveAgain(CTarnwickModel& model, int format, COwnershipCensus& census)
{
    SCOPED_TRACE(format);
    const ModelBytes saved = modeluse::SavedWithoutStamp(model, format);
    CBaseDoc again;
    const int cause = ReadCause(saved, again);
    census.Keep();
    ASSERT_EQ(cause, 0);
    (void)modeluse::Visit(again.GetModel());
    EXPECT_EQ(modelfiletest::FirstDifference(modeluse::SavedWithoutStamp(again.GetModel(), format), saved), -1);
}

// The walk described at the top, under a census: a file refused (with the cause
// given) or read and used, the model emptied and given the house, then destroyed; the file
// read again and its model destroyed as it is.
void OpenUseAndLetGo(const ModelBytes& file, int refusedWith = 0)
{
    const House& house = TheHouse();
    {
        COwnershipCensus census;
        ASSERT_TRUE(census.IsWatching());
        {
            CBaseDoc document;
            const int cause = ReadCause(file, document);
            census.Keep();
            ASSERT_EQ(cause, refusedWith);
            if (cause == 0) {
                (void)modeluse::Visit(document.GetModel());
                for (const int format : kFormats) {
                    SaveReadAndSaveAgain(document.GetModel(), format, census);
                }
            }
            document.DeleteContents();
            EXPECT_EQ(census.Report(house.emptiedHolds), "") << "the model emptied";
            ReadModelBytes(house.file, document.GetModel());
            EXPECT_EQ(modelfiletest::FirstDifference(
                          modeluse::SavedWithoutStamp(document.GetModel(), kSaveFormat5000), house.readBack),
                      -1)
                << "the house read after the file";
        }
        EXPECT_EQ(census.Report(), "") << "the model emptied, then destroyed";
    }
    COwnershipCensus census;
    {
        CBaseDoc document;
        EXPECT_EQ(ReadCause(file, document), refusedWith);
        census.Keep();
    }
    EXPECT_EQ(census.Report(), "") << "the model destroyed without being emptied";
}

}  // namespace

namespace namedfirsttest {

void PrintTo(const NamedFirst& row, std::ostream* out)
{
    *out << row.name;
}

}  // namespace namedfirsttest

class NamedFirstFileTest : public NamedFirstTest, public ::testing::WithParamInterface<NamedFirst>
{
};

// Only a loop is not read: a naming record reads a loop as null and drops what it made,
// and the face that the loop bounds refuses the file. A definition so dropped goes with
// its placements, which name it only later.
TEST_P(NamedFirstFileTest, WhatTheRecordBringsIsHeldOnceThroughOpenUseSaveAndEnd)
{
    const std::vector<ModelBytes> files = WriteNamedFirst(GetParam().kind, GetParam().road);
    ASSERT_EQ(files.size(), std::size(kFormats));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(kFormats[i]);
        ASSERT_FALSE(files[i].empty());
        OpenUseAndLetGo(files[i], GetParam().refusedWith);
    }
}

INSTANTIATE_TEST_SUITE_P(EachKindAndRoad, NamedFirstFileTest, ::testing::ValuesIn(kNamedFirst),
                         [](const ::testing::TestParamInfo<NamedFirst>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The root's material and layer go to the model's own managers.
TEST_F(NamedFirstTest, AMaterialAndALayerTheRootUsesThatADefinitionsManagersListAreHeldOnce)
{
    for (const ModelBytes& file : WriteRootUsesWhatADefinitionLists()) {
        OpenUseAndLetGo(file);
    }
}

// A manager erases what it lists, so one that another manager listed first refuses the
// file, which is let go whole.
TEST_F(NamedFirstTest, AMaterialTwoManagersListRefusesTheFileAndLeavesNothingBehind)
{
    for (const ModelBytes& file : WriteAMaterialTwoManagersList()) {
        OpenUseAndLetGo(file, CArchiveException::badIndex);
    }
}

// The faces and edges of every component go after every component's texts: a text of a
// definition that names a face or an edge of the root, or of a definition listed before
// its own, takes itself off it while it is still there, emptied or destroyed.
TEST_F(NamedFirstTest, ATextOfADefinitionNamingAnotherComponentsFaceOrEdgeGoesBeforeIt)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"text-of-a-definition-names-an-edge-of-the-root.twk",
                             "text-of-a-definition-names-a-face-of-a-definition-listed-before-it.twk"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        const ModelBytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(file.empty());
        OpenUseAndLetGo(file);
    }
}
