/*
 * Checks the byte layout of geometry records by writing values through an in-memory archive,
 * comparing the bytes with doubles written one by one, and reading them back. Store and Load wrap
 * a memory file and archive around a callback. Load also reports how many bytes the read consumed,
 * so each test checks both layout and record length. The transformation tests cover how a read
 * snaps near-identity and near-rotation matrices to exact ones, while writing, reading and writing
 * again reproduces the same bytes. The last tests check that short, wrongly directed or non-finite
 * input raises an archive exception.
 */
#include "foundation/geometryarchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/arc3d.h"
#include "foundation/boundedline3d.h"
#include "foundation/tolerance.h"
#include "foundation/transformation.h"
#include "platform/archive.h"
#include "platform/memfile.h"

namespace {

using Bytes = std::vector<BYTE>;

// Runs the callback against a storing archive and answers the bytes it wrote; the archive is
// closed before the buffer is detached, so the write is finished before the bytes are taken.
Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
    return file.Detach();
}

// Reads from the bytes and answers how many of them were consumed.
std::size_t Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
    // GetRemainingBytes counts what the archive has not yet handed out; a point read from 24 bytes
    // leaves none, so this answers 24.
    return bytes.size() - static_cast<std::size_t>(ar.GetRemainingBytes());
}

// Writes each double with the archive's own operator, giving the reference encoding that the
// geometry writers are compared against.
Bytes DoublesToBytes(std::initializer_list<double> values)
{
    return Store([&](CArchive& ar) {
        for (const double value : values) {
            ar << value;
        }
    });
}

TEST(GeometryArchive, PointsAreThreeLittleEndianDoubles)
{
    const Bytes bytes = Store([](CArchive& ar) { ar << CPoint3d(1.0, -2.0, 0.5); });
    // Three doubles of eight bytes each, with no header or type tag.
    ASSERT_EQ(bytes.size(), 24u);
    // 1.0 is 0x3FF0000000000000, low byte first.
    EXPECT_EQ(bytes[7], 0x3F);
    EXPECT_EQ(bytes, DoublesToBytes({1.0, -2.0, 0.5}));
    CPoint3d p;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> p; }), 24u);
    EXPECT_EQ(p.y, -2.0);
}

TEST(GeometryArchive, DirectionsAndPlanesAreReadBackWithoutNormalizing)
{
    // Seven doubles: a direction of length 2, then a plane's a, b, c and d, 56 bytes in all.
    const Bytes bytes = DoublesToBytes({0.0, 0.0, 2.0, 0.0, 3.0, 0.0, -6.0});
    CUnitVector3d direction;
    CPlane3d plane;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> direction >> plane; }), 56u);
    EXPECT_EQ(direction.z, 2.0);
    EXPECT_EQ(plane.b, 3.0);
    EXPECT_EQ(plane.d, -6.0);
    // Writing what was read gives back the same bytes, so the reader neither normalizes the
    // direction nor rescales the plane.
    EXPECT_EQ(Store([&](CArchive& ar) { ar << direction << plane; }), bytes);
}

TEST(GeometryArchive, LinesStoreOriginDirectionAndParameters)
{
    // The segment runs 4 units along z from (1,2,3).
    CBoundedLine3d segment(CPoint3d(1.0, 2.0, 3.0), CPoint3d(1.0, 2.0, 7.0));
    const Bytes bytes = Store([&](CArchive& ar) { ar << segment.line << segment; });
    // An unbounded line is six doubles (origin, direction); a bounded line adds start and end
    // parameters: 48 plus 64 bytes.
    ASSERT_EQ(bytes.size(), 48u + 64u);
    // The stored direction is the unit (0,0,1), not the difference (0,0,4), and the end parameter
    // 4 is the distance between the two points.
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.end()), DoublesToBytes({1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0.0, 4.0}));
    CLine3d line;
    CBoundedLine3d bounded;
    Load(bytes, [&](CArchive& ar) { ar >> line >> bounded; });
    EXPECT_EQ(line.origin, segment.line.origin);
    EXPECT_EQ(bounded.end, 4.0);
    EXPECT_EQ(bounded.start, 0.0);
}

TEST(GeometryArchive, TransformationsStoreThirteenNumbersWhateverTheFlags)
{
    CTransformation scale;
    scale.SetUniformScale(2.0);
    const Bytes bytes = Store([&](CArchive& ar) { ar << CTransformation() << scale; });
    // Each transformation takes 13 doubles, 104 bytes, even the identity.
    ASSERT_EQ(bytes.size(), 208u);
    // Nine matrix entries, three translation components and the scale, which is 2 here while the
    // matrix stays the identity.
    EXPECT_EQ(Bytes(bytes.begin() + 104, bytes.end()),
              DoublesToBytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2.0}));
    CTransformation first;
    CTransformation second;
    Load(bytes, [&](CArchive& ar) { ar >> first >> second; });
    // No flags are stored; the read derives them from the numbers.
    EXPECT_TRUE(first.HasIdentityFlag());
    EXPECT_FALSE(second.HasIdentityFlag());
    EXPECT_EQ(second.GetScale(), 2.0);
}

TEST(GeometryArchive, ATransformationNearTheIdentityIsReadAsTheExactIdentity)
{
    CTransformation t;
    // A translation of 0.0005 is small enough that the read drops it and sets the exact identity.
    Load(DoublesToBytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.0005, 0, 0, 1}), [&](CArchive& ar) { ar >> t; });
    EXPECT_TRUE(t.HasIdentityFlag());
    EXPECT_EQ(t.GetTranslation().x, 0.0);

    // Far from the origin it is a translation; its matrix still becomes exact.
    Load(DoublesToBytes({1.0002, 0, 0, 0, 0.9999, 0, 0, 0, 1, 5, 0, 0, 1}), [&](CArchive& ar) { ar >> t; });
    // Here the translation of 5 is kept, while the diagonal entries 1.0002 and 0.9999 are set to
    // exactly 1.
    EXPECT_FALSE(t.HasIdentityFlag());
    EXPECT_TRUE(t.HasOrthonormalFlag());
    EXPECT_EQ(t.GetMatrix()[0], 1.0);
    EXPECT_EQ(t.GetMatrix()[4], 1.0);
    EXPECT_EQ(t.GetTranslation().x, 5.0);
}

TEST(GeometryArchive, ARotationWithSlightlyOffAxesIsReadRebuilt)
{
    // A rotation about z by 90 degrees whose axes are a few millionths too long.
    CTransformation t;
    // Axes of lengths 1.000003, 1.000002 and 0.999996, translation (1,2,3), scale 1.
    Load(DoublesToBytes({0, -1.000003, 0, 1.000002, 0, 0, 0, 0, 0.999996, 1, 2, 3, 1}),
         [&](CArchive& ar) { ar >> t; });
    EXPECT_TRUE(t.HasOrthonormalFlag());
    const double expected[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        // The rebuilt axes must match the exact rotation to within 1e-15.
        EXPECT_NEAR(t.GetMatrix()[i], expected[i], 1e-15) << "element " << i;
    }
    EXPECT_FALSE(t.IsMirrored());
    EXPECT_EQ(t.GetTranslation(), CVector3d(1.0, 2.0, 3.0));
}

// Each read once straightened a rotation to other last bits, so every save of a model
// with a placement turned by a small angle differed from the one before, back and forth.
// A rotation the program made, or read, is read again as it was written.
TEST(GeometryArchive, ARotationReadAndWrittenAgainWritesTheSameNumbers)
{
    int turned = 0;
    // 90 steps of 0.2 degrees about three axes give 270 transformations, turned by up to 18
    // degrees, each written, read and written again.
    for (int step = 1; step <= 90; ++step) {
        for (const CUnitVector3d& axis : {CUnitVector3d(1, 0, 0), CUnitVector3d(0, 1, 0), CUnitVector3d(1, 2, 3)}) {
            CTransformation shift;
            shift.SetTranslation(CVector3d(2.0 * step, 3.0, 0.0));
            const CTransformation made = shift * CTransformation::Rotation(CPoint3d(), axis, 0.2 * step * kPi / 180.0);
            const Bytes written = Store([&](CArchive& ar) { ar << made; });
            CTransformation read;
            Load(written, [&](CArchive& ar) { ar >> read; });
            const Bytes again = Store([&](CArchive& ar) { ar << read; });
            EXPECT_EQ(again, written) << step;
            // Counts the reads that kept an orthonormal, non-identity matrix, so the byte
            // comparison is shown to cover real rotations.
            turned += read.HasOrthonormalFlag() && !read.IsIdentityMatrix() ? 1 : 0;
        }
    }
    // More than 200 of the 270 must be such rotations.
    EXPECT_GT(turned, 200);
    // A rotation straightened by a read is read again as it was straightened.
    const Bytes off = DoublesToBytes({0, -1.000003, 0, 1.000002, 0, 0, 0, 0, 0.999996, 1, 2, 3, 1});
    CTransformation straightened;
    Load(off, [&](CArchive& ar) { ar >> straightened; });
    const Bytes written = Store([&](CArchive& ar) { ar << straightened; });
    CTransformation again;
    Load(written, [&](CArchive& ar) { ar >> again; });
    EXPECT_EQ(Store([&](CArchive& ar) { ar << again; }), written);
    // A picture's placement scaled by a hair off the identity, as a read makes it from a
    // stored scale, keeps that scale at the next read.
    const double hair = 1.0000000000002842;
    // The diagonal is a hair above 1 and the translation about four times it: values just off
    // exact that the read must not round to 1 or 4.
    const Bytes scaled = DoublesToBytes({hair, 0, 0, 0, hair, 0, 0, 0, 1, 4.0000000000011369, 0, 0, 1});
    CTransformation placed;
    Load(scaled, [&](CArchive& ar) { ar >> placed; });
    EXPECT_EQ(Store([&](CArchive& ar) { ar << placed; }), scaled);
}

TEST(GeometryArchive, WrongDirectionAndShortDataRaiseArchiveExceptions)
{
    const Bytes bytes = DoublesToBytes({1.0, 2.0});
    // Writing into an archive opened for loading throws.
    EXPECT_THROW(Load(bytes, [](CArchive& ar) { ar << CPoint3d(); }), CArchiveException);
    CPoint3d p;
    // Two doubles cannot fill a point's three.
    EXPECT_THROW(Load(bytes, [&](CArchive& ar) { ar >> p; }), CArchiveException);
    CTransformation t;
    t.SetUniformScale(3.0);
    // Twelve numbers, one short of a transformation.
    EXPECT_THROW(Load(DoublesToBytes({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), [&](CArchive& ar) { ar >> t; }),
                 CArchiveException);
    // A transformation is only replaced once all 13 numbers have arrived.
    EXPECT_EQ(t.GetScale(), 3.0);
}

TEST(GeometryArchive, ArcsWriteFourteenDoublesAndReadElevenForOldRecords)
{
    CArc3d arc;
    arc.centre = CPoint3d(1.0, 2.0, 3.0);
    arc.xAxis = CVector3d(2.0, 0.0, 0.0);
    arc.Update(true);
    arc.endAngle = kPi;
    // Even with false, the write gives 14 doubles: centre, normal, x axis, start and end angles,
    // then the y axis.
    const Bytes bytes = Store([&](CArchive& ar) { arc.Serialize(ar, false); });
    EXPECT_EQ(bytes, DoublesToBytes({1, 2, 3, 0, 0, 1, 2, 0, 0, 0, kPi, 0, 2, 0}));

    CArc3d old;
    // Read with false, only the first 11 doubles (88 bytes) are consumed. The y axis (0,2,0)
    // matches the normal crossed with the x axis. The radius is the x axis length, 2, and plane.d
    // is -3 for the plane z = 3.
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { old.Serialize(ar, false); }), 88u);
    EXPECT_EQ(old.yAxis, CVector3d(0.0, 2.0, 0.0));
    EXPECT_EQ(old.radius, 2.0);
    EXPECT_EQ(old.plane.d, -3.0);

    // A stored y axis is kept as it was, even when it disagrees with the normal.
    Bytes withY = bytes;
    const Bytes leaning = DoublesToBytes({0.5, 2.0, 0.0});
    // Overwrites the last three doubles, the stored y axis, with one that is not perpendicular to
    // the x axis.
    std::memcpy(withY.data() + 88, leaning.data(), leaning.size());
    CArc3d current;
    // With true, all 14 doubles (112 bytes) are read.
    EXPECT_EQ(Load(withY, [&](CArchive& ar) { current.Serialize(ar, true); }), 112u);
    EXPECT_EQ(current.yAxis, CVector3d(0.5, 2.0, 0.0));
    EXPECT_EQ(current.endAngle, kPi);
}

// A NaN corner once reached the tessellator and crashed the program.
TEST(GeometryArchive, EveryReaderRefusesEachNumberThatIsNotFiniteAndKeepsNegativeZeroAndHugeNumbers)
{
    // Each entry names a reader, how many doubles it consumes and a callback that reads into a
    // fresh object.
    const struct
    {
        const char* name;
        int count;
        std::function<void(CArchive&)> read;
    } readers[] = {
        {"point", 3, [](CArchive& ar) { CPoint3d p; ar >> p; }},
        {"vector", 3, [](CArchive& ar) { CVector3d v; ar >> v; }},
        {"direction", 3, [](CArchive& ar) { CUnitVector3d u; ar >> u; }},
        {"plane", 4, [](CArchive& ar) { CPlane3d plane; ar >> plane; }},
        {"line", 6, [](CArchive& ar) { CLine3d line; ar >> line; }},
        {"bounded line", 8, [](CArchive& ar) { CBoundedLine3d line; ar >> line; }},
        {"transformation", 13, [](CArchive& ar) { CTransformation t; ar >> t; }},
        {"old arc", 11, [](CArchive& ar) { CArc3d arc; arc.Serialize(ar, false); }},
        {"arc", 14, [](CArchive& ar) { CArc3d arc; arc.Serialize(ar, true); }},
        {"number", 1, [](CArchive& ar) { double number = 0.0; ar >> Finite(number); }},
    };
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf};
    for (const auto& reader : readers) {
        for (int index = 0; index < reader.count; ++index) {
            // Writes count doubles of 1.0 with value at position index, reads them, and answers
            // the exception's reason, or an empty string when the read succeeds.
            const auto read = [&](double value) {
                const Bytes bytes = Store([&](CArchive& ar) {
                    for (int i = 0; i < reader.count; ++i) {
                        ar << (i == index ? value : 1.0);
                    }
                });
                try {
                    Load(bytes, reader.read);
                } catch (const CArchiveException& e) {
                    // Non-finite input is reported as a generic archive exception, told apart by
                    // its reason text.
                    EXPECT_EQ(e.m_cause, CArchiveException::genericException);
                    return e.GetReason().ToUtf8();
                }
                return std::string();
            };
            for (const double value : refused) {
                EXPECT_EQ(read(value), "a number is not finite") << reader.name << " " << index << " " << value;
            }
            // Negative zero and numbers near the largest double are finite and must pass at every
            // position.
            for (const double value : {-0.0, 1e300, -std::numeric_limits<double>::max()}) {
                EXPECT_EQ(read(value), "") << reader.name << " " << index << " " << value;
            }
        }
    }
}

}  // namespace
