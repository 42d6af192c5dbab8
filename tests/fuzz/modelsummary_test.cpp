#include "fuzz/modelsummary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "annotations/text.h"
#include "document/basedoc.h"
#include "document/classregistration.h"
#include "document/component.h"
#include "document/componentinstance.h"
#include "fuzz/modeluse.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/undosuspender.h"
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

// A face and the edges no list holds that it uses, kept for the relationship that names the
// face: the relationship goes with the placement at its other end, as an erase takes it, and
// the model keeps them named by nothing (an undo may bring the link back). No save writes
// them, nor the uses round the listed edges that the face's loops make: a summary that
// leaves out what no reference names holds what the read of the save holds.
TEST_F(ModelSummary, WhatTheModelKeepsForALinkAnEraseTookIsLeftOutWhenAsked)
{
    std::ifstream in(std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file" /
                         "relationship-names-a-face-whose-edges-no-list-holds.twk",
                     std::ios::binary);
    CBaseDoc document;
    CTarnwickModel& model = document.GetModel();
    ReadModelBytes(ModelBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, model);
    const CModelSummary named(model);
    CRelationshipMap* relationships = model.GetRootComponent()->GetRelationshipMap();
    ASSERT_EQ(relationships->GetCount(), 1);
    auto* placement = dynamic_cast<CComponentInstance*>(relationships->GetRelationship(0)->GetSecond());
    ASSERT_NE(placement, nullptr);
    {
        const CurrentModelScope scope(&model);
        const CUndoSuspender suspender;
        model.GetRootComponent()->EraseEntity(placement);
    }
    ASSERT_EQ(relationships->GetCount(), 0);
    const CModelSummary unnamed(model, true, CModelSummary::EUnnamedKept::kLeftOut);
    const auto count = [](const CModelSummary& summary, const char* name) {
        const auto found = summary.GetCounts().find(name);
        return found != summary.GetCounts().end() ? found->second : 0u;
    };
    EXPECT_EQ(count(named, "CFace") - count(unnamed, "CFace"), 1u);
    EXPECT_EQ(count(named, "CEdge") - count(unnamed, "CEdge"), 14u);
    CBaseDoc again;
    ReadModelBytes(modeluse::SavedWithoutStamp(model, 5000), again.GetModel());
    EXPECT_EQ(unnamed.FirstDifference(CModelSummary(again.GetModel())), "");
}

}  // namespace
