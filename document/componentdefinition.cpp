/*
 * Implements a component definition: a component whose entities are shared by its placements,
 * carrying an identity, three texts, a time, a flag, an insertion point, a behaviour entity, a
 * type, a thumbnail and the list of instances that name it. Reading walks a versioned record,
 * reading each field only from the schema that added it, and ends by making sure a thumbnail
 * exists and marking it as waiting when the file gave none. Geometry changes spread outward:
 * dropping the cached perimeter tells the instances, and invalidated bounds reach every component
 * that holds an instance. Mutators call RecordChange before touching a field, and once Erase has
 * run the destructor leaves the behaviour and thumbnail alone.
 */
#include "document/componentdefinition.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/classbyname.h"
#include "document/componentbehavior.h"
#include "document/componentinstance.h"
#include "document/definitionlist.h"
#include "document/versionmap.h"
#include "foundation/geometryarchive.h"
#include "foundation/modelid.h"
#include "foundation/notificationcenter.h"
#include "foundation/repairnotes.h"
#include "model/entitycontainer.h"
#include "model/entitylist.h"
#include "model/entityset.h"
#include "model/entityvisitor.h"
#include "model/perimeterfinder.h"
#include "model/undosuspender.h"
#include "model/validitylog.h"
#include "platform/archive.h"

// Schema 10 is the version ReadRecord compares against; WriteRecord always writes the full current
// layout, never an older one.
IMPLEMENT_SERIAL(CComponentDefinition, CComponent, VERSIONABLE_SCHEMA | 10)

namespace {

// Per-coordinate tolerance for SetInsertionPoint: a point that moves by no more than this along
// every axis is not stored and records no change.
constexpr double kPointTolerance = 0.001;

// Tests each axis on its own, not the distance: (0,0,0) against (0.002,0,0) differs, but against
// (0.0009,0.0009,0.0009) it does not, although that point lies about 0.00156 away.
bool DiffersFrom(const CPoint3d& a, const CPoint3d& b)
{
    return std::fabs(a.x - b.x) > kPointTolerance || std::fabs(a.y - b.y) > kPointTolerance ||
           std::fabs(a.z - b.z) > kPointTolerance;
}

}  // namespace

CComponentDefinition::CComponentDefinition()
{
    // The suspender lives for the whole constructor, so the layer reset and the two child objects
    // made below happen under it.
    const CUndoSuspender suspender;
    SetLayer(nullptr);
    // May be null when the behaviour class is not available; the definition then has no behaviour,
    // and SerializeBehavior throws badClass when it reads or writes.
    m_behavior = static_cast<CEntity*>(CreateNamedObject(kComponentBehaviorClass));
    if (m_behavior != nullptr) {
        m_behavior->SetParent(this);
    }
    EnsureThumbnail();
}

// Copies the record fields and the thumbnail pointer but leaves m_behavior null, m_perimeter empty
// and both thumbnail flags false; m_erased is set, so destroying the copy deletes neither the
// shared thumbnail nor anything else.
CComponentDefinition::CComponentDefinition(const CComponentDefinition& other)
    : CComponent(other),
      m_guid(other.m_guid),
      m_name(other.m_name),
      m_secondText(other.m_secondText),
      m_thirdText(other.m_thirdText),
      m_time(other.m_time),
      m_flag(other.m_flag),
      m_insertionPoint(other.m_insertionPoint),
      m_instances(other.m_instances),
      m_type(other.m_type),
      m_thumbnail(other.m_thumbnail),
      m_erased(true)
{
}

CComponentDefinition::~CComponentDefinition()
{
    // Set by Erase and by the copy constructor; in either case the destructor does not touch the
    // children.
    if (m_erased) {
        return;
    }
    delete m_behavior;
    // A thumbnail that came from an archive is not deleted here; only one created by
    // EnsureThumbnail belongs to the definition outright.
    if (m_thumbnailMadeHere) {
        delete m_thumbnail;
    }
}

void CComponentDefinition::Serialize(CArchive& ar)
{
    // The base component record comes first in the stream, so the definition's own fields follow
    // it both when reading and when writing.
    CComponent::Serialize(ar);
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

void CComponentDefinition::ReadRecord(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CComponentDefinition));
    SerializeGuid(m_guid, ar);
    // Both texts arrived with schema 3; an older file leaves them empty.
    if (version >= 3) {
        m_name = ArchiveReadString(ar);
        m_secondText = ArchiveReadString(ar);
    }
    ReadThirdText(ar, version);
    // Read through a LONGLONG, the same type WriteRecord casts to, so the field width in the
    // stream does not depend on the type of m_time.
    LONGLONG time = 0;
    ar >> time;
    m_time = time;
    // The flag exists from schema 9 on; older files keep the default of false.
    if (version >= 9) {
        m_flag = ArchiveReadBool(ar);
    }
    if (version >= 5) {
        // Nothing but a move of the definition uses the point, and then from the origin.
        ar >> AsStored(m_insertionPoint);
        (void)MendNotFinite(m_insertionPoint, CPoint3d(),
                            "a component's insertion point is not a finite number; it is read as the origin");
    }
    // Up to schema 5 the record listed its instances; from schema 6 on the list is not stored at
    // all, and WriteRecord never writes it.
    if (version < 6) {
        ReadOldInstances(ar);
    }
    // Schema 1 has no behaviour record, so the behaviour made by the constructor keeps its
    // defaults.
    if (version >= 2) {
        SerializeBehavior(ar);
    }
    // For files before schema 7, the layer that the component record stored is replaced by the
    // default layer, just as the constructor sets it.
    if (version < 7) {
        SetLayer(nullptr);
    }
    if (version >= 8) {
        ar >> m_type;
    }
    // Stays false below schema 10, so such files always end with a waiting, empty thumbnail,
    // unless the thumbnail class is missing.
    bool thumbnailRead = false;
    if (version >= 10) {
        thumbnailRead = ReadThumbnail(ar);
    }
    EnsureThumbnail();
    // Waiting means a thumbnail object exists but the file gave it no picture. For example, a
    // schema 9 file, or a schema 10 file holding a null reference, leaves the constructor's empty
    // thumbnail in place, so it waits. With no thumbnail class at all, m_thumbnail is null and
    // nothing waits.
    m_thumbnailWaiting = !thumbnailRead && m_thumbnail != nullptr;
}

void CComponentDefinition::ReadThirdText(CArchive& ar, int version)
{
    // From schema 4 on there is a single string.
    if (version >= 4) {
        m_thirdText = ArchiveReadString(ar);
        return;
    }
    // Older files kept a list of texts; only the last one remains.
    const std::int32_t count = ReadReferenceCount(ar);
    // A count of zero or less reads nothing and leaves the text empty; with three stored strings,
    // only the third is kept.
    for (std::int32_t i = 0; i < count; ++i) {
        m_thirdText = ArchiveReadString(ar);
    }
}

void CComponentDefinition::ReadOldInstances(CArchive& ar)
{
    const std::int32_t count = ReadReferenceCount(ar);
    // Each instance registers itself with its definition while it is read; the list only
    // names it. Those read inside this record (a relationship's end, a text's path) are
    // listed already and stay.
    for (std::int32_t i = 0; i < count; ++i) {
        (void)ar.ReadNamedObject(RUNTIME_CLASS(CComponentInstance));
    }
}

void CComponentDefinition::SerializeBehavior(CArchive& ar)
{
    // Reading and writing both come through here, so a definition without a behaviour can neither
    // load nor save a record of schema 2 or later; the exception carries the archive's file name.
    if (m_behavior == nullptr) {
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    }
    m_behavior->Serialize(ar);
}

bool CComponentDefinition::ReadThumbnail(CArchive& ar)
{
    // Null when the file holds a null reference; a reference of another class is left to
    // ReadNamedObject.
    auto* thumbnail = static_cast<CEntity*>(ReadNamedObject(ar, kThumbnailClass));
    // Without a picture in the file the empty thumbnail made with the definition stays:
    // a second one for each definition while a model is read would cost as much again.
    if (thumbnail == nullptr && m_thumbnailMadeHere) {
        return false;
    }
    // A thumbnail that another definition owns already would be erased twice.
    if (thumbnail != nullptr && thumbnail->GetParent() != nullptr && thumbnail->GetParent() != this) {
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    // This is also reached with a null thumbnail when the current one did not come from
    // EnsureThumbnail: the old one is released, and the definition holds none until the
    // EnsureThumbnail call that follows in ReadRecord.
    if (m_thumbnail != nullptr && m_thumbnail != thumbnail) {
        if (m_thumbnailMadeHere) {
            delete m_thumbnail;
        } else {
            // The archive may still hand the old thumbnail out to a later reference.
            ar.DeleteWhenClosed(m_thumbnail);
        }
    }
    m_thumbnail = thumbnail;
    // From here on the thumbnail counts as the archive's, so neither a later read nor the
    // destructor deletes it outright.
    m_thumbnailMadeHere = false;
    if (m_thumbnail != nullptr) {
        m_thumbnail->SetParent(this);
    }
    return m_thumbnail != nullptr;
}

void CComponentDefinition::EnsureThumbnail()
{
    // Returns at once once any thumbnail exists, whether read or made, so ReadRecord can call this
    // after every read.
    if (m_thumbnail != nullptr) {
        return;
    }
    // The picture is rendered from the geometry when a view exists to render it.
    m_thumbnail = static_cast<CEntity*>(CreateNamedObject(kThumbnailClass));
    // Only a thumbnail made here is flagged, and that flag alone tells the destructor and
    // ReadThumbnail that they may delete it.
    m_thumbnailMadeHere = m_thumbnail != nullptr;
    if (m_thumbnail != nullptr) {
        m_thumbnail->SetParent(this);
    }
}

void CComponentDefinition::WriteRecord(CArchive& ar)
{
    // Writes the schema 10 layout field by field in the same order ReadRecord reads it; the
    // instance list is never written.
    SerializeGuid(m_guid, ar);
    ArchiveWriteString(ar, m_name);
    ArchiveWriteString(ar, m_secondText);
    ArchiveWriteString(ar, m_thirdText);
    ar << static_cast<LONGLONG>(m_time);
    ArchiveWriteBool(ar, m_flag);
    ar << m_insertionPoint;
    SerializeBehavior(ar);
    ar << m_type;
    // A thumbnail still waiting for its picture is left out: the next read makes one
    // and waits again, where an empty one would never be drawn.
    ar.WriteObject(m_thumbnailWaiting ? nullptr : m_thumbnail);
}

void CComponentDefinition::Erase()
{
    // Recorded before any field changes, so the recorded state is the state that was live.
    RecordChange(true);
    // Set before the children are erased, so the destructor skips them whatever happens below.
    m_erased = true;
    // The faces glued to its placements may be gone already: none is told that the
    // perimeter goes. The placements it lists forget it.
    m_perimeter.reset();
    LetGoOfInstances();
    if (m_behavior != nullptr) {
        m_behavior->Erase();
    }
    if (m_thumbnail != nullptr) {
        m_thumbnail->Erase();
    }
    // The component's own erase runs last, after no placement points here any more.
    CComponent::Erase();
}

void CComponentDefinition::LetGoOfInstances()
{
    // A definition goes before its placements when an entity list holds it, or when the
    // lists of a model torn down pass it first: a placement still naming it would call
    // into it when it goes.
    for (CComponentInstance* instance : m_instances) {
        // A placement that already names another definition keeps it; only those still naming this
        // one are cleared.
        if (instance->GetDefinition() == this) {
            instance->SetDefinitionField(nullptr);
        }
    }
    m_instances.clear();
}

void CComponentDefinition::SettleInstances(const std::vector<CComponentInstance*>& naming)
{
    const auto listed = m_instances.GetSpan();
    // When the lists are equal there is nothing to do. Listed {a,b} with naming {b,a} goes on, but
    // ends as {a,b}, because listed entries keep their order.
    if (std::equal(listed.begin(), listed.end(), naming.begin(), naming.end())) {
        return;
    }
    // Entries are only compared, never followed: one may be a placement the read let go.
    std::unordered_set<const CComponentInstance*> left(naming.begin(), naming.end());
    CInstanceList settled;
    for (CComponentInstance* instance : m_instances) {
        if (left.erase(instance) != 0) {
            settled.push_back(instance);
        }
    }
    for (CComponentInstance* instance : naming) {
        if (left.erase(instance) != 0) {
            settled.push_back(instance);
        }
    }
    // The entries not found in naming, such as b above, leave the list without having their
    // definition cleared.
    m_instances.swap(settled);
}

void CComponentDefinition::Transform(const CTransformation& transform)
{
    // An identity records nothing and touches no instance.
    if (transform.IsIdentity()) {
        return;
    }
    RecordChange(true);
    CComponent::Transform(transform);
    // With applyBehaviour set, the moved point of a glued definition is flattened to z = 0.
    SetInsertionPoint(transform * m_insertionPoint, true);
    CTransformation inverse;
    // A transformation that cannot be inverted still moves the entities and the point, but the
    // instances are left uncompensated.
    if (!transform.GetInverse(inverse)) {
        return;
    }
    // A copy: compensating an instance must not disturb the walk.
    const std::vector<CComponentInstance*> instances(m_instances.begin(), m_instances.end());
    for (CComponentInstance* instance : instances) {
        // For a move by (5,0,0), an instance translated by (10,0,0) becomes (5,0,0), so each
        // placed point lands where it was.
        instance->SetTransform(instance->GetTransform() * inverse);
    }
}

CEntity* CComponentDefinition::Clone() const
{
    // Built by the copy constructor, so the clone has no behaviour and counts as erased.
    return new CComponentDefinition(*this);
}

void CComponentDefinition::SwapData(CEntity& other)
{
    // The behaviour entity stays with each object; the other record fields and the instance lists
    // are exchanged.
    CComponent::SwapData(other);
    auto* definition = dynamic_cast<CComponentDefinition*>(&other);
    // A partner that is not a definition takes part only in the component swap.
    if (definition == nullptr) {
        return;
    }
    // Compared before the swap, since afterwards the two values have traded places.
    const bool typeDiffered = m_type != definition->m_type;
    std::swap(m_guid, definition->m_guid);
    std::swap(m_thirdText, definition->m_thirdText);
    std::swap(m_time, definition->m_time);
    std::swap(m_flag, definition->m_flag);
    m_instances.swap(definition->m_instances);
    std::swap(m_name, definition->m_name);
    std::swap(m_secondText, definition->m_secondText);
    std::swap(m_insertionPoint, definition->m_insertionPoint);
    std::swap(m_type, definition->m_type);
    std::swap(m_thumbnail, definition->m_thumbnail);
    // The perimeter was found from the geometry that has just been swapped; dropping it also tells
    // the instances.
    DropPerimeterFinder();
    if (typeDiffered) {
        GetNotificationCenter().Post(kComponentTypeChangeNotification, this);
    }
}

int CComponentDefinition::CheckValidity(int mode, CValidityResultMap* results)
{
    int result = kValiditySound;
    if (StartValidityCheck(this, RUNTIME_CLASS(CComponentDefinition), results, result)) {
        return result;
    }
    result = CComponent::CheckValidity(mode, results);
    // Results combine by their maximum, so once the base is broken nothing below could raise it,
    // and the checks are skipped.
    if (result == kValidityBroken) {
        return result;
    }
    if (m_name.IsEmpty()) {
        AppendValidityMessage("%s has no name", GetEntityLabel(this));
        auto* list = dynamic_cast<CDefinitionList*>(GetParent());
        // A name can only be repaired inside a definition list, using the upper-case name set that
        // its CheckValidity fills. The name is forced, so it always gets a number after the base
        // made from "Component".
        if (list != nullptr && BeginRepair(mode)) {
            CString unique;
            list->MakeUniqueNameBySet(unique, CString("Component"), true);
            RecordChange(true);
            m_name = unique;
        } else {
            result = std::max(result, static_cast<int>(kValidityRepairable));
        }
    }
    if (!m_insertionPoint.IsValid()) {
        AppendValidityMessage("%s has an invalid insertion point", GetEntityLabel(this));
        result = kValidityBroken;
    }
    // The index advances only past entries that are kept, because EraseAt shifts the next entry
    // into place i.
    for (std::size_t i = 0; i < m_instances.size();) {
        // Goes through CEntity so that an entry of another dynamic type is caught.
        if (dynamic_cast<CComponentInstance*>(static_cast<CEntity*>(m_instances[i])) != nullptr) {
            ++i;
            continue;
        }
        AppendValidityMessage("%s lists an entry that is no instance", GetEntityLabel(this));
        if (BeginRepair(mode)) {
            m_instances.EraseAt(i);
        } else {
            result = std::max(result, static_cast<int>(kValidityRepairable));
            ++i;
        }
    }
    // Runs before the behaviour's own check below, so a behaviour replaced here is then checked
    // fresh.
    result = std::max(result, CheckBehaviorClass(mode));
    if (m_thumbnail != nullptr && !kThumbnailClass.IsKindOf(m_thumbnail)) {
        AppendValidityMessage("%s holds a thumbnail of another class", GetEntityLabel(this));
        result = kValidityBroken;
    }
    if (kComponentBehaviorClass.IsKindOf(m_behavior)) {
        const int own = m_behavior->CheckValidity(mode, results);
        if (own != kValiditySound) {
            AppendValidityMessage("%s holds a damaged behaviour", GetEntityLabel(this));
            result = std::max(result, own);
        }
    }
    return SetCheckResult(result, results);
}

int CComponentDefinition::CheckBehaviorClass(int mode)
{
    if (kComponentBehaviorClass.IsKindOf(m_behavior)) {
        return kValiditySound;
    }
    AppendValidityMessage("%s holds a behaviour of another class", GetEntityLabel(this));
    // When the class is unavailable, no replacement can be made, so even repair mode reports the
    // definition as repairable.
    if (kComponentBehaviorClass.Get() == nullptr || !BeginRepair(mode)) {
        return kValidityRepairable;
    }
    RecordChange(true);
    // Nothing else refers to an object of another class in the behaviour's place.
    delete m_behavior;
    m_behavior = static_cast<CEntity*>(CreateNamedObject(kComponentBehaviorClass));
    m_behavior->SetParent(this);
    return kValiditySound;
}

int CComponentDefinition::GetTypeId() const
{
    return kTypeComponentDefinition;
}

void CComponentDefinition::OnTransformChanged()
{
    // Every listed instance is told, whatever its parent.
    for (CComponentInstance* instance : m_instances) {
        instance->OnTransformChanged();
    }
}

void CComponentDefinition::InvalidateBounds()
{
    // Every change to the entities ends here (removals, moves, the commit of an
    // operation that touched them), also while the bounds are already stale.
    DropPerimeterFinder();
    // The flag is cleared before the holders are told, which also ends the walk when
    // definitions hold each other.
    if (!AreBoundsValid()) {
        return;
    }
    CComponent::InvalidateBounds();
    // A holder that leads back to this definition through nesting finds its bounds already stale
    // and stops.
    InvalidateHolderBounds();
}

void CComponentDefinition::InvalidateHolderBounds() const
{
    // Instances without a parent component are skipped.
    for (const CComponentInstance* instance : m_instances) {
        if (CComponent* holder = instance->GetParentComponent()) {
            holder->InvalidateBounds();
        }
    }
}

void CComponentDefinition::AddEntityBounds(const CDrawingElement* entity) const
{
    const CTransformation& axes = GetComponentTransform();
    // The second cache is kept in the definition's own axes; when those axes are the identity,
    // both caches take the same box.
    if (axes.IsIdentity()) {
        // The same box both ways: the extents are gathered once.
        CBoundingBox3d own;
        entity->GetExtents(own);
        GetBoundsCache().Add(own);
        GetSecondBoundsCache().Add(own);
        return;
    }
    // The base call fills the first cache; the second one receives the extents carried through the
    // inverse of the axes.
    CComponent::AddEntityBounds(entity);
    CTransformation toAxes;
    // When the axes cannot be inverted, the second cache simply does not include this entity.
    if (axes.GetInverse(toAxes)) {
        entity->AccumulateExtents(toAxes, GetSecondBoundsCache());
    }
}

void CComponentDefinition::AddPointToBounds(const CPoint3d& point)
{
    // Definitions cannot place themselves; the count only guards a broken model.
    static thread_local int depth = 0;
    if (depth >= kMaxNestingDepth) {
        return;
    }
    CComponent::AddPointToBounds(point);
    ++depth;
    for (const CComponentInstance* instance : m_instances) {
        if (CComponent* holder = instance->GetParentComponent()) {
            // Carried into the holder's space: a point at (1,0,0) under an instance translated by
            // (10,0,0) grows the holder's bounds at (11,0,0).
            holder->AddPointToBounds(instance->GetTransform() * point);
        }
    }
    --depth;
}

void CComponentDefinition::Add(CEntity* entity)
{
    CComponent::Add(entity);
    // The new entity can change the outline, so the cached perimeter goes.
    DropPerimeterFinder();
    InvalidateHolderBounds();
}

CPerimeterFinder* CComponentDefinition::GetPerimeterFinder() const
{
    // Built lazily and only stored once Find returns, so an exception leaves no half-built cache
    // behind.
    if (m_perimeter == nullptr) {
        const CUndoSuspender suspender;
        auto perimeter = std::make_unique<CPerimeterFinder>();
        // NewIterator is not const, hence the cast; the iterator is owned and freed here.
        const std::unique_ptr<IEntityIterator> entities(const_cast<CComponentDefinition*>(this)->NewIterator());
        // The outline is found in the definition's own axes, the same ones the second bounds use.
        perimeter->Find(entities.get(), GetComponentTransform());
        m_perimeter = std::move(perimeter);
    }
    return m_perimeter.get();
}

void CComponentDefinition::DropPerimeterFinder()
{
    if (m_perimeter == nullptr) {
        return;
    }
    // Instances are told only when a perimeter existed, so repeated drops notify once.
    m_perimeter.reset();
    OnTransformChanged();
}

void CComponentDefinition::AddInstance(CComponentInstance* instance)
{
    // A null instance is ignored and records nothing.
    if (instance == nullptr) {
        return;
    }
    RecordChange(true);
    m_instances.push_back(instance);
    instance->SetDefinitionField(this);
}

void CComponentDefinition::RemoveInstance(CComponentInstance* instance)
{
    RecordChange(true);
    // An instance that is not listed keeps whatever definition it names, but the change is still
    // recorded.
    if (m_instances.EraseFirst(instance)) {
        instance->SetDefinitionField(nullptr);
    }
}

bool CComponentDefinition::HasInstance(const CComponentInstance* instance) const
{
    // A linear search that compares pointers only.
    return std::find(m_instances.begin(), m_instances.end(), instance) != m_instances.end();
}

CComponentInstance* CComponentDefinition::GetInstance(int index) const
{
    // Covers negative indices and those at or past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= m_instances.size()) {
        return nullptr;
    }
    return m_instances[static_cast<std::size_t>(index)];
}

void CComponentDefinition::SetName(const CString& name)
{
    // An unchanged name records nothing and posts nothing.
    if (name == m_name) {
        return;
    }
    RecordChange(true);
    m_name = name;
    GetNotificationCenter().Post(kComponentPropertiesNotification, this);
}

void CComponentDefinition::NewGuid()
{
    // Recorded first, so the previous identity can be restored.
    RecordChange(true);
    CreateGuid(m_guid);
}

void CComponentDefinition::SetFlag(bool flag)
{
    if (flag != m_flag) {
        RecordChange(true);
        m_flag = flag;
    }
}

void CComponentDefinition::SetInsertionPoint(const CPoint3d& point, bool applyBehaviour)
{
    CPoint3d stored = point;
    // A glued component stands on its base plane: its point stays in it.
    const auto* behavior = dynamic_cast<const CComponentBehavior*>(m_behavior);
    // Only a behaviour that really is a CComponentBehavior can flatten the point; a null one or
    // one of another class leaves z as given.
    if (applyBehaviour && behavior != nullptr && behavior->IsGlued()) {
        stored.z = 0.0;
    }
    // A point within 0.001 of the stored one on every axis is neither stored nor recorded.
    if (DiffersFrom(stored, m_insertionPoint)) {
        RecordChange(true);
        m_insertionPoint = stored;
    }
}

void CComponentDefinition::ResetInsertionPoint()
{
    // With applyBehaviour false, the reset goes to the origin whatever the behaviour is; a point
    // already within tolerance of it stays as it is.
    SetInsertionPoint(CPoint3d(), false);
}

void CComponentDefinition::SetDefinitionType(std::int32_t type)
{
    // An unchanged type records nothing and posts nothing.
    if (type == m_type) {
        return;
    }
    RecordChange(true);
    m_type = type;
    GetNotificationCenter().Post(kComponentTypeChangeNotification, this);
}

bool CComponentDefinition::CanContain(const CComponent* component) const
{
    if (component == nullptr || component == this) {
        return false;
    }
    // Contained holds the component together with every definition nested in it, and holders holds
    // this definition together with every component that places it; any overlap would close a
    // cycle. Example: if A places B, then B.CanContain(A) finds B in both sets and returns false.
    CEntitySet contained;
    // CollectDefinitions is not const, hence the cast; the component is only read.
    const_cast<CComponent*>(component)->CollectDefinitions(contained, true);
    contained.Add(const_cast<CComponent*>(component));
    CEntitySet holders;
    CollectHolders(holders, true);
    holders.Add(const_cast<CComponentDefinition*>(this));
    for (CEntity* entity : contained) {
        if (holders.Contains(entity)) {
            return false;
        }
    }
    return true;
}

bool CComponentDefinition::CanPlaceIn(const CComponent* component) const
{
    const auto* definition = dynamic_cast<const CComponentDefinition*>(component);
    if (definition == nullptr) {
        // Any ordinary component may hold an instance unless it is this one.
        return component != nullptr && component != this;
    }
    // Placing this definition inside another definition is the same question asked the other way
    // round.
    return definition->CanContain(this);
}

void CComponentDefinition::CollectHolders(CEntitySet& holders, bool recursive) const
{
    // A worklist instead of recursion: holder chains may be long.
    std::vector<const CComponentDefinition*> pending{this};
    while (!pending.empty()) {
        const CComponentDefinition* definition = pending.back();
        pending.pop_back();
        for (const CComponentInstance* instance : definition->m_instances) {
            CComponent* holder = instance->GetParentComponent();
            if (holder == nullptr || !holders.Add(holder)) {
                continue;
            }
            const auto* holdingDefinition = dynamic_cast<const CComponentDefinition*>(holder);
            // Without recursive, only the direct holders of this definition's own instances are
            // collected.
            if (recursive && holdingDefinition != nullptr) {
                pending.push_back(holdingDefinition);
            }
        }
    }
}

bool CComponentDefinition::IsPlacedIn(const CComponent* component, bool recursive) const
{
    CEntitySet holders;
    CollectHolders(holders, recursive);
    // Builds the whole set on every call.
    return holders.Contains(const_cast<CComponent*>(component));
}

CComponentDefinition* ReadComponentDefinitionObject(CArchive& ar)
{
    return static_cast<CComponentDefinition*>(ar.ReadObject(RUNTIME_CLASS(CComponentDefinition)));
}

bool CComponentDefinition::Accept(IEntityVisitor* visitor)
{
    // A null visitor counts as a successful walk.
    if (visitor == nullptr) {
        return true;
    }
    const CColor color = GetMaterialColor();
    // A colour equal to the default CColor counts as no colour, and nothing is pushed.
    const bool pushed = color != CColor();
    if (pushed) {
        visitor->PushColor(color);
    }
    bool result = true;
    // When the visitor declines, the contents are skipped and the result stays true.
    if (visitor->BeginComponent(GetName(), GetEffectiveLayer())) {
        for (CDrawingElement* element : GetEntityList()) {
            // The results of the individual elements are ignored; only EndComponent decides the
            // outcome.
            element->Accept(visitor);
        }
        result = visitor->EndComponent();
    }
    // Popped only when a colour was pushed, so the visitor's colour stack stays balanced.
    if (pushed) {
        visitor->PopColor();
    }
    return result;
}
