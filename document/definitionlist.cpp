/*
 * Keeps an ordered list of component definitions and acts as their parent. Reading drops null,
 * duplicate and foreign-owned references. Writing can reorder the list so that each definition is
 * written before those that place it. Erasing goes in passes: unplaced definitions first, then
 * those freed by that, then definitions that only place one another, after their instances are
 * removed, and finally whatever is left. The list also makes names that no definition uses, either
 * by a case-insensitive scan or through an upper-case name set that CheckValidity rebuilds.
 */
#include "document/definitionlist.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "document/component.h"
#include "document/componentdefinition.h"
#include "document/componentinstance.h"
#include "document/containeriterator.h"
#include "document/instancepath.h"
#include "document/uniquename.h"
#include "foundation/notificationcenter.h"
#include "model/entitylist.h"
#include "model/undooperation.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "platform/archive.h"

// Schema 0: the record is just a count followed by definition references.
IMPLEMENT_SERIAL(CDefinitionList, CEntity, VERSIONABLE_SCHEMA | 0)

namespace {

// Null whenever changes are not being recorded, so callers skip recording.
CUndoOperation* RecordingOperation(const CEntity* entity)
{
    return IsRecordingChanges() ? entity->GetUndoOperation() : nullptr;
}

CComponentDefinition* AsDefinition(const CEntity* entity)
{
    return dynamic_cast<CComponentDefinition*>(const_cast<CEntity*>(entity));
}

// The key for m_nameSet, so that set lookups ignore case as CompareNoCase does.
CString UpperCase(CString text)
{
    text.MakeUpper();
    return text;
}

}  // namespace

CDefinitionList::CDefinitionList() = default;

CDefinitionList::~CDefinitionList() = default;

void CDefinitionList::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

void CDefinitionList::ReadRecord(CArchive& ar)
{
    const std::int32_t count = ReadReferenceCount(ar);
    // The list is rebuilt from the stream; entries that were there before the read are dropped
    // without being erased.
    m_definitions.clear();
    std::unordered_set<const CComponentDefinition*> seen;
    for (std::int32_t i = 0; i < count; ++i) {
        CComponentDefinition* definition = ReadComponentDefinitionObject(ar);
        // The seen set is checked first, so a repeated reference is skipped before the ownership
        // test.
        if (definition == nullptr || !seen.insert(definition).second) {
            continue;
        }
        // A definition that another list owns already would be erased twice.
        if (definition->GetParent() != nullptr && definition->GetParent() != this) {
            continue;
        }
        m_definitions.push_back(definition);
        definition->SetParent(this);
    }
}

void CDefinitionList::WriteRecord(CArchive& ar) const
{
    // The count equals the list size, and the saved order holds every definition exactly once, so
    // the two always agree.
    ar << static_cast<std::int32_t>(m_definitions.size());
    if (m_definitions.empty()) {
        return;
    }
    for (const CComponentDefinition* definition : GetSavedOrder()) {
        ar.WriteObject(definition);
    }
}

std::vector<CComponentDefinition*> CDefinitionList::GetSavedOrder() const
{
    // Sorting happens only when it is switched on and the list's owner is a component.
    const bool sorted = m_sortOnWrite && dynamic_cast<const CComponent*>(GetParent()) != nullptr;
    return sorted ? GetWriteOrder() : m_definitions;
}

std::vector<CComponentDefinition*> CDefinitionList::GetWriteOrder() const
{
    // Seeded with the owner, so instances placed directly in it count as placed.
    std::unordered_set<const CEntity*> placed{GetParent()};
    std::vector<std::vector<CComponentDefinition*>> passes;
    std::vector<CComponentDefinition*> work = m_definitions;
    for (;;) {
        std::vector<CComponentDefinition*> passPlaced;
        std::vector<CComponentDefinition*> rest;
        for (CComponentDefinition* definition : work) {
            const auto& instances = definition->GetInstances();
            // Example: with owner M, A placed in M, B in A, and C in both B and M, the passes are
            // {A}, {B}, {C}. C waits for B, because placed grows only after a pass ends. The
            // written order is then C, B, A.
            const bool placeable = std::all_of(instances.begin(), instances.end(), [&](const CComponentInstance* instance) {
                const auto* holder = dynamic_cast<const CComponent*>(instance->GetParent());
                // An instance without a parent component counts as placed.
                return holder == nullptr || placed.count(holder) != 0;
            });
            (placeable ? passPlaced : rest).push_back(definition);
        }
        // A pass with no progress ends the loop; what remains is placed only by cycles or by
        // components outside this list.
        if (passPlaced.empty()) {
            break;
        }
        placed.insert(passPlaced.begin(), passPlaced.end());
        passes.push_back(std::move(passPlaced));
        work = std::move(rest);
    }
    // The last pass first; each keeps the list's order, so that a list read back from the
    // save is written the same way again.
    std::vector<CComponentDefinition*> order;
    for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
        order.insert(order.end(), pass->begin(), pass->end());
    }
    // The count is written first, so the ones left over must follow.
    order.insert(order.end(), work.begin(), work.end());
    return order;
}

void CDefinitionList::Erase()
{
    std::unordered_set<const CComponentDefinition*> erased;
    // The set ends up holding every definition already erased, so the loop below erases each one
    // once.
    EraseInPasses(erased);
    // What a component outside the list still places (through a placement in a definition
    // of another list that goes later) goes with the list that owns it, or nothing would
    // free it: its placements let go of it as it goes.
    for (CComponentDefinition* definition : m_definitions) {
        if (erased.insert(definition).second) {
            definition->Erase();
        }
    }
    CEntity::Erase();
}

int CDefinitionList::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    if (StartValidityCheck(this, RUNTIME_CLASS(CDefinitionList), results, result)) {
        return result;
    }
    result = CEntity::CheckValidity(mode, results);
    // Refreshes the upper-case name set that MakeUniqueNameBySet consults.
    RebuildNameSet();
    for (const CComponentDefinition* definition : m_definitions) {
        // Goes through CEntity so that an entry of another dynamic type is caught.
        if (dynamic_cast<const CComponentDefinition*>(static_cast<const CEntity*>(definition)) == nullptr) {
            AppendValidityMessage("%s holds an entry that is no component definition", GetEntityLabel(this));
            result = kValidityBroken;
        }
    }
    return SetCheckResult(result, results);
}

int CDefinitionList::GetTypeId() const
{
    return kTypeDefinitionList;
}

int CDefinitionList::GetCount() const
{
    return static_cast<int>(m_definitions.size());
}

bool CDefinitionList::IsEmpty() const
{
    // True for any count of zero or less.
    return GetCount() <= 0;
}

bool CDefinitionList::Contains(const CEntity* entity) const
{
    return ListContains(m_definitions, AsDefinition(entity));
}

void CDefinitionList::Add(CEntity* entity)
{
    CComponentDefinition* definition = AsDefinition(entity);
    // A non-definition or a definition already listed is ignored; nothing is recorded here
    // (AddDefinition records).
    if (definition == nullptr || Contains(definition)) {
        return;
    }
    definition->SetParent(this);
    m_definitions.push_back(definition);
    GetNotificationCenter().Post(kComponentAddedNotification, definition);
}

bool CDefinitionList::Remove(CEntity* entity)
{
    CComponentDefinition* definition = AsDefinition(entity);
    const auto found = std::find(m_definitions.begin(), m_definitions.end(), definition);
    if (definition == nullptr || found == m_definitions.end()) {
        return false;
    }
    m_definitions.erase(found);
    // The definition leaves the list and its parent is cleared, but it is not erased.
    definition->SetParent(nullptr);
    GetNotificationCenter().Post(kComponentRemovedNotification, definition);
    return true;
}

void CDefinitionList::RemoveAll()
{
    // Clears the list without resetting parents or erasing anything; EraseAll calls it only after
    // erasing.
    m_definitions.clear();
}

int CDefinitionList::ForgetWhere(const std::function<bool(const CComponentDefinition*)>& picked)
{
    // The partition keeps the order of both groups. For example, [A,B,C,D] with B and D picked
    // leaves [A,C] and returns 2. Forgotten definitions lose their parent but are neither erased
    // nor announced.
    const auto kept = std::stable_partition(m_definitions.begin(), m_definitions.end(),
                                            [&picked](const CComponentDefinition* definition) {
                                                return !picked(definition);
                                            });
    for (auto it = kept; it != m_definitions.end(); ++it) {
        (*it)->SetParent(nullptr);
    }
    const auto forgotten = static_cast<int>(m_definitions.end() - kept);
    m_definitions.erase(kept, m_definitions.end());
    return forgotten;
}

CEntity* CDefinitionList::GetAt(int index) const
{
    return ListAt(m_definitions, index);
}

IEntityIterator* CDefinitionList::NewIterator()
{
    return new CContainerIterator(this);
}

CComponentDefinition* CDefinitionList::GetDefinition(int index) const
{
    return ListAt(m_definitions, index);
}

void CDefinitionList::AddDefinition(CComponentDefinition* definition, bool touchEntities)
{
    if (definition == nullptr) {
        return;
    }
    // Recorded before Add, and only while recording is on.
    if (CUndoOperation* operation = RecordingOperation(this)) {
        operation->RecordAdd(definition, this);
    }
    Add(definition);
    // Touching the entities happens only when the list belongs to a model.
    if (touchEntities && GetModel() != nullptr) {
        for (CDrawingElement* entity : definition->GetEntityList()) {
            entity->OnModified();
        }
    }
}

bool CDefinitionList::IsNameUnique(const CString& name, const CComponentDefinition* exclude) const
{
    // A case-insensitive, linear scan; exclude lets a definition that is being renamed keep its
    // own name.
    return std::none_of(m_definitions.begin(), m_definitions.end(), [&](const CComponentDefinition* definition) {
        return definition != exclude && definition->GetName().CompareNoCase(name) == 0;
    });
}

template <typename IsUnique>
void CDefinitionList::BuildUniqueName(CString& out, const CString& name, bool force, IsUnique isUnique)
{
    // Without force, a name that is already free is kept as it is.
    if (!force && isUnique(name)) {
        out = name;
        return;
    }
    const CString base = UniqueNameBase(name);
    // Every definition takes one number at most, so a free one comes soon.
    for (int n = 1;; ++n) {
        // For example, with a base of Door the candidates are Door#1, Door#2 and so on, until one
        // is free.
        CString candidate = base + CString::Formatted("#%d", n);
        if (isUnique(candidate)) {
            out = candidate;
            return;
        }
    }
}

void CDefinitionList::MakeUniqueName(CString& out, const CString& name, bool force,
                                     const CComponentDefinition* exclude) const
{
    BuildUniqueName(out, name, force, [&](const CString& candidate) { return IsNameUnique(candidate, exclude); });
}

void CDefinitionList::MakeUniqueNameBySet(CString& out, const CString& name, bool force) const
{
    // Sees only the names present at the last RebuildNameSet, and excludes no definition.
    BuildUniqueName(out, name, force,
                    [&](const CString& candidate) { return m_nameSet.count(UpperCase(candidate)) == 0; });
}

void CDefinitionList::RebuildNameSet()
{
    m_nameSet.clear();
    for (const CComponentDefinition* definition : m_definitions) {
        m_nameSet.insert(UpperCase(definition->GetName()));
    }
}

void CDefinitionList::RemoveRecorded(CComponentDefinition* definition)
{
    // A definition that is not listed records nothing.
    if (!Remove(definition)) {
        return;
    }
    if (CUndoOperation* operation = RecordingOperation(this)) {
        operation->RecordRemove(definition, this);
    }
}

void CDefinitionList::PurgeDefinition(CComponentDefinition* definition)
{
    if (definition == nullptr) {
        return;
    }
    // Walks from the end, so an instance that leaves the list when it is erased does not shift
    // those still to be visited.
    for (int i = definition->GetInstanceCount() - 1; i >= 0; --i) {
        CComponentInstance* instance = definition->GetInstance(i);
        instance->EraseFromComponent(instance->GetParentComponent());
    }
    // Taken out of the list, with the removal recorded, before it is erased.
    RemoveRecorded(definition);
    definition->Erase();
}

void CDefinitionList::PurgeUnused(bool typedOnly)
{
    bool removed = true;
    // Repeats until a whole pass erases nothing, because erasing one definition erases the
    // instances it holds, which can leave a definition earlier in the list with none.
    while (removed) {
        removed = false;
        std::size_t i = 0;
        while (i < m_definitions.size()) {
            CComponentDefinition* definition = m_definitions[i];
            // With typedOnly set, definitions of type 0 are kept even when unused.
            if (definition->GetInstanceCount() > 0 || (typedOnly && definition->GetDefinitionType() == 0)) {
                ++i;
                continue;
            }
            // The next definition moves into this place.
            RemoveRecorded(definition);
            definition->Erase();
            removed = true;
        }
    }
}

void CDefinitionList::PurgeEmptyDefinitions(const CInstancePath& keep)
{
    // Walks backwards, because each purge removes the entry at or before the current index.
    for (int i = GetCount() - 1; i >= 0; --i) {
        CComponentDefinition* definition = GetDefinition(i);
        if (definition == nullptr || !definition->IsEmpty()) {
            continue;
        }
        bool kept = false;
        // A definition is spared when any instance on the keep path places it.
        for (int j = 0; j < keep.GetCount() && !kept; ++j) {
            const CComponentInstance* instance = keep.GetInstance(j);
            kept = instance != nullptr && instance->GetDefinition() == definition;
        }
        if (!kept) {
            PurgeDefinition(definition);
        }
    }
}

void CDefinitionList::EraseAll(bool thenRemoveAll)
{
    std::unordered_set<const CComponentDefinition*> erased;
    EraseInPasses(erased);
    if (thenRemoveAll) {
        RemoveAll();
    }
}

void CDefinitionList::EraseInPasses(std::unordered_set<const CComponentDefinition*>& erased)
{
    EraseUnplaced(erased);
    // Definitions that only place one another (one that holds an instance of itself,
    // say) keep instances through every pass. Their instances go first, each while its
    // definition is still there to let go of it; then the passes erase them.
    const std::vector<CComponentDefinition*> cycle = FindPlacedOnlyByOneAnother(erased);
    for (CComponentDefinition* definition : cycle) {
        for (int i = definition->GetInstanceCount() - 1; i >= 0; --i) {
            CComponentInstance* instance = definition->GetInstance(i);
            instance->EraseFromComponent(instance->GetParentComponent());
        }
    }
    if (!cycle.empty()) {
        EraseUnplaced(erased);
    }
}

void CDefinitionList::EraseUnplaced(std::unordered_set<const CComponentDefinition*>& erased)
{
    bool progress = true;
    while (progress) {
        progress = false;
        for (CComponentDefinition* definition : m_definitions) {
            // The list itself does not shrink here; the erased set is what prevents a second
            // erase.
            if (erased.count(definition) != 0 || definition->GetInstanceCount() > 0) {
                continue;
            }
            // Erasing a definition erases the instances it holds, which frees the
            // definitions nested in it for a later pass.
            erased.insert(definition);
            definition->Erase();
            progress = true;
        }
    }
}

std::vector<CComponentDefinition*> CDefinitionList::FindPlacedOnlyByOneAnother(
    const std::unordered_set<const CComponentDefinition*>& erased) const
{
    // Left holds the definitions that are not yet erased.
    std::unordered_set<const CEntity*> left;
    for (const CComponentDefinition* definition : m_definitions) {
        if (erased.count(definition) == 0) {
            left.insert(definition);
        }
    }
    // A definition with an instance outside the definitions left is kept, and so is
    // every definition that a kept one places.
    std::unordered_set<const CEntity*> kept;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const CEntity* entity : left) {
            const auto* definition = static_cast<const CComponentDefinition*>(entity);
            if (kept.count(definition) != 0) {
                continue;
            }
            const auto& instances = definition->GetInstances();
            const auto placesIt = [&](const CComponentInstance* instance) {
                const CEntity* holder = instance->GetParentComponent();
                // A holder that is null or outside left, or a definition already kept, counts as
                // outside. For example, if A places only B and B places only A, neither is ever
                // kept, so both are returned.
                return left.count(holder) == 0 || kept.count(holder) != 0;
            };
            const bool placedFromOutside = std::any_of(instances.begin(), instances.end(), placesIt);
            if (placedFromOutside) {
                kept.insert(definition);
                grew = true;
            }
        }
    }
    std::vector<CComponentDefinition*> cycle;
    // Returned in the list's order.
    for (CComponentDefinition* definition : m_definitions) {
        if (left.count(definition) != 0 && kept.count(definition) == 0) {
            cycle.push_back(definition);
        }
    }
    return cycle;
}
