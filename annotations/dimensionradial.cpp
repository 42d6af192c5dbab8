/*
 * Measures the radius or diameter of an arc as a radial dimension. The arc is read from an
 * attached edge's arc curve and kept as a copy in m_arc. RefreshArc updates that copy, and it
 * stands alone once the dimension detaches, which happens on erase, a change to a non-arc curve,
 * replacement by a non-edge, or removal of the edge. A leader angle and extent place the text
 * point. ComputeLayout derives the text point, the point on the arc and the point opposite it, and
 * drawing, picking, extents and text all start from that layout. The edge holds a back reference
 * to the dimension, added by OnModified and removed by OnErased around each change of m_edge.
 */
#include "annotations/dimensionradial.h"

#include <cmath>
#include <utility>

#include "annotations/dimensiondrawing.h"
#include "annotations/dimensionstyle.h"
#include "annotations/labelweight.h"
#include "annotations/sectionclipstack.h"
#include "document/twfont.h"
#include "drawapi/glenums.h"
#include "drawapi/gltextimagecache.h"
#include "document/entitymerger.h"
#include "drawapi/pickhelper.h"
#include "drawapi/tarnisview.h"
#include "foundation/geometryarchive.h"
#include "foundation/transformation.h"

#include "annotations/annotationcheck.h"
#include "document/versionmap.h"
#include "foundation/tolerance.h"
#include "model/arccurve.h"
#include "model/curve.h"
#include "model/edge.h"
#include "model/entityset.h"
#include "platform/archive.h"
#include "platform/resources.h"

// Schema version 2; ReadRecord passes version 2 or above to the arc's serializer.
IMPLEMENT_SERIAL(CDimensionRadial, CDimension, VERSIONABLE_SCHEMA | 2)

CDimensionRadial::CDimensionRadial() = default;

// The arc is copied as well: a copy of a free dimension has no edge to read it from,
// and undo restores a dimension from such a copy.
CDimensionRadial::CDimensionRadial(const CDimensionRadial& other)
    : CDimension(other),
      m_edge(other.m_edge),
      m_arc(other.m_arc),
      m_leaderAngle(other.m_leaderAngle),
      m_leaderExtent(other.m_leaderExtent),
      m_diameter(other.m_diameter)
{
}

CDimensionRadial::~CDimensionRadial() = default;

CEntity* CDimensionRadial::Clone() const
{
    return new CDimensionRadial(*this);
}

// The dynamic_cast throws std::bad_cast for another type. The edges' back references are removed
// before the swap and added after it, so each edge ends up naming the dimension that now holds it.
void CDimensionRadial::SwapData(CEntity& other)
{
    auto& dimension = dynamic_cast<CDimensionRadial&>(other);
    OnErased();
    dimension.OnErased();
    CDimension::SwapData(other);
    std::swap(m_edge, dimension.m_edge);
    std::swap(m_arc, dimension.m_arc);
    std::swap(m_leaderAngle, dimension.m_leaderAngle);
    std::swap(m_leaderExtent, dimension.m_leaderExtent);
    std::swap(m_diameter, dimension.m_diameter);
    OnModified();
    dimension.OnModified();
}

void CDimensionRadial::OnReferenceChanged(int code, CEntity* /*changed*/, CEntity* argument)
{
    // On erase the dimension detaches and keeps the arc it last read. A curve change to another
    // arc keeps the edge, and GetArc reads the new arc later; a null argument is ignored.
    if (code == kReferenceErased) {
        Detach();
    } else if (code == kReferenceCurveChanged && argument != nullptr) {
        if (AsArcCurve(dynamic_cast<CCurve*>(argument)) == nullptr) {
            Detach();
        }
    }
}

void CDimensionRadial::OnModified()
{
    if (m_edge != nullptr) {
        m_edge->AddBackReference(this);
    }
}

void CDimensionRadial::OnErased()
{
    if (m_edge != nullptr) {
        m_edge->RemoveBackReference(this);
    }
}

int CDimensionRadial::GetTypeId() const
{
    return kTypeDimensionRadial;
}

bool CDimensionRadial::RefersTo(const CEntity* entity) const
{
    // A null entity never matches, even on a detached dimension whose m_edge is null.
    return entity != nullptr && entity == m_edge;
}

bool CDimensionRadial::IsAssociated() const
{
    // An attached edge whose curve is no longer an arc does not count as associated.
    return m_edge != nullptr && m_edge->GetArcCurve() != nullptr;
}

void CDimensionRadial::SetEdge(CEdge* edge)
{
    // Attaching the current edge again records nothing.
    if (edge == m_edge) {
        return;
    }
    RecordChange(true);
    OnErased();
    m_edge = edge;
    OnModified();
    // When the new edge carries no arc curve, m_arc keeps the previous arc.
    RefreshArc();
}

const CArc3d& CDimensionRadial::GetArc()
{
    // Rereads the edge's curve on each call, which is why this accessor and everything built on it
    // are not const.
    RefreshArc();
    return m_arc;
}

void CDimensionRadial::RefreshArc()
{
    if (m_edge == nullptr) {
        return;
    }
    // Without an edge or an arc curve, the copy is left as it is.
    if (const CArcCurve* curve = m_edge->GetArcCurve()) {
        m_arc = curve->GetArc();
    }
}

void CDimensionRadial::SetLeader(double angle, double extent)
{
    // Each changed part records its own change.
    if (angle != m_leaderAngle) {
        RecordChange(true);
        m_leaderAngle = angle;
    }
    if (extent != m_leaderExtent) {
        RecordChange(true);
        m_leaderExtent = extent;
    }
}

void CDimensionRadial::SetDiameter(bool diameter)
{
    if (diameter == m_diameter) {
        return;
    }
    RecordChange(true);
    m_diameter = diameter;
}

void CDimensionRadial::Detach()
{
    // The arc is read once more before the edge is let go, so the copy matches the edge's last
    // curve.
    RefreshArc();
    OnErased();
    RecordChange(true);
    m_edge = nullptr;
    OnModified();
}

void CDimensionRadial::DetachFromEntitiesOutside(const CEntitySet& set, bool markOnly)
{
    if (m_edge == nullptr || set.Contains(m_edge)) {
        return;
    }
    // markOnly keeps the edge attached in memory but makes the next WriteRecord write no edge and
    // include the arc.
    if (markOnly) {
        m_writeDetached = true;
    } else {
        Detach();
    }
}

void CDimensionRadial::AddReferencedEntities(CEntitySet& set) const
{
    if (m_edge != nullptr) {
        set.Add(m_edge);
    }
}

void CDimensionRadial::ReplaceEntity(CEntity* oldEntity, CEntity* newEntity)
{
    // Only the current edge is replaced. A new edge reattaches through SetEdge, and anything else
    // detaches the dimension.
    if (oldEntity == nullptr || oldEntity != m_edge) {
        return;
    }
    if (auto* edge = dynamic_cast<CEdge*>(newEntity)) {
        SetEdge(edge);
    } else {
        Detach();
    }
}

void CDimensionRadial::OnEntitiesRemoved(const CEntitySet& set, bool /*flag*/)
{
    if (m_edge != nullptr && set.Contains(m_edge)) {
        Detach();
    }
}

void CDimensionRadial::Serialize(CArchive& ar)
{
    // Unlike the linear dimension, both loading and saving always include the base part.
    CDimension::Serialize(ar);
    if (ar.IsLoading()) {
        ReadRecord(ar);
    } else {
        WriteRecord(ar);
    }
}

void CDimensionRadial::ReadRecord(CArchive& ar)
{
    const int version = GetLoadedClassVersion(RUNTIME_CLASS(CDimensionRadial));
    // The dimension is attached to the edge, which a component holds: an edge first read
    // here is the list's that takes it up later, and the model keeps one that none does,
    // with its vertices and curve, as long as the dimension points at it.
    m_edge = static_cast<CEdge*>(ar.ReadNamedObject(RUNTIME_CLASS(CEdge)));
    // The arc follows only when no edge was written. Version 2 or above is passed on to the arc's
    // reader as a flag.
    ar >> Finite(m_leaderAngle) >> Finite(m_leaderExtent);
    m_diameter = ArchiveReadBool(ar);
    if (m_edge == nullptr) {
        m_arc.Serialize(ar, version >= 2);
    }
    OnModified();
}

void CDimensionRadial::WriteRecord(CArchive& ar)
{
    // Refreshes so the arc written for a detached dimension is current.
    RefreshArc();
    // With a pending detach or no edge, a null object is written and the arc follows it. The
    // order, edge, angle, extent, flag and optional arc, must match ReadRecord.
    CEdge* written = m_writeDetached ? nullptr : m_edge;
    ar.WriteObject(written);
    ar << m_leaderAngle << m_leaderExtent;
    ArchiveWriteBool(ar, m_diameter);
    if (written == nullptr) {
        m_arc.Serialize(ar, true);
    }
    // The pending detach lasts for one write only.
    m_writeDetached = false;
}

int CDimensionRadial::CheckValidity(int mode, CValidityResultMap* results)
{
    return RunAnnotationCheck(*this, RUNTIME_CLASS(CDimensionRadial), results,
                              [&]() { return CheckRadial(mode, results); });
}

int CDimensionRadial::CheckRadial(int mode, CValidityResultMap* results)
{
    // A problem in the base dimension is returned before the radial fields are checked.
    const int base = CheckDimensionPart(mode, results);
    if (base != kValiditySound) {
        return base;
    }
    CAnnotationCheck check(*this, mode);
    // An attached edge must really be a CEdge and must still carry an arc curve.
    if (m_edge != nullptr && (!m_edge->IsKindOf(RUNTIME_CLASS(CEdge)) || m_edge->GetArcCurve() == nullptr)) {
        check.Broken(kMsgDimensionBadEdge, kValidityBroken);
    }
    if (!IsValidDouble(m_leaderAngle) || !IsValidDouble(m_leaderExtent) || !m_arc.IsValid()) {
        check.Broken(kMsgDimensionBadNumber, kValidityBroken);
    }
    return check.GetSeverity();
}

// --- layout and drawing ---

namespace {

// The strings the label starts with when the style asks for a prefix; a language file
// translates them.
constexpr int kRadiusPrefixId = 21440;
// Resource ids for the prefixes; they are looked up, not shown here.
constexpr int kDiameterPrefixId = 21441;

bool Near(double a, double b)
{
    // Absolute tolerance used to compare scales and normal components.
    return std::fabs(a - b) <= 0.001;
}

CVector3d Unit(const CVector3d& v)
{
    CVector3d unit = v;
    unit.Normalize();
    return unit;
}

}  // namespace

CPlane3d CDimensionRadial::GetPlane() const
{
    // Returns the stored copy without refreshing it, since this method is const.
    return m_arc.plane;
}

CPoint3d CDimensionRadial::GetAnchorPoint() const
{
    return m_arc.centre;
}

CDimensionRadial::Layout CDimensionRadial::ComputeLayout()
{
    const CArc3d& arc = GetArc();
    CPoint3d onArc;
    arc.GetPointAtAngle(m_leaderAngle, onArc);
    const CVector3d u = Unit(onArc - arc.centre);
    const double r = arc.radius;
    Layout layout;
    // A non-negative extent is a multiple of the radius, and a negative one is a distance beyond
    // the arc. With a radius of 10, an extent of 1.5 reaches 15 and an extent of -3 reaches 13.
    const double reach = m_leaderExtent >= 0.0 ? r * m_leaderExtent : r + std::fabs(m_leaderExtent);
    layout.points[0] = arc.centre + u * reach;
    // Point 1 lies on the circle along the leader and point 2 is opposite it through the centre;
    // point 0 is the text point.
    layout.points[1] = arc.centre + u * r;
    layout.points[2] = arc.centre + u * (-r);
    // For a radius on an open arc whose leader angle passes the end angle by 0.001 or more, the
    // point on the circle may miss the arc, so the layout is moved onto it.
    if (!m_diameter && !arc.IsClosed(true) && m_leaderAngle - arc.endAngle >= 0.001) {
        ReanchorOnArc(layout);
    }
    return layout;
}

void CDimensionRadial::ReanchorOnArc(Layout& layout) const
{
    const CArc3d& arc = m_arc;
    const double a = m_leaderAngle;
    const double start = arc.startAngle;
    const double end = arc.endAngle;
    // The opposite of angle a is a − π, which falls inside the arc when a lies between start + π
    // and end + π; there, and when the end angle reaches about π, points 1 and 2 trade places and
    // the text point stays.
    if (end > kPi - 0.001 || (start + kPi - 0.001 < a && a < end + kPi + 0.001)) {
        std::swap(layout.points[1], layout.points[2]);
        return;
    }
    CPoint3d s;
    CPoint3d e;
    CPoint3d s2;
    CPoint3d e2;
    arc.GetStartPoint(s);
    arc.GetEndPoint(e);
    arc.GetPointAtAngle(start + kPi, s2);
    arc.GetPointAtAngle(end + kPi, e2);
    // w lies in the arc's plane, perpendicular to the chord from end to start. The text point's
    // side of w picks the end point or the start point, and the test is reversed in the gap
    // between end and start + π.
    const CVector3d w = Unit(CVector3d(arc.plane.a, arc.plane.b, arc.plane.c).CrossProduct(s - e));
    const double side = DotProduct(layout.points[0] - arc.centre, w);
    const bool inGap = a - end >= 0.001 && a - (start + kPi) <= -0.001;
    const bool toEnd = inGap ? side > 0.0 : side <= 0.0;
    layout.points[1] = toEnd ? e : s;
    layout.points[2] = toEnd ? e2 : s2;
    const CVector3d along = Unit(layout.points[1] - arc.centre);
    // The text point is projected onto the line from the centre through the chosen endpoint, so
    // the leader runs radially to it.
    layout.points[0] = arc.centre + along * DotProduct(layout.points[0] - arc.centre, along);
}

CString CDimensionRadial::GetText(ITarnisView* view)
{
    const CArc3d& arc = GetArc();
    const CVector3d scales = view != nullptr ? view->GetTransform().GetScales() : CVector3d(1.0, 1.0, 1.0);
    double value = 0.0;
    const CVector3d n = Unit(CVector3d(arc.plane.a, arc.plane.b, arc.plane.c));
    // A uniform view scale, or an arc plane on an axis whose two in-plane scales agree, keeps the
    // arc a circle with one radius. For example, scales (2, 2, 5) with the normal along z give the
    // radius × 2. Any other scale makes the arc an ellipse, so the text is "?".
    if (Near(scales.x, scales.y) && Near(scales.x, scales.z)) {
        value = arc.radius * scales.x;
    } else if (Near(std::fabs(n.x), 1.0) && Near(scales.y, scales.z)) {
        value = arc.radius * scales.y;
    } else if (Near(std::fabs(n.y), 1.0) && Near(scales.x, scales.z)) {
        value = arc.radius * scales.x;
    } else if (Near(std::fabs(n.z), 1.0) && Near(scales.x, scales.y)) {
        value = arc.radius * scales.x;
    } else {
        return CString("?");
    }
    const CDimensionStyle* style = GetDimensionStyle();
    CString text = FormatMeasuredLength(m_diameter ? 2.0 * value : value, style);
    if (style != nullptr && style->HasPrefix()) {
        // A resource that fails to load gives an empty prefix.
        text = LoadResourceString(m_diameter ? kDiameterPrefixId : kRadiusPrefixId).value_or(CString()) + text;
    }
    return text;
}

int CDimensionRadial::GetScreenLength(ITarnisView* view)
{
    const CArc3d& arc = GetArc();
    const double pixel = view != nullptr ? view->PixelsToModelLength(1.0, arc.centre) : 0.0;
    // The negated test also catches a NaN pixel size. For example, a radius of 5 where one pixel
    // spans 0.1 gives 50 pixels, or 100 for a diameter.
    if (!(pixel > 0.0)) {
        return 0;
    }
    return static_cast<int>((m_diameter ? 2.0 : 1.0) * arc.radius / pixel);
}

bool CDimensionRadial::PlaceLabel(ITarnisView* view, const Layout& layout, CPoint3d& position,
                                  int& alignment) const
{
    position = layout.points[0];
    // Returns true when the label sits beside the leader end, reached by its own segment, and
    // false when it is centred on the diameter line. A diameter whose extent lies in [0, 1] keeps
    // the text inside the circle, so it goes on the line.
    if (m_diameter && m_leaderExtent >= 0.0 && m_leaderExtent <= 1.0) {
        alignment = 4;
        return false;
    }
    CPoint3d text;
    CPoint3d onArc;
    bool right = true;
    if (view->ModelToScreen(layout.points[0], text) && view->ModelToScreen(layout.points[1], onArc)) {
        // When either point fails to project, the label defaults to the right side.
        right = text.x >= onArc.x;
    }
    alignment = right ? 3 : 5;
    CVector3d r = view->GetInverseTransform() * view->GetCameraState().rightAxis;
    if (!right) {
        r = -r;
    }
    const CVector3d n = Unit(CVector3d(m_arc.plane.a, m_arc.plane.b, m_arc.plane.c));
    // w × n is the screen right, or left, direction projected into the arc's plane. The label
    // moves that way by the font's scaled height, converted from pixels at the text point. A
    // direction along the normal, or a missing font, leaves the label on the text point.
    const CVector3d w = Unit(n.CrossProduct(r));
    const CDimensionStyle* style = GetDimensionStyle();
    auto* font = style != nullptr ? dynamic_cast<CTwFont*>(style->PeekFont()) : nullptr;
    if (w.GetLengthSquared() > 0.0 && font != nullptr) {
        const CVector3d inPlane = Unit(w.CrossProduct(n));
        position = layout.points[0] + inPlane * view->PixelsToModelLength(font->GetScaledHeight(), position);
    }
    return true;
}

void CDimensionRadial::AccumulateExtents(const CTransformation& transform, CBoundingBox3d& box) const
{
    // Reading the arc only refreshes the copy kept of the edge's curve.
    const Layout layout = const_cast<CDimensionRadial*>(this)->ComputeLayout();
    // The opposite point counts only for a diameter. The layout is already in model space, so only
    // transform is applied.
    for (int i = 0; i < (m_diameter ? 3 : 2); ++i) {
        box.Add(transform * layout.points[i]);
    }
}

bool CDimensionRadial::IsSelectedBy(IPickHelper* selector, const CInstancePath* /*path*/) const
{
    ITarnisView* view = selector != nullptr ? selector->GetPickView() : nullptr;
    if (view == nullptr) {
        return false;
    }
    const Layout layout = const_cast<CDimensionRadial*>(this)->ComputeLayout();
    const CPoint3d* q = layout.points;
    const CSectionClipStack& sections = view->GetSectionFilters();
    // The arc point, and for a diameter the opposite point too, must survive the sections;
    // DrawDimension uses the same rule.
    if (!sections.IsEmpty() && (!sections.IsPointKept(q[1]) || (m_diameter && !sections.IsPointKept(q[2])))) {
        return false;
    }
    for (int i = 0; i < (m_diameter ? 3 : 2); ++i) {
        if (!selector->TestPoint(q[i])) {
            return false;
        }
    }
    CPoint3d position;
    int alignment = 4;
    (void)PlaceLabel(view, layout, position, alignment);
    // No frame is pushed, since the radial layout is already in model coordinates.
    return IsLabelSelected(*selector, position, GetRenderedLabel(), alignment);
}

std::uint64_t CDimensionRadial::GetDrawingWeight(bool /*shadows*/) const
{
    // Up to three segments, two end marks.
    constexpr std::uint64_t kLineVertices = 28;
    const CDimensionStyle* style = GetDimensionStyle();
    const auto* font = style != nullptr ? dynamic_cast<const CTwFont*>(style->PeekFont()) : nullptr;
    const bool inPlane = style != nullptr && style->IsLabelInPlane() && font != nullptr && font->GetFontKind() > 1;
    return kLineVertices + GetLabelWeight(inPlane);
}

void CDimensionRadial::DrawDimension(ITarnisView* view, bool solid)
{
    const Layout layout = ComputeLayout();
    const CPoint3d* q = layout.points;
    CSectionClipStack& sections = view->GetSectionFilters();
    if (!sections.IsEmpty() && (!sections.IsPointKept(q[1]) || (m_diameter && !sections.IsPointKept(q[2])))) {
        return;
    }
    sections.DisableClipPlanes(CSectionClipStack::kAllPlanes);
    const CDimensionStyle* style = GetDimensionStyle();
    auto* font = style != nullptr ? dynamic_cast<CTwFont*>(const_cast<CDimensionStyle*>(style)->GetFont()) : nullptr;
    bool overridden = false;
    const CString text = GetDisplayText(view, overridden);
    CPoint3d position;
    int alignment = 4;
    const bool beside = PlaceLabel(view, layout, position, alignment);
    IGLTextImageCache* image = GetLabelImage(view);
    const CPlane3d& plane = m_arc.plane;
    const auto segment = [view](const CPoint3d& a, const CPoint3d& b) {
        view->BeginPrimitive(glenum::kLines);
        view->VertexV(a);
        view->VertexV(b);
        view->EndPrimitive();
    };
    // A diameter line is split around the label when the label sits on it, outside selection
    // drawing, with a font and an image; otherwise the whole line is drawn. Both ends get end
    // marks pointing along the line.
    if (m_diameter) {
        if (!beside && view->GetDrawMode() != IModelView::kDrawModeSelection && font != nullptr && image != nullptr) {
            image->SetText(text, IGLTextImageCache::kAlignCentre, font, view);
            DrawLineAroundLabel(view, q[1], q[2], position, *image, alignment, false);
        } else {
            segment(q[1], q[2]);
        }
        DrawEndMark(view, plane, q[1], Unit(q[2] - q[1]));
        DrawEndMark(view, plane, q[2], Unit(q[1] - q[2]));
        if (beside) {
            segment(q[0], q[1]);
        }
    } else {
        segment(q[0], q[1]);
        // A radius gets one end mark at the arc point, pointing toward the text point.
        DrawEndMark(view, plane, q[1], Unit(q[0] - q[1]));
    }
    if (beside) {
        // A label set beside the leader is reached by a segment from the text point to the shifted
        // label position.
        segment(q[0], position);
    }
    if (font != nullptr) {
        const CColor lineColor = view->GetColor();
        view->SetColor(GetLabelColor(overridden));
        const bool inPlane = style->IsLabelInPlane() && font->GetFontKind() > 1;
        DrawDimensionLabel(view, font, position, text, alignment, solid, inPlane ? &plane : nullptr,
                           style->IsFlipped(), image);
        view->SetColor(lineColor);
    }
    view->EndPrimitive();
    sections.EnableClipPlanes(CSectionClipStack::kAllPlanes);
}

void CDimensionRadial::Transform(const CTransformation& transform, std::uint32_t /*mode*/, std::int32_t kind)
{
    if (transform.IsIdentity()) {
        return;
    }
    // The text point is taken from the layout before anything moves.
    const CPoint3d textPoint = ComputeLayout().points[0];
    // A free dimension moves its own arc, while an attached one follows its edge's curve.
    if (m_edge == nullptr) {
        RecordChange(true);
        m_arc.Transform(transform);
        OnGeometryChanged();
    }
    if (kind == CEntityMerger::kListedOnly) {
        // Only kListedOnly re-derives the leader from the moved text point, keeping the ratio form
        // when the extent is non-negative.
        SetLeaderFromPoint(transform * textPoint, false, m_leaderExtent >= 0.0);
    }
}

void CDimensionRadial::SetLeaderFromPoint(const CPoint3d& point, bool fixed, bool keepRatio)
{
    const CArc3d& arc = GetArc();
    const double angle = arc.GetAngleOfPoint(point);
    const double d = (point - arc.centre).GetLength();
    double extent = 0.0;
    if (fixed) {
        // A fixed leader uses 0 for a diameter, which puts the text at the centre, and 1.5 radii
        // for a radius. A zero radius leaves the extent at 0.
        extent = m_diameter ? 0.0 : 1.5;
    } else if (arc.radius > 0.0) {
        extent = d / arc.radius;
    }
    if (!keepRatio && extent >= 1.0) {
        // Without keepRatio, a ratio of 1 or more becomes a negative distance beyond the arc,
        // measured from the point's real distance. With r = 10 and d = 13, the ratio 1.3 becomes
        // −3, which ComputeLayout reads back as 10 + 3 = 13.
        extent = -(d - arc.radius);
    }
    SetLeader(angle, extent);
}
