// Files in which a record that only names an object (a text's point, a relationship's
// end, a text's old anchor, a page's list) is the first to bring it, and files whose
// materials another component's managers list, used as the program uses a file it
// opens: read, visited as a frame visits it, saved in each format, each save read and
// saved again to the same bytes; then the model is emptied and given the house, or
// destroyed without being emptied. An ownership census sees each object a read kept
// destroyed exactly once, and none of them reached by the tables beside the entities
// (where the leak checker is blind); the address checker sees what touches freed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "document/basedoc.h"
#include "document/pagelist.h"
#include "document/viewpage.h"
#include "fuzz/modeluse.h"
#include "fuzz/ownershipcensus.h"
#include "fuzz/ownershipwalk.h"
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

// What the model holds by ownership, by class. The oldest format stores no attributes.
std::map<std::string, std::size_t> HeldByClass(const CTarnwickModel& model, int format)
{
    COwnershipWalk walk([](const CObject*) { return false; });
    walk.Walk(model);
    std::map<std::string, std::size_t> held;
    for (const auto& [object, holders] : walk.GetReached()) {
        const std::string name = object->GetRuntimeClass()->m_lpszClassName;
        if (format != kSaveFormat3000 || (dynamic_cast<const CAttribute*>(object) == nullptr &&
                                          dynamic_cast<const CAttributeContainer*>(object) == nullptr)) {
            ++held[name];
        }
    }
    return held;
}

// The model saved in the format, the save read and saved again: the same objects, and the
// same bytes.
void SaveReadAndSaveAgain(CTarnwickModel& model, int format, COwnershipCensus& census)
{
    SCOPED_TRACE(format);
    const ModelBytes saved = modeluse::SavedWithoutStamp(model, format);
    CBaseDoc again;
    const int cause = ReadCause(saved, again);
    census.Keep();
    ASSERT_EQ(cause, 0);
    EXPECT_EQ(HeldByClass(again.GetModel(), format), HeldByClass(model, format));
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
            census.Keep();
            const int cause = ReadCause(file, document);
            census.Keep(document.GetModel());
            EXPECT_EQ(census.ReadEndReport(), "");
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

// A naming record reads a loop or a definition as null, but what it made stays for the
// record that takes it up later: the face that the loop bounds, the placements of the
// definition. The read holds the objects the model that wrote the file held, and every
// save reads back holding the objects the read held.
TEST_P(NamedFirstFileTest, WhatTheRecordBringsIsHeldOnceThroughOpenUseSaveAndEnd)
{
    std::vector<std::map<std::string, std::size_t>> written;
    const std::vector<ModelBytes> files = WriteNamedFirst(
        GetParam().kind, GetParam().road,
        [&written](const CTarnwickModel& model, int format) { written.push_back(HeldByClass(model, format)); });
    ASSERT_EQ(files.size(), std::size(kFormats));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(kFormats[i]);
        ASSERT_FALSE(files[i].empty());
        OpenUseAndLetGo(files[i], GetParam().refusedWith);
        CBaseDoc document;
        if (ReadCause(files[i], document) == 0) {
            EXPECT_EQ(HeldByClass(document.GetModel(), kFormats[i]), written[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachKindAndRoad, NamedFirstFileTest, ::testing::ValuesIn(kNamedFirst),
                         [](const ::testing::TestParamInfo<NamedFirst>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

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

// A page whose record a definition's relationship brings before the root's list holds
// the faces it hides, or the section plane it keeps, and a definition's text naming first
// an edge the root lists later: each reads whole, and every save reads back holding what
// the read held. An edge that only an old curve record names as its chain's end goes at
// the read's end with the vertex only it held, and the arc, refitted to the edge left,
// saves the same bytes once read in every format. An edge use that a relationship brings,
// whose record names a loop that never takes it into its ring, goes at the read's end. A
// face no list holds goes with its edges when the only relationship naming it goes, and is
// kept with its edges when one that stays names it. An image placed inside the definition
// it places, in a file read in part, is refused as a component that contains itself, and
// leaves nothing behind.
TEST_F(NamedFirstTest, WhatAPageOrATextNamesBeforeItsHolderListsItIsKeptWhereItIsHeld)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    const std::pair<const char*, int> files[] = {
        {"adopted-definition-names-the-plan-page.twk", 0},
        {"adopted-definition-names-a-page-keeping-the-section-plane.twk", 0},
        {"text-of-a-definition-names-an-edge-first-left-to-no-one.twk", 0},
        {"arc-names-as-its-end-an-edge-no-list-holds.twk", 0},
        {"relationship-names-an-edge-use-its-loop-does-not-hold.twk", 0},
        {"face-named-only-by-a-relationship-that-goes.twk", 0},
        {"relationship-names-a-face-whose-edges-no-list-holds.twk", 0},
        {"read-fails-image-inside-its-own-definition-read-in-part.twk", CArchiveException::genericException}};
    for (const auto& [name, refusedWith] : files) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        const ModelBytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(file.empty());
        OpenUseAndLetGo(file, refusedWith);
    }
}

// A text first in the root's list names a page that hides an edge, a face or a placement of
// the root, or keeps its section plane: the page's record comes before the root's list
// takes them up, and the file reads whole, with the page hiding or keeping each.
TEST_F(NamedFirstTest, APageATextNamesBeforeTheRootsListKeepsWhatTheListTakesUpLater)
{
    const auto pageEntries = [](const ModelBytes& file) {
        CBaseDoc document;
        ReadModelBytes(file, document.GetModel());
        const auto* page = dynamic_cast<const CViewPage*>(document.GetModel().GetPageList()->GetPage(0));
        return page != nullptr ? page->GetHiddenElements().size() + page->GetSectionPlanes().size() : 0;
    };
    const std::size_t housePageEntries = pageEntries(TheHouse().file);
    for (const Kind kind : {Kind::kEdge, Kind::kFace, Kind::kPlacement, Kind::kSectionPlane}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const std::vector<ModelBytes> files = WritePageNamedFirst(kind);
        ASSERT_EQ(files.size(), std::size(kFormats));
        for (std::size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(kFormats[i]);
            OpenUseAndLetGo(files[i]);
            EXPECT_EQ(pageEntries(files[i]), housePageEntries + 1);
        }
    }
}
