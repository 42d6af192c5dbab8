// Files whose placements and definitions the read must pair by what names what: every
// placement that names a definition is listed by it exactly once and a definition lists
// only placements that name it, whatever an old record's own list of instances claims. A
// definition that goes before a placement of it (an entity list holds it and lets it go
// first) is forgotten by the placement, and one that another definition's list holds goes
// with that list though a placement outside it names it: nothing calls into a freed
// definition, and none is left to no one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "foundation/geometryarchive.h"
#include "foundation/modelid.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "tests/document/modelfiletestsupport.h"

using modelfiletest::Bytes;

namespace {

class PlacementListsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterModelClasses(); }

    entitytest::QuietSettings m_settings;
    CurrentModelScope m_scope{nullptr};
};

using ModelCheck = std::function<void(const CTarnwickModel&)>;

// Every component the model reaches: the root, the definitions its lists hold, components
// its entity lists hold and the definitions its placements name.
void ExpectEachPlacementListedOnceByItsDefinition(const CTarnwickModel& model)
{
    std::vector<const CComponent*> pending{model.GetRootComponent()};
    std::unordered_set<const CComponent*> seen;
    while (!pending.empty()) {
        const CComponent* component = pending.back();
        pending.pop_back();
        if (component == nullptr || !seen.insert(component).second) {
            continue;
        }
        const auto& definitions = component->GetDefinitionList()->GetDefinitions();
        pending.insert(pending.end(), definitions.begin(), definitions.end());
        for (const CDrawingElement* element : component->GetEntityList()) {
            if (const auto* held = dynamic_cast<const CComponent*>(element)) {
                pending.push_back(held);
            }
            const auto* placement = dynamic_cast<const CComponentInstance*>(element);
            if (placement == nullptr || placement->GetDefinition() == nullptr) {
                continue;
            }
            const auto listed = placement->GetDefinition()->GetInstances();
            EXPECT_EQ(std::count(listed.begin(), listed.end(), placement), 1);
            pending.push_back(placement->GetDefinition());
        }
        if (const auto* definition = dynamic_cast<const CComponentDefinition*>(component)) {
            for (const CComponentInstance* instance : definition->GetInstances()) {
                EXPECT_EQ(instance->GetDefinition(), definition);
            }
        }
    }
}

void LetGo(CTarnwickModel* model, bool emptiedFirst)
{
    if (emptiedFirst) {
        model->Clear();
    }
    model->Release();
}

// The file is read, saved in each format, the save read and saved again to the same
// bytes; every model goes emptied first or as it is. The address checker fails the test
// where a model's end calls into a definition it freed already; the side table of parents
// where a model left one to no one (it keeps such a definition reachable, so the leak
// checker does not see it).
void ReadSaveAndLetGo(const Bytes& bytes, const ModelCheck& check)
{
    const std::size_t before = CEntity::GetSideTableEntries().size();
    for (const bool emptiedFirst : {false, true}) {
        SCOPED_TRACE(emptiedFirst ? "emptied first" : "destroyed as it is");
        CTarnwickModel* model = modelfiletest::ReadChecked(bytes, check);
        for (const int format : {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000}) {
            SCOPED_TRACE(format);
            const std::size_t withModel = CEntity::GetSideTableEntries().size();
            const Bytes saved = modelfiletest::WithoutStamp(modelfiletest::WriteModel(*model, format), format);
            CTarnwickModel* again = modelfiletest::ReadChecked(saved, check);
            const Bytes resaved = modelfiletest::WithoutStamp(modelfiletest::WriteModel(*again, format), format);
            EXPECT_EQ(modelfiletest::FirstDifference(saved, resaved), -1);
            LetGo(again, emptiedFirst);
            EXPECT_EQ(CEntity::GetSideTableEntries().size(), withModel);
        }
        LetGo(model, emptiedFirst);
        EXPECT_EQ(CEntity::GetSideTableEntries().size(), before);
    }
}

CComponentDefinition* NewDefinition(const char* name)
{
    auto* definition = new CComponentDefinition;
    definition->SetName(CString(name));
    definition->NewGuid();
    // Written without a thumbnail, so that the record's end is known bytes.
    definition->SetThumbnailWaiting(true);
    return definition;
}

CComponentInstance* Place(CComponentDefinition& definition, CComponent& holder)
{
    auto* placement = new CComponentInstance;
    definition.AddInstance(placement);
    holder.Add(placement);
    return placement;
}

void ReplaceOnce(Bytes& bytes, const Bytes& from, const Bytes& to)
{
    const auto found = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(found, bytes.end());
    ASSERT_EQ(std::search(found + 1, bytes.end(), from.begin(), from.end()), bytes.end());
    const auto at = bytes.erase(found, found + static_cast<std::ptrdiff_t>(from.size()));
    bytes.insert(at, to.begin(), to.end());
}

// The definition's own part of its record, after the component part, as the program
// writes it or, old, as a record of version 5 stored it: no flag, the list of its
// instances (here none) after the insertion point, and no type or thumbnail.
Bytes DefinitionPart(CComponentDefinition& definition, bool old)
{
    return entitytest::Store([&definition, old](CArchive& ar) {
        GUID guid = definition.GetGuid();
        SerializeGuid(guid, ar);
        ArchiveWriteString(ar, definition.GetName());
        ArchiveWriteString(ar, definition.GetSecondText());
        ArchiveWriteString(ar, definition.GetThirdText());
        ar << static_cast<LONGLONG>(definition.GetTime());
        if (!old) {
            ArchiveWriteBool(ar, definition.GetFlag());
        }
        ar << definition.GetInsertionPoint();
        if (old) {
            ar << std::int32_t{0};
        }
        definition.GetBehavior()->Serialize(ar);
        if (!old) {
            ar << definition.GetDefinitionType();
            ar.WriteObject(nullptr);
        }
    });
}

Bytes VersionEntry(const char* name, std::int32_t version)
{
    return entitytest::Store([name, version](CArchive& ar) {
        ArchiveWriteString(ar, CString(name));
        ar << version;
    });
}

// Two definitions the root lists, each placed nowhere but by the first's placement that
// the second holds; a relationship of the first names that placement and one of its
// faces, so the placement's record stands inside the first definition's, before the
// list of instances a version-5 record keeps, which names none. The read used to let the
// list replace the placement's registration: the first definition, placed by nothing it
// listed, went first, and the second's placement then called into it.
Bytes PlacementReadInsideItsDefinitionsOldRecord()
{
    modelfiletest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    CComponentDefinition* placed = NewDefinition("Placed");
    CFace* face = modelfiletest::AddSquare(*placed, 1.0);
    CComponentDefinition* holder = NewDefinition("Holder");
    CComponentInstance* placement = Place(*placed, *holder);
    placed->GetRelationshipMap()->AddRelationship(new CRelationship(placement, face));
    model->GetDefinitionList()->AddDefinition(placed, false);
    model->GetDefinitionList()->AddDefinition(holder, false);
    Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    ReplaceOnce(bytes, VersionEntry("CComponentDefinition", 10), VersionEntry("CComponentDefinition", 5));
    for (CComponentDefinition* definition : {placed, holder}) {
        ReplaceOnce(bytes, DefinitionPart(*definition, false), DefinitionPart(*definition, true));
    }
    return bytes;
}

// A definition that the root's entity list holds rather than a definition list, placed
// after it in the root and by a placement of a definition the root lists and places
// nowhere. The root lets its entities go first: the definition went, and its placements
// then called into it.
Bytes DefinitionAnEntityListHolds()
{
    modelfiletest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    CComponent& root = *model->GetRootComponent();
    CComponentDefinition* entity = NewDefinition("Held as an entity");
    (void)modelfiletest::AddSquare(*entity, 1.0);
    CComponentDefinition* holder = NewDefinition("Holder");
    model->GetDefinitionList()->AddDefinition(holder, false);
    (void)Place(*entity, *holder);
    root.Add(entity);
    (void)Place(*entity, root);
    Bytes bytes = modelfiletest::WriteModel(*model, kSaveFormat5000);
    // Listed as definitions are now, so that the model built here goes whole.
    root.Remove(entity);
    model->GetDefinitionList()->AddDefinition(entity, false);
    return bytes;
}

// A definition that the list of another definition holds, placed only by a placement that
// a third holds; the root lists the two others and places neither. The holding definition
// went first, and its list, which erased only what nothing placed, left the nested
// definition to no one.
Bytes NestedDefinitionPlacedFromOutsideItsList()
{
    modelfiletest::OwnedModel model;
    const CurrentModelScope scope(&*model);
    const CUndoSuspender suspender;
    CComponentDefinition* lister = NewDefinition("Lister");
    CComponentDefinition* nested = NewDefinition("Nested");
    (void)modelfiletest::AddSquare(*nested, 1.0);
    CComponentDefinition* holder = NewDefinition("Holder");
    lister->GetDefinitionList()->AddDefinition(nested, false);
    model->GetDefinitionList()->AddDefinition(lister, false);
    model->GetDefinitionList()->AddDefinition(holder, false);
    (void)Place(*nested, *holder);
    return modelfiletest::WriteModel(*model, kSaveFormat5000);
}

}  // namespace

TEST_F(PlacementListsTest, APlacementReadInsideItsDefinitionsOldRecordIsListedByItOnce)
{
    ReadSaveAndLetGo(PlacementReadInsideItsDefinitionsOldRecord(), [](const CTarnwickModel& model) {
        ExpectEachPlacementListedOnceByItsDefinition(model);
        const CComponentDefinition* placed = model.GetDefinitionList()->GetDefinition(0);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetName(), CString("Placed"));
        EXPECT_EQ(placed->GetInstanceCount(), 1);
    });
}

TEST_F(PlacementListsTest, ADefinitionAnEntityListHoldsLetsGoOfItsPlacementsWhenItGoesFirst)
{
    ReadSaveAndLetGo(DefinitionAnEntityListHolds(), [](const CTarnwickModel& model) {
        ExpectEachPlacementListedOnceByItsDefinition(model);
        const std::vector<CDrawingElement*>& entities = model.GetRootComponent()->GetEntityList();
        ASSERT_EQ(entities.size(), 2U);
        const auto* entity = dynamic_cast<const CComponentDefinition*>(entities[0]);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetInstanceCount(), 2);
    });
}

TEST_F(PlacementListsTest, ANestedDefinitionPlacedFromOutsideItsListGoesWithTheList)
{
    ReadSaveAndLetGo(NestedDefinitionPlacedFromOutsideItsList(), [](const CTarnwickModel& model) {
        ExpectEachPlacementListedOnceByItsDefinition(model);
        ASSERT_EQ(model.GetDefinitionList()->GetCount(), 2);
        const CComponentDefinition* lister = model.GetDefinitionList()->GetDefinition(0);
        ASSERT_EQ(lister->GetDefinitionList()->GetCount(), 1);
        EXPECT_EQ(lister->GetDefinitionList()->GetDefinition(0)->GetInstanceCount(), 1);
    });
}
