#include "document/loadsession.h"

#include <algorithm>

#include "annotations/watermark.h"
#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/dib.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/materialmanager.h"
#include "document/tarnwickmodel.h"
#include "document/thumbnail.h"
#include "document/versionmap.h"
#include "model/backreferencemap.h"
#include "model/attribute.h"
#include "model/attributecontainer.h"
#include "model/curveregistry.h"
#include "model/edge.h"
#include "model/edgeuse.h"
#include "model/entitycontainer.h"
#include "model/relationshipmap.h"
#include "model/undosuspender.h"
#include "model/vertex.h"
#include "platform/archive.h"
#include "platform/quitrequest.h"

namespace {

bool IsIn(const std::vector<CObject*>& sorted, const CObject* object)
{
    return std::binary_search(sorted.begin(), sorted.end(), object);
}

void SortUnique(std::vector<CObject*>& objects)
{
    std::sort(objects.begin(), objects.end());
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

// What a component made by the read holds that the archive did not make: the default
// layer its constructor made, colour materials made while reading. The component's
// destructor frees only the managers' own storage.
void AddComponentHelpers(const CComponent& component, const std::vector<CObject*>& made,
                         std::vector<CObject*>& helpers)
{
    IEntityContainer* const containers[] = {component.GetLayerManager(), component.GetMaterialManager(),
                                            component.GetDefinitionList(), component.GetRelationshipMap()};
    for (IEntityContainer* container : containers) {
        if (container == nullptr) {
            continue;
        }
        for (int i = 0; i < container->GetCount(); ++i) {
            CEntity* held = container->GetAt(i);
            if (held != nullptr && !IsIn(made, held)) {
                helpers.push_back(held);
            }
        }
    }
}

// An entity the read did not make (a member of the model read in place) forgets the
// attribute container the read made for it, which goes with the read. The archive notes
// the containers as it reads, so a large model's other objects are not looked at.
void ForgetMadeAttributeContainers(const CArchive& ar, const std::vector<CObject*>& made)
{
    for (const UINT i : ar.GetNotedObjects()) {
        auto* container = dynamic_cast<CAttributeContainer*>(ar.GetLoadedObject(i));
        CEntity* owner = container != nullptr ? container->GetParent() : nullptr;
        if (owner != nullptr && !IsIn(made, owner) && owner->GetAttributeContainer() == container) {
            owner->SetAttributeContainer(nullptr);
        }
    }
}

// A dropped entity that took up an attribute container read before it, a dropped
// container that took up attributes read before them, and a dropped component that took
// up elements read before it leave them as they were before: held by nothing, with no
// parent, and no count for the holder that goes. Whatever still holds them keeps them;
// the end of the read looks after the rest. True when something was let go.
bool LetGoOfEarlierMembers(CObject* object, const std::vector<CObject*>& made)
{
    bool letGo = false;
    auto* entity = dynamic_cast<CEntity*>(object);
    if (entity == nullptr) {
        return false;
    }
    if (CAttributeContainer* container = entity->GetAttributeContainer(); container != nullptr && !IsIn(made, container)) {
        entity->SetAttributeContainer(nullptr);
        if (container->GetParent() == entity) {
            container->SetParent(nullptr);
        }
        letGo = true;
    }
    if (auto* container = dynamic_cast<CAttributeContainer*>(entity)) {
        for (int i = 0; i < container->GetCount(); ++i) {
            CAttribute* attribute = container->GetAt(i);
            if (attribute != nullptr && !IsIn(made, attribute)) {
                attribute->ForgetHolder();
                if (attribute->GetParent() == container) {
                    attribute->SetParent(nullptr);
                }
                letGo = true;
            }
        }
    }
    if (auto* component = dynamic_cast<CComponent*>(entity)) {
        // Its managers go with it too: a layer or material one of them took up is then
        // one that no manager lists, which the model's own managers take at the end.
        IEntityContainer* const containers[] = {component, component->GetLayerManager(),
                                                component->GetMaterialManager(), component->GetDefinitionList(),
                                                component->GetRelationshipMap()};
        for (IEntityContainer* container : containers) {
            for (int i = 0; container != nullptr && i < container->GetCount(); ++i) {
                CEntity* member = container->GetAt(i);
                const CEntity* parent = member != nullptr ? member->GetParent() : nullptr;
                if (parent != nullptr && !IsIn(made, member) &&
                    (parent == component || parent == dynamic_cast<const CEntity*>(container))) {
                    member->SetParent(nullptr);
                }
            }
        }
    }
    return letGo;
}

// What the read drops was joined, as it was read, to what was read before it:
// a placement to its definition's list, an edge to its vertices' lists and to the curves
// waiting to be joined up, an edge use to its edge's ring, and the members above. None
// of that may still lead to it once it is freed. True when attributes or containers were
// let go, which nothing may then hold.
bool LetGoOfWhatWasJoined(const std::vector<CObject*>& made)
{
    const CUndoSuspender suspender;
    bool attributesLetGo = false;
    for (CObject* object : made) {
        attributesLetGo = LetGoOfEarlierMembers(object, made) || attributesLetGo;
        if (auto* instance = dynamic_cast<CComponentInstance*>(object)) {
            if (CComponentDefinition* definition = instance->GetDefinition()) {
                definition->RemoveInstance(instance);
            }
        } else if (auto* edge = dynamic_cast<CEdge*>(object)) {
            CCurveRegistry::Forget(edge);
            for (CVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
                if (vertex != nullptr) {
                    vertex->RemoveEdge(edge, false);
                }
            }
        } else if (auto* use = dynamic_cast<CEdgeUse*>(object)) {
            use->UnlinkFromEdge();
        }
    }
    // The ends of rings noted for joining may be among the uses just taken out.
    if (CRadialTails::GetCurrent() != nullptr) {
        CRadialTails::ForgetAll();
    }
    return attributesLetGo;
}

// The layers a dropped component's layer manager holds that the read did not make go with
// it: the default layer its constructor made, which a manager record listing no layers
// keeps. No record can name such a layer, and the model adopts only what the read made.
void AddDroppedComponentsOwnLayers(const CArchive& ar, std::vector<CObject*>& dropped)
{
    std::vector<const CLayerManager*> managers;
    for (const CObject* object : dropped) {
        if (const auto* component = dynamic_cast<const CComponent*>(object);
            component != nullptr && component->GetLayerManager() != nullptr) {
            managers.push_back(component->GetLayerManager());
        }
    }
    if (managers.empty()) {
        return;
    }
    // The archive noted every layer it made.
    std::vector<CObject*> made;
    for (const UINT i : ar.GetNotedObjects()) {
        if (CObject* object = ar.GetLoadedObject(i); dynamic_cast<const CLayer*>(object) != nullptr) {
            made.push_back(object);
        }
    }
    SortUnique(made);
    for (const CLayerManager* manager : managers) {
        for (CLayer* layer : manager->GetLayers()) {
            if (layer != nullptr && layer->GetParent() == manager && !IsIn(made, layer)) {
                dropped.push_back(layer);
            }
        }
    }
}

// A dropped holder of a picture gives back its use now: the archive frees the picture, if
// it goes too, in no set order with the holder.
void GiveBackPictures(CArchive& ar, CObject* object)
{
    if (auto* thumbnail = dynamic_cast<CThumbnail*>(object)) {
        thumbnail->ReleaseImageWhenClosed(ar);
    } else if (auto* watermark = dynamic_cast<CWatermark*>(object)) {
        watermark->ReleaseImageWhenClosed(ar);
    }
}

// Whoever holds a use of a picture gives it back as it goes: the discard holds one of each
// picture the read made until the rest have gone.
std::vector<CDib*> HoldPictures(const std::vector<CObject*>& made)
{
    std::vector<CDib*> pictures;
    for (CObject* object : made) {
        if (auto* picture = dynamic_cast<CDib*>(object)) {
            picture->AddUse();
            pictures.push_back(picture);
        }
    }
    return pictures;
}

// Deletes each object once, the pictures held (HoldPictures) with their last use: one
// that a holder the archive frees when it closes still holds goes then.
void DeleteEachOnce(const std::vector<CObject*>& made, const std::vector<CDib*>& pictures)
{
    for (CObject* object : made) {
        if (dynamic_cast<CDib*>(object) == nullptr) {
            delete object;
        }
    }
    for (CDib* picture : pictures) {
        (void)picture->ReleaseUse();
    }
}


// A dropped text or dimension told what it refers to as it was read, and goes without
// being erased: what it referred to would tell it of a change after it is freed.
void ForgetBackReferences(const std::vector<CObject*>& dropped)
{
    CTarnwickModel* model = GetCurrentModel();
    CBackReferenceMap* references = model != nullptr ? model->FindEntitySet() : nullptr;
    if (references == nullptr || references->GetEntryCount() == 0) {
        return;
    }
    std::vector<const CEntity*> gone;
    for (const CObject* object : dropped) {
        if (const auto* entity = dynamic_cast<const CEntity*>(object)) {
            gone.push_back(entity);
        }
    }
    std::sort(gone.begin(), gone.end());
    references->Forget(gone);
}

}  // namespace

void CLoadSession::DropObjects(CArchive& ar, std::vector<CObject*> dropped)
{
    AddDroppedComponentsOwnLayers(ar, dropped);
    SortUnique(dropped);
    if (LetGoOfWhatWasJoined(dropped)) {
        ar.NoteObjectsMayBeLeft();
    }
    ForgetBackReferences(dropped);
    for (CObject* object : dropped) {
        GiveBackPictures(ar, object);
        ar.DeleteWhenClosed(object);
    }
}

CLoadSession::CLoadSession(CTarnwickModel* model, CArchive& ar) : m_model(model), m_ar(ar) {}

CLoadSession::~CLoadSession()
{
    if (!m_committed) {
        Discard();
    }
}

void CLoadSession::AddHelper(CObject* object)
{
    if (object != nullptr) {
        m_helpers.push_back(object);
    }
}

void CLoadSession::RemoveHelper(CObject* object)
{
    m_helpers.erase(std::remove(m_helpers.begin(), m_helpers.end(), object), m_helpers.end());
}

void CLoadSession::InstallVersionMap(CVersionMap* map)
{
    m_versionMap = map;
    SetLoadedVersionMap(map);
}

std::vector<CObject*> CLoadSession::CollectMadeObjects() const
{
    std::vector<CObject*> made;
    for (UINT i = 1; i <= m_ar.GetMapCount(); ++i) {
        CObject* object = m_ar.GetLoadedObject(i);
        if (object != nullptr && object != m_versionMap) {
            made.push_back(object);
        }
    }
    made.insert(made.end(), m_helpers.begin(), m_helpers.end());
    SortUnique(made);
    std::vector<CObject*> helpers;
    for (CObject* object : made) {
        if (const auto* component = dynamic_cast<const CComponent*>(object)) {
            AddComponentHelpers(*component, made, helpers);
        }
    }
    made.insert(made.end(), helpers.begin(), helpers.end());
    SortUnique(made);
    return made;
}

void CLoadSession::Discard() noexcept
{
    if (m_discarded || m_committed) {
        return;
    }
    m_discarded = true;
    if (CQuitRequest::IsLeavingWork()) {
        Leave();
        return;
    }
    try {
        const std::vector<CObject*> made = CollectMadeObjects();
        const std::vector<CDib*> pictures = HoldPictures(made);
        // Later reads and copies must see their own versions again, not this file's.
        SetLoadedVersionMap(nullptr);
        CCurveRegistry::Reset();
        ForgetMadeAttributeContainers(m_ar, made);
        if (m_model != nullptr) {
            m_model->ForgetObjects(made);
        }
        DeleteEachOnce(made, pictures);
        m_helpers.clear();
        if (m_model != nullptr) {
            m_model->Clear();
        }
    } catch (...) {
        // Discarding runs while an exception passes; nothing may escape it.
    }
}

void CLoadSession::Leave() noexcept
{
    SetLoadedVersionMap(nullptr);
    CCurveRegistry::Reset();
    m_helpers.clear();
    if (m_model != nullptr) {
        m_model->AbandonAtExit();
    }
}
