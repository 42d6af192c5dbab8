/*
 * Holds a link between two entities as two raw pointers that it neither creates nor deletes, and
 * carries them through save, load, clone, swap and validity checks. Loading reads each end through
 * the archive's named-object read, which can return null. CheckValidity reports such an end as
 * broken, but only after the base entity's own check passes. The setters call RecordChange before
 * assigning, and skip it when the pointer is unchanged.
 */
#include "model/relationship.h"

#include "document/versionmap.h"
#include "model/validitylog.h"
#include "platform/archive.h"

IMPLEMENT_SERIAL(CRelationship, CEntity, VERSIONABLE_SCHEMA | 0)

CRelationship::CRelationship() = default;

CRelationship::CRelationship(CEntity* first, CEntity* second) : m_first(first), m_second(second)
{
}

// Copies the end pointers, so a clone made by Clone refers to the same two entities rather than to
// copies of them.
CRelationship::CRelationship(const CRelationship& other)
    : CEntity(other), m_first(other.m_first), m_second(other.m_second)
{
}

CRelationship::~CRelationship() = default;

void CRelationship::Serialize(CArchive& ar)
{
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        m_first = static_cast<CEntity*>(ar.ReadNamedObject(RUNTIME_CLASS(CEntity)));
        m_second = static_cast<CEntity*>(ar.ReadNamedObject(RUNTIME_CLASS(CEntity)));
    } else {
        WriteObjectInSaveFormat(ar, m_first);
        WriteObjectInSaveFormat(ar, m_second);
    }
}

CEntity* CRelationship::Clone() const
{
    return new CRelationship(*this);
}

void CRelationship::SwapData(CEntity& other)
{
    CEntity::SwapData(other);
    // With another kind of entity only the base data is swapped, and both ends stay where they
    // are.
    if (auto* relationship = dynamic_cast<CRelationship*>(&other)) {
        std::swap(m_first, relationship->m_first);
        std::swap(m_second, relationship->m_second);
    }
}

int CRelationship::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    if (StartValidityCheck(this, RUNTIME_CLASS(CRelationship), results, result)) {
        return result;
    }
    result = CEntity::CheckValidity(mode, results);
    if (result != kValiditySound) {
        return SetCheckResult(result, results);
    }
    // The first end is checked before the second, so a link with both ends missing reports only
    // the first.
    if (m_first == nullptr || !m_first->IsKindOf(RUNTIME_CLASS(CEntity))) {
        AppendValidityMessageId(kMsgBadRelationshipFirst, GetEntityLabel(this));
        StoreCheckResult(results, m_first, kValidityBroken);
        return SetCheckResult(kValidityBroken, results);
    }
    if (m_second == nullptr || !m_second->IsKindOf(RUNTIME_CLASS(CEntity))) {
        AppendValidityMessageId(kMsgBadRelationshipSecond, GetEntityLabel(this));
        StoreCheckResult(results, m_second, kValidityBroken);
        return SetCheckResult(kValidityBroken, results);
    }
    return kValiditySound;
}

int CRelationship::GetTypeId() const
{
    return kTypeRelationship;
}

void CRelationship::SetFirst(CEntity* first)
{
    if (first == m_first) {
        return;
    }
    RecordChange(true);
    m_first = first;
}

void CRelationship::SetSecond(CEntity* second)
{
    if (second == m_second) {
        return;
    }
    RecordChange(true);
    m_second = second;
}

CRelationship* ReadRelationshipObject(CArchive& ar)
{
    return static_cast<CRelationship*>(ar.ReadObject(RUNTIME_CLASS(CRelationship)));
}
