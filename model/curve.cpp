/*
 * Gives a plain curve its record layout for each class version, its default answers to geometric
 * queries and its edge-count bookkeeping. The bookkeeping erases the curve when ReleaseEdge takes
 * the count to 0. It also stretches an open polyline when one end vertex moves. Length, normal and
 * stretch read the chain through GetEdges and GetVertices. StretchToEndpoint hands off to
 * StretchPolyline, which picks a plane with GetReferencePlane, computes new positions and writes
 * them back through MoveVertices. Field setters call RecordChange before they change a value.
 */
#include "model/curve.h"

#include <cmath>
#include <limits>

#include "document/versionmap.h"
#include "foundation/tolerance.h"
#include "foundation/transformation.h"
#include "foundation/unitvector3d.h"
#include "foundation/versioninfo.h"
#include "model/arccurve.h"
#include "model/edge.h"
#include "model/entityset.h"
#include "model/vertex.h"
#include "platform/archive.h"

// Schema 4 is the layout ReadRecord's case 4 reads and WriteRecord writes outside format 3000.
IMPLEMENT_SERIAL(CCurve, CEntity, VERSIONABLE_SCHEMA | 4)

CCurve::CCurve() = default;

CCurve::CCurve(const CCurve& other)
    : CEntity(other),
      m_firstEdge(other.m_firstEdge),
      m_lastEdge(other.m_lastEdge),
      m_edgeCount(other.m_edgeCount),
      m_flag(other.m_flag)
{
}

CCurve::~CCurve() = default;

// Record

void CCurve::Serialize(CArchive& ar)
{
    CEntity::Serialize(ar);
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

namespace {

std::int32_t ReadEdgeCount(CArchive& ar)
{
    std::int32_t count = 0;
    ar >> count;
    // A negative count ends the read with badIndex, so m_edgeCount is never negative after a load.
    if (count < 0) {
        AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    }
    return count;
}

// An end of the chain, which the curve names but does not hold: an edge first read here
// is the list's that takes it up later, and the read's end lets it go if none does.
CEdge* ReadChainEnd(CArchive& ar)
{
    // The map count taken before the read is handed to NoteHeldElsewhere along with the edge's
    // ownership.
    const UINT known = ar.GetMapCount();
    CEdge* edge = ReadEdge(ar);
    ar.NoteHeldElsewhere(known);
    return edge;
}

} // namespace

void CCurve::ReadRecord(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CCurve));
    // Version 1 and unknown versions read nothing past the entity part, so the fields keep the
    // values the constructor gave them.
    switch (version) {
    case 0:
        // The oldest records named the chain's ends, which the reader finds again.
        (void)ReadChainEnd(ar);
        (void)ReadChainEnd(ar);
        break;
    case 2:
        m_flag = ArchiveReadBool(ar);
        break;
    case 3:
        m_firstEdge = ReadChainEnd(ar);
        m_lastEdge = ReadChainEnd(ar);
        m_flag = ArchiveReadBool(ar);
        m_edgeCount = ReadEdgeCount(ar);
        break;
    case 4:
        m_flag = ArchiveReadBool(ar);
        m_edgeCount = ReadEdgeCount(ar);
        break;
    default:
        break;
    }
}

void CCurve::WriteRecord(CArchive& ar) const
{
    // Format 3000 puts both chain ends before flag and count, the order case 3 reads. Other
    // formats write flag then count, the order case 4 reads.
    if (GetSaveFormat() == kSaveFormat3000) {
        ar.WriteObject(m_firstEdge);
        ar.WriteObject(m_lastEdge);
    }
    ArchiveWriteBool(ar, m_flag);
    ar << m_edgeCount;
}

CCurve* ReadCurveObject(CArchive& ar)
{
    // ReadObject already refuses a class not derived from the one asked for.
    return static_cast<CCurve*>(ar.ReadObject(RUNTIME_CLASS(CCurve)));
}

void ReadCurveObject(CArchive& ar, CCurve*& curve)
{
    curve = ReadCurveObject(ar);
}

// Entity operations

bool CCurve::CollectDependents(CEntitySet& set)
{
    // If the entity part declines, none of the chain's edges are added.
    if (!CEntity::CollectDependents(set)) {
        return false;
    }
    std::vector<CEdge*> edges;
    GetEdges(edges);
    for (CEdge* edge : edges) {
        edge->CollectDependents(set);
    }
    return true;
}

void CCurve::Transform(const CTransformation& /*transform*/)
{
}

CEntity* CCurve::Clone() const
{
    return new CCurve(*this);
}

void CCurve::SwapData(CEntity& other)
{
    CEntity::SwapData(other);
    auto& curve = static_cast<CCurve&>(other);
    std::swap(m_firstEdge, curve.m_firstEdge);
    std::swap(m_lastEdge, curve.m_lastEdge);
    std::swap(m_edgeCount, curve.m_edgeCount);
    std::swap(m_flag, curve.m_flag);
}

int CCurve::GetTypeId() const
{
    return kTypeCurve;
}

// Queries a plain curve answers plainly

bool CCurve::IsClosed(bool geometric) const
{
    // Example: a start at (0,0,0) and an end at (0, kLengthTolerance, 0) count as closed, because
    // each axis is compared separately.
    if (!geometric) {
        return false;
    }
    const CVertex* start = GetStartVertex();
    const CVertex* end = GetEndVertex();
    if (start == nullptr || end == nullptr) {
        return false;
    }
    const CPoint3d& p = start->GetPosition();
    const CPoint3d& q = end->GetPosition();
    return std::fabs(p.x - q.x) <= kLengthTolerance && std::fabs(p.y - q.y) <= kLengthTolerance &&
           std::fabs(p.z - q.z) <= kLengthTolerance;
}

bool CCurve::GetQuadrantPoints(CPoint3d /*points*/[4]) const
{
    return false;
}

CEdge* CCurve::FindEdgeAtStoredStart(const std::vector<CEdge*>& /*edges*/) const
{
    return nullptr;
}

bool CCurve::IsInFacePlanes() const
{
    return false;
}

void CCurve::Update(bool /*keepSeamless*/, bool /*throughStart*/)
{
}

void CCurve::MoveBulge(const CPoint3d& /*target*/)
{
}

void CCurve::MoveRadius(const CPoint3d& /*directionPoint*/, const CPoint3d& /*target*/)
{
}

void CCurve::StretchToEndpoint(CVertex* vertex, const CPoint3d& positionP, const CPoint3d& positionQ)
{
    StretchPolyline(vertex, positionP, positionQ);
}

// A curve with no edges has length 0.
double CCurve::GetLength() const
{
    std::vector<CEdge*> edges;
    GetEdges(edges);
    double length = 0.0;
    for (const CEdge* edge : edges) {
        length += edge->GetLength();
    }
    return length;
}

bool CCurve::GetMidPoint(CPoint3d& /*point*/) const
{
    return false;
}

bool CCurve::IsPointOnArc(const CPoint3d& /*point*/) const
{
    return false;
}

bool CCurve::IsArc() const
{
    return false;
}

CPlane3d CCurve::GetPlane() const
{
    return CPlane3d();
}

CVector3d CCurve::GetNormal() const
{
    std::vector<CVertex*> vertices;
    GetVertices(vertices);
    std::vector<CPoint3d> positions;
    positions.reserve(vertices.size());
    for (const CVertex* vertex : vertices) {
        positions.push_back(vertex->GetPosition());
    }
    // The plane starts all zero, so a fit that sets nothing yields the zero normal.
    CPlane3d plane(0.0, 0.0, 0.0, 0.0);
    plane.FitToPoints(static_cast<int>(positions.size()), positions.data());
    return {plane.a, plane.b, plane.c};
}

CCurve* CCurve::NewEmptyCurve() const
{
    // Only the flag is copied; the new curve starts with no edge ends and a count of 0.
    auto* curve = new CCurve;
    curve->m_flag = m_flag;
    return curve;
}

// Fields

void CCurve::SetFlag(bool flag)
{
    if (flag != m_flag) {
        RecordChange(true);
        m_flag = flag;
    }
}

void CCurve::SetEdgeCount(std::int32_t count)
{
    // Unlike SetFlag, this records even when the count is unchanged.
    RecordChange(true);
    m_edgeCount = count;
}

void CCurve::AddEdgeCount()
{
    RecordChange(true);
    // The count stops at the int32 maximum instead of wrapping.
    if (m_edgeCount < std::numeric_limits<std::int32_t>::max()) {
        ++m_edgeCount;
    }
}

void CCurve::ReleaseEdge()
{
    RecordChange(true);
    // At 0 or below only the record is made. Example: a count of 1 becomes 0 and the curve erases
    // itself, and nothing of it is read after Erase.
    if (m_edgeCount <= 0) {
        return;
    }
    --m_edgeCount;
    if (m_edgeCount == 0) {
        Erase();
    }
}

// Free functions

CArcCurve* AsArcCurve(CCurve* curve)
{
    // The class test comes before the cast; a CArcCurve whose arc lacks valid axes is refused as
    // well.
    if (curve == nullptr || !curve->IsKindOf(RUNTIME_CLASS(CArcCurve))) {
        return nullptr;
    }
    auto* arcCurve = static_cast<CArcCurve*>(curve);
    return arcCurve->GetArc().HasValidAxes() ? arcCurve : nullptr;
}

bool IsValidArcCurve(const CCurve* curve)
{
    return AsArcCurve(const_cast<CCurve*>(curve)) != nullptr;
}

// Stretching an open curve after one end vertex moved

CPlane3d CCurve::GetReferencePlane(const std::vector<CPoint3d>& positions) const
{
    // An arc keeps its own plane. Points that fit no plane, such as a straight polyline's, fall
    // back to GetPlane, which is the XY plane for a plain curve.
    if (IsArc()) {
        return GetPlane();
    }
    CPlane3d fitted(0.0, 0.0, 0.0, 0.0);
    fitted.FitToPoints(static_cast<int>(positions.size()), positions.data());
    if (CVector3d(fitted.a, fitted.b, fitted.c).GetLengthSquared() <= kZeroLengthSquared) {
        return GetPlane();
    }
    return fitted;
}

void CCurve::MoveVertices(const std::vector<CVertex*>& vertices, const std::vector<CPoint3d>& positions)
{
    for (size_t i = 0; i < vertices.size() && i < positions.size(); ++i) {
        CVertex* vertex = vertices[i];
        const CPoint3d& old = vertex->GetPosition();
        // Exact equality skips vertices that do not move, so no change is recorded for them.
        if (old.x == positions[i].x && old.y == positions[i].y && old.z == positions[i].z) {
            continue;
        }
        vertex->RecordChange(true);
        vertex->SetPosition(positions[i]);
    }
}

// The moved end goes to P; every other vertex turns about the fixed end by the angle
// from Q to P in the reference plane and scales by |P - fixed| / |Q - fixed|, so a
// vertex at Q would land on P.
void CCurve::StretchPolyline(CVertex* vertex, const CPoint3d& positionP, const CPoint3d& positionQ)
{
    // A geometrically closed curve has no free end to follow.
    if (vertex == nullptr || IsClosed(true)) {
        return;
    }
    std::vector<CVertex*> vertices;
    if (GetVertices(vertices) < 2) {
        return;
    }
    std::vector<CPoint3d> positions;
    positions.reserve(vertices.size());
    for (const CVertex* v : vertices) {
        positions.push_back(v->GetPosition());
    }
    const CPlane3d reference = GetReferencePlane(positions);
    // Any vertex other than the first is treated as the last one.
    const bool movedIsStart = vertex == vertices.front();
    const size_t movedIndex = movedIsStart ? 0 : positions.size() - 1;
    const CPoint3d fixed = movedIsStart ? positions.back() : positions.front();

    const CVector3d toP = positionP - fixed;
    const CVector3d toQ = positionQ - fixed;
    const double lengthP = toP.GetLength();
    const double lengthQ = toQ.GetLength();
    // P or Q at the fixed end would make the ratio undefined or zero, so nothing moves.
    if (lengthP < kDivisionTolerance || lengthQ < kDivisionTolerance) {
        return;
    }
    const double ratio = lengthP / lengthQ;
    const CVector3d normal(reference.a, reference.b, reference.c);
    CTransformation turn;
    // With a degenerate normal, turn keeps its default-constructed value and only the scaling
    // applies.
    if (normal.GetLengthSquared() > kZeroLengthSquared) {
        const CUnitVector3d axis(normal);
        const CVector3d unitNormal(axis);
        const CVector3d inPlaneP = toP - unitNormal * DotProduct(unitNormal, toP);
        const CVector3d inPlaneQ = toQ - unitNormal * DotProduct(unitNormal, toQ);
        // The angle is the signed sine (normal dotted with Q×P) and the cosine (Q·P) passed to
        // atan2. Example: fixed at the origin, Q (1,0,0), P (0,2,0) and normal (0,0,1) give
        // atan2(2, 0), a quarter turn, with ratio 2.
        const double angle =
            std::atan2(DotProduct(unitNormal, inPlaneQ.CrossProduct(inPlaneP)), DotProduct(inPlaneQ, inPlaneP));
        turn = CTransformation::Rotation(fixed, axis, angle);
    }
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i == movedIndex) {
            positions[i] = positionP;
            continue;
        }
        // Each vertex is scaled about the fixed end and then turned, so the fixed end stays put.
        // In the example above, a vertex at (0.5,0,0) goes to (1,0,0) and then to (0,1,0).
        positions[i] = turn * (fixed + (positions[i] - fixed) * ratio);
    }
    MoveVertices(vertices, positions);
}
