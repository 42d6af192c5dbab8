/*
 * Pins a point to model geometry and keeps it there as the model changes. The point can be free,
 * or it can be a vertex, a construction point, a fraction along an edge, a parameter on a
 * construction line, fractions of a face or image box, an arc centre, a section-plane projection,
 * or the crossing of two lines, each reached through entity pointers and instance paths. Read and
 * Write store it, bringing older records up to the current layout. Evaluate recomputes the point
 * and caches it in m_position, which serves as the fallback whenever the entities cannot yield a
 * position. The change handlers rebind, refit or detach to a free point, removing the owner's back
 * references before the attachments change and adding them again afterwards.
 */
#include "document/modelpointref.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "annotations/constructionline.h"
#include "annotations/constructionpoint.h"
#include "annotations/sectionplane.h"
#include "document/componentinstance.h"
#include "document/material.h"
#include "document/tarnwickmodel.h"
#include "document/texture.h"
#include "document/versionmap.h"
#include "foundation/boundedline3d.h"
#include "foundation/line3d.h"
#include "foundation/plane3d.h"
#include "model/arccurve.h"
#include "model/backreferencemap.h"
#include "model/edge.h"
#include "model/entitycontainer.h"
#include "model/entityset.h"
#include "document/image.h"
#include "foundation/boundingbox2d.h"
#include "foundation/geometryarchive.h"
#include "foundation/transformation.h"
#include "foundation/unitvector3d.h"
#include "model/drawingelement.h"
#include "model/edgeuse.h"
#include "model/entitylist.h"
#include "model/face.h"
#include "model/loop.h"
#include "model/loopprocedures.h"
#include "model/vertex.h"
#include "platform/archive.h"

namespace {

// Gathers the 2D box of a loop's vertices carried into the face frame.
class CFrameBoxProc : public IVertexProcedure
{
public:
    // toFrame is the inverse of the face frame, so each vertex is expressed in frame coordinates
    // and its z is dropped.
    explicit CFrameBoxProc(const CTransformation& toFrame) : m_toFrame(toFrame) {}

    bool Apply(CVertex* vertex) override
    {
        const CPoint3d p = m_toFrame * vertex->GetPosition();
        m_box.Add(CPoint2d(p.x, p.y));
        return true;
    }
    [[nodiscard]] const CBoundingBox2d& GetBox() const { return m_box; }

private:
    CTransformation m_toFrame;
    CBoundingBox2d m_box;
};

// Tells where value lies between low and high: value 3 with low 2 and high 6 gives 0.25. A zero or
// negative span gives 0 instead of dividing by zero.
double Fraction(double value, double low, double high)
{
    const double size = high - low;
    return size > 0.0 ? (value - low) / size : 0.0;
}

}  // namespace

// A free point holds no entity or path, and its parameters and cached position are the point
// itself.
CModelPointRef::CModelPointRef(const CPoint3d& point)
    : m_kind(kFreePoint), m_parameters(point), m_position(point)
{
}

// m_position is left untouched here, so it keeps the old place until Evaluate runs.
void CModelPointRef::Set(std::int32_t kind, const CPoint3d& parameters, CEntity* first,
                         const CInstancePath& firstPath, CEntity* second, const CInstancePath& secondPath)
{
    m_kind = kind;
    m_parameters = parameters;
    m_first = first;
    m_firstPath = firstPath;
    m_second = second;
    m_secondPath = secondPath;
}

void CModelPointRef::Read(CArchive& ar)
{
    // The record holds, in order: kind, version, parameters, the first entity, the second entity
    // from version 1, the first path, and the second path from version 4.
    std::int32_t version = 0;
    ar >> m_kind >> version;
    ar >> m_parameters;
    m_first = static_cast<CEntity*>(ar.ReadNamedObject(RUNTIME_CLASS(CEntity)));
    // Records before version 1 hold no second entity, so none is read and the pointer is null.
    m_second = version >= 1 ? static_cast<CEntity*>(ar.ReadNamedObject(RUNTIME_CLASS(CDrawingElement))) : nullptr;
    // Both paths are cleared so that ReadPath appends to empty paths rather than to a previous
    // reference.
    m_firstPath.Clear();
    m_secondPath.Clear();
    ReadPath(ar, m_firstPath);
    if (version >= 4) {
        ReadPath(ar, m_secondPath);
    }
    // Conversion runs only after both paths and the entity are read, because it may pop a path
    // step or measure the face.
    ConvertOldReferences(version);
}

void CModelPointRef::ReadPath(CArchive& ar, CInstancePath& path)
{
    // Null entries are skipped, so the path can come out shorter than the stored count.
    const std::int32_t count = ReadReferenceCount(ar);
    for (std::int32_t i = 0; i < count; ++i) {
        if (auto* instance = static_cast<CComponentInstance*>(ar.ReadNamedObject(RUNTIME_CLASS(CComponentInstance)))) {
            path.Push(instance);
        }
    }
}

void CModelPointRef::ConvertOldReferences(std::int32_t version)
{
    // Image points once named the image's own placement as the last step of the path.
    if (version < 2 && m_kind == kImagePoint && dynamic_cast<CImage*>(m_first) != nullptr) {
        m_firstPath.Pop();
    }
    // Face points once stored frame coordinates instead of fractions of the face box.
    if (version < 3 && m_kind == kFacePoint) {
        if (const auto* face = dynamic_cast<const CFace*>(m_first)) {
            // Old frame coordinates become box fractions: a box spanning x 0 to 4 turns a stored x
            // of 1 into 0.25. If no frame can be built, the parameters become the origin.
            m_parameters = GetFaceFractions(face, m_parameters);
        }
    }
}

// The frame has its origin at the start of the outer loop's first edge use, x along that edge use,
// z along the face normal and y = z × x. The box is the 2D extent of the outer loop's vertices in
// that frame. It fails on a missing loop, use or vertex, a frame with no inverse, or an empty box.
bool CModelPointRef::GetFaceFrame(const CFace* face, CTransformation& frame, CBoundingBox2d& box)
{
    const CLoop* outer = face != nullptr ? face->GetOuterLoop() : nullptr;
    const CEdgeUse* use = outer != nullptr ? outer->GetFirstEdgeUse() : nullptr;
    if (use == nullptr || use->GetStartVertex() == nullptr || use->GetEndVertex() == nullptr) {
        return false;
    }
    const CPoint3d start = use->GetStartVertex()->GetPosition();
    const CUnitVector3d x(start, use->GetEndVertex()->GetPosition());
    const CUnitVector3d z = face->GetNormal();
    const CVector3d xAxis(x.x, x.y, x.z);
    const CVector3d zAxis(z.x, z.y, z.z);
    frame = CTransformation(xAxis, zAxis.CrossProduct(xAxis), zAxis, start);
    CTransformation toFrame;
    if (!frame.GetInverse(toFrame)) {
        return false;
    }
    CFrameBoxProc boxProc(toFrame);
    outer->ForEachVertex(boxProc);
    box = boxProc.GetBox();
    // An empty box counts as failure, so no caller scales by an extent that does not exist.
    return !box.IsEmpty();
}

// Only x and y of framePoint are used, and the result's z is always 0. When the frame fails, the
// fractions are the origin.
CPoint3d CModelPointRef::GetFaceFractions(const CFace* face, const CPoint3d& framePoint)
{
    CTransformation frame;
    CBoundingBox2d box;
    if (!GetFaceFrame(face, frame, box)) {
        return CPoint3d(0, 0, 0);
    }
    return CPoint3d(Fraction(framePoint.x, box.xmin, box.xmax), Fraction(framePoint.y, box.ymin, box.ymax), 0.0);
}

void CModelPointRef::Write(CArchive& ar)
{
    // A pending detach is saved as a free point at the cached position, with null entities and
    // empty paths. The flag is cleared after this one write, so later writes save the attachment
    // again.
    if (m_detachPending) {
        ar << static_cast<std::int32_t>(kFreePoint) << kRecordVersion << m_position;
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        // The two zero counts stand for empty first and second paths, keeping the layout that Read
        // expects.
        ar << static_cast<std::int32_t>(0) << static_cast<std::int32_t>(0);
        m_detachPending = false;
        return;
    }
    // Every write uses the current kRecordVersion, so files saved here need no conversion when
    // read.
    ar << m_kind << kRecordVersion << m_parameters;
    WriteObjectInSaveFormat(ar, m_first);
    WriteObjectInSaveFormat(ar, m_second);
    WritePath(ar, m_firstPath);
    WritePath(ar, m_secondPath);
}

void CModelPointRef::WritePath(CArchive& ar, const CInstancePath& path)
{
    // The step count precedes the steps, which is how ReadPath reads them back.
    ar << static_cast<std::int32_t>(path.GetCount());
    for (CEntity* entity : path.GetEntities()) {
        WriteObjectInSaveFormat(ar, entity);
    }
}

// Path steps from index firstMapped onward are swapped for their copies when copyOf finds one,
// earlier steps are kept, and the entity itself is always looked up. With path [A,B,C] and
// firstMapped 2, only C is looked up. Returns whether any step or the entity changed.
bool CModelPointRef::MapAttachment(CEntity*& entity, CInstancePath& path, int firstMapped, const CopyLookup& copyOf)
{
    bool changed = false;
    CInstancePath mapped;
    for (int i = 0; i < path.GetCount(); ++i) {
        CEntity* step = path.GetAt(i);
        CEntity* copy = i >= firstMapped ? copyOf(step) : nullptr;
        mapped.Push(copy != nullptr ? copy : step);
        changed = changed || copy != nullptr;
    }
    if (CEntity* copy = entity != nullptr ? copyOf(entity) : nullptr) {
        entity = copy;
        changed = true;
    }
    path = mapped;
    return changed;
}

// For each attachment whose path holds the instance, only the steps after it and the entity are
// mapped. An instance at index 1 maps from index 2.
bool CModelPointRef::MapBelowInstance(const CEntity* instance, const CopyLookup& copyOf)
{
    bool changed = false;
    for (auto [entity, path] : {std::pair{&m_first, &m_firstPath}, std::pair{&m_second, &m_secondPath}}) {
        const auto& steps = path->GetEntities();
        const auto found = std::find(steps.begin(), steps.end(), instance);
        if (instance != nullptr && found != steps.end()) {
            const int below = static_cast<int>(found - steps.begin()) + 1;
            changed = MapAttachment(*entity, *path, below, copyOf) || changed;
        }
    }
    return changed;
}

// Drops the front step from each path that starts with the instance, then maps every remaining
// step and the entity. It reports a change even when copyOf finds no copies.
bool CModelPointRef::OnInstanceRemoved(const CEntity* instance, const CopyLookup& copyOf)
{
    bool changed = false;
    for (auto [entity, path] : {std::pair{&m_first, &m_firstPath}, std::pair{&m_second, &m_secondPath}}) {
        if (instance == nullptr || path->Front() != instance) {
            continue;
        }
        CInstancePath rest;
        for (int i = 1; i < path->GetCount(); ++i) {
            rest.Push(path->GetAt(i));
        }
        *path = rest;
        MapAttachment(*entity, *path, 0, copyOf);
        changed = true;
    }
    return changed;
}

namespace {

CTransformation PathTransform(const CInstancePath& path)
{
    CTransformation transform;
    path.GetTransform(transform);
    return transform;
}

// The line an intersection point takes from an entity: an edge's or a construction
// line's, carried through the entity's path.
bool GetEntityLine(const CEntity* entity, const CInstancePath& path, CLine3d& out)
{
    // The first line of code is the only comment for the function's header; the edge's line runs
    // through its two vertex positions.
    if (const auto* edge = dynamic_cast<const CEdge*>(entity)) {
        if (edge->GetStartVertex() == nullptr || edge->GetEndVertex() == nullptr) {
            return false;
        }
        out = CLine3d(edge->GetStartVertex()->GetPosition(), edge->GetEndVertex()->GetPosition());
    } else if (const auto* line = dynamic_cast<const CConstructionLine*>(entity)) {
        out = line->GetLine().line;
    } else {
        return false;
    }
    // Both lines of an intersection are carried into model space, so they can be intersected even
    // when they sit under different instances.
    out.Transform(PathTransform(path));
    return true;
}

bool IsReferrerOf(const CBackReferenceMap& map, const CEntity* entity, const CEntity* owner)
{
    // A null iterator is treated as an entity with no referrers.
    const std::unique_ptr<IEntityIterator> referrers(map.NewIterator(entity));
    CEntity* referrer = nullptr;
    while (referrers != nullptr && referrers->Next(referrer)) {
        if (referrer == owner) {
            return true;
        }
    }
    return false;
}

// The image's face size: its texture's width and height.
bool GetImageSize(const CImage* image, double& width, double& height)
{
    // Any missing link from image to face to material to texture makes the size unknown.
    const CFace* face = image != nullptr ? image->GetFace() : nullptr;
    const CMaterial* material = face != nullptr ? face->GetMaterial() : nullptr;
    const CTexture* texture = material != nullptr ? material->GetTexture() : nullptr;
    if (texture == nullptr) {
        return false;
    }
    width = texture->GetWidth();
    height = texture->GetHeight();
    return true;
}

}  // namespace

// Yields the point in the first entity's local space, before the first path is applied. When the
// entity is missing, has the wrong type, or the kind is not handled here (as with intersections),
// known is false and the cached position is returned in local space.
CPoint3d CModelPointRef::EvaluateLocal(bool& known) const
{
    known = true;
    const CPoint3d& p = m_parameters;
    switch (m_kind) {
    case kFreePoint: return p;
    case kVertex:
        if (const auto* vertex = dynamic_cast<const CVertex*>(m_first)) {
            return vertex->GetPosition();
        }
        break;
    case kConstructionPoint:
        if (const auto* point = dynamic_cast<const CConstructionPoint*>(m_first)) {
            return point->GetPoint();
        }
        break;
    case kEdgeMidpoint:
    case kEdgePoint: {
        // A midpoint is fixed at 0.5, while an edge point uses p.x: 0.25 on an edge from (0,0,0)
        // to (8,0,0) gives (2,0,0).
        const double t = m_kind == kEdgeMidpoint ? 0.5 : p.x;
        if (CPoint3d along; GetEdgePoint(dynamic_cast<const CEdge*>(m_first), t, along)) {
            return along;
        }
        break;
    }
    case kConstructionLinePoint:
        if (const auto* line = dynamic_cast<const CConstructionLine*>(m_first)) {
            // p.x is taken as the line's parameter rather than as a box fraction.
            return line->GetLine().line.GetPoint(p.x);
        }
        break;
    case kFacePoint:
        if (CPoint3d onFace; GetFacePoint(dynamic_cast<const CFace*>(m_first), p, onFace)) {
            return onFace;
        }
        break;
    case kImagePoint: {
        double width = 0.0;
        double height = 0.0;
        const auto* image = dynamic_cast<const CImage*>(m_first);
        if (GetImageSize(image, width, height)) {
            // Fractions are scaled by the texture size and then placed by the image transform:
            // (0.5, 0.5) on a 200 by 100 texture gives (100, 50, 0) before the transform.
            return image->GetTransform() * CPoint3d(p.x * width, p.y * height, 0.0);
        }
        break;
    }
    case kArcCentre:
        if (const auto* arc = dynamic_cast<const CArcCurve*>(m_first)) {
            return arc->GetArc().centre;
        }
        break;
    case kSectionPlanePoint:
        if (const auto* section = dynamic_cast<const CSectionPlane*>(m_first)) {
            CPoint3d projected;
            // The stored parameters are a point that is projected onto the current section plane
            // each time the point is evaluated.
            section->GetPlane().ProjectPoint(p, projected);
            return projected;
        }
        break;
    default: break;
    }
    known = false;
    return GetLocalPosition();
}

// t is not clamped, so values outside 0 to 1 give points beyond the edge's ends.
bool CModelPointRef::GetEdgePoint(const CEdge* edge, double t, CPoint3d& out)
{
    if (edge == nullptr || edge->GetStartVertex() == nullptr || edge->GetEndVertex() == nullptr) {
        return false;
    }
    const CPoint3d start = edge->GetStartVertex()->GetPosition();
    out = start + (edge->GetEndVertex()->GetPosition() - start) * t;
    return true;
}

// Projects the point onto the edge direction as a fraction of its length. An edge from (0,0,0) to
// (4,0,0) and the point (1,3,0) give 4/16 = 0.25. A zero-length edge gives 0.
double CModelPointRef::GetEdgeFraction(const CEdge* edge, const CPoint3d& point)
{
    if (edge == nullptr || edge->GetStartVertex() == nullptr || edge->GetEndVertex() == nullptr) {
        return 0.0;
    }
    const CPoint3d start = edge->GetStartVertex()->GetPosition();
    const CVector3d along = edge->GetEndVertex()->GetPosition() - start;
    const double squared = along.GetLengthSquared();
    return squared > 0.0 ? DotProduct(point - start, along) / squared : 0.0;
}

// The reverse of GetFaceFractions: fractions of 0 and 1 land on the sides of the box.
bool CModelPointRef::GetFacePoint(const CFace* face, const CPoint3d& fractions, CPoint3d& out)
{
    CTransformation frame;
    CBoundingBox2d box;
    if (!GetFaceFrame(face, frame, box)) {
        return false;
    }
    const CPoint3d& f = fractions;
    out = frame * CPoint3d(box.xmin + f.x * (box.xmax - box.xmin), box.ymin + f.y * (box.ymax - box.ymin), 0.0);
    return true;
}

CPoint3d CModelPointRef::Evaluate()
{
    // If either line is missing or the lines do not meet, the last cached position stands.
    if (m_kind == kIntersection) {
        CLine3d first;
        CLine3d second;
        CPoint3d point;
        if (GetEntityLine(m_first, m_firstPath, first) && GetEntityLine(m_second, m_secondPath, second) &&
            first.IntersectLine(second, point)) {
            m_position = point;
        }
        return m_position;
    }
    bool known = false;
    const CPoint3d local = EvaluateLocal(known);
    if (known) {
        // m_position changes only when the local point is known, so a lost entity leaves the last
        // good position in place.
        m_position = m_firstPath.IsEmpty() ? local : PathTransform(m_firstPath) * local;
    }
    return m_position;
}

// Carries the cached position back through the inverse of the first path. With an empty path, or a
// transform that has no inverse, the position is returned unchanged.
CPoint3d CModelPointRef::GetLocalPosition() const
{
    CTransformation inverse;
    if (m_firstPath.IsEmpty() || !PathTransform(m_firstPath).GetInverse(inverse)) {
        return m_position;
    }
    return inverse * m_position;
}

bool CModelPointRef::HasPlane() const
{
    // This checks the kind only, so GetPlane can still fail when the entity is missing or has the
    // wrong type.
    return m_kind == kFacePoint || m_kind == kImagePoint || m_kind == kArcCentre;
}

bool CModelPointRef::GetLocalPlane(CPlane3d& out) const
{
    if (m_kind == kFacePoint) {
        if (const auto* face = dynamic_cast<const CFace*>(m_first)) {
            out = face->GetPlane();
            return true;
        }
    } else if (m_kind == kImagePoint) {
        if (const auto* image = dynamic_cast<const CImage*>(m_first)) {
            // The image's plane is its local z = 0 plane, carried by the image transform.
            out = image->GetTransform() * CPlane3d(CPoint3d(0, 0, 0), CVector3d(0, 0, 1));
            return true;
        }
    } else if (m_kind == kArcCentre) {
        if (const auto* arc = dynamic_cast<const CArcCurve*>(m_first)) {
            out = arc->GetPlane();
            return true;
        }
    }
    return false;
}

bool CModelPointRef::GetPlane(CPlane3d& out) const
{
    if (!GetLocalPlane(out)) {
        return false;
    }
    if (!m_firstPath.IsEmpty()) {
        // The plane is carried into model space the same way Evaluate carries the point.
        out = PathTransform(m_firstPath) * out;
    }
    return true;
}

CDrawingElement* CModelPointRef::GetDrawingElement() const
{
    return dynamic_cast<CDrawingElement*>(m_first);
}

void CModelPointRef::Transform(const CTransformation& transform)
{
    // Attached kinds ignore the transform, since their position comes from their entities.
    if (m_kind == kFreePoint) {
        m_parameters = transform * m_parameters;
        m_position = m_parameters;
    }
}

bool CModelPointRef::IsContainedIn(const CEntitySet& set) const
{
    for (auto [entity, path] : {std::pair{m_first, &m_firstPath}, std::pair{m_second, &m_secondPath}}) {
        // For each attachment, the set must hold the path's front step, or the entity itself when
        // the path is empty. Null entities with empty paths pass.
        const CEntity* named = path->IsEmpty() ? entity : path->Front();
        if (named != nullptr && !set.Contains(named)) {
            return false;
        }
    }
    return true;
}

bool CModelPointRef::RefersTo(const CEntity* entity) const
{
    return entity != nullptr && (entity == m_first || entity == m_second || m_firstPath.Contains(entity) ||
                                 m_secondPath.Contains(entity));
}

void CModelPointRef::AddReferences(CEntity* owner) const
{
    // Each entity and each path step gets the owner as a back reference, mirroring
    // RemoveReferences.
    ForEachReferenced([owner](CEntity* entity) { entity->AddBackReference(owner); });
}

void CModelPointRef::RemoveReferences(CEntity* owner) const
{
    ForEachReferenced([owner](CEntity* entity) { entity->RemoveBackReference(owner); });
}

void CModelPointRef::ForEachReferenced(const std::function<void(CEntity*)>& visit) const
{
    for (CEntity* entity : {m_first, m_second}) {
        if (entity != nullptr) {
            visit(entity);
        }
    }
    for (const CInstancePath* path : {&m_firstPath, &m_secondPath}) {
        for (CEntity* instance : path->GetEntities()) {
            visit(instance);
        }
    }
}

// The point becomes free at the cached position, so callers wanting the current place call
// Evaluate first. References are removed before the pointers are cleared, because RemoveReferences
// walks them.
void CModelPointRef::Detach(CEntity* owner)
{
    if (owner != nullptr) {
        RemoveReferences(owner);
        owner->RecordChange(true);
    }
    m_kind = kFreePoint;
    m_parameters = m_position;
    m_first = nullptr;
    m_second = nullptr;
    m_firstPath.Clear();
    m_secondPath.Clear();
}

void CModelPointRef::AddEntitiesTo(CEntitySet& set) const
{
    ForEachReferenced([&set](CEntity* entity) { set.Add(entity); });
}

bool CModelPointRef::OnEntitiesRemoved(CEntity* owner, const CEntitySet& set)
{
    bool removed = false;
    // If any referenced entity or path step is in the set, the whole reference detaches.
    ForEachReferenced([&](CEntity* entity) { removed = removed || set.Contains(entity); });
    if (removed) {
        Detach(owner);
    }
    return removed;
}

bool CModelPointRef::OnInstanceRemoved(CEntity* owner, const CEntity* instance, const CopyLookup& copyOf)
{
    // Only a path whose front step is the instance is affected.
    if (instance == nullptr || (m_firstPath.Front() != instance && m_secondPath.Front() != instance)) {
        return false;
    }
    if (owner != nullptr) {
        owner->RecordChange(true);
        // Back references are dropped before the paths change and added afterwards, so they follow
        // the new steps and copies.
        RemoveReferences(owner);
    }
    OnInstanceRemoved(instance, copyOf);
    if (owner != nullptr) {
        AddReferences(owner);
    }
    return true;
}

void CModelPointRef::ReplaceEntity(CEntity* owner, CEntity* oldEntity, CEntity* replacement)
{
    // A null replacement detaches the point instead of rebinding it.
    if (replacement == nullptr) {
        Detach(owner);
        return;
    }
    if (owner != nullptr) {
        owner->RecordChange(true);
        RemoveReferences(owner);
    }
    // Only the entity pointers are swapped, and both are swapped when both match; path steps stay
    // as they are.
    for (CEntity** entity : {&m_first, &m_second}) {
        if (*entity == oldEntity) {
            *entity = replacement;
        }
    }
    if (owner != nullptr) {
        AddReferences(owner);
    }
}

bool CModelPointRef::OnReferenceChanged(CEntity* owner, int code, CEntity* changed, CEntity* argument)
{
    // Curve-changed notices and changes to entities this point does not name are ignored.
    if (code == kReferenceCurveChanged || !RefersTo(changed)) {
        return false;
    }
    switch (code) {
    case kReferenceErased:
        // A vertex or an instance still knows where it is; an edge or a face being erased
        // has let go of its vertices and loops, and the last position stands.
        Evaluate();
        Detach(owner);
        return true;
    // Merges rebind the point to the survivor, and every other code is handled as a possible face
    // change.
    case kReferenceMerged: MoveToSurvivor(owner, changed, argument); return true;
    default: return OnFaceChanged(owner, changed);
    }
}

void CModelPointRef::MoveToSurvivor(CEntity* owner, CEntity* merged, CEntity* survivor)
{
    // Vertices and edges tell before they change; a face tells once it has handed its
    // loops over, and its point's last position stands.
    if (m_kind != kFacePoint) {
        Evaluate();
    }
    ReplaceEntity(owner, merged, survivor);
    if (survivor == nullptr || m_first != survivor) {
        return;
    }
    // The survivor runs or spans differently: the fractions that placed the point on the
    // merged entity would put it elsewhere on the survivor.
    const CPoint3d local = GetLocalPosition();
    if (const auto* edge = dynamic_cast<const CEdge*>(survivor); edge != nullptr && m_kind == kEdgePoint) {
        m_parameters = CPoint3d(GetEdgeFraction(edge, local), 0.0, 0.0);
    } else if (const auto* face = dynamic_cast<const CFace*>(survivor); face != nullptr && m_kind == kFacePoint) {
        CTransformation frame;
        CBoundingBox2d box;
        if (GetFaceFrame(face, frame, box)) {
            // The inverse frame brings the local point into frame coordinates, and those become
            // fractions of the survivor's box.
            m_parameters = GetFaceFractions(face, frame.GetInverse() * local);
        }
    }
}

bool CModelPointRef::OnFaceChanged(CEntity* owner, const CEntity* changed)
{
    const auto* face = dynamic_cast<const CFace*>(m_first);
    // Applies only to a face point whose own face changed.
    if (m_kind != kFacePoint || face == nullptr || changed != m_first) {
        return false;
    }
    const CPoint3d local = GetLocalPosition();
    // A point no longer inside the changed face is freed at its last position.
    if (face->ClassifyPoint(local) != kFacePointInside) {
        Detach(owner);
        return true;
    }
    // The point hangs on the same entities: its references stay as they are. Dropped
    // and added again here they would be lost, since the face's list takes no new
    // referrer while it is being told.
    if (owner != nullptr) {
        owner->RecordChange(true);
    }
    CTransformation frame;
    CBoundingBox2d box;
    if (GetFaceFrame(face, frame, box)) {
        // Refitting the fractions to the new box keeps the point where it was, even though the
        // face outline changed.
        m_parameters = GetFaceFractions(face, frame.GetInverse() * local);
    }
    return true;
}

int CModelPointRef::CheckReferences(CEntity* owner, bool repair) const
{
    int missing = 0;
    // With no owner, or no current model map, nothing is checked and 0 is returned.
    CBackReferenceMap* map = GetCurrentModel() != nullptr ? GetCurrentModel()->FindEntitySet() : nullptr;
    if (owner == nullptr || map == nullptr) {
        return 0;
    }
    ForEachReferenced([&](CEntity* entity) {
        // An entity visited twice, such as an instance in both paths, is counted each time it
        // lacks the owner.
        if (!IsReferrerOf(*map, entity, owner)) {
            ++missing;
            if (repair) {
                entity->AddBackReference(owner);
            }
        }
    });
    return missing;
}
