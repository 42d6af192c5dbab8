#include "fuzz/referencewalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/componentdefinition.h"
#include "document/pagelist.h"
#include "document/viewpage.h"
#include "fuzz/ownershipcensus.h"
#include "model/face.h"
#include "model/undosuspender.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/memfile.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/seedmodels.h"

namespace {

using ClassPairs = std::set<std::pair<std::string, std::string>>;

// Each object reference a read reads, as the class of the object whose record reads it
// (the model's, outside any record) and the class of the object named ("null" for none).
class CReferencesRead final : public CArchiveReadObserver
{
public:
    void OnTag(const Tag& tag) override
    {
        const std::string named = tag.runtimeClass != nullptr ? tag.runtimeClass->m_lpszClassName : "null";
        read.emplace(m_reading.empty() ? "CTarnwickModel" : m_reading.back().second, named);
        if (tag.kind == Kind::newClass || tag.kind == Kind::classIndex)
            m_reading.emplace_back(tag.entry, named);
    }
    // A record that failed and was read past ends with the one around it.
    void OnRecordEnd(UINT entry, ULONGLONG) override
    {
        while (!m_reading.empty() && m_reading.back().first != entry)
            m_reading.pop_back();
        if (!m_reading.empty())
            m_reading.pop_back();
    }

    ClassPairs read;

private:
    std::vector<std::pair<UINT, std::string>> m_reading;
};

ModelBytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The house in each format, the written seeds and the replayed corpus.
std::vector<std::pair<std::string, ModelBytes>> SampleFiles()
{
    std::vector<std::pair<std::string, ModelBytes>> files;
    CBaseDoc built;
    BuildHouseModel(built.GetModel());
    for (const int format : {5000, 4000, 3000})
        files.emplace_back("house-" + std::to_string(format), WriteModelBytes(built.GetModel(), format));
    for (SeedFile& seed : WriteSeedFiles())
        files.emplace_back(seed.name, std::move(seed.bytes));
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        files.emplace_back(entry.path().filename().string(), ReadFile(entry.path()));
    return files;
}

// What the read of a save of each sample reads: only what the sample's model kept, which the
// walk must visit in the model the save reads into. Every pair of classes a record reads a
// reference between is a pair the walk visits a reference between (but for the file's class
// versions, which the model keeps as values), and every class whose record reads only null
// references is one the walk visits the references of. A class whose references the walk
// leaves out fails here.
TEST(ReferenceWalk, VisitsWhatEveryClassWhoseRecordReadsAReferenceNames)
{
    RegisterModelClasses();
    ClassPairs read;
    ClassPairs visited;
    std::set<std::string> holders;
    for (const auto& [name, bytes] : SampleFiles()) {
        SCOPED_TRACE(name);
        COwnershipCensus census;
        CBaseDoc document;
        try {
            ReadModelBytes(bytes, document.GetModel());
        } catch (const CException&) {
        }
        if (document.GetModel().GetLoadStatus() != CTarnwickModel::kLoadOk)
            continue;
        for (const int format : {5000, 4000, 3000}) {
            const ModelBytes saved = WriteModelBytes(document.GetModel(), format);
            CBaseDoc again;
            CReferencesRead references;
            {
                const CUndoSuspender suspender;
                CMemFile file(saved.data(), static_cast<UINT>(saved.size()));
                CArchive ar(&file, CArchive::load);
                ar.SetReadObserver(&references);
                again.GetModel().Serialize(ar);
            }
            read.merge(references.read);
            CReferenceWalk walk;
            walk.Walk(again.GetModel());
            EXPECT_EQ(walk.Report(), "");
            for (const auto& pair : walk.GetVisited()) {
                visited.insert(pair);
                holders.insert(pair.first);
            }
        }
    }
    ASSERT_GT(read.size(), 60u);
    for (const auto& [holder, named] : read) {
        if (named == "CVersionMap")
            continue;
        if (named == "null")
            EXPECT_TRUE(holders.contains(holder)) << holder << " reads a null reference the walk does not visit";
        else
            EXPECT_TRUE(visited.contains({holder, named})) << holder << " names a " << named << " the walk does not visit";
    }
}

// A page that hides a face of a definition no list holds names what the model does not hold;
// once the definition is erased, it names a destroyed face, which the walk does not look into.
TEST(ReferenceWalk, TellsAPageHidingAFaceTheModelDoesNotHoldAndOnceItIsDestroyed)
{
    RegisterModelClasses();
    COwnershipCensus census;
    CBaseDoc document;
    CTarnwickModel& model = document.GetModel();
    BuildHouseModel(model);
    const auto report = [&model] {
        CReferenceWalk walk;
        walk.Walk(model);
        return walk.Report();
    };
    EXPECT_EQ(report(), "");
    const CurrentModelScope scope(&model);
    const CUndoSuspender suspender;
    auto* definition = new CComponentDefinition;
    const CGeometryBuilder builder(*definition);
    CFace* face = builder.Face({builder.Vertex(CPoint3d(0, 0, 0)), builder.Vertex(CPoint3d(1, 0, 0)),
                                builder.Vertex(CPoint3d(1, 1, 0))},
                               {0, 0, 1});
    census.Keep();
    auto* page = dynamic_cast<CViewPage*>(model.GetPageList()->GetPage(0));
    ASSERT_NE(page, nullptr);
    page->AddHiddenElement(face);
    EXPECT_EQ(report(), "reference walk: CViewPage #1's hidden element names a CFace the model does not hold");
    definition->Erase();
    EXPECT_EQ(report(), "reference walk: CViewPage #1's hidden element names a destroyed CFace");
}

}  // namespace
