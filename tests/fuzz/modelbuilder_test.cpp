// The model build fuzz target's seeds (fuzz/seeds/model_build/): each builds its model
// through the builder's operations with objects no list holds, which the model writes in
// every save format and reads again, and the model then frees everything the builder made
// exactly once (the address and leak checkers fail the test where it does not). A seed whose
// operations the model stopped taking would leave the target fuzzing plain models.
#include "fuzz/modelbuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "document/classregistration.h"

namespace {

TEST(ModelBuilder, EachSeedWritesObjectsNoListHoldsInEveryFormatAndEachFileReadsWhole)
{
    RegisterModelClasses();
    const std::vector<SeedFile> starts = WriteSeedFiles();
    const std::filesystem::path folder = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz/seeds/model_build";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const CModelBuilder::SBuilt built =
            CModelBuilder::BuildAndWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), starts,
                                         {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000});
        EXPECT_GT(built.loose, 0u);
        for (const ModelBytes& file : built.files) {
            CBaseDoc document;
            ASSERT_NO_THROW(ReadModelBytes(file, document.GetModel()));
            EXPECT_EQ(document.GetModel().GetLoadStatus(), CTarnwickModel::kLoadOk);
        }
        ++seeds;
    }
    EXPECT_GE(seeds, 10);
}

}  // namespace
