/*
 * Sorts each orphan by whether the objects that stay or the objects that go use it. IsAdopted then
 * keeps an orphan unless only dropped objects use it. The constructor goes through every source
 * once: the in-place members count as staying, and each object in the archive's table counts as
 * going only when it or a holder is dropped. Pending deletes count as going, and naming records
 * follow what happens to their holder. NoteUses picks what a user refers to by the user's type,
 * and NoteUse records only orphans, so one orphan can land in both sets; in that case staying
 * wins.
 */
#include "document/orphanuses.h"

#include "annotations/dimensionstyle.h"
#include "annotations/text.h"
#include "annotations/textstyle.h"
#include "document/component.h"
#include "document/layer.h"
#include "document/layermanager.h"
#include "document/material.h"
#include "document/materialmanager.h"
#include "document/viewpage.h"
#include "model/drawingelement.h"
#include "model/face.h"
#include "platform/archive.h"

COrphanUses::COrphanUses(const CArchive& ar, const std::vector<const CEntity*>& orphans,
                         const std::vector<const CObject*>& inPlace)
    : m_orphans(orphans.begin(), orphans.end())
{
    for (const CObject* member : inPlace) {
        if (member != nullptr) {
            NoteUses(*member, false);
        }
    }
    // Table numbers run from 1 to GetMapCount inclusive. A non-entity object has no holder chain
    // to walk, so it always counts as staying.
    for (UINT i = 1; i <= ar.GetMapCount(); ++i) {
        if (const CObject* object = ar.GetLoadedObject(i)) {
            const auto* entity = dynamic_cast<const CEntity*>(object);
            NoteUses(*object, entity != nullptr && TopHolderUnlessDropped(ar, entity) == nullptr);
        }
    }
    // Pending deletes count as going even if the table pass above already noted them. Inserting
    // the same object twice leaves the set unchanged.
    for (const CObject* dropped : ar.GetPendingDeletes()) {
        NoteUses(*dropped, true);
    }
    // A naming record uses what it names as long as its holder stays: a layer that a kept
    // relationship's end names stays with it, whatever else used it.
    for (const CArchive::NamedRange& run : ar.GetNamedObjects()) {
        NoteNamed(ar, ar.GetLoadedObject(run.first), run.holder);
    }
    for (const CArchive::NamedEarlier& entry : ar.GetNamedEarlier()) {
        NoteNamed(ar, entry.object, entry.holder);
    }
}

bool COrphanUses::IsAdopted(const CEntity* orphan) const
{
    // Example: an orphan layer that only a dropped component's layer manager names as current sits
    // in m_usedByWhatGoes alone, so this returns false. An orphan that no user names is in neither
    // set and returns true.
    return m_usedByWhatStays.contains(orphan) || !m_usedByWhatGoes.contains(orphan);
}

const CEntity* TopHolderUnlessDropped(const CArchive& ar, const CEntity* entity)
{
    // The walk is capped at 2 * kMaxObjectNesting + 1 steps. A longer parent chain ends at the
    // entity reached so far instead of looping.
    for (int depth = 0; depth <= 2 * CArchive::kMaxObjectNesting; ++depth) {
        if (ar.WillDelete(entity)) {
            return nullptr;
        }
        const CEntity* holder = entity->GetParent();
        if (holder == nullptr) {
            return entity;
        }
        entity = holder;
    }
    return entity;
}

void COrphanUses::NoteUses(const CObject& user, bool goes)
{
    if (const auto* element = dynamic_cast<const CDrawingElement*>(&user)) {
        NoteUse(element->GetLayer(), goes);
        NoteUse(element->GetMaterial(), goes);
        // A component's managers are read in place, outside the table.
        if (const auto* component = dynamic_cast<const CComponent*>(element)) {
            if (const CLayerManager* layers = component->GetLayerManager()) {
                NoteUses(*layers, goes);
            }
            if (const CMaterialManager* materials = component->GetMaterialManager()) {
                NoteUses(*materials, goes);
            }
        } else if (const auto* face = dynamic_cast<const CFace*>(element)) {
            NoteUse(face->GetBackMaterial(), goes);
        } else if (const auto* text = dynamic_cast<const CText*>(element)) {
            NoteUse(text->GetFont(), goes);
        }
    } else if (const auto* layer = dynamic_cast<const CLayer*>(&user)) {
        NoteUse(layer->GetMaterial(), goes);
    } else if (const auto* layers = dynamic_cast<const CLayerManager*>(&user)) {
        NoteUse(layers->GetCurrentLayer(), goes);
    } else if (const auto* materials = dynamic_cast<const CMaterialManager*>(&user)) {
        NoteUse(materials->GetCurrentMaterial(), goes);
    } else if (const auto* page = dynamic_cast<const CViewPage*>(&user)) {
        for (const CLayer* shown : page->GetVisibleLayers()) {
            NoteUse(shown, goes);
        }
    } else if (const auto* textStyle = dynamic_cast<const CTextStyle*>(&user)) {
        NoteUse(textStyle->PeekFont(), goes);
    } else if (const auto* dimensionStyle = dynamic_cast<const CDimensionStyle*>(&user)) {
        NoteUse(dimensionStyle->PeekFont(), goes);
    }
}

// holderNumber: the object whose record names it (0: a record read in place, which stays).
void COrphanUses::NoteNamed(const CArchive& ar, const CObject* named, UINT holderNumber)
{
    if (named == nullptr || !m_orphans.contains(named)) {
        return;
    }
    // A holder number of 0, or a holder that is not an entity, leaves holder null. Then only
    // HasLostItsHolder can make the use go.
    const auto* holder = dynamic_cast<const CEntity*>(holderNumber != 0 ? ar.GetLoadedObject(holderNumber) : nullptr);
    const bool goes = ar.HasLostItsHolder(holderNumber) ||
                      (holder != nullptr && TopHolderUnlessDropped(ar, holder) == nullptr);
    NoteUse(named, goes);
}

void COrphanUses::NoteUse(const CObject* used, bool goes)
{
    if (used == nullptr || !m_orphans.contains(used)) {
        return;
    }
    (goes ? m_usedByWhatGoes : m_usedByWhatStays).insert(used);
}
