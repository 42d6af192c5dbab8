/*
 * CVector3d arithmetic on three doubles, with two guards on length. A squared length that
 * overflows although every component is finite is measured after dividing by the largest
 * magnitude, which GetOverflowScale gives. A length or squared length at or below a small
 * threshold counts as zero. Normalize(length) judges the length against kDivisionTolerance and
 * reports it, and SetNormalized and SetDirection build on it. The overload without arguments
 * judges the squared length instead.
 */
#include "foundation/vector3d.h"

#include <algorithm>
#include <cmath>

#include "foundation/point3d.h"
#include "foundation/unitvector3d.h"

CVector3d::CVector3d(const CPoint3d& p) : x(p.x), y(p.y), z(p.z) {}

CVector3d::CVector3d(const CUnitVector3d& u) : x(u.x), y(u.y), z(u.z) {}

double CVector3d::GetLength() const
{
    const double squared = GetLengthSquared();
    // For (1e200, 1e200, 0) the scale is 1e200, the scaled vector is (1, 1, 0), and the result is
    // about 1.414e200.
    if (std::isinf(squared)) {
        // A point far out (a file may place one anywhere a double reaches) is measured
        // scaled down, or it would be as long as any other and point nowhere.
        const double scale = GetOverflowScale(x, y, z);
        // A scale of 1 means some component is infinite or NaN; the length then comes from sqrt of
        // the overflowed sum.
        if (scale != 1.0) {
            return scale * CVector3d(x / scale, y / scale, z / scale).GetLength();
        }
    }
    return squared <= kZeroLengthSquared ? 0.0 : std::sqrt(squared);
}

double CVector3d::GetOverflowScale(double xValue, double yValue, double zValue)
{
    // The scale is 1 when nothing overflowed or a component is not finite. Otherwise dividing by
    // the largest magnitude makes that component ±1, so the three squares sum to at most 3.
    if (!std::isinf(xValue * xValue + yValue * yValue + zValue * zValue) || !std::isfinite(xValue) ||
        !std::isfinite(yValue) || !std::isfinite(zValue)) {
        return 1.0;
    }
    return std::max({std::fabs(xValue), std::fabs(yValue), std::fabs(zValue)});
}

bool CVector3d::Normalize(double& length)
{
    length = GetLength();
    // The measured length is still reported when the vector is set to zero.
    if (length < kDivisionTolerance) {
        *this = CVector3d();
        return false;
    }
    *this *= 1.0 / length;
    return true;
}

bool CVector3d::Normalize()
{
    double squared = GetLengthSquared();
    if (std::isinf(squared)) {
        const double scale = GetOverflowScale(x, y, z);
        *this = CVector3d(x / scale, y / scale, z / scale);
        squared = GetLengthSquared();
    }
    // The negated test sends a NaN squared length to the zero vector as well.
    if (!(squared > kZeroLengthSquared)) {
        *this = CVector3d();
        return false;
    }
    *this *= 1.0 / std::sqrt(squared);
    return true;
}

double CVector3d::SetNormalized(const CVector3d& v)
{
    *this = v;
    double length = 0.0;
    // The success flag is dropped; a caller tells a too-short input from the zero vector it
    // leaves.
    Normalize(length);
    return length;
}

double CVector3d::SetDirection(const CPoint3d& a, const CPoint3d& b)
{
    return SetNormalized(b - a);
}

bool CVector3d::SetLength(double length)
{
    const double current = GetLength();
    // For (0, 3, 4) and length 10 the factor is 10 / 5, giving (0, 6, 8).
    if (current < kDivisionTolerance) {
        return false;
    }
    *this *= length / current;
    return true;
}

CVector3d CVector3d::operator/(double s) const
{
    // The reciprocal multiply can differ in the last bit from dividing each component.
    return *this * (1.0 / s);
}

CVector3d& CVector3d::operator+=(const CVector3d& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

CVector3d& CVector3d::operator-=(const CVector3d& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

CVector3d& CVector3d::operator*=(double s)
{
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

CVector3d& CVector3d::operator/=(double s)
{
    return *this *= 1.0 / s;
}

void CVector3d::Negate()
{
    x = -x;
    y = -y;
    z = -z;
}

void CVector3d::SetSum(const CVector3d& a, const CVector3d& b)
{
    *this = a + b;
}

void CVector3d::SetScaled(double s, const CVector3d& v)
{
    *this = v * s;
}

void CVector3d::SetLinearCombination(double a, const CVector3d& u, double b, const CVector3d& v)
{
    *this = CVector3d(a * u.x + b * v.x, a * u.y + b * v.y, a * u.z + b * v.z);
}

void CVector3d::SetLinearCombination(double a, const CVector3d& u, double b, const CVector3d& v,
                                     double c, const CVector3d& w)
{
    *this = CVector3d(a * u.x + b * v.x + c * w.x, a * u.y + b * v.y + c * w.y,
                      a * u.z + b * v.z + c * w.z);
}

bool CVector3d::IsEqual(const CVector3d& v, double tol) const
{
    return AreEqualWithin(x, v.x, tol) && AreEqualWithin(y, v.y, tol) && AreEqualWithin(z, v.z, tol);
}

bool CVector3d::IsPerpendicularTo(const CVector3d& v) const
{
    return std::fabs(DotProduct(*this, v)) < kLengthTolerance;
}

bool CVector3d::IsValid() const
{
    return IsValidDouble(x) && IsValidDouble(y) && IsValidDouble(z);
}
