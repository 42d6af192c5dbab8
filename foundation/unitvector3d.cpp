/*
 * CUnitVector3d keeps a direction whose three components are scaled to unit length when it is
 * built, and a zero or unmeasurable input becomes (0, 0, 0). The angle methods rely on unit
 * components: AngleTo takes the arc cosine of a dot product, and AngleBetweenAround projects two
 * directions onto the plane perpendicular to this one before comparing them. GetPerpendicularAxes
 * builds a right-handed frame from this direction through two cross products.
 */
#include "foundation/unitvector3d.h"

#include <cmath>

#include "foundation/point3d.h"

CUnitVector3d::CUnitVector3d(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue)
{
    Normalize();
}

CUnitVector3d::CUnitVector3d(const CVector3d& v) : CUnitVector3d(v.x, v.y, v.z) {}

CUnitVector3d::CUnitVector3d(const CPoint3d& from, const CPoint3d& to) : CUnitVector3d(to - from) {}

bool CUnitVector3d::Normalize()
{
    double squared = x * x + y * y + z * z;
    // Scaling by the largest magnitude keeps the sense: (1e200, 1e200, 0) becomes (1, 1, 0),
    // squared 2, and ends as about (0.707, 0.707, 0).
    if (std::isinf(squared)) {
        // A direction towards a point far out keeps its sense instead of overflowing.
        const double scale = CVector3d::GetOverflowScale(x, y, z);
        x /= scale;
        y /= scale;
        z /= scale;
        squared = x * x + y * y + z * z;
    }
    // Written as a negated test so that a NaN squared length also gives the zero vector.
    if (!(squared > kZeroLengthSquared)) {
        x = y = z = 0.0;
        return false;
    }
    // A vector already unit within tolerance is left untouched; otherwise (3, 4, 0) has squared
    // length 25 and becomes (0.6, 0.8, 0).
    if (std::fabs(squared - 1.0) <= kZeroLengthSquared) {
        return true;
    }
    const double inverse = 1.0 / std::sqrt(squared);
    x *= inverse;
    y *= inverse;
    z *= inverse;
    return true;
}

bool CUnitVector3d::IsValid() const
{
    if (!IsValidDouble(x) || !IsValidDouble(y) || !IsValidDouble(z)) {
        return false;
    }
    return AreEqualWithin(x * x + y * y + z * z, 1.0, kUnitTolerance);
}

CUnitVector3d CUnitVector3d::operator-() const
{
    CUnitVector3d reversed;
    reversed.x = -x;
    reversed.y = -y;
    reversed.z = -z;
    return reversed;
}

double CUnitVector3d::AngleTo(const CUnitVector3d& u) const
{
    const double dot = DotProduct(*this, u);
    // Rounding can push the dot product just past 1 or -1, where acos would give NaN.
    if (dot >= 1.0) {
        return 0.0;
    }
    if (dot <= -1.0) {
        return kPi;
    }
    return std::acos(dot);
}

double CUnitVector3d::AngleBetweenAround(const CUnitVector3d& a, const CUnitVector3d& b) const
{
    const CVector3d axis(*this);
    // The parts of a and b perpendicular to the axis.
    const CUnitVector3d inPlaneA(axis.CrossProduct(a).CrossProduct(axis));
    const CUnitVector3d inPlaneB(axis.CrossProduct(b).CrossProduct(axis));
    // An input parallel to the axis has no in-plane part, so its projection normalised to zero.
    if (CVector3d(inPlaneA).GetLengthSquared() == 0.0 || CVector3d(inPlaneB).GetLengthSquared() == 0.0) {
        return 0.0;
    }
    const double angle = inPlaneA.AngleTo(inPlaneB);
    // A negative triple product means B lies clockwise from A about the axis, so a quarter turn
    // reads as 3π/2 and results run over [0, 2π).
    if (DotProduct(CVector3d(inPlaneA).CrossProduct(inPlaneB), axis) < 0.0) {
        return kTwoPi - angle;
    }
    return angle;
}

bool CUnitVector3d::IsParallelTo(const CUnitVector3d& u) const
{
    const CVector3d self(*this);
    return self.IsEqual(u) || self.IsEqual(-u);
}

bool CUnitVector3d::GetPerpendicularAxes(CUnitVector3d& xAxis, CUnitVector3d& yAxis) const
{
    const CUnitVector3d zAxis(0.0, 0.0, 1.0);
    // The z axis is the reference unless this direction is parallel or opposite to it, where the
    // cross product would vanish.
    const CVector3d reference = IsParallelTo(zAxis) ? CVector3d(0.0, 1.0, 0.0) : CVector3d(zAxis);
    // For this = (1, 0, 0): z × x = (0, 1, 0), then x × (0, 1, 0) = (0, 0, 1).
    xAxis = CUnitVector3d(reference.CrossProduct(*this));
    yAxis = CUnitVector3d(CVector3d(*this).CrossProduct(xAxis));
    return yAxis.Normalize();
}
