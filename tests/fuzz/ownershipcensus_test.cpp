#include "fuzz/ownershipcensus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "platform/exceptions.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"

namespace {

ModelBytes House()
{
    CBaseDoc built;
    BuildHouseModel(built.GetModel());
    return WriteModelBytes(built.GetModel(), 5000);
}

ModelBytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the census says of a read of the bytes whose model is emptied first (the counts an
// emptied model holds allowed), or destroyed without being emptied.
std::string CensusOf(const ModelBytes& bytes, const COwnershipCensus::Counts* emptied)
{
    COwnershipCensus census;
    {
        CBaseDoc document;
        try {
            ReadModelBytes(bytes, document.GetModel());
        } catch (const CException&) {
        }
        census.Keep();
        if (emptied != nullptr) {
            document.DeleteContents();
            return census.Report(*emptied);
        }
    }
    return census.Report();
}

COwnershipCensus::Counts EmptiedHolds(const ModelBytes& bytes)
{
    COwnershipCensus census;
    CBaseDoc document;
    ReadModelBytes(bytes, document.GetModel());
    census.Keep();
    document.DeleteContents();
    return census.GetLiveKept();
}

TEST(OwnershipCensus, Explore)
{
    RegisterModelClasses();
    const ModelBytes house = House();
    std::printf("destroyed: %s\n", CensusOf(house, nullptr).c_str());
    const COwnershipCensus::Counts held = EmptiedHolds(house);
    std::printf("destroyed: %s\n", CensusOf(house, nullptr).c_str());
    std::printf("emptied: %s\n", CensusOf(house, &held).c_str());
    if (const char* file = std::getenv("CENSUS_FILE")) {
        const ModelBytes bytes = ReadFile(file);
        std::printf("%s emptied: %s\n", file, CensusOf(bytes, &held).c_str());
        std::fflush(stdout);
        std::printf("%s destroyed: %s\n", file, CensusOf(bytes, nullptr).c_str());
    }
}

}  // namespace
