/*
 * Measures the straight distance between two model point references as a linear dimension, in one
 * of the modes kAligned, kAlongDirection or kAcrossDirection. GetDimensionFrame builds a local
 * frame from the stored direction and normal, rooted at the first point. ComputeLayout then
 * expresses both points, the offset dimension line and each point's depth in that frame, and
 * drawing, picking, extents and the measured text all start from that layout. OnModified registers
 * the two references with the entities they name and OnErased removes them, so each step here that
 * replaces the references sits between those two calls. Loading accepts record versions 0 through
 * 4 and turns the stored angle of older records into a direction.
 */
#include "annotations/dimensionlinear.h"

#include <cmath>
#include <utility>

#include <algorithm>

#include "annotations/annotationcheck.h"
#include "annotations/dimensiondrawing.h"
#include "annotations/dimensionstyle.h"
#include "annotations/labelweight.h"
#include "annotations/sectionclipstack.h"
#include "document/renderingoptions.h"
#include "document/twfont.h"
#include "drawapi/glenums.h"
#include "drawapi/gltextimagecache.h"
#include "drawapi/pickhelper.h"
#include "drawapi/tarnisview.h"
#include "annotations/pointreferences.h"
#include "document/entitymerger.h"
#include "document/versionmap.h"
#include "foundation/geometryarchive.h"
#include "foundation/tolerance.h"
#include "foundation/transformation.h"
#include "foundation/unitvector3d.h"
#include "model/entityset.h"
#include "model/vertex.h"
#include "platform/archive.h"

// Schema version 4: ReadRecord branches on versions 0, below 2, up to 3 and from 3 on.
IMPLEMENT_SERIAL(CDimensionLinear, CDimension, VERSIONABLE_SCHEMA | 4)

CVector3d DirectionFromStoredAngle(const CVector3d& normal, double angle)
{
    // Converts an angle from records older than version 4 into a direction. It builds a frame
    // whose z axis is the normal, turns it about that z axis by the angle, and returns the turned
    // x axis. An angle of zero therefore gives the x axis that SetFromPlane picks for the plane.
    CTransformation frame;
    frame.SetFromPlane(CPoint3d(), CUnitVector3d(normal));
    const CTransformation turn = CTransformation::Rotation(CPoint3d(), CUnitVector3d(0.0, 0.0, 1.0), angle);
    const CUnitVector3d x = (frame * turn).GetXAxis();
    return CVector3d(x.x, x.y, x.z);
}

namespace {

// A quarter turn in radians, used by kAcrossDirection to turn the frame's x axis onto its y axis.
constexpr double kHalfPi = 1.570796326794897;

// Returns a normalized copy and leaves the argument untouched; what a zero vector yields is up to
// CVector3d::Normalize.
CVector3d UnitOrZero(const CVector3d& v)
{
    CVector3d unit = v;
    unit.Normalize();
    return unit;
}

// Renormalizes after transforming, so a scale in the transform does not change the unit length
// that CheckLinear expects of the normal and direction.
CVector3d TurnedDirection(const CTransformation& transform, const CVector3d& direction)
{
    return UnitOrZero(transform * direction);
}

}  // namespace

CDimensionLinear::CDimensionLinear() = default;

// Copies every linear field, point references included. It does not call OnModified, so the copy's
// references are not registered with their entities until something else does.
CDimensionLinear::CDimensionLinear(const CDimensionLinear& other)
    : CDimension(other),
      m_first(other.m_first),
      m_second(other.m_second),
      m_normal(other.m_normal),
      m_direction(other.m_direction),
      m_mode(other.m_mode),
      m_offset(other.m_offset),
      m_labelPosition(other.m_labelPosition)
{
}

CDimensionLinear::~CDimensionLinear() = default;

// Adds nothing and returns false when the dimension is already in the set, or when either point
// names an entity outside it. Only a dimension whose two points lie wholly inside the set is
// passed on to CDrawingElement's version.
bool CDimensionLinear::CollectDependents(CEntitySet& set)
{
    if (set.Contains(this) || !(m_first.IsContainedIn(set) && m_second.IsContainedIn(set))) {
        return false;
    }
    return CDrawingElement::CollectDependents(set);
}

CEntity* CDimensionLinear::Clone() const
{
    return new CDimensionLinear(*this);
}

// The dynamic_cast throws std::bad_cast when other is not a CDimensionLinear. Both dimensions
// unregister before the swap and register after it, so each entity's back reference ends up on the
// dimension that now holds the point naming it; registering before the swap would leave them on
// the wrong owner.
void CDimensionLinear::SwapData(CEntity& other)
{
    auto& dimension = dynamic_cast<CDimensionLinear&>(other);
    OnErased();
    dimension.OnErased();
    CDimension::SwapData(other);
    std::swap(m_first, dimension.m_first);
    std::swap(m_second, dimension.m_second);
    std::swap(m_normal, dimension.m_normal);
    std::swap(m_direction, dimension.m_direction);
    std::swap(m_mode, dimension.m_mode);
    std::swap(m_offset, dimension.m_offset);
    std::swap(m_labelPosition, dimension.m_labelPosition);
    OnModified();
    dimension.OnModified();
}

void CDimensionLinear::OnModified()
{
    m_first.AddReferences(this);
    m_second.AddReferences(this);
}

void CDimensionLinear::OnErased()
{
    m_first.RemoveReferences(this);
    m_second.RemoveReferences(this);
}

// An identity transform returns before RecordChange, so it adds no undo step.
void CDimensionLinear::Transform(const CTransformation& transform, std::uint32_t mode, std::int32_t kind)
{
    if (transform.IsIdentity()) {
        return;
    }
    RecordChange(true);
    m_first.Transform(transform);
    m_second.Transform(transform);
    // Evaluating refreshes the positions the references keep, and GetDimensionFrame below reads
    // the first one as the frame origin.
    m_first.Evaluate();
    m_second.Evaluate();
    m_normal = TurnedDirection(transform, m_normal);
    m_direction = TurnedDirection(transform, m_direction);
    // This frame is built from the already transformed points, normal and direction. The label's
    // frame coordinates are mapped to the model through it, moved by transform, and read back in
    // that same frame.
    const CTransformation frame = GetDimensionFrame();
    CTransformation fromFrame;
    // A singular frame, for example a direction parallel to the normal, returns here. The points,
    // normal and direction stay changed, while the label position and offset keep their old
    // values.
    if (!frame.GetInverse(fromFrame)) {
        return;
    }
    // kListedOnly with any mode but 2 moves the label position and the offset together as one
    // point. kListedAndDependent with mode 3, or mode 4 with any kind, moves only the offset.
    // Every other combination leaves both as they were.
    if (kind == CEntityMerger::kListedOnly && mode != 2) {
        const CPoint3d label = fromFrame * (transform * (frame * CPoint3d(m_labelPosition, m_offset, 0.0)));
        SetLabelPosition(label.x);
        SetOffset(label.y);
    } else if ((kind == CEntityMerger::kListedAndDependent && mode == 3) || mode == 4) {
        // The offset is moved as a vector, so the translation part of transform does not shift it.
        // Only the y component is kept.
        SetOffset((fromFrame * (transform * (frame * CVector3d(0.0, m_offset, 0.0)))).y);
    }
}

CTransformation CDimensionLinear::GetDimensionFrame() const
{
    // x is the direction, z the normal and y = z × x, with the origin at the first point. The axes
    // are normalized but not re-orthogonalized, so a direction that is not perpendicular to the
    // normal gives a skewed frame.
    const CVector3d x = UnitOrZero(m_direction);
    const CVector3d z = UnitOrZero(m_normal);
    const CTransformation base(x, UnitOrZero(z.CrossProduct(x)), z, m_first.GetPosition());
    const auto turned = [&base](double angle) {
        return base * CTransformation::Rotation(CPoint3d(), CUnitVector3d(0.0, 0.0, 1.0), angle);
    };
    switch (m_mode) {
    case kAligned: {
        // kAligned takes the second point in the base frame and turns x toward its projection. For
        // a second point at (3, 4, z), atan2 gives about 0.927 rad, and the point's z is ignored.
        const CPoint3d second = base.GetInverse() * m_second.GetPosition();
        return turned(std::atan2(second.y, second.x));
    }
    case kAlongDirection: return base;
    case kAcrossDirection: return turned(kHalfPi);
    // An unknown mode gives the identity frame. CheckLinear can repair such a mode to
    // kAlongDirection.
    default: return CTransformation();
    }
}

void CDimensionLinear::OnReferenceChanged(int code, CEntity* changed, CEntity* argument)
{
    // Returns when neither point reports the change. The second point is consulted only when the
    // first reports nothing.
    if (!m_first.OnReferenceChanged(this, code, changed, argument) &&
        !m_second.OnReferenceChanged(this, code, changed, argument)) {
        return;
    }
    // Only a merge moves a point; an erased entity leaves it where it was. Erasing the
    // dimension while its component erases all it holds would pull the entity from
    // under that walk.
    if (code == kReferenceMerged && m_first.Evaluate().IsEqual(m_second.Evaluate(), 0.001)) {
        // 0.001 is the distance within which the two evaluated points count as one, which leaves a
        // dimension of zero length after a merge.
        EraseFromComponent(GetParentComponent());
    }
}

int CDimensionLinear::GetTypeId() const
{
    return kTypeDimensionLinear;
}

bool CDimensionLinear::RefersTo(const CEntity* entity) const
{
    return m_first.RefersTo(entity) || m_second.RefersTo(entity);
}

// A single free point is enough to make the whole dimension unassociated.
bool CDimensionLinear::IsAssociated() const
{
    return m_first.GetKind() != CModelPointRef::kFreePoint && m_second.GetKind() != CModelPointRef::kFreePoint;
}

void CDimensionLinear::AddReferencedEntities(CEntitySet& set) const
{
    m_first.AddEntitiesTo(set);
    m_second.AddEntitiesTo(set);
}

void CDimensionLinear::ReplaceEntity(CEntity* oldEntity, CEntity* newEntity)
{
    // A null oldEntity leaves both points and their registrations untouched.
    bool replaced = false;
    for (CModelPointRef* point : {&m_first, &m_second}) {
        if (oldEntity != nullptr && point->RefersTo(oldEntity)) {
            point->ReplaceEntity(this, oldEntity, newEntity);
            replaced = true;
        }
    }
    if (replaced) {
        // Both points may have named the entity that one of them just let go of.
        OnModified();
    }
}

// Points whose entities all lie in the set are skipped. markOnly flags the point as pending detach
// without touching any registration. Otherwise the point detaches and the remaining references are
// registered again.
void CDimensionLinear::DetachFromEntitiesOutside(const CEntitySet& set, bool markOnly)
{
    bool detached = false;
    for (CModelPointRef* point : {&m_first, &m_second}) {
        if (point->IsContainedIn(set)) {
            continue;
        }
        if (markOnly) {
            point->SetDetachPending(true);
        } else {
            point->Detach(this);
            detached = true;
        }
    }
    if (detached) {
        OnModified();
    }
}

void CDimensionLinear::OnEntitiesRemoved(const CEntitySet& set, bool /*flag*/)
{
    // The first result is held in a variable so that both points are notified. Writing the two
    // calls in one || would skip the second point whenever the first reported a change.
    const bool first = m_first.OnEntitiesRemoved(this, set);
    if (m_second.OnEntitiesRemoved(this, set) || first) {
        OnModified();
    }
}

void CDimensionLinear::SetPoints(const CModelPointRef& first, const CModelPointRef& second)
{
    // Records undo, then unregisters the old references before they are overwritten so that no
    // entity keeps a back reference to a point it no longer has.
    RecordChange(true);
    OnErased();
    m_first = first;
    m_second = second;
    OnModified();
}

void CDimensionLinear::SetOffset(double offset)
{
    // Exact comparison: setting the current value records no undo step. SetLabelPosition works the
    // same way.
    if (offset == m_offset) {
        return;
    }
    RecordChange(true);
    m_offset = offset;
}

void CDimensionLinear::SetLabelPosition(double position)
{
    if (position == m_labelPosition) {
        return;
    }
    RecordChange(true);
    m_labelPosition = position;
}

void CDimensionLinear::Serialize(CArchive& ar)
{
    if (ar.IsLoading()) {
        const int version = GetLoadedClassVersion(RUNTIME_CLASS(CDimensionLinear));
        // Records older than version 2 carry no CDimension part, so the base data keeps its
        // constructed values. Saving always writes the base part followed by the current record.
        if (version >= 2) {
            CDimension::Serialize(ar);
        }
        ReadRecord(ar, version);
    } else {
        CDimension::Serialize(ar);
        WriteRecord(ar);
    }
}

void CDimensionLinear::ReadRecord(CArchive& ar, int version)
{
    if (version == 0) {
        // Version 0 stores the points as named vertex objects, which are wrapped as vertex point
        // references. Later versions let the references read themselves.
        m_first = MakeVertexPoint(static_cast<CVertex*>(ar.ReadNamedObject(RUNTIME_CLASS(CVertex))));
        m_second = MakeVertexPoint(static_cast<CVertex*>(ar.ReadNamedObject(RUNTIME_CLASS(CVertex))));
    } else {
        m_first.Read(ar);
        m_second.Read(ar);
    }
    ar >> m_normal;
    if (version <= 3) {
        double angle = 0.0;
        // Records up to version 3 store an angle in the normal's plane instead of a direction
        // vector.
        ar >> Finite(angle);
        m_direction = DirectionFromStoredAngle(m_normal, angle);
    } else {
        ar >> m_direction;
    }
    ar >> m_mode >> Finite(m_offset);
    // The label position exists from version 3 on; older records leave it at its prior value.
    if (version >= 3) {
        ar >> Finite(m_labelPosition);
    }
    // Registers the freshly read references with their entities.
    OnModified();
}

// The write order must match ReadRecord's version 4 branch: points, normal, direction, mode,
// offset, label position.
void CDimensionLinear::WriteRecord(CArchive& ar)
{
    m_first.Write(ar);
    m_second.Write(ar);
    ar << m_normal << m_direction << m_mode << m_offset << m_labelPosition;
}

int CDimensionLinear::CheckValidity(int mode, CValidityResultMap* results)
{
    // RunAnnotationCheck runs CheckLinear as the class-specific part of the validity check.
    return RunAnnotationCheck(*this, RUNTIME_CLASS(CDimensionLinear), results,
                              [&]() { return CheckLinear(mode, results); });
}

int CDimensionLinear::CheckLinear(int mode, CValidityResultMap* results)
{
    // Any problem in the base dimension is returned at once, before the linear fields are looked
    // at.
    const int base = CheckDimensionPart(mode, results);
    if (base != kValiditySound) {
        return base;
    }
    CAnnotationCheck check(*this, mode);
    if (!IsValidUnitVector(m_normal) || !IsValidUnitVector(m_direction)) {
        check.Broken(kMsgDimensionBadVector, kValidityBroken);
    }
    // A mode outside the three known ones is reset to kAlongDirection only when the check allows
    // this repair. Otherwise it is left as read.
    if ((m_mode < kAligned || m_mode > kAcrossDirection) && check.Repairable(kMsgDimensionBadMode)) {
        m_mode = kAlongDirection;
    }
    if (!IsValidDouble(m_offset) || !IsValidDouble(m_labelPosition)) {
        check.Broken(kMsgDimensionBadNumber, kValidityBroken);
    }
    return check.GetSeverity();
}

// --- layout and drawing ---

CPlane3d CDimensionLinear::GetPlane() const
{
    return {m_first.GetPosition(), UnitOrZero(m_normal)};
}

CPoint3d CDimensionLinear::GetAnchorPoint() const
{
    // Midpoint of the two measured points in model space, not of the offset dimension line.
    const CPoint3d& a = m_first.GetPosition();
    const CPoint3d& b = m_second.GetPosition();
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0};
}

CDimensionLinear::Layout CDimensionLinear::ComputeLayout()
{
    // Points are evaluated first so the layout uses current positions; this is why the method is
    // not const.
    m_first.Evaluate();
    m_second.Evaluate();
    Layout layout;
    layout.frame = GetDimensionFrame();
    const CTransformation toFrame = layout.frame.GetInverse();
    // The first point is the frame origin, so in an orthonormal frame it maps to about (0, 0, 0).
    // For example, with kAlongDirection, a second point at (10, 2, 5) and an offset of 4, points 0
    // to 3 are (0,0,0), (10,2,0), (0,4,0) and (10,4,0), and point 5 is (10,2,5). Points 0 and 1
    // are the feet in the frame plane, 2 and 3 end the dimension line, and 4 and 5 keep the depth
    // used by the extension lines.
    const CPoint3d first = toFrame * m_first.GetPosition();
    const CPoint3d second = toFrame * m_second.GetPosition();
    layout.points[0] = CPoint3d(first.x, first.y, 0.0);
    layout.points[1] = CPoint3d(second.x, second.y, 0.0);
    layout.points[2] = CPoint3d(first.x, first.y + m_offset, 0.0);
    layout.points[3] = CPoint3d(second.x, m_offset, 0.0);
    layout.points[4] = first;
    layout.points[5] = second;
    return layout;
}

void CDimensionLinear::AccumulateExtents(const CTransformation& transform, CBoundingBox3d& box) const
{
    // Evaluating the points only refreshes the positions they keep.
    const Layout layout = const_cast<CDimensionLinear*>(this)->ComputeLayout();
    // The box covers the feet, the line ends and the true positions, but not the label.
    for (const CPoint3d& point : layout.points) {
        box.Add(transform * (layout.frame * point));
    }
}

bool CDimensionLinear::IsSelectedBy(IPickHelper* selector, const CInstancePath* /*path*/) const
{
    // No selector or no pick view means nothing is selected.
    ITarnisView* view = selector != nullptr ? selector->GetPickView() : nullptr;
    if (view == nullptr) {
        return false;
    }
    const Layout layout = const_cast<CDimensionLinear*>(this)->ComputeLayout();
    const CSectionClipStack& sections = view->GetSectionFilters();
    // A dimension with either point cut away by a section is neither drawn nor selectable,
    // matching DrawDimension.
    if (!sections.IsEmpty() &&
        (!sections.IsPointKept(m_first.GetPosition()) || !sections.IsPointKept(m_second.GetPosition()))) {
        return false;
    }
    // Selection is all or nothing: every layout point must pass the selector's test.
    for (const CPoint3d& point : layout.points) {
        if (!selector->TestPoint(layout.frame * point)) {
            return false;
        }
    }
    const CPoint3d* p = layout.points;
    const CPoint3d middle((p[2].x + p[3].x) / 2.0, (p[2].y + p[3].y) / 2.0, 0.0);
    CPoint3d position;
    int alignment = 4;
    // The label is placed under the frame transform, as in DrawDimension, so the label test uses
    // the same coordinates that drawing does.
    view->PushTransform(layout.frame, false);
    (void)PlaceLabel(view, layout, middle, position, alignment);
    const bool inside = IsLabelSelected(*selector, position, GetRenderedLabel(), alignment);
    view->PopTransform(false);
    return inside;
}

CString CDimensionLinear::GetText(ITarnisView* view)
{
    const Layout layout = ComputeLayout();
    // In the example of ComputeLayout the vector is (10, 0, 0) in the frame, so the text measures
    // 10 before any view transform scales it.
    CVector3d line = layout.frame * (layout.points[3] - layout.points[2]);
    if (view != nullptr) {
        line = view->GetTransform() * line;
    }
    return FormatMeasuredLength(line.GetLength(), GetDimensionStyle());
}

int CDimensionLinear::GetScreenLength(ITarnisView* view)
{
    const Layout layout = ComputeLayout();
    const CPoint3d start = layout.frame * layout.points[2];
    const CPoint3d end = layout.frame * layout.points[3];
    const CVector3d line = end - start;
    // A squared length below 1e-20 counts as zero. For example, a length of 10 where one pixel
    // spans 0.05 model units gives 200 pixels, while no view or a non-positive pixel size gives 0.
    const double length = line.GetLengthSquared() < 1e-20 ? 0.0 : line.GetLength();
    const CPoint3d middle((start.x + end.x) / 2.0, (start.y + end.y) / 2.0, (start.z + end.z) / 2.0);
    const double pixel = view != nullptr ? view->PixelsToModelLength(1.0, middle) : 0.0;
    return pixel > 0.0 ? static_cast<int>(length / pixel) : 0;
}

bool CDimensionLinear::IsSameSide(double offset, const CPoint3d& first, const CPoint3d& second)
{
    // An offset within 0.001 of zero counts as the same side.
    if (std::fabs(offset) <= 0.001) {
        return true;
    }
    // True when the dimension line's y lies on the same side of both points' y, with equality
    // counting as above. An offset of 4 against y values 0 and 2 gives true, while an offset of 1
    // gives false.
    return (offset - first.y >= 0.0) == (offset - second.y >= 0.0);
}

bool CDimensionLinear::PlaceLabel(ITarnisView* view, const Layout& layout, const CPoint3d& anchor,
                                  CPoint3d& position, int& alignment) const
{
    const CDimensionStyle* style = GetDimensionStyle();
    position = anchor;
    auto* font = style != nullptr ? dynamic_cast<CTwFont*>(style->PeekFont()) : nullptr;
    // Returns true when the label sits on the dimension line, which the caller then splits around
    // it, and false when the label is shifted off the line. Without a style, with the label not in
    // plane, or with a font kind of 1 or less, the label stays centred on the anchor.
    if (style == nullptr || !style->IsLabelInPlane() || (font != nullptr && font->GetFontKind() <= 1)) {
        alignment = 4;
        return true;
    }
    // In the frame, y runs across the dimension line; flip makes the label read upwards.
    CVector3d v(0.0, 1.0, 0.0);
    CPoint3d origin;
    CPoint3d alongY;
    CPoint3d alongX;
    if (style->IsFlipped() && view->ModelToScreen(anchor, origin) &&
        view->ModelToScreen(anchor + CVector3d(0.0, 1.0, 0.0), alongY) &&
        view->ModelToScreen(anchor + CVector3d(1.0, 0.0, 0.0), alongX)) {
        const CVector3d u = UnitOrZero(alongY - origin);
        const CVector3d w = UnitOrZero(alongX - origin);
        // A mirrored screen image of the frame's x and y axes flips v. A projected x axis that is
        // mostly horizontal and points toward negative screen x flips it again, as does a
        // projected x axis that is mostly vertical and points toward positive screen y; when both
        // flips apply they cancel.
        if (w.CrossProduct(u).z > 0.0) {
            v = -v;
        }
        if (std::fabs(w.x) > 0.1 ? w.x < 0.0 : w.y > 0.0) {
            v = -v;
        }
    }
    // A negative d means the dimension line lies on the negative side of v. The "UnlessFar"
    // placements switch to the opposite side only when that holds and both points are on the same
    // side of the line.
    const double d = v.y * m_offset;
    const bool sameSide = IsSameSide(m_offset, layout.points[0], layout.points[1]);
    int placement = style->GetLabelPlacement();
    if (placement == CDimensionStyle::kLabelAboveUnlessFar) {
        placement = sameSide && d < 0.0 ? CDimensionStyle::kLabelBelow : CDimensionStyle::kLabelAbove;
    } else if (placement == CDimensionStyle::kLabelBelowUnlessFar) {
        placement = sameSide && d < 0.0 ? CDimensionStyle::kLabelAbove : CDimensionStyle::kLabelBelow;
    }
    // The gap in pixels is trunc(0.5 × line weight + 2.5): a weight of 3 gives 4 pixels and a
    // weight of 2 gives 3. It is converted to model length at the anchor.
    const double gap = view->PixelsToModelLength(std::trunc(0.5 * style->GetLineWeight() + 2.5), anchor);
    switch (placement) {
    case CDimensionStyle::kLabelAbove: alignment = 1; position = anchor + v * gap; return false;
    case CDimensionStyle::kLabelBelow: alignment = 7; position = anchor + v * (-gap); return false;
    case CDimensionStyle::kLabelCentred: alignment = 4; return true;
    // An unknown placement keeps the anchor and leaves alignment as the caller set it.
    default: return true;
    }
}

void CDimensionLinear::DrawExtensionLines(ITarnisView* view, const Layout& layout)
{
    const CPoint3d* p = layout.points;
    const CRenderingOptions* options = view->GetRenderingOptions();
    const CDimensionStyle* style = GetDimensionStyle();
    // The gap is 5 pixels without a style. Rendering options add the largest of the jitter (10),
    // profile width and edge extension lengths, so the extension line starts clear of the widest
    // such effect.
    int gapPixels = style != nullptr ? style->GetExtensionGap() : 5;
    if (options != nullptr) {
        int extra = options->IsJitterEdges() ? 10 : 0;
        extra = std::max(extra, options->IsDrawProfiles() ? options->GetProfileWidth() : 0);
        extra = std::max(extra, options->IsExtendEdges() ? options->GetExtendLength() : 0);
        gapPixels += extra;
    }
    const int overshootPixels = style != nullptr ? style->GetExtensionOvershoot() : 10;
    // Pixel lengths are converted at each end's own point, so in perspective the two ends can get
    // different model lengths.
    const double gap[2] = {view->PixelsToModelLength(gapPixels, p[0]), view->PixelsToModelLength(gapPixels, p[1])};
    const double overshoot[2] = {view->PixelsToModelLength(overshootPixels, p[2]),
                                 view->PixelsToModelLength(overshootPixels, p[3])};
    CVector3d e[2];
    // e points from each foot toward the dimension line. With an offset within 0.001 of zero, e
    // stays default-constructed, and the gap and overshoot are scaled by it.
    if (std::fabs(m_offset) > 0.001) {
        e[0] = CVector3d(0.0, m_offset < p[0].y ? -1.0 : 1.0, 0.0);
        e[1] = CVector3d(0.0, m_offset < p[1].y ? -1.0 : 1.0, 0.0);
    }
    const CCameraState camera = view->GetCameraState();
    const CVector3d sight = UnitOrZero(view->GetInverseTransform() * camera.viewDirection);
    // In a parallel view that looks straight along the frame's z axis, a depth step would project
    // onto the foot. Such a view skips the step.
    const bool seesDepth = camera.perspective || std::fabs(std::fabs(sight.z) - 1.0) > 1e-9;
    view->BeginPrimitive(glenum::kLines);
    for (int k = 0; k < 2; ++k) {
        CPoint3d from = p[k] + e[k] * gap[k];
        const double depth = p[4 + k].z;
        // For a point more than 0.001 off the frame plane, a step runs from the foot to within one
        // gap of the real position along z, and the extension line then starts at the foot itself
        // without a gap.
        if (std::fabs(depth) > 0.001 && seesDepth) {
            const CPoint3d back = p[4 + k] + CVector3d(0.0, 0.0, depth > 0.0 ? -gap[k] : gap[k]);
            view->VertexV(p[k]);
            view->VertexV(back);
            from = p[k];
        }
        view->VertexV(from);
        // Each end emits two or four vertices into the one kLines primitive opened above.
        view->VertexV(p[2 + k] + e[k] * overshoot[k]);
    }
    view->EndPrimitive();
}

std::uint64_t CDimensionLinear::GetDrawingWeight(bool /*shadows*/) const
{
    // Two extension lines with their steps back, the dimension line in two pieces round
    // its label and two end marks.
    constexpr std::uint64_t kLineVertices = 32;
    const CDimensionStyle* style = GetDimensionStyle();
    const auto* font = style != nullptr ? dynamic_cast<const CTwFont*>(style->PeekFont()) : nullptr;
    // The test on the label being in plane repeats PlaceLabel's condition for keeping the label
    // off the line.
    const bool inPlane = style != nullptr && style->IsLabelInPlane() && (font == nullptr || font->GetFontKind() > 1);
    return kLineVertices + GetLabelWeight(inPlane);
}

void CDimensionLinear::DrawDimension(ITarnisView* view, bool solid)
{
    const Layout layout = ComputeLayout();
    CSectionClipStack& sections = view->GetSectionFilters();
    // Skipped entirely when a section cuts away either point, the same rule IsSelectedBy uses.
    if (!sections.IsEmpty() &&
        (!sections.IsPointKept(m_first.GetPosition()) || !sections.IsPointKept(m_second.GetPosition()))) {
        return;
    }
    // Clip planes stay off while the dimension draws and are turned back on at the single exit
    // below, so the dimension is not cut by its own section.
    sections.DisableClipPlanes(CSectionClipStack::kAllPlanes);
    // Closes any open primitive before the frame transform is pushed, so vertices already sent are
    // not drawn in the frame.
    view->EndPrimitive();
    view->PushTransform(layout.frame, true);
    const CPoint3d* p = layout.points;
    DrawExtensionLines(view, layout);
    const CPlane3d plane(CPoint3d(), CVector3d(0.0, 0.0, 1.0));
    // Each end mark gets the unit direction toward the other end of the dimension line.
    DrawEndMark(view, plane, p[2], UnitOrZero(p[3] - p[2]));
    DrawEndMark(view, plane, p[3], UnitOrZero(p[2] - p[3]));
    bool overridden = false;
    const CString text = GetDisplayText(view, overridden);
    const CColor labelColor = GetLabelColor(overridden);
    const CPoint3d middle((p[2].x + p[3].x) / 2.0, (p[2].y + p[3].y) / 2.0, 0.0);
    CPoint3d position;
    int alignment = 4;
    const bool onLine = PlaceLabel(view, layout, middle, position, alignment);
    const CDimensionStyle* style = GetDimensionStyle();
    auto* font = style != nullptr ? dynamic_cast<CTwFont*>(const_cast<CDimensionStyle*>(style)->GetFont()) : nullptr;
    IGLTextImageCache* image = GetLabelImage(view);
    // The line is split around the label image only when the label sits on the line, the view is
    // not drawing for selection, and both a font and an image exist. Otherwise the whole line is
    // drawn.
    if (onLine && view->GetDrawMode() != IModelView::kDrawModeSelection && font != nullptr && image != nullptr) {
        image->SetText(text, IGLTextImageCache::kAlignCentre, font, view);
        DrawLineAroundLabel(view, p[2], p[3], position, *image, alignment, false);
    } else {
        view->BeginPrimitive(glenum::kLines);
        view->VertexV(p[2]);
        view->VertexV(p[3]);
        view->EndPrimitive();
    }
    if (font != nullptr) {
        const CColor lineColor = view->GetColor();
        view->SetColor(labelColor);
        const bool inPlane = style->IsLabelInPlane();
        // An in-plane label is laid in the frame's z = 0 plane, the plane of the dimension. The
        // line colour is restored afterwards.
        DrawDimensionLabel(view, font, position, text, alignment, solid, inPlane ? &plane : nullptr,
                           style->IsFlipped(), image);
        view->SetColor(lineColor);
    }
    view->EndPrimitive();
    view->PopTransform(true);
    sections.EnableClipPlanes(CSectionClipStack::kAllPlanes);
}
