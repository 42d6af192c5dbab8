#include "fuzz/modelsummary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "annotations/dimensionlinear.h"
#include "annotations/text.h"
#include "document/basedoc.h"
#include "document/classregistration.h"
#include "fuzz/modeluse.h"
#include "model/face.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/undosuspender.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"
#include "samplegen/seedmodels.h"

namespace {

class ModelSummary : public testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    static ModelBytes Seed(const std::string& name)
    {
        for (SeedFile& seed : WriteSeedFiles())
            if (seed.name == name)
                return std::move(seed.bytes);
        ADD_FAILURE() << "no seed " << name;
        return {};
    }
};

// The house, every written seed and two fuzzed files, saved in each format, read back holding
// what they held (format 3000 stores no attributes): the walk's order does not hang on
// addresses. The fuzzed files list their definitions in another order than a save writes them,
// nested ones first, and the read of the save lists them in the written order: the walk
// follows that order, or a text's anchor and a page's hidden edge would seem to name others.
TEST_F(ModelSummary, EachSaveOfTheHouseAndTheSeedsReadsBackHoldingTheSameObjectsAndNamingReferences)
{
    std::vector<std::pair<std::string, ModelBytes>> inputs;
    CBaseDoc built;
    BuildHouseModel(built.GetModel());
    inputs.emplace_back("house", WriteModelBytes(built.GetModel(), 5000));
    for (SeedFile& seed : WriteSeedFiles())
        inputs.emplace_back(seed.name, std::move(seed.bytes));
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"definitions-saved-in-another-order-than-listed-share-a-vertex-a-text-names.twk",
                             "definitions-saved-in-another-order-than-listed-hold-an-edge-a-page-hides.twk"}) {
        std::ifstream in(corpus / name, std::ios::binary);
        inputs.emplace_back(name, ModelBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    std::size_t references = 0;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        CBaseDoc document;
        ReadModelBytes(bytes, document.GetModel());
        for (const int format : {5000, 4000, 3000}) {
            SCOPED_TRACE(format);
            const ModelBytes saved = modeluse::SavedWithoutStamp(document.GetModel(), format);
            const CModelSummary held(document.GetModel(), format != 3000);
            CBaseDoc again;
            ReadModelBytes(saved, again.GetModel());
            EXPECT_EQ(held.FirstDifference(CModelSummary(again.GetModel(), format != 3000)), "");
            references += held.GetReferences().size();
        }
    }
    EXPECT_GT(references, 50u);
}

// Two reads of one file hold the same; a text whose anchor lets go of what it named is told.
TEST_F(ModelSummary, ATextWhoseAnchorLetsGoOfWhatItNamedIsTold)
{
    const ModelBytes file = Seed("written-annotations-5000.twk");
    CBaseDoc first;
    CBaseDoc second;
    ReadModelBytes(file, first.GetModel());
    ReadModelBytes(file, second.GetModel());
    const CModelSummary held(first.GetModel());
    EXPECT_EQ(held.FirstDifference(CModelSummary(second.GetModel())), "");
    CText* text = nullptr;
    for (CDrawingElement* element : second.GetModel().GetRootComponent()->GetEntityList())
        if (auto* found = dynamic_cast<CText*>(element); found != nullptr && found->GetAnchor().GetFirstEntity())
            text = found;
    ASSERT_NE(text, nullptr);
    const CurrentModelScope scope(&second.GetModel());
    const CUndoSuspender suspender;
    text->SetAnchor(CModelPointRef(text->GetAnchorPoint()), false);
    const std::string difference = held.FirstDifference(CModelSummary(second.GetModel()));
    EXPECT_EQ(difference.rfind("naming reference ", 0), 0u) << difference;
    EXPECT_NE(difference.find("CText #1's anchor names "), std::string::npos) << difference;
    EXPECT_EQ(difference.substr(difference.size() - 11), " names null") << difference;
}

// Left out for a format that stores none, the attributes are counted otherwise.
TEST_F(ModelSummary, WithoutAttributesTheAttributeContainersAreNotCounted)
{
    CBaseDoc document;
    ReadModelBytes(Seed("written-attributes-5000.twk"), document.GetModel());
    const std::string difference =
        CModelSummary(document.GetModel()).FirstDifference(CModelSummary(document.GetModel(), false));
    EXPECT_EQ(difference.rfind("1 CAttribute", 0), 0u) << difference;
    EXPECT_NE(difference.find(" against none"), std::string::npos) << difference;
}

// A dimension that only a relationship names, which also ends at a face, is kept by the
// read; erasing the face erases the relationship, and the model keeps the dimension with
// nothing left to write it in: a summary that leaves out what no reference names holds what
// the read of the save holds.
TEST_F(ModelSummary, WhatTheModelKeepsForARecordItErasedIsLeftOutWhenAsked)
{
    const auto dimension = std::make_unique<CDimensionLinear>();
    ModelBytes file;
    {
        CBaseDoc built;
        const CurrentModelScope scope(&built.GetModel());
        const CUndoSuspender suspender;
        CComponent& root = *built.GetModel().GetRootComponent();
        const CGeometryBuilder builder(root);
        CFace* face = builder.Face({builder.Vertex({0, 0, 0}), builder.Vertex({1, 0, 0}), builder.Vertex({1, 1, 0})},
                                   {0, 0, 1});
        root.GetRelationshipMap()->AddRelationship(new CRelationship(face, dimension.get()));
        file = WriteModelBytes(built.GetModel(), 5000);
    }
    CBaseDoc document;
    ReadModelBytes(file, document.GetModel());
    CComponent& root = *document.GetModel().GetRootComponent();
    CFace* face = nullptr;
    for (CDrawingElement* element : root.GetEntityList())
        if (auto* found = dynamic_cast<CFace*>(element))
            face = found;
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(root.GetRelationshipMap()->GetCount(), 1);
    {
        const CurrentModelScope scope(&document.GetModel());
        const CUndoSuspender suspender;
        root.EraseEntity(face);
    }
    EXPECT_EQ(root.GetRelationshipMap()->GetCount(), 0);
    CBaseDoc again;
    ReadModelBytes(modeluse::SavedWithoutStamp(document.GetModel(), 5000), again.GetModel());
    const CModelSummary read(again.GetModel());
    const std::string counted = CModelSummary(document.GetModel()).FirstDifference(read);
    EXPECT_EQ(counted, "1 CDimensionLinear against none") << counted;
    EXPECT_EQ(CModelSummary(document.GetModel(), true, CModelSummary::EUnnamedKept::kLeftOut).FirstDifference(read),
              "");
}

}  // namespace
