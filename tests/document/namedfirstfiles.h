#pragma once
// Model files in which a record that only names an object is the first record of the
// file to bring it: a text's point, a relationship's end or a text's old anchor names a
// loop or a definition, and a page an edge, a face, a placement or a section plane, that
// a list of the file holds only later. And files whose materials and layers another
// component's managers list. Each is the sample house with a few entities more, written
// by the model's own writer in the three save formats. The writer writes the definitions
// before the root's entities, in the order listed, so the records of a definition listed
// after the house's name first what the root and the definitions listed after it hold.
// An old anchor is the newest text record written again as records older than point
// references held it (the entity named, then the position).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "annotations/constructionpoint.h"
#include "annotations/sectionplane.h"
#include "annotations/text.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/modelpointref.h"
#include "document/pagelist.h"
#include "document/tarnwickmodel.h"
#include "document/versionmap.h"
#include "document/viewpage.h"
#include "foundation/geometryarchive.h"
#include "model/edge.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/relationship.h"
#include "model/relationshipmap.h"
#include "model/undosuspender.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/memfile.h"
#include "samplegen/geometrybuilder.h"
#include "samplegen/housemodel.h"
#include "samplegen/modelfiles.h"

namespace namedfirsttest {

enum class Kind
{
    kEdge,
    kFace,
    kLoop,
    kDefinition,
    kPlacement,
    kSectionPlane
};

enum class Road
{
    kTextPoint,
    kRelationshipEnd,
    kOldAnchor
};

struct NamedFirst
{
    const char* name;
    Kind kind;
    Road road;
    // The cause of the archive exception that refuses the file; 0: it reads whole.
    int refusedWith = 0;
};

// The kinds a naming record reads as null, down each road that can name them: what the
// reference made stays for the record that takes it up later. An old anchor names drawing
// elements only, so no loop. The kinds a record stands on (an edge, a face, a placement, a
// section plane) it reads as any reference does, whatever the road: the page named first
// (WritePageNamedFirst) brings each of them.
inline constexpr NamedFirst kNamedFirst[] = {
    {"text-point-names-a-loop-first", Kind::kLoop, Road::kTextPoint},
    {"text-point-names-a-definition-first", Kind::kDefinition, Road::kTextPoint},
    {"relationship-end-names-a-loop-first", Kind::kLoop, Road::kRelationshipEnd},
    {"relationship-end-names-a-definition-first", Kind::kDefinition, Road::kRelationshipEnd},
    {"old-anchor-names-a-definition-first", Kind::kDefinition, Road::kOldAnchor},
};

inline constexpr int kFormats[] = {kSaveFormat5000, kSaveFormat4000, kSaveFormat3000};

// What the naming text holds, found again in the bytes.
inline constexpr double kScreenX = 0.3125;
inline constexpr double kScreenY = 0.6875;
inline const CVector3d kLeader(1.5, 2.25, 3.125);
inline const char kWords[] = "Named first";

// What the house is given: a definition listed before the naming one and one after,
// each with a face and placed in the root; the naming definition, placed too, with a
// construction point for relationships to link to; and in the root an edge, a face and a
// section plane. `housed`: how many entities the root held before.
struct DefinitionsAndTargets
{
    std::size_t housed = 0;
    CComponentDefinition* early = nullptr;
    CComponentDefinition* namer = nullptr;
    CComponentDefinition* late = nullptr;
    CComponentInstance* earlyPlacement = nullptr;
    CComponentInstance* latePlacement = nullptr;
    CFace* earlyFace = nullptr;
    CFace* lateFace = nullptr;
    CConstructionPoint* marker = nullptr;
    CEdge* edge = nullptr;
    CFace* face = nullptr;
    CSectionPlane* plane = nullptr;
};

inline CComponentDefinition* AddPlacedDefinition(CTarnwickModel& model, const char* name,
                                                 CComponentInstance*& placement)
{
    auto* definition = new CComponentDefinition;
    definition->SetName(CString(name));
    model.GetDefinitionList()->AddDefinition(definition, false);
    placement = new CComponentInstance;
    definition->AddInstance(placement);
    model.GetRootComponent()->Add(placement);
    return definition;
}

inline CFace* AddTriangle(CComponent& component, double x, double y)
{
    const CGeometryBuilder builder(component);
    return builder.Face({builder.Vertex(CPoint3d(x, y, 0)), builder.Vertex(CPoint3d(x + 2, y, 0)),
                         builder.Vertex(CPoint3d(x + 2, y + 2, 0))},
                        {0, 0, 1});
}

inline DefinitionsAndTargets AddDefinitionsAndTargets(CTarnwickModel& model)
{
    DefinitionsAndTargets added;
    CComponent& root = *model.GetRootComponent();
    added.housed = root.GetEntityList().size();
    CComponentInstance* namerPlacement = nullptr;
    added.early = AddPlacedDefinition(model, "Early", added.earlyPlacement);
    added.namer = AddPlacedDefinition(model, "Namer", namerPlacement);
    added.late = AddPlacedDefinition(model, "Late", added.latePlacement);
    added.earlyFace = AddTriangle(*added.early, 0, 0);
    added.lateFace = AddTriangle(*added.late, 0, 0);
    added.marker = new CConstructionPoint(CPoint3d(1, 1, 1));
    added.namer->Add(added.marker);
    const CGeometryBuilder builder(root);
    added.edge = builder.Edge(builder.Vertex(CPoint3d(20, 0, 0)), builder.Vertex(CPoint3d(22, 0, 0)));
    added.face = AddTriangle(root, 20, 2);
    added.plane = new CSectionPlane(CPlane3d(CPoint3d(21, 0, 0), CVector3d(1, 0, 0)));
    root.Add(added.plane);
    return added;
}

// The element goes before what AddDefinitionsAndTargets added to the component's list.
inline void AddBefore(CComponent& component, std::size_t from, CDrawingElement* element)
{
    const std::vector<CDrawingElement*>& list = component.GetEntityList();
    const std::vector<CDrawingElement*> after(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
    for (CDrawingElement* moved : after) {
        component.Remove(moved);
    }
    component.Add(element);
    for (CDrawingElement* moved : after) {
        component.Add(moved);
    }
}

inline CEntity* Target(const DefinitionsAndTargets& added, Kind kind)
{
    switch (kind) {
    case Kind::kEdge:
        return added.edge;
    case Kind::kFace:
        return added.face;
    case Kind::kLoop:
        return added.face->GetOuterLoop();
    case Kind::kDefinition:
        return added.late;
    case Kind::kPlacement:
        return added.earlyPlacement;
    case Kind::kSectionPlane:
        return added.plane;
    }
    return nullptr;
}

// A point that merely names the target.
inline CModelPointRef PointOn(CEntity* target, const CPoint3d& at)
{
    CModelPointRef point;
    point.Set(CModelPointRef::kFreePoint, at, target, {}, nullptr, {});
    return point;
}

inline CText* NamingText(const CModelPointRef& anchor)
{
    auto* text = new CText;
    text->SetText(CString(kWords));
    text->SetScreenPosition(kScreenX, kScreenY);
    text->SetAnchor(anchor, false);
    text->SetLeaderKindValue(CText::kModelLeader);
    text->SetLeaderVector(kLeader.x, kLeader.y, kLeader.z);
    return text;
}

// The archive's bytes for what the call writes.
inline ModelBytes Primitives(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Detach();
}

inline std::size_t Find(const ModelBytes& bytes, const ModelBytes& run, std::size_t from = 0)
{
    return static_cast<std::size_t>(std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                                                run.begin(), run.end()) -
                                    bytes.begin());
}

// The file with the naming text's record written as a text record of version 4 held it:
// no font of its own then, the entity named and the position instead of the point
// reference, the screen leader, the text point, and a scale. The text names no font and
// no path, and is the file's one text. Empty when the record is not where it was written.
inline ModelBytes AsOldAnchor(const ModelBytes& file, const CPoint3d& position)
{
    const auto at = [](std::size_t offset) { return static_cast<std::ptrdiff_t>(offset); };
    const ModelBytes head = Primitives([](CArchive& ar) { ar << WORD{0} << kScreenX << kScreenY; });
    const std::size_t start = Find(file, head);
    // The point's kind, version and parameters stand before the entity's record.
    const std::size_t entity = start + head.size() + 2 * sizeof(std::int32_t) + 3 * sizeof(double);
    const ModelBytes tail =
        Primitives([](CArchive& ar) { ar << WORD{0} << std::int32_t{0} << std::int32_t{0} << kLeader; });
    const std::size_t entityEnd = Find(file, tail, std::min(entity, file.size()));
    // The normal, then the leader kind, line weight, two flags, arrow and leader flag.
    const std::size_t normal = entityEnd + tail.size();
    const std::size_t flags = normal + 3 * sizeof(double);
    const ModelBytes words = Primitives([](CArchive& ar) { ArchiveWriteString(ar, CString(kWords)); });
    const std::size_t wordsAt = Find(file, words, std::min(flags, file.size()));
    const ModelBytes entry = Primitives([](CArchive& ar) {
        ArchiveWriteString(ar, CString("CText"));
        ar << std::int32_t{9};
    });
    const std::size_t versionAt = Find(file, entry) + entry.size() - sizeof(std::int32_t);
    // The extra flag and the side mode follow the words.
    const std::size_t end = wordsAt + words.size() + 1 + sizeof(std::int32_t);
    if (end > file.size() || versionAt > file.size()) {
        return {};
    }
    const ModelBytes old = Primitives([&](CArchive& ar) {
        ar << position << CVector3d() << position + kLeader;
    });
    ModelBytes bytes(file.begin(), file.begin() + at(start));
    bytes.insert(bytes.end(), {0, 0});
    bytes.insert(bytes.end(), file.begin() + at(entity), file.begin() + at(entityEnd));
    bytes.insert(bytes.end(), file.begin() + at(start + 2), file.begin() + at(start + head.size()));
    bytes.insert(bytes.end(), old.begin(), old.end());
    bytes.insert(bytes.end(), file.begin() + at(normal), file.begin() + at(flags));
    const ModelBytes scale = Primitives([](CArchive& ar) { ar << 1.0; });
    bytes.insert(bytes.end(), scale.begin(), scale.end());
    bytes.insert(bytes.end(), file.begin() + at(flags), file.begin() + at(wordsAt + words.size()));
    bytes.insert(bytes.end(), file.begin() + at(end), file.end());
    bytes[versionAt] = 4;
    return bytes;
}

// What a writer shows, after each save, of the model it saved in the format.
using WrittenModel = std::function<void(const CTarnwickModel&, int format)>;

// The model in each save format.
inline std::vector<ModelBytes> WriteEachFormat(CTarnwickModel& model, const WrittenModel& written = {})
{
    std::vector<ModelBytes> files;
    for (const int format : kFormats) {
        files.push_back(WriteModelBytes(model, format));
        if (written) {
            written(model, format);
        }
    }
    return files;
}

// The house with its definitions and targets, and the one record added that names the
// kind first, in each save format. A text that names what the root holds stands before it
// in the root's list, one that names a definition in the naming definition's; a
// relationship that names anything is the naming definition's (the root's relationships
// follow its entities). For an old anchor the house's label leaves the root while the
// files are written: the class version a file gives holds for all its texts.
inline std::vector<ModelBytes> WriteNamedFirst(Kind kind, Road road, const WrittenModel& written = {})
{
    auto* model = new CTarnwickModel;
    std::vector<ModelBytes> files;
    {
        const CurrentModelScope scope(model);
        const CUndoSuspender suspender;
        BuildHouseModel(*model);
        CComponent& root = *model->GetRootComponent();
        std::vector<CDrawingElement*> labels;
        if (road == Road::kOldAnchor) {
            for (CDrawingElement* element : root.GetEntityList()) {
                if (dynamic_cast<CText*>(element) != nullptr) {
                    labels.push_back(element);
                }
            }
            for (CDrawingElement* label : labels) {
                root.Remove(label);
            }
        }
        const DefinitionsAndTargets added = AddDefinitionsAndTargets(*model);
        CEntity* target = Target(added, kind);
        const CPoint3d at(21.5, 2.5, 0);
        CText* text = nullptr;
        CComponent* holder = kind == Kind::kDefinition ? static_cast<CComponent*>(added.namer) : &root;
        switch (road) {
        case Road::kTextPoint:
        case Road::kOldAnchor:
            text = NamingText(PointOn(target, at));
            break;
        case Road::kRelationshipEnd:
            added.namer->GetRelationshipMap()->AddRelationship(new CRelationship(target, added.marker));
            break;
        }
        if (text != nullptr) {
            AddBefore(*holder, holder == &root ? added.housed : holder->GetEntityList().size(), text);
        }
        files = WriteEachFormat(*model, written);
        if (road == Road::kOldAnchor) {
            for (ModelBytes& file : files) {
                file = AsOldAnchor(file, at);
            }
        }
        for (CDrawingElement* label : labels) {
            root.Add(label);
        }
    }
    model->Release();
    return files;
}

// The house with its definitions and targets, as `write` changes and writes them; the model goes afterwards.
template <typename Write>
std::vector<ModelBytes> WriteHouseWithDefinitionsAndTargets(const Write& write)
{
    auto* model = new CTarnwickModel;
    std::vector<ModelBytes> files;
    {
        const CurrentModelScope scope(model);
        const CUndoSuspender suspender;
        BuildHouseModel(*model);
        files = write(*model, AddDefinitionsAndTargets(*model));
    }
    model->Release();
    return files;
}

// A face of the root whose material and layer the naming definition's managers list,
// the root's own managers listing neither.
inline std::vector<ModelBytes> WriteRootUsesWhatADefinitionLists()
{
    return WriteHouseWithDefinitionsAndTargets([](CTarnwickModel& model, const DefinitionsAndTargets& added) {
        CMaterial* material = added.namer->GetMaterialManager()->FindOrCreateColorMaterial(CColor(10, 200, 30));
        CLayer* layer = added.namer->GetLayerManager()->AddLayer(CString("Listed by a definition"));
        added.face->SetMaterial(material);
        added.face->SetLayer(layer);
        std::vector<ModelBytes> files = WriteEachFormat(model);
        // The model's own managers hold them now, so that the model built here goes whole.
        added.namer->GetMaterialManager()->Remove(material);
        model.GetMaterialManager()->AddMaterial(material);
        added.namer->GetLayerManager()->Remove(layer);
        model.GetLayerManager()->Add(layer);
        return files;
    });
}

// A face of the definition listed last whose material the root's manager lists, and the
// naming definition's manager, written after the root's, again.
inline std::vector<ModelBytes> WriteAMaterialTwoManagersList()
{
    return WriteHouseWithDefinitionsAndTargets([](CTarnwickModel& model, const DefinitionsAndTargets& added) {
        CMaterial* material = model.GetMaterialManager()->FindOrCreateColorMaterial(CColor(10, 30, 200));
        added.lateFace->SetMaterial(material);
        added.namer->GetMaterialManager()->AddMaterial(material);
        std::vector<ModelBytes> files = WriteEachFormat(model);
        // The root's manager alone holds it now, so that the model built here goes whole.
        added.namer->GetMaterialManager()->Remove(material);
        model.GetMaterialManager()->AddMaterial(material);
        return files;
    });
}

// The house's first page hides the kind's target (keeps it, for a section plane), and a
// text first in the root's list names the page: the page's record comes before the
// root's list holds what it hides.
inline std::vector<ModelBytes> WritePageNamedFirst(Kind kind)
{
    return WriteHouseWithDefinitionsAndTargets([kind](CTarnwickModel& model, const DefinitionsAndTargets& added) {
        auto* page = dynamic_cast<CViewPage*>(model.GetPageList()->GetPage(0));
        if (page == nullptr) {
            return std::vector<ModelBytes>{};
        }
        if (kind == Kind::kSectionPlane) {
            page->SetPropertyMask(page->GetPropertyMask() | CViewPage::kSectionPlanes);
            page->AddSectionPlane(added.plane);
        } else {
            page->SetPropertyMask(page->GetPropertyMask() | CViewPage::kHiddenElements);
            page->AddHiddenElement(static_cast<CDrawingElement*>(Target(added, kind)));
        }
        AddBefore(*model.GetRootComponent(), 0, NamingText(PointOn(page, CPoint3d(1, 2, 3))));
        return WriteEachFormat(model);
    });
}

}  // namespace namedfirsttest
