// The model file fuzz target's seeds that the program writes itself (fuzz/seeds/model_file/
// written-*.twk, `glimra_samplegen --seeds`): each is what the builder writes now, reads
// whole, and together those of a save format hold a record of every class the reader makes
// objects of in that format. A fuzz run from them alone can then reach every class: the
// archive mutator re-points references only to objects an input already has.
#include "fuzz/archivemutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/tarnwickmodel.h"
#include "document/versionmap.h"
#include "foundation/versioninfo.h"
#include "samplegen/modelfiles.h"
#include "samplegen/seedmodels.h"

namespace {

constexpr int kFormats[] = {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000};

const std::filesystem::path& SeedFolder()
{
    static const std::filesystem::path folder = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz/seeds/model_file";
    return folder;
}

// The committed written seeds by name.
std::map<std::string, ModelBytes> CommittedSeeds()
{
    std::map<std::string, ModelBytes> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(SeedFolder())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("written-", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            seeds[name] = ModelBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
    }
    return seeds;
}

// The save format a seed's name ends in; 0 for none.
int FormatOf(const std::string& name)
{
    for (const int format : kFormats) {
        if (name.ends_with("-" + std::to_string(format) + ".twk")) {
            return format;
        }
    }
    return 0;
}

ModelBytes WithoutStamp(ModelBytes bytes, int format)
{
    const std::size_t at = GetTimeStampOffset(format);
    if (bytes.size() >= at + 8) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 8, BYTE{0});
    }
    return bytes;
}

class WrittenSeeds : public testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }
};

TEST_F(WrittenSeeds, TheCommittedSeedsAreWhatTheBuilderWritesAndEachReadsWholeAndStaysSmall)
{
    const std::map<std::string, ModelBytes> committed = CommittedSeeds();
    const std::vector<SeedFile> written = WriteSeedFiles();
    EXPECT_EQ(committed.size(), written.size()) << "run glimra_samplegen --seeds fuzz/seeds/model_file";
    for (const SeedFile& seed : written) {
        SCOPED_TRACE(seed.name);
        const int format = FormatOf(seed.name);
        ASSERT_NE(format, 0);
        const auto found = committed.find(seed.name);
        ASSERT_NE(found, committed.end()) << "run glimra_samplegen --seeds fuzz/seeds/model_file";
        EXPECT_EQ(WithoutStamp(found->second, format), WithoutStamp(seed.bytes, format))
            << "run glimra_samplegen --seeds fuzz/seeds/model_file";
        // libFuzzer's inputs are at most 64 KB; a small seed leaves the mutations room.
        EXPECT_LE(found->second.size(), 8192u);
        CBaseDoc document;
        ASSERT_NO_THROW(ReadModelBytes(found->second, document.GetModel()));
        EXPECT_EQ(document.GetModel().GetLoadStatus(), CTarnwickModel::kLoadOk);
    }
}

// Each class of the class table that a save format writes (its version there is not -1),
// and the version map, is made by a new-object tag of a written seed of that format, read
// through the archive's observer as the mutator reads it. The classes a format does not
// write are left out: CAttribute, CAttributeContainer, CAttributeNamed, CFaceTextureCoords,
// CCamera (inside its holders' records) and CPageList (page references instead) in 3000.
// CTarnwickModel is the one class no format writes as an object: it is the file's own record,
// read by the document, which no reference can name (it is no entity, and the only
// references to other objects ask for a camera, a picture or the version map).
TEST_F(WrittenSeeds, TheSeedsOfEachFormatHoldARecordOfEveryClassTheFormatWrites)
{
    std::map<int, std::set<std::string>> made;
    for (const auto& [name, bytes] : CommittedSeeds()) {
        const archivemutator::Notes notes = archivemutator::NoteInput(bytes.data(), bytes.size());
        EXPECT_TRUE(notes.renumberable) << name;
        for (const archivemutator::Tag& tag : notes.tags) {
            if (tag.MakesObject() && tag.runtimeClass != nullptr) {
                made[FormatOf(name)].insert(tag.runtimeClass->m_lpszClassName);
            }
        }
    }
    int rows = 0;
    const ClassVersionRow* table = GetClassVersionTable(&rows);
    for (const int format : kFormats) {
        SCOPED_TRACE(format);
        std::set<std::string> expected{"CVersionMap"};
        for (int i = 0; i < rows; ++i) {
            const int version =
                format == kSaveFormat5000 ? table[i].current : format == kSaveFormat4000 ? table[i].previous : table[i].oldest;
            if (version >= 0 && std::strcmp(table[i].name, "CTarnwickModel") != 0) {
                expected.insert(table[i].name);
            }
        }
        std::vector<std::string> missing;
        std::set_difference(expected.begin(), expected.end(), made[format].begin(), made[format].end(),
                            std::back_inserter(missing));
        EXPECT_EQ(missing, std::vector<std::string>{});
    }
}

}  // namespace
