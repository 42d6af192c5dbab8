/*
 * Builds, combines, applies and inverts the transformation stored as a row-major 3x3 matrix, an
 * origin, a scale and two flags. Every setter writes all five fields, because the apply operations
 * skip all work when the identity flag is set and inversion transposes instead of solving when the
 * orthonormal flag is set; a flag left set on a matrix that no longer matches it gives wrong
 * results silently. Composition and inversion derive the result's flags from their inputs. Reading
 * the stored form recomputes both flags and may straighten a rotation. Planes are mapped through
 * the inverse, and the singular values for GetStretches come from one-sided Jacobi rotations on
 * the scaled columns.
 */
#include "foundation/transformation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>

namespace {

// Row-major identity, used both to reset the matrix and as the reference for the element-wise
// tolerance test in IsIdentityMatrix.
constexpr double kIdentityMatrix[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};

// Axis 0 gives x, 1 gives y and any other value z; TransformBox uses it to pick the origin's share
// of each output row.
double Component(const CVector3d& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Cofactor expansion along the first row of the row-major matrix; diag(2, 3, 4) gives 24.
double Determinant(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Swaps the three off-diagonal pairs in place; for an orthonormal matrix the transpose is the
// inverse.
void Transpose(double m[9])
{
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
}

// Turns the three columns pair by pair until each pair stands perpendicular (one-sided
// Jacobi rotations): their lengths are then the matrix's singular values, each to the
// precision of its own size however far apart they lie. The eigenvalues of the columns'
// products, their squares, found in closed form lose a small one's digits beside a large
// one.
void TurnPerpendicular(std::array<CVector3d, 3>& columns)
{
    // The largest absolute component over all three columns decides whether the columns are
    // rescaled first.
    double largest = 0.0;
    for (const CVector3d& column : columns) {
        largest = std::max({largest, std::fabs(column.x), std::fabs(column.y), std::fabs(column.z)});
    }
    // A zero matrix or one holding an infinity or NaN is returned untouched; the negated
    // comparison also sends NaN here, since NaN > 0 is false.
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return;
    }
    // Columns far from unit size are brought near it first, so that no product of four of
    // their numbers overflows or vanishes; by a power of two, so that they come back exact.
    const int exponent = largest > 1e-70 && largest < 1e70 ? 0 : std::ilogb(largest);
    if (exponent != 0) {
        for (CVector3d& column : columns) {
            column = column * std::ldexp(1.0, -exponent);
        }
    }
    // Each sweep squares the angle by which the columns miss standing perpendicular, and
    // their lengths miss by about that angle's square, or by the angle where two are
    // equal: a few sweeps hold them to ten places.
    constexpr int kMostSweeps = 30;
    constexpr double kPerpendicular = 1e-10;
    // Returns whether it turned the pair, so the sweep loop can tell when nothing moved.
    const auto turnPair = [](CVector3d& a, CVector3d& b) {
        const double aa = a.GetLengthSquared();
        const double bb = b.GetLengthSquared();
        const double ab = DotProduct(a, b);
        // The pair counts as perpendicular once the cosine of its angle is at most 1e-10 in
        // magnitude; a zero-length column gives 0 > 0, false, so it is never turned.
        if (!(ab * ab > kPerpendicular * kPerpendicular * aa * bb)) {
            return false;
        }
        // The smaller angle that makes the pair perpendicular, by its tangent.
        const double zeta = (bb - aa) / (2.0 * ab);
        // Beyond 1e150 squaring zeta would overflow, and sqrt(1 + zeta^2) rounds to |zeta| there
        // anyway.
        const double root = std::fabs(zeta) < 1e150 ? std::sqrt(1.0 + zeta * zeta) : std::fabs(zeta);
        const double tangent = std::copysign(1.0, zeta) / (std::fabs(zeta) + root);
        const double cosine = 1.0 / std::sqrt(1.0 + tangent * tangent);
        const double sine = cosine * tangent;
        // The new a goes into a temporary because b's update still needs the old a.
        const CVector3d turnedA = a * cosine - b * sine;
        b = a * sine + b * cosine;
        a = turnedA;
        return true;
    };
    // Stops after a sweep in which no pair was turned, or after 30 sweeps at most.
    for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
        // Each pair turned, whatever the one before did.
        const bool first = turnPair(columns[0], columns[1]);
        const bool second = turnPair(columns[0], columns[2]);
        const bool third = turnPair(columns[1], columns[2]);
        if (!first && !second && !third) {
            break;
        }
    }
    // Undoes the earlier scaling by the opposite power of two.
    if (exponent != 0) {
        for (CVector3d& column : columns) {
            column = column * std::ldexp(1.0, exponent);
        }
    }
}

}  // namespace

CTransformation::CTransformation()
{
    SetIdentity();
}

// Both flags start clear so that IsOrthonormal, called after the columns are written, runs its
// full row test instead of returning early on the identity flag.
CTransformation::CTransformation(const CVector3d& xAxis, const CVector3d& yAxis, const CVector3d& zAxis,
                                 const CPoint3d& origin)
    : m_origin(origin), m_scale(1.0), m_identity(false), m_orthonormal(false)
{
    SetColumns(xAxis, yAxis, zAxis);
    // Frames are nearly always orthonormal, but a skewed one inverted by transposing
    // would silently give a wrong inverse.
    m_orthonormal = IsOrthonormal();
}

// Other setters start here, so the fields they don't write hold identity values.
void CTransformation::SetIdentity()
{
    std::copy(std::begin(kIdentityMatrix), std::end(kIdentityMatrix), m_matrix);
    m_origin = CVector3d();
    m_scale = 1.0;
    m_identity = true;
    m_orthonormal = true;
}

// The matrix stays the identity and the orthonormal flag stays set, so inverting a translation
// only negates the offset.
void CTransformation::SetTranslation(const CVector3d& offset)
{
    SetIdentity();
    m_origin = offset;
    m_identity = false;
}

// The rotation matrix about a unit axis; x*x + (1 - x*x)*c equals t*x*x + c. Example: axis z,
// angle pi/2 gives c = 0, s = 1, m_matrix[1] = -1, m_matrix[3] = 1, so (1,0,0) maps to (0,1,0).
void CTransformation::SetRotation(const CPoint3d& point, const CUnitVector3d& axis, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    const double x = axis.x;
    const double y = axis.y;
    const double z = axis.z;
    m_matrix[0] = x * x + (1.0 - x * x) * c;
    m_matrix[1] = t * x * y - s * z;
    m_matrix[2] = t * x * z + s * y;
    m_matrix[3] = t * x * y + s * z;
    m_matrix[4] = y * y + (1.0 - y * y) * c;
    m_matrix[5] = t * y * z - s * x;
    m_matrix[6] = t * x * z - s * y;
    m_matrix[7] = t * y * z + s * x;
    m_matrix[8] = z * z + (1.0 - z * z) * c;
    // The point on the axis must stay where it is.
    m_origin = CVector3d(point) - MultiplyMatrix(CVector3d(point));
    m_scale = 1.0;
    m_identity = false;
    m_orthonormal = true;
}

// The factor lives in m_scale while the matrix stays the identity, so the orthonormal flag stays
// set and inversion transposes the matrix and inverts the scale.
void CTransformation::SetUniformScale(double s)
{
    SetIdentity();
    m_scale = s;
    m_identity = false;
}

void CTransformation::SetScale(double sx, double sy, double sz)
{
    SetIdentity();
    m_matrix[0] = sx;
    m_matrix[4] = sy;
    m_matrix[8] = sz;
    m_identity = false;
    m_orthonormal = false;
}

// Local coordinates in the plane's frame map to world ones: (0, 0, 0) goes to origin and the local
// z axis to the normal.
void CTransformation::SetFromPlane(const CPoint3d& origin, const CUnitVector3d& normal)
{
    CUnitVector3d xAxis;
    CUnitVector3d yAxis;
    normal.GetPerpendicularAxes(xAxis, yAxis);
    SetColumns(xAxis, yAxis, normal);
    m_origin = CVector3d(origin);
    m_scale = 1.0;
    m_identity = false;
    m_orthonormal = true;
}

// Element 4*column + row of the column-major array becomes row-major element 3*row + column; the
// orthonormal flag is cleared because the block is not checked.
void CTransformation::SetFromGLMatrix(const double glMatrix[16])
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m_matrix[3 * row + column] = glMatrix[4 * column + row];
        }
    }
    m_origin = CVector3d(glMatrix[12], glMatrix[13], glMatrix[14]);
    m_scale = 1.0 / glMatrix[15];
    m_identity = false;
    m_orthonormal = false;
}

// The rows of rotation are the frame's axes, so it maps a world vector to its components along
// them; the product applies translation first, so eye (or target) lands on the origin.
double CTransformation::SetLookAt(const CPoint3d& eye, const CPoint3d& target, const CVector3d& up, bool fromEye)
{
    CVector3d zAxis;
    const double distance = zAxis.SetDirection(target, eye);
    CVector3d xAxis = up.CrossProduct(zAxis);
    if (!xAxis.Normalize()) {
        return -1.0;
    }
    CVector3d yAxis = zAxis.CrossProduct(xAxis);
    yAxis.Normalize();

    CTransformation rotation;
    rotation.m_matrix[0] = xAxis.x;
    rotation.m_matrix[1] = xAxis.y;
    rotation.m_matrix[2] = xAxis.z;
    rotation.m_matrix[3] = yAxis.x;
    rotation.m_matrix[4] = yAxis.y;
    rotation.m_matrix[5] = yAxis.z;
    rotation.m_matrix[6] = zAxis.x;
    rotation.m_matrix[7] = zAxis.y;
    rotation.m_matrix[8] = zAxis.z;
    rotation.m_identity = false;
    CTransformation translation;
    translation.SetTranslation(-CVector3d(fromEye ? eye : target));
    *this = rotation * translation;
    m_orthonormal = true;
    return distance;
}

CTransformation CTransformation::Rotation(const CPoint3d& point, const CUnitVector3d& axis, double angle)
{
    CTransformation rotation;
    rotation.SetRotation(point, axis, angle);
    return rotation;
}

CTransformation CTransformation::Scaling(double sx, double sy, double sz)
{
    CTransformation scaling;
    scaling.SetScale(sx, sy, sz);
    return scaling;
}

// The flags are not part of the stored form; SetFromStoredNumbers recomputes them.
void CTransformation::GetStoredNumbers(double numbers[kStoredNumberCount]) const
{
    std::copy(std::begin(m_matrix), std::end(m_matrix), numbers);
    numbers[9] = m_origin.x;
    numbers[10] = m_origin.y;
    numbers[11] = m_origin.z;
    numbers[12] = m_scale;
}

void CTransformation::SetFromStoredNumbers(const double numbers[kStoredNumberCount])
{
    // Cleared first so that a stale identity flag cannot survive a read of non-identity numbers;
    // SetIdentity below sets it again when the numbers are the identity.
    m_identity = false;
    std::copy(numbers, numbers + 9, m_matrix);
    m_origin = CVector3d(numbers[9], numbers[10], numbers[11]);
    m_scale = numbers[12];
    // Stored transformations carry rounding noise; snapping keeps the identity's
    // short cuts and keeps rotations from drifting further with every save.
    if (IsIdentity()) {
        SetIdentity();
    }
    // Computed after the snap, so a snapped identity gets the flag through the identity short cut.
    m_orthonormal = IsOrthonormal();
    // A rotation whose straightening would move its last bits only (one the program made, or
    // straightened at an earlier read) stays as stored: straightened again it would take
    // other last bits at each read, and every save would differ from the one before. So
    // does a matrix a last bit off the identity's (a picture's placement scaled by a hair):
    // straightened at the second read only, it would shrink the picture then.
    if (!m_orthonormal || m_identity || !IsStraightWithinRounding()) {
        OrthonormalizeIfRotation();
    }
}

bool CTransformation::IsStraightWithinRounding() const
{
    // Far under any length a model draws, far over what the rounding of a rotation the
    // program made, or straightened itself, leaves.
    constexpr double kRounding = 1e-12;
    // Works on a copy, so the check leaves this transformation as it is.
    CTransformation straightened = *this;
    straightened.Orthonormalize();
    return std::equal(std::begin(m_matrix), std::end(m_matrix), std::begin(straightened.m_matrix),
                      [](double stored, double straight) { return std::fabs(stored - straight) <= kRounding; });
}

CUnitVector3d CTransformation::GetXAxis() const
{
    return CUnitVector3d(Column(0));
}

CUnitVector3d CTransformation::GetYAxis() const
{
    return CUnitVector3d(Column(1));
}

CUnitVector3d CTransformation::GetZAxis() const
{
    return CUnitVector3d(Column(2));
}

// The image of zero is scale * origin, not the stored origin: origin (1,0,0) with scale 2 gives
// (2,0,0), while GetTranslation still returns (1,0,0).
CPoint3d CTransformation::GetOrigin() const
{
    return *this * CPoint3d(0.0, 0.0, 0.0);
}

// Goes through operator*, so the scale's magnitude is included: Scaling(2, 3, 4) gives 2, and the
// same matrix with m_scale 0.5 gives 1.
double CTransformation::GetXScale() const
{
    return (*this * CVector3d(1.0, 0.0, 0.0)).GetLength();
}

double CTransformation::GetYScale() const
{
    return (*this * CVector3d(0.0, 1.0, 0.0)).GetLength();
}

double CTransformation::GetZScale() const
{
    return (*this * CVector3d(0.0, 0.0, 1.0)).GetLength();
}

CVector3d CTransformation::GetScales() const
{
    return {GetXScale(), GetYScale(), GetZScale()};
}

CVector3d CTransformation::GetStretches() const
{
    if (m_identity) {
        return {1.0, 1.0, 1.0};
    }
    // The images of the axes.
    std::array<CVector3d, 3> axes = {Column(0) * m_scale, Column(1) * m_scale, Column(2) * m_scale};
    TurnPerpendicular(axes);
    double lengths[3] = {std::sqrt(axes[0].GetLengthSquared()), std::sqrt(axes[1].GetLengthSquared()),
                         std::sqrt(axes[2].GetLengthSquared())};
    std::sort(std::begin(lengths), std::end(lengths), std::greater<>());
    return {lengths[0], lengths[1], lengths[2]};
}

// The triple product of the columns has the determinant's sign; m_scale is not part of the test.
bool CTransformation::IsMirrored() const
{
    const CVector3d xAxis(GetXAxis());
    return DotProduct(xAxis.CrossProduct(GetYAxis()), GetZAxis()) < 0.0;
}

bool CTransformation::IsValid() const
{
    return std::all_of(std::begin(m_matrix), std::end(m_matrix), IsValidDouble) && m_origin.IsValid() &&
           IsValidDouble(m_scale);
}

bool CTransformation::IsIdentityMatrix() const
{
    for (int i = 0; i < 9; ++i) {
        if (!AreEqualTol(m_matrix[i], kIdentityMatrix[i])) {
            return false;
        }
    }
    return true;
}

bool CTransformation::IsIdentity() const
{
    return IsIdentityMatrix() && AreEqualTol(m_origin.x, 0.0) && AreEqualTol(m_origin.y, 0.0) &&
           AreEqualTol(m_origin.z, 0.0) && AreEqualTol(m_scale, 1.0);
}

// Rows are tested; for a square matrix orthonormal rows mean orthonormal columns. The tolerance
// applies to squared lengths, so a row of length 1.0004 (squared about 1.0008) still passes.
bool CTransformation::IsOrthonormal() const
{
    if (m_identity) {
        return true;
    }
    const CVector3d rows[3] = {{m_matrix[0], m_matrix[1], m_matrix[2]},
                               {m_matrix[3], m_matrix[4], m_matrix[5]},
                               {m_matrix[6], m_matrix[7], m_matrix[8]}};
    for (const CVector3d& row : rows) {
        if (!AreEqualTol(row.GetLengthSquared(), 1.0)) {
            return false;
        }
    }
    return IsWithin(DotProduct(rows[0], rows[1]), kLengthTolerance) &&
           IsWithin(DotProduct(rows[0], rows[2]), kLengthTolerance) &&
           IsWithin(DotProduct(rows[1], rows[2]), kLengthTolerance);
}

// Undoes SetFromGLMatrix's layout; the bottom row is (0, 0, 0, 1/scale).
void CTransformation::GetGLMatrix(double glMatrix[16]) const
{
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            glMatrix[4 * column + row] = m_matrix[3 * row + column];
        }
    }
    glMatrix[3] = glMatrix[7] = glMatrix[11] = 0.0;
    glMatrix[12] = m_origin.x;
    glMatrix[13] = m_origin.y;
    glMatrix[14] = m_origin.z;
    glMatrix[15] = 1.0 / m_scale;
}

void CTransformation::TransformPoint(CPoint3d& p) const
{
    if (m_identity) {
        return;
    }
    // The origin is added before scaling: identity matrix, origin (1,0,0) and scale 2 send (1,1,1)
    // to (4,2,2).
    p = CPoint3d((MultiplyMatrix(CVector3d(p)) + m_origin) * m_scale);
}

CPoint3d CTransformation::operator*(const CPoint3d& p) const
{
    CPoint3d result = p;
    TransformPoint(result);
    return result;
}

void CTransformation::TransformVector(CVector3d& v) const
{
    if (m_identity) {
        return;
    }
    // Vectors take the matrix and the scale but never the origin.
    v = MultiplyMatrix(v) * m_scale;
}

CVector3d CTransformation::operator*(const CVector3d& v) const
{
    CVector3d result = v;
    TransformVector(result);
    return result;
}

void CTransformation::TransformUnitVector(CUnitVector3d& u) const
{
    if (m_identity) {
        return;
    }
    // Through operator*, so a positive scale drops out after normalising while a negative one
    // reverses the direction.
    u = CUnitVector3d(*this * CVector3d(u));
}

bool CTransformation::TransformPlane(CPlane3d& plane) const
{
    return TransformPlaneByInverse(plane, true);
}

bool CTransformation::TransformPlaneUnnormalized(CPlane3d& plane) const
{
    return TransformPlaneByInverse(plane, false);
}

CPlane3d CTransformation::operator*(const CPlane3d& plane) const
{
    CPlane3d result = plane;
    TransformPlane(result);
    return result;
}

double CTransformation::TransformLineGetScale(CLine3d& line) const
{
    if (m_identity) {
        return 1.0;
    }
    // Both the origin and a point one direction ahead are mapped; with the identity matrix and
    // scale 2 they end 2 apart, and 2 is returned.
    const CPoint3d start = *this * line.origin;
    const CPoint3d ahead = *this * (line.origin + CVector3d(line.direction));
    CVector3d direction = ahead - start;
    double length = 0.0;
    direction.Normalize(length);
    line.origin = start;
    line.direction.x = direction.x;
    line.direction.y = direction.y;
    line.direction.z = direction.z;
    return length;
}

void CTransformation::TransformBox(CBoundingBox3d& box) const
{
    // xmax below xmin marks an empty box, which is left as it is.
    if (m_identity || box.xmax < box.xmin) {
        return;
    }
    const double minimum[3] = {box.xmin, box.ymin, box.zmin};
    const double maximum[3] = {box.xmax, box.ymax, box.zmax};
    double lower[3];
    double upper[3];
    // Each output bound is the sum of the extreme products of one matrix row.
    for (int i = 0; i < 3; ++i) {
        lower[i] = upper[i] = Component(m_origin, i);
        for (int j = 0; j < 3; ++j) {
            const double fromMin = m_matrix[3 * i + j] * minimum[j];
            const double fromMax = m_matrix[3 * i + j] * maximum[j];
            lower[i] += std::min(fromMin, fromMax);
            upper[i] += std::max(fromMin, fromMax);
        }
    }
    // A negative scale swaps the corners, so both go through Add.
    box.SetEmpty();
    box.Add(CPoint3d(lower[0] * m_scale, lower[1] * m_scale, lower[2] * m_scale));
    box.Add(CPoint3d(upper[0] * m_scale, upper[1] * m_scale, upper[2] * m_scale));
}

CBoundingBox3d CTransformation::operator*(const CBoundingBox3d& box) const
{
    CBoundingBox3d result = box;
    TransformBox(result);
    return result;
}

// Expanding s1(M1(s2(M2 p + o2)) + o1) gives s1 s2 (M1 M2 p + M1 o2 + o1/s2), hence the origin
// formula; only this transformation's identity flag is a short cut.
CTransformation CTransformation::operator*(const CTransformation& other) const
{
    if (m_identity) {
        return other;
    }
    CTransformation result;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += m_matrix[3 * row + k] * other.m_matrix[3 * k + column];
            }
            result.m_matrix[3 * row + column] = sum;
        }
    }
    result.m_origin = m_origin / other.m_scale + MultiplyMatrix(other.m_origin);
    result.m_scale = m_scale * other.m_scale;
    result.m_identity = false;
    result.m_orthonormal = m_orthonormal && other.m_orthonormal;
    return result;
}

// From p' = s(Mp + o) follows p = (1/s)(M⁻¹p' - s M⁻¹o). The matrix must be inverted before the
// origin line and the old scale used before it is replaced. Example: origin (1,2,3) with scale 2
// becomes origin (-2,-4,-6) with scale 0.5.
bool CTransformation::Invert()
{
    if (m_identity) {
        return true;
    }
    // The negated comparison also refuses a NaN scale.
    if (!(std::fabs(m_scale) >= kInversionTolerance)) {
        return false;
    }
    if (!InvertMatrix()) {
        return false;
    }
    m_origin = -MultiplyMatrix(m_origin) * m_scale;
    m_scale = 1.0 / m_scale;
    return true;
}

bool CTransformation::GetInverse(CTransformation& result) const
{
    result = *this;
    return result.Invert();
}

CTransformation CTransformation::GetInverse() const
{
    // The success flag is dropped; on failure the copy GetInverse made is returned unchanged.
    CTransformation result;
    GetInverse(result);
    return result;
}

void CTransformation::Orthonormalize()
{
    // Only the matrix is overwritten here; origin, scale and flags stay.
    if (IsIdentityMatrix()) {
        std::copy(std::begin(kIdentityMatrix), std::end(kIdentityMatrix), m_matrix);
        return;
    }
    // Taken from the matrix as it stands, before the columns are rebuilt. Without a mirror y = z x
    // x and x = y x z give x x y = z; with one, x = z x y and y = x x z give x x y = -z, keeping
    // the left-handed frame.
    const bool mirrored = IsMirrored();
    CVector3d xAxis = Column(0);
    CVector3d yAxis = Column(1);
    CVector3d zAxis = Column(2);
    xAxis.Normalize();
    yAxis.Normalize();
    zAxis.Normalize();
    // z keeps its direction; the other two are rebuilt around it.
    if (mirrored) {
        xAxis = zAxis.CrossProduct(yAxis);
        xAxis.Normalize();
        yAxis = xAxis.CrossProduct(zAxis);
        yAxis.Normalize();
    } else {
        yAxis = zAxis.CrossProduct(xAxis);
        yAxis.Normalize();
        xAxis = yAxis.CrossProduct(zAxis);
        xAxis.Normalize();
    }
    SetColumns(xAxis, yAxis, zAxis);
}

void CTransformation::OrthonormalizeIfRotation()
{
    if (m_orthonormal && !m_identity) {
        Orthonormalize();
    }
}

// Reads every third element from index, which must lie in 0..2.
CVector3d CTransformation::Column(int index) const
{
    return {m_matrix[index], m_matrix[3 + index], m_matrix[6 + index]};
}

// Only the matrix is written; callers set the origin, scale and flags themselves.
void CTransformation::SetColumns(const CVector3d& xAxis, const CVector3d& yAxis, const CVector3d& zAxis)
{
    const CVector3d* columns[3] = {&xAxis, &yAxis, &zAxis};
    for (int column = 0; column < 3; ++column) {
        m_matrix[column] = columns[column]->x;
        m_matrix[3 + column] = columns[column]->y;
        m_matrix[6 + column] = columns[column]->z;
    }
}

// The 3x3 block alone, without origin or scale.
CVector3d CTransformation::MultiplyMatrix(const CVector3d& v) const
{
    return {m_matrix[0] * v.x + m_matrix[1] * v.y + m_matrix[2] * v.z,
            m_matrix[3] * v.x + m_matrix[4] * v.y + m_matrix[5] * v.z,
            m_matrix[6] * v.x + m_matrix[7] * v.y + m_matrix[8] * v.z};
}

bool CTransformation::InvertMatrix()
{
    // The flag is trusted without checking the matrix, so it must match the numbers.
    if (m_orthonormal) {
        Transpose(m_matrix);
        return true;
    }
    const double determinant = Determinant(m_matrix);
    // The threshold is absolute: diag(1e-6, 1e-6, 1e-6) has determinant 1e-18 and is refused
    // although it can be inverted.
    if (!(std::fabs(determinant) >= kInversionTolerance)) {
        return false;
    }
    const double* m = m_matrix;
    // The adjugate (transposed cofactors) over the determinant.
    const double inverse[9] = {
        (m[4] * m[8] - m[5] * m[7]) / determinant, (m[2] * m[7] - m[1] * m[8]) / determinant,
        (m[1] * m[5] - m[2] * m[4]) / determinant, (m[5] * m[6] - m[3] * m[8]) / determinant,
        (m[0] * m[8] - m[2] * m[6]) / determinant, (m[2] * m[3] - m[0] * m[5]) / determinant,
        (m[3] * m[7] - m[4] * m[6]) / determinant, (m[1] * m[6] - m[0] * m[7]) / determinant,
        (m[0] * m[4] - m[1] * m[3]) / determinant,
    };
    std::copy(std::begin(inverse), std::end(inverse), m_matrix);
    return true;
}

bool CTransformation::TransformPlaneByInverse(CPlane3d& plane, bool normalize) const
{
    if (m_identity) {
        return true;
    }
    CTransformation inverse;
    if (!GetInverse(inverse)) {
        return false;
    }
    // Substituting a point's inverse image s(Mq + o) into a*x + b*y + c*z + d = 0 and dividing by
    // s gives the new coefficients. Example: translating by (0,0,5) maps z = 0 to normal (0,0,1)
    // with d = -5, the plane z = 5.
    const double* mi = inverse.m_matrix;
    // The normal maps by the inverse transposed.
    const CVector3d normal(mi[0] * plane.a + mi[3] * plane.b + mi[6] * plane.c,
                           mi[1] * plane.a + mi[4] * plane.b + mi[7] * plane.c,
                           mi[2] * plane.a + mi[5] * plane.b + mi[8] * plane.c);
    const double d = DotProduct(CVector3d(plane.a, plane.b, plane.c), inverse.m_origin) + plane.d / inverse.m_scale;
    plane.a = normal.x;
    plane.b = normal.y;
    plane.c = normal.z;
    plane.d = d;
    const double squared = normal.GetLengthSquared();
    // d is scaled along with the normal so the equation keeps its meaning; a normal no longer than
    // kZeroLengthSquared allows is left unnormalised.
    if (normalize && squared > kZeroLengthSquared) {
        const double inverseLength = 1.0 / std::sqrt(squared);
        plane.a *= inverseLength;
        plane.b *= inverseLength;
        plane.c *= inverseLength;
        plane.d *= inverseLength;
    }
    return true;
}
