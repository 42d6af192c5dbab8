#pragma once
// COrphanUses: whether what stays of a read uses (or names, through a naming record) the
// layers, materials and fonts that no list holds once the read's drops are decided. The
// model adopts those, but one that only what the read drops uses (a dropped component's
// current layer) goes with it: what goes, goes with what it used. One that nothing the
// read made is seen to use or name is adopted, as every orphan used to be. Made only
// when there are orphans: it looks at every object the read made.

#include <unordered_set>
#include <vector>

#include "platform/types.h"

class CArchive;
class CEntity;
class CObject;

// The topmost holder up from the entity (the entity itself when it has none), or null when
// the entity or a holder on the way is what the read drops: what a read drops stays in
// memory until the archive closes, so its holders can still be asked. Holders nest as deep
// as the records that made them.
[[nodiscard]] const CEntity* TopHolderUnlessDropped(const CArchive& ar, const CEntity* entity);

class COrphanUses
{
public:
    // inPlace: the model's members that records read in place, outside the archive's table
    // (the root component, the styles, the axes); they stay.
    COrphanUses(const CArchive& ar, const std::vector<const CEntity*>& orphans,
                const std::vector<const CObject*>& inPlace);

    COrphanUses(const COrphanUses&) = delete;
    COrphanUses& operator=(const COrphanUses&) = delete;

    // False only for an orphan that what goes uses and what stays does not.
    [[nodiscard]] bool IsAdopted(const CEntity* orphan) const;

private:
    void NoteUses(const CObject& user, bool goes);
    void NoteNamed(const CArchive& ar, const CObject* named, UINT holderNumber);
    void NoteUse(const CObject* used, bool goes);

    std::unordered_set<const CObject*> m_orphans;
    std::unordered_set<const CObject*> m_usedByWhatStays;
    std::unordered_set<const CObject*> m_usedByWhatGoes;
};
