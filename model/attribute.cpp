/*
 * Implements the shared attribute: reading and writing its word, reference counting, cloning and
 * the validity check. On load the entity part is read first, and the attribute's container is then
 * searched for a ring that leads back to the attribute before the word is read. AddRef, Release
 * and SetWord call RecordChange before they change anything. Release erases the attribute when the
 * count reaches 0, while ForgetHolder only lowers it. CloneRegistered builds on CloneAttribute,
 * which builds on the virtual Clone.
 */
#include "model/attribute.h"

#include <unordered_set>
#include <vector>

#include "foundation/versioninfo.h"
#include "model/attributecontainer.h"
#include "model/undooperation.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "platform/archive.h"

// VERSIONABLE_SCHEMA lets MFC read records whose schema number differs from 0 instead of rejecting
// them.
IMPLEMENT_SERIAL(CAttribute, CEntity, VERSIONABLE_SCHEMA | 0)

namespace {

// Format 3000 has no attributes: its entity part carries no container.
bool SavesAttributes()
{
    const int format = GetSaveFormat();
    return format == kSaveFormat5000 || format == kSaveFormat4000;
}

// Whether following containers to their attributes, and those attributes to their own
// containers, leads from the container back to the attribute. Such a ring can only
// come from a damaged file; parents set along it would make every walk up endless.
bool LeadsBackTo(const CAttributeContainer* start, const CAttribute* target)
{
    // A worklist with a seen set expands each container once, so a ring that does not pass through
    // the target still ends. Example: the start holds attribute X whose container is B, and B
    // holds the target, so the answer is true.
    std::vector<const CAttributeContainer*> pending{start};
    std::unordered_set<const CAttributeContainer*> seen{start};
    while (!pending.empty()) {
        const CAttributeContainer* container = pending.back();
        pending.pop_back();
        for (int index = 0; index < container->GetCount(); ++index) {
            const CAttribute* attribute = container->GetAt(index);
            if (attribute == nullptr) {
                continue;
            }
            if (attribute == target) {
                return true;
            }
            const CAttributeContainer* next = attribute->GetAttributeContainer();
            // insert answers true only the first time a container is seen.
            if (next != nullptr && seen.insert(next).second) {
                pending.push_back(next);
            }
        }
    }
    return false;
}

}  // namespace

CAttribute::CAttribute() = default;

CAttribute::CAttribute(const CAttribute& other) : CEntity(other), m_word(other.m_word)
{
}

CAttribute::~CAttribute() = default;

void CAttribute::Serialize(CArchive& ar)
{
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        // The container is looked at only after CEntity::Serialize has read the entity part.
        const CAttributeContainer* container = GetAttributeContainer();
        if (container != nullptr && LeadsBackTo(container, this)) {
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName,
                                     "an attribute contains itself");
        }
        ar >> m_word;
    } else if (SavesAttributes()) {
        ar << m_word;
    }
}

void CAttribute::Erase()
{
    CEntity::Erase();
}

CEntity* CAttribute::Clone() const
{
    return new CAttribute(*this);
}

void CAttribute::SwapData(CEntity& other)
{
    CEntity::SwapData(other);
    auto* attribute = dynamic_cast<CAttribute*>(&other);
    if (attribute == nullptr) {
        return;
    }
    std::swap(m_word, attribute->m_word);
    // The reference count goes with the data, so each object keeps the number of holders of the
    // word it now carries.
    std::swap(m_refCount, attribute->m_refCount);
}

int CAttribute::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    // When StartValidityCheck answers true, the check ends with whatever result then holds.
    if (StartValidityCheck(this, RUNTIME_CLASS(CAttribute), results, result)) {
        return result;
    }
    result = CEntity::CheckValidity(mode, results);
    if (result != kValiditySound) {
        return SetCheckResult(result, results);
    }
    return kValiditySound;
}

int CAttribute::GetTypeId() const
{
    return kTypeAttribute;
}

int CAttribute::AddRef()
{
    // The change is recorded before the count moves, as SetWord does before the word moves.
    RecordChange(true);
    return ++m_refCount;
}

int CAttribute::Release()
{
    RecordChange(true);
    // Example: a count of 3 gives 2, which is returned. A count of 1 gives 0, and so does a count
    // of 0 that was never raised. Both reach Erase.
    if (m_refCount > 0) {
        --m_refCount;
    }
    if (m_refCount > 0) {
        return m_refCount;
    }
    // Erase may delete this attribute, so nothing of it is read afterwards.
    Erase();
    return 0;
}

void CAttribute::ForgetHolder()
{
    // Unlike Release, nothing is recorded here and nothing is erased, even at 0.
    if (m_refCount > 0) {
        --m_refCount;
    }
}

int CAttribute::GetRefCount() const
{
    return m_refCount;
}

CAttribute* CAttribute::CloneAttribute() const
{
    // Clone is virtual, so a derived class may return an object that is not an attribute. Such a
    // clone is deleted and null is returned.
    CEntity* clone = Clone();
    auto* attribute = dynamic_cast<CAttribute*>(clone);
    if (attribute == nullptr) {
        delete clone;
    }
    return attribute;
}

bool CAttribute::IsPersistent() const
{
    return true;
}

bool CAttribute::IsNamed(const CString& /*name*/) const
{
    return false;
}

void CAttribute::SetWord(std::int32_t word)
{
    if (word == m_word) {
        return;
    }
    RecordChange(true);
    m_word = word;
}

CAttribute* CloneRegistered(const CAttribute* attribute)
{
    if (attribute == nullptr) {
        return nullptr;
    }
    CAttribute* clone = attribute->CloneAttribute();
    if (clone == nullptr) {
        return nullptr;
    }
    // The clone is registered as created only while changes are recorded and an undo operation is
    // open.
    if (IsRecordingChanges()) {
        if (CUndoOperation* operation = clone->GetUndoOperation()) {
            operation->AddCreated(clone);
        }
    }
    // The clone gets a fresh id only while numbering is on; otherwise it keeps the id copied from
    // the original.
    if (IsEntityNumberingOn()) {
        clone->AssignNewId();
    }
    return clone;
}

CAttribute* ReadAttributeObject(CArchive& ar)
{
    return static_cast<CAttribute*>(ar.ReadObject(RUNTIME_CLASS(CAttribute)));
}
