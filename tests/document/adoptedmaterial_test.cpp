// A face's material that no manager lists, whose texture names the file of a listed one: the
// read adopts it. The next read of the save finds it listed and lets it share the listed
// material's picture, so the first read must show what that read shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/material.h"
#include "document/tarnwickmodel.h"
#include "model/face.h"
#include "samplegen/modelfiles.h"
#include "tests/document/modelfiletestsupport.h"
#include "tests/model/entitytestsupport.h"

namespace {

using modelfiletest::Bytes;
using modelfiletest::OwnedModel;

using Picture = std::vector<std::uint8_t>;

Picture PictureOf(const CMaterial* material)
{
    const CDib* picture = material != nullptr ? material->GetTextureImage() : nullptr;
    if (picture == nullptr || picture->GetPixelBuffer() == nullptr) {
        return {};
    }
    return {picture->GetPixelBuffer(), picture->GetPixelBuffer() + picture->GetPixelBufferSize()};
}

void AddPicturesOfFaces(const CComponent& component, std::vector<Picture>& pictures)
{
    for (const CDrawingElement* element : component.GetEntityList()) {
        if (const auto* face = dynamic_cast<const CFace*>(element)) {
            pictures.push_back(PictureOf(face->GetMaterial()));
            pictures.push_back(PictureOf(face->GetBackMaterial()));
        }
    }
}

// The pictures each face shows, front and back, the root's faces first.
std::vector<Picture> PicturesOfFaces(const CTarnwickModel& model)
{
    std::vector<Picture> pictures;
    AddPicturesOfFaces(*model.GetRootComponent(), pictures);
    for (const CComponentDefinition* definition : model.GetDefinitionList()->GetDefinitions()) {
        AddPicturesOfFaces(*definition, pictures);
    }
    return pictures;
}

Bytes Saved(CTarnwickModel& model)
{
    return modelfiletest::WithoutStamp(modelfiletest::WriteModel(model, kSaveFormat5000), kSaveFormat5000);
}

class AdoptedMaterialTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    entitytest::QuietSettings m_settings;
    CurrentModelScope m_scope{nullptr};
};

}  // namespace

// Read, save, read, save: the second save once lost the adopted material's own picture,
// which the first read showed on the face ("Roof tiles" of the house, its picture intact
// in one file and damaged in the other).
TEST_F(AdoptedMaterialTest, AFaceShowsAtTheFirstReadThePictureEveryLaterReadShows)
{
    const std::filesystem::path corpus = std::filesystem::path(GLIMRA_SOURCE_DIR) / "fuzz" / "corpus" / "model_file";
    for (const char* name : {"face-material-unlisted-shares-a-texture-file-name.twk",
                             "adopted-material-with-a-damaged-picture-shares-a-texture-file-name.twk"}) {
        SCOPED_TRACE(name);
        std::ifstream in(corpus / name, std::ios::binary);
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(file.empty());
        OwnedModel first;
        ReadModelBytes(file, *first);
        ASSERT_EQ(first->GetLoadStatus(), CTarnwickModel::kLoadOk);
        const Bytes saved = Saved(*first);
        OwnedModel second;
        ReadModelBytes(saved, *second);
        EXPECT_TRUE(PicturesOfFaces(*first) == PicturesOfFaces(*second));
        EXPECT_EQ(modelfiletest::FirstDifference(Saved(*second), saved), -1);
    }
}
