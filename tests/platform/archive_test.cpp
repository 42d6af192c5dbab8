/*
 * Tests CArchive's binary format and its load failures by storing into a memory file and loading
 * the bytes back. Primitives are checked byte by byte as little-endian with no padding. Strings
 * carry a length prefix whose form grows with the length. Object references are new-class records,
 * class tags and back-references, numbered in one map that the writer and reader build the same
 * way. A load failure must surface as a CArchiveException with the expected cause and, for some
 * file archives, the file name. Helpers build records by hand and free what a load made, and a
 * read observer reports where each reference lies.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file.h"
#include "platform/memfile.h"

namespace {

using Bytes = std::vector<BYTE>;

// A record with a value and a reference to another node.
class CArchiveTestNode : public CObject
{
    DECLARE_SERIAL(CArchiveTestNode)
public:
    // Writes the value and then a reference to the next node, which may be null, the node itself
    // or another node. Loading reads both back in the same order and relies on ReadObject's class
    // check before the cast.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value;
            ar.WriteObject(m_next);
        } else {
            ar >> m_value;
            m_next = static_cast<CArchiveTestNode*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)));
        }
    }

    std::int32_t m_value = 0;
    // Not owned by the node: the tests delete loaded nodes themselves.
    CArchiveTestNode* m_next = nullptr;
};
IMPLEMENT_SERIAL(CArchiveTestNode, CObject, 0)

class CArchiveTestSubNode : public CArchiveTestNode
{
    DECLARE_SERIAL(CArchiveTestSubNode)
};
IMPLEMENT_SERIAL(CArchiveTestSubNode, CArchiveTestNode, 0)

// Carries its own version, so any schema word in a file is accepted.
class CArchiveTestLeaf : public CObject
{
    DECLARE_SERIAL(CArchiveTestLeaf)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_byte;
        } else {
            ar >> m_byte;
        }
    }

    BYTE m_byte = 0;
};
// Registered with schema 3 plus the versionable flag; a record with schema 9 is still accepted for
// it.
IMPLEMENT_SERIAL(CArchiveTestLeaf, CObject, VERSIONABLE_SCHEMA | 3)

// Known by name but without a factory.
class CArchiveTestAbstract : public CObject
{
    DECLARE_DYNAMIC(CArchiveTestAbstract)
};
// Registered by name only in MalformedReferencesThrowTheirCauses, and even then refused as
// badClass when read and when written.
IMPLEMENT_DYNAMIC(CArchiveTestAbstract, CObject)

Bytes Store(const std::function<void(CArchive&)>& write, int bufSize = 4096)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store, bufSize);
    write(ar);
    // Close must run before Detach so that the buffered bytes reach the memory file; bufSize lets
    // tests force small refills.
    ar.Close();
    return file.Detach();
}

void Load(const Bytes& bytes, const std::function<void(CArchive&)>& read, int bufSize = 4096)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, bufSize);
    read(ar);
}

// The archive exception the action throws; cause -1 when it throws none.
CArchiveException Thrown(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CArchiveException& e) {
        return e;
    }
    // A cause of -1 matches no real cause, so a missing throw fails the caller's comparison.
    return CArchiveException(-1);
}

int LoadCause(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    return Thrown([&] { Load(bytes, read); }).m_cause;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One byte per char, with no length and no terminator.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

Bytes NewClass(WORD schema, const std::string& name)
{
    // Two 0xFF bytes, the schema word low byte first, a name-length word whose high byte this
    // helper leaves zero, then the name; NodeClass gives 6 + 16 = 22 bytes.
    return Concat({{0xFF, 0xFF, static_cast<BYTE>(schema), static_cast<BYTE>(schema >> 8),
                    static_cast<BYTE>(name.size()), 0x00},
                   Text(name)});
}

Bytes NodeClass()
{
    return NewClass(0, "CArchiveTestNode");
}

// Deletes every object a loading archive made, whether or not reading finished.
void DeleteLoaded(CArchive& ar, UINT firstIndex = 1)
{
    // Index 0 is the null reference, so entries run from 1 to GetMapCount inclusive; class entries
    // and empty slots come back null, which delete ignores.
    for (UINT i = firstIndex; i <= ar.GetMapCount(); ++i) {
        delete ar.GetLoadedObject(i);
    }
}

// Fills the archive's object map with slots that hold no object, so that the next
// index is count + 1.
void MapEmptySlots(CArchive& ar, int count)
{
    for (int i = 0; i < count; ++i) {
        // A null slot takes an index just as an object would, which lets tests reach the 0x7FFF
        // boundary without writing thousands of objects.
        ar.MapObject(nullptr);
    }
}

}  // namespace

// --- primitives ---------------------------------------------------------------

TEST(ArchivePrimitives, WriteLittleEndianBytesWithoutPadding)
{
    const Bytes bytes = Store([](CArchive& ar) {
        // Values follow each other with no alignment: 1+2+4+4+8+8+8+4 bytes, then a 32-bit word
        // and two one-byte bools, 45 bytes in all.
        ar << BYTE{0xAB} << WORD{0x1234} << std::int32_t{-2} << std::uint32_t{0x01020304};
        ar << LONGLONG{-1} << ULONGLONG{0x0102030405060708ULL} << 1.0 << 1.0f;
        ArchiveWriteUInt32(ar, 0xDEADBEEF);
        ArchiveWriteBool(ar, true);
        ArchiveWriteBool(ar, false);
    });
    const Bytes expected = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                            0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,
                            0x00, 0x00, 0x80, 0x3F,
                            0xEF, 0xBE, 0xAD, 0xDE, 0x01, 0x00};
    EXPECT_EQ(bytes, expected);
}

TEST(ArchivePrimitives, ReadBackWhatWasWrittenAcrossBufferBoundaries)
{
    // A tiny buffer makes every value straddle a refill somewhere.
    const Bytes bytes = Store(
        [](CArchive& ar) {
            for (int i = 0; i < 50; ++i) {
                // Each pass writes 27 bytes, not a multiple of 16, so the point where the buffer
                // splits falls on a different value in each pass.
                ar << BYTE(i) << WORD(i * 300) << std::int32_t(-i * 70000) << LONGLONG(LONGLONG(-i) * 1'000'000'000'000LL)
                   << (i * 0.25) << float(i) / 3.0f;
            }
        },
        16);
    Load(
        bytes,
        [](CArchive& ar) {
            for (int i = 0; i < 50; ++i) {
                BYTE b = 0;
                WORD w = 0;
                std::int32_t n = 0;
                LONGLONG l = 0;
                double d = 0;
                float f = 0;
                ar >> b >> w >> n >> l >> d >> f;
                ASSERT_EQ(b, BYTE(i));
                ASSERT_EQ(w, WORD(i * 300));
                ASSERT_EQ(n, -i * 70000);
                ASSERT_EQ(l, LONGLONG(-i) * 1'000'000'000'000LL);
                ASSERT_EQ(d, i * 0.25);
                ASSERT_EQ(f, float(i) / 3.0f);
            }
            // After 50 passes nothing is left in the buffer or in the file.
            EXPECT_TRUE(ar.IsBufferEmpty());
            EXPECT_EQ(ar.GetRemainingBytes(), 0u);
        },
        16);
}

TEST(ArchivePrimitives, BoolReadsAnyNonZeroByteAsTrueAndWritesOne)
{
    // Bytes 0x02 and 0xFF both read as true, and 0x00 as false.
    Load({0x02, 0x00, 0xFF}, [](CArchive& ar) {
        EXPECT_TRUE(ArchiveReadBool(ar));
        EXPECT_FALSE(ArchiveReadBool(ar));
        EXPECT_TRUE(ArchiveReadBool(ar));
    });
    EXPECT_EQ(Store([](CArchive& ar) { ArchiveWriteBool(ar, true); }), Bytes{0x01});
}

TEST(ArchivePrimitives, RawReadAndWriteMoveBytesLargerThanTheBuffer)
{
    Bytes payload(10000);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<BYTE>(i * 7);
    }
    const Bytes bytes = Store([&](CArchive& ar) {
        ar << BYTE{1};
        ar.Write(payload.data(), static_cast<UINT>(payload.size()));
    });
    ASSERT_EQ(bytes.size(), payload.size() + 1);
    Load(bytes, [&](CArchive& ar) {
        BYTE first = 0;
        ar >> first;
        Bytes back(payload.size() + 10);
        // Read asks for 10 bytes more than remain, returns the 10000 it got and does not throw.
        EXPECT_EQ(ar.Read(back.data(), static_cast<UINT>(back.size())), payload.size());
        back.resize(payload.size());
        EXPECT_EQ(back, payload);
    });
}

TEST(ArchivePrimitives, EachPrimitiveCutShortThrowsEndOfFile)
{
    const Bytes three = {1, 2, 3};
    // Each input is shorter than the type it is read as: empty for a byte or bool, one byte for a
    // word, and three bytes for the four- and eight-byte types.
    EXPECT_EQ(LoadCause({}, [](CArchive& ar) { BYTE v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause({1}, [](CArchive& ar) { WORD v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { std::int32_t v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { std::uint32_t v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { LONGLONG v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { ULONGLONG v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { double v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause(three, [](CArchive& ar) { float v; ar >> v; }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause({}, [](CArchive& ar) { (void)ArchiveReadBool(ar); }), CArchiveException::endOfFile);
    EXPECT_EQ(LoadCause({}, [](CArchive& ar) { (void)ArchiveReadString(ar); }), CArchiveException::endOfFile);
    // A first byte of 0xFF announces a longer length prefix, which is missing here.
    EXPECT_EQ(LoadCause({0xFF}, [](CArchive& ar) { (void)ArchiveReadString(ar); }), CArchiveException::endOfFile);
}

TEST(ArchivePrimitives, RemainingBytesGuardCountsBeforeAllocation)
{
    Load({1, 2, 3, 4, 5}, [](CArchive& ar) {
        BYTE b = 0;
        ar >> b;
        // After one byte of five has been read, four remain; EnsureAvailable(n) throws as soon as
        // n exceeds that, so a caller can check before allocating n bytes.
        EXPECT_EQ(ar.GetRemainingBytes(), 4u);
        EXPECT_NO_THROW(ar.EnsureAvailable(4));
        EXPECT_EQ(Thrown([&] { ar.EnsureAvailable(5); }).m_cause, CArchiveException::endOfFile);
    });
}

// --- strings ------------------------------------------------------------------

TEST(ArchiveStrings, LengthTakesTheSmallestFormThatHoldsIt)
{
    const auto prefix = [](int units) {
        const Bytes bytes = Store([&](CArchive& ar) { ArchiveWriteString(ar, CString(u'x', units)); });
        // Cuts off the characters, two bytes each, so only the marker and the length prefix
        // remain.
        return Bytes(bytes.begin(), bytes.end() - 2 * units);
    };
    // A length up to 254 fits one byte; 255 needs 0xFF and a word; 0xFFFD still fits the word;
    // 0xFFFE needs 0xFF, 0xFFFF and a 32-bit length.
    EXPECT_EQ(prefix(0), (Bytes{0xFF, 0xFE, 0xFF, 0x00}));
    EXPECT_EQ(prefix(254), (Bytes{0xFF, 0xFE, 0xFF, 0xFE}));
    EXPECT_EQ(prefix(255), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(prefix(0xFFFD), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}));
    EXPECT_EQ(prefix(0xFFFE), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}));
}

TEST(ArchiveStrings, CharactersAreUtf16LittleEndianAndRoundTrip)
{
    const CString text(u"A\u00E9\u20AC\U0001F600");
    const Bytes bytes = Store([&](CArchive& ar) { ArchiveWriteString(ar, text); });
    // U+1F600 takes a surrogate pair, so four characters make five UTF-16 units, the 0x05 after
    // the marker.
    const Bytes expected = {0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};
    EXPECT_EQ(bytes, expected);
    // The lengths sit on both sides of each switch of prefix form, up to 70000 units in the 32-bit
    // form.
    for (int units : {0, 254, 255, 0xFFFE, 70000}) {
        const CString long_text(u'q', units);
        Load(Store([&](CArchive& ar) { ArchiveWriteString(ar, long_text); }),
             [&](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), long_text) << units; });
    }
}

TEST(ArchiveStrings, EightBitFormIsReadThroughTheWindowsCodePage)
{
    // Without the marker, the first byte is the length: three bytes, with 0x80 read as the euro
    // sign.
    Load({0x03, 'a', 'b', 0x80}, [](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), CString(u"ab\u20AC")); });
    Load({0x00}, [](CArchive& ar) { EXPECT_TRUE(ArchiveReadString(ar).IsEmpty()); });

    Bytes wordForm = {0xFF, 0x2C, 0x01};  // 300 characters
    wordForm.insert(wordForm.end(), 300, 0xE9);
    Load(wordForm, [](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), CString(u'\u00E9', 300)); });

    // 0xFF and 0xFFFF lead to a 32-bit length of 2 in the eight-bit form.
    const Bytes dwordForm = {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 'o', 'k'};
    Load(dwordForm, [](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), CString("ok")); });
}

TEST(ArchiveStrings, UnicodeMarkerIsFollowedByAFreshLengthPrefix)
{
    Bytes wordLength = {0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01};  // 256 units
    for (int i = 0; i < 256; ++i) {
        wordLength.insert(wordLength.end(), {0x31, 0x00});
    }
    Load(wordLength, [](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), CString(u'1', 256)); });

    // After the marker, 0xFF and 0xFFFF lead to a 32-bit unit count of 1.
    const Bytes dwordLength = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x5A, 0x00};
    Load(dwordLength, [](CArchive& ar) { EXPECT_EQ(ArchiveReadString(ar), CString("Z")); });
}

TEST(ArchiveStrings, CharactersEndingEarlyThrowEndOfFileWithoutAFileName)
{
    // The claimed length is far beyond the data; nothing that size may be allocated.
    const Bytes huge = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x41, 0x00};
    const Bytes largest = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x41, 0x00};
    const Bytes largestAnsi = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a'};
    const Bytes shortUnicode = {0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0x42};
    const Bytes shortAnsi = {0x05, 'a', 'b'};
    // Every case fails as endOfFile, lengths far too large to allocate included, and the string
    // reader leaves the file name empty.
    for (const Bytes& bytes : {huge, largest, largestAnsi, shortUnicode, shortAnsi}) {
        const CArchiveException e = Thrown([&] { Load(bytes, [](CArchive& ar) { (void)ArchiveReadString(ar); }); });
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        EXPECT_TRUE(e.m_strFileName.IsEmpty());
    }
}

TEST(ArchiveStrings, AStreamWithoutALengthGrowsTheStringOnlyAsBytesArrive)
{
    // Once a pipe's claimed string length was allocated whole before a byte was read.
    class CPipeFile : public CFile
    {
    public:
        explicit CPipeFile(Bytes bytes) : m_bytes(std::move(bytes)) {}
        UINT Read(void* buffer, UINT count) override
        {
            // Hands out at most count bytes per call and 0 once exhausted, as a stream would.
            const auto n = static_cast<UINT>(std::min<std::size_t>(count, m_bytes.size() - m_position));
            std::memcpy(buffer, m_bytes.data() + m_position, n);
            m_position += n;
            return n;
        }
        [[nodiscard]] ULONGLONG GetPosition() const override { return m_position; }
        // Throwing here means the archive cannot compare a claimed length with the bytes left, so
        // it must read as the bytes come.
        [[nodiscard]] ULONGLONG GetLength() const override { AfxThrowFileException(CFileException::badSeek); }
        [[nodiscard]] bool IsOpen() const override { return true; }

    private:
        Bytes m_bytes;
        std::size_t m_position = 0;
    };
    const auto readThroughPipe = [](const Bytes& bytes) {
        CPipeFile pipe(bytes);
        CArchive ar(&pipe, CArchive::load);
        return ArchiveReadString(ar);
    };
    const Bytes claimsMillions = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x03, 0x41, 0x00};
    // The claimed length is huge, but only one unit follows, so reading must stop at endOfFile.
    EXPECT_EQ(Thrown([&] { (void)readThroughPipe(claimsMillions); }).m_cause, CArchiveException::endOfFile);

    const std::u16string text(100000, u'x');
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        ArchiveWriteString(ar, CString(text));
    }
    const std::vector<BYTE> written = out.Detach();
    // A 100000-unit string written normally still arrives whole through the pipe.
    EXPECT_EQ(readThroughPipe(written).Units(), text);
}

// --- direction checks and file names -------------------------------------------

class ArchiveOnDisk : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from sharing a file.
        m_path = CString(testing::TempDir() + "archive_test_" + std::to_string(::getpid()) + ".bin");
    }
    void TearDown() override { CFile::Remove(m_path); }

    void WriteFile(const Bytes& bytes)
    {
        CFile file(m_path, CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }

    CString m_path;
};

TEST_F(ArchiveOnDisk, StoringOnALoadingArchiveThrowsReadOnlyWithTheFileName)
{
    WriteFile({1, 2});
    CFile file(m_path, CFile::modeRead | CFile::shareDenyWrite);
    CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
    // A file archive takes its name from the CFile, and the exceptions that follow repeat it.
    EXPECT_EQ(ar.m_strFileName, m_path);
    // Every kind of store, whether primitive, double, string, object reference or raw bytes, is
    // refused as readOnly.
    for (const auto& store : std::vector<std::function<void()>>{
             [&] { ar << BYTE{1}; }, [&] { ar << 1.0; }, [&] { ArchiveWriteString(ar, "x"); },
             [&] { ar.WriteObject(nullptr); }, [&] { ar.Write("x", 1); }}) {
        const CArchiveException e = Thrown(store);
        EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
        EXPECT_EQ(e.m_strFileName, m_path);
    }
}

TEST_F(ArchiveOnDisk, LoadingOnAStoringArchiveThrowsWriteOnlyWithTheFileName)
{
    CFile file(m_path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    for (const auto& load : std::vector<std::function<void()>>{
             [&] { BYTE b; ar >> b; }, [&] { (void)ArchiveReadString(ar); }, [&] { (void)ArchiveReadBool(ar); },
             [&] { (void)ar.ReadObject(nullptr); }}) {
        const CArchiveException e = Thrown(load);
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
        EXPECT_EQ(e.m_strFileName, m_path);
    }
    // Abort keeps the destructor from flushing into the file.
    ar.Abort();
}

TEST_F(ArchiveOnDisk, ShortPrimitiveNamesTheFileButShortStringDoesNot)
{
    // After the word, three bytes are left for a four-byte int; after skipping three, the string's
    // length byte 0x02 is followed by one byte.
    WriteFile({0x01, 0x02, 0x03, 0x02, 0x41});
    CFile file(m_path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    WORD w = 0;
    ar >> w;
    const CArchiveException primitive = Thrown([&] { std::int32_t n; ar >> n; });
    EXPECT_EQ(primitive.m_cause, CArchiveException::endOfFile);
    EXPECT_EQ(primitive.m_strFileName, m_path);
    // The message text contains the path as well.
    EXPECT_NE(std::string(primitive.what()).find(m_path.ToUtf8()), std::string::npos);

    CFile again(m_path, CFile::modeRead);
    CArchive ar2(&again, CArchive::load);
    BYTE skip = 0;
    ar2 >> skip >> skip >> skip;
    const CArchiveException text = Thrown([&] { (void)ArchiveReadString(ar2); });
    EXPECT_EQ(text.m_cause, CArchiveException::endOfFile);
    // The same endOfFile from the string reader carries no file name, unlike the primitive's.
    EXPECT_TRUE(text.m_strFileName.IsEmpty());
}

TEST_F(ArchiveOnDisk, DestructorFlushesUnlessAbortedOrToldNotTo)
{
    const auto sizeAfter = [&](UINT extraMode, bool abort) {
        // modeCreate truncates, so each call starts from an empty file.
        CFile file(m_path, CFile::modeCreate | CFile::modeReadWrite);
        {
            CArchive ar(&file, CArchive::store | extraMode);
            ar << std::int32_t{7};
            if (abort) {
                ar.Abort();
            }
        }
        return file.GetLength();
    };
    // Four bytes when the destructor flushes; nothing when bNoFlushOnDelete is set or the archive
    // is aborted.
    EXPECT_EQ(sizeAfter(0, false), 4u);
    EXPECT_EQ(sizeAfter(CArchive::bNoFlushOnDelete, false), 0u);
    EXPECT_EQ(sizeAfter(0, true), 0u);
}

TEST_F(ArchiveOnDisk, RemainingBytesCountBufferAndFile)
{
    WriteFile(Bytes(10000, 0x55));
    CFile file(m_path, CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    // Before any read, the count is the whole file length.
    EXPECT_EQ(ar.GetRemainingBytes(), 10000u);
    BYTE b = 0;
    ar >> b;
    EXPECT_EQ(ar.GetRemainingBytes(), 9999u);
    // The failed check names the file.
    EXPECT_EQ(Thrown([&] { ar.EnsureAvailable(10000); }).m_strFileName, m_path);
}

TEST(ArchiveLifetime, ClosedArchiveRefusesFurtherUse)
{
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << BYTE{9};
    ar.Close();
    EXPECT_EQ(file.GetLength(), 1u);
    // The byte written before Close reached the file; any later use throws genericException.
    EXPECT_EQ(Thrown([&] { ar << BYTE{1}; }).m_cause, CArchiveException::genericException);
}

// --- object references ----------------------------------------------------------

TEST(ArchiveObjects, NullReferenceIsTheZeroWord)
{
    // A null reference is written as two zero bytes and read back as null.
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteObject(nullptr); }), (Bytes{0x00, 0x00}));
    Load({0x00, 0x00}, [](CArchive& ar) { EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)), nullptr); });
}

TEST(ArchiveObjects, NewClassThenKnownClassThenBackReference)
{
    CArchiveTestLeaf first;
    first.m_byte = 0x42;
    CArchiveTestLeaf second;
    second.m_byte = 0x43;
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(&second);
        ar.WriteObject(&first);
        ar.WriteObject(&second);
    });
    // The versionable flag never reaches the file: schema 3 only.
    const Bytes expected = Concat({NewClass(3, "CArchiveTestLeaf"), {0x42}, {0x01, 0x80, 0x43}, {0x02, 0x00},
                                   {0x03, 0x00}});
    // The first leaf's new-class record takes class 1 and object 2. The second leaf is written by
    // class tag 0x8001 and becomes object 3. The last two writes are back-references 2 and 3.
    EXPECT_EQ(bytes, expected);

    Load(bytes, [](CArchive& ar) {
        auto* a = static_cast<CArchiveTestLeaf*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf)));
        // Reports the schema read from the file, 3.
        EXPECT_EQ(ar.GetObjectSchema(), 3u);
        // A null requested class, and CObject, accept the records of this class too.
        auto* b = static_cast<CArchiveTestLeaf*>(ar.ReadObject(nullptr));
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CObject)), a);
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf)), b);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->m_byte, 0x42);
        EXPECT_EQ(b->m_byte, 0x43);
        // One class entry and two objects.
        EXPECT_EQ(ar.GetMapCount(), 3u);
        EXPECT_EQ(ar.GetLoadedObject(1), nullptr);  // the class entry
        EXPECT_EQ(ar.GetLoadedObject(2), a);
        DeleteLoaded(ar);
    });
}

TEST(ArchiveObjects, ObjectReferringToItselfResolvesWhileItsRecordIsRead)
{
    CArchiveTestNode node;
    node.m_value = 5;
    node.m_next = &node;
    const Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(&node); });
    // The node gets index 2 before its fields are read, so its own m_next is written and read as
    // back-reference 2.
    EXPECT_EQ(bytes, Concat({NodeClass(), {0x05, 0x00, 0x00, 0x00}, {0x02, 0x00}}));
    Load(bytes, [](CArchive& ar) {
        auto* read = static_cast<CArchiveTestNode*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_value, 5);
        EXPECT_EQ(read->m_next, read);
        delete read;
    });
}

TEST(ArchiveObjects, DerivedObjectIsAcceptedWhereItsBaseIsAsked)
{
    CArchiveTestSubNode sub;
    CArchiveTestNode head;
    head.m_next = &sub;
    const Bytes bytes = Store([&](CArchive& ar) { ar.WriteObject(&head); });
    Load(bytes, [](CArchive& ar) {
        auto* read = static_cast<CArchiveTestNode*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)));
        ASSERT_NE(read->m_next, nullptr);
        // Made through the subclass's own entry and filled by the inherited Serialize.
        EXPECT_TRUE(read->m_next->IsKindOf(RUNTIME_CLASS(CArchiveTestSubNode)));
        delete read->m_next;
        delete read;
    });
}

TEST(ArchiveObjects, IndexFromSevenFffOnTakesTheThirtyTwoBitForm)
{
    CArchiveTestLeaf leaf;
    CArchiveTestLeaf other;
    const Bytes bytes = Store([&](CArchive& ar) {
        // 0x7FFD empty slots put the class at 0x7FFE and the leaf at 0x7FFF.
        MapEmptySlots(ar, 0x7FFD);
        ar.WriteObject(&leaf);   // class 0x7FFE, object 0x7FFF
        ar.WriteObject(&leaf);   // back-reference 0x7FFF
        ar.WriteObject(&other);  // class tag 0x8000 | 0x7FFE
        EXPECT_EQ(ar.GetStoredIndex(&other), 0x8000u);
    });
    // The back-reference 0x7FFF no longer fits the short form, so the word 0x7FFF is followed by
    // the 32-bit index. The class tag for 0x7FFE still fits a word, FE FF.
    const Bytes expected = Concat({NewClass(3, "CArchiveTestLeaf"), {0x00}, {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x00},
                                   {0xFE, 0xFF, 0x00}});
    EXPECT_EQ(bytes, expected);
    Load(bytes, [](CArchive& ar) {
        // The reader pads its map the same way, so that the indices line up with the writer's.
        MapEmptySlots(ar, 0x7FFD);
        CObject* a = ar.ReadObject(nullptr);
        EXPECT_EQ(ar.ReadObject(nullptr), a);
        CObject* b = ar.ReadObject(nullptr);
        EXPECT_NE(b, a);
        delete a;
        delete b;
    });
}

TEST(ArchiveObjects, ClassIndexFromSevenFffOnTakesTheThirtyTwoBitClassTag)
{
    CArchiveTestLeaf first;
    CArchiveTestLeaf second;
    const Bytes bytes = Store([&](CArchive& ar) {
        // 0x7FFF empty slots push the class to 0x8000, which a class tag cannot hold in a word, so
        // the second leaf's tag follows the 0x7FFF word in 32-bit form.
        MapEmptySlots(ar, 0x7FFF);
        ar.WriteObject(&first);  // class 0x8000
        ar.WriteObject(&second);
    });
    const Bytes expected = Concat({NewClass(3, "CArchiveTestLeaf"), {0x00},
                                   {0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0x00}});
    EXPECT_EQ(bytes, expected);
    Load(bytes, [](CArchive& ar) {
        MapEmptySlots(ar, 0x7FFF);
        CObject* a = ar.ReadObject(nullptr);
        CObject* b = ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf));
        EXPECT_NE(b, nullptr);
        EXPECT_NE(b, a);
        delete a;
        delete b;
    });
}

TEST(ArchiveObjects, MappedObjectsShareNumbersOnBothSidesForTheCopier)
{
    CArchiveTestLeaf shared;
    CArchiveTestNode node;
    node.m_value = 1;
    const Bytes bytes = Store([&](CArchive& ar) {
        // MapObject hands out an index without writing anything; numbers agree only if both sides
        // map in the same order.
        ar.MapObject(&shared);  // 1
        ar.MapObject(nullptr);  // 2, a slot without an object
        ar.WriteObject(&node);  // class 3, object 4
        ar.WriteObject(&shared);
        EXPECT_EQ(ar.GetMapCount(), 4u);
        EXPECT_EQ(ar.GetStoredIndex(&shared), 1u);
        EXPECT_EQ(ar.GetStoredIndex(&node), 4u);
        EXPECT_EQ(ar.GetStoredIndex(nullptr), 0u);
        // Of the four entries, two are objects; the empty slot and the class entry are not
        // counted.
        EXPECT_EQ(ar.GetStoredObjects().size(), 2u);
    });
    // shared is written only as back-reference 1.
    EXPECT_EQ(Bytes(bytes.end() - 2, bytes.end()), (Bytes{0x01, 0x00}));

    CArchiveTestLeaf sharedOnLoad;
    Load(bytes, [&](CArchive& ar) {
        ar.MapObject(&sharedOnLoad);
        ar.MapObject(nullptr);
        CObject* copy = ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode));
        // Index 1 resolves to the object mapped on load, so the copier can point loaded data at
        // existing objects.
        EXPECT_EQ(ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf)), &sharedOnLoad);
        EXPECT_EQ(ar.GetLoadedObject(1), &sharedOnLoad);
        EXPECT_EQ(ar.GetLoadedObject(3), nullptr);
        EXPECT_EQ(ar.GetLoadedObject(4), copy);
        // Index 0 and indices past the map count give null.
        EXPECT_EQ(ar.GetLoadedObject(5), nullptr);
        EXPECT_EQ(ar.GetLoadedObject(0), nullptr);
        delete copy;
    });
}

TEST(ArchiveObjects, ReadingStopsBeforeTheStackDoes)
{
    const auto chain = [](int length) {
        // Builds a chain of length nodes, each pointing to the next, with the last pointing to
        // null.
        std::vector<CArchiveTestNode> nodes(static_cast<std::size_t>(length));
        for (int i = 0; i + 1 < length; ++i) {
            nodes[static_cast<std::size_t>(i)].m_next = &nodes[static_cast<std::size_t>(i) + 1];
        }
        return Store([&](CArchive& ar) { ar.WriteObject(&nodes[0]); });
    };
    // The innermost call reads the last node's null reference, one level below the last node.
    Load(chain(CArchive::kMaxObjectNesting - 1), [](CArchive& ar) {
        // With kMaxObjectNesting - 1 nodes, the innermost null reference is read exactly
        // kMaxObjectNesting levels deep, which is allowed.
        EXPECT_NO_THROW((void)ar.ReadObject(nullptr));
        DeleteLoaded(ar);
    });
    Load(chain(CArchive::kMaxObjectNesting), [](CArchive& ar) {
        // Objects made before the failure stay in the table for the caller to dispose of.
        const CArchiveException refused = Thrown([&] { (void)ar.ReadObject(nullptr); });
        EXPECT_EQ(refused.m_cause, CArchiveException::nestedTooDeep);
        // The user is told why in plain words.
        EXPECT_EQ(refused.GetReason(), CString("the model nests too deep"));
        // One class entry plus kMaxObjectNesting nodes, so every node was made before the refusal.
        EXPECT_EQ(ar.GetMapCount(), static_cast<UINT>(CArchive::kMaxObjectNesting) + 1);
        DeleteLoaded(ar);
    });
}

TEST(ArchiveObjects, MalformedReferencesThrowTheirCauses)
{
    // The delete runs only when reading succeeds; every case below throws before that.
    const auto readNode = [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)); };
    const auto readLeaf = [](CArchive& ar) { delete ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf)); };
    const Bytes node = Concat({NodeClass(), {0, 0, 0, 0, 0, 0}});

    // The name matches no registered class.
    EXPECT_EQ(LoadCause(NewClass(0, "CNoSuchClass"), readNode), CArchiveException::badClass);
    AfxRegisterClass(RUNTIME_CLASS(CArchiveTestAbstract));
    // Registered, but the class has no factory.
    EXPECT_EQ(LoadCause(NewClass(kNoSchema, "CArchiveTestAbstract"), readNode), CArchiveException::badClass);
    // A 64-character name is refused.
    EXPECT_EQ(LoadCause(Concat({NewClass(0, std::string(64, 'C'))}), readNode), CArchiveException::badClass);
    // A node record where a leaf is asked for.
    EXPECT_EQ(LoadCause(node, readLeaf), CArchiveException::badClass);
    // The file says schema 1 for a class that is neither schema 1 nor versionable.
    EXPECT_EQ(LoadCause(Concat({NewClass(1, "CArchiveTestNode")}), readNode), CArchiveException::badSchema);
    // Object index 5 while the map is empty.
    EXPECT_EQ(LoadCause({0x05, 0x00}, readNode), CArchiveException::badIndex);
    EXPECT_EQ(LoadCause({0x01, 0x80}, readNode), CArchiveException::badIndex);
    EXPECT_EQ(LoadCause({0x00, 0x80}, readNode), CArchiveException::badIndex);
    // Class tags that name nothing, including the 32-bit form after the 0x7FFF word.
    EXPECT_EQ(LoadCause({0xFF, 0x7F, 0x09, 0x00, 0x00, 0x80}, readNode), CArchiveException::badIndex);
    // A name that is only the start of registered names does not match them.
    EXPECT_EQ(LoadCause(Concat({NewClass(3, "CArchiveTest")}), readNode), CArchiveException::badClass);
    // The new-class tag ends before its schema word.
    EXPECT_EQ(LoadCause({0xFF, 0xFF, 0x00}, readNode), CArchiveException::endOfFile);

    // After one node: index 1 is its class, index 2 the node itself.
    const auto readTwice = [](const Bytes& tail, const CRuntimeClass* second) {
        // The unique_ptr frees the first node even when the second read throws.
        return LoadCause(Concat({Concat({NodeClass(), {0, 0, 0, 0, 0, 0}}), tail}), [&](CArchive& ar) {
            CObject* first = ar.ReadObject(nullptr);
            const auto cleanup = std::unique_ptr<CObject>(first);
            delete ar.ReadObject(second);
        });
    };
    EXPECT_EQ(readTwice({0x01, 0x00}, nullptr), CArchiveException::badIndex);  // an object index naming a class
    EXPECT_EQ(readTwice({0x02, 0x80}, nullptr), CArchiveException::badIndex);  // a class index naming an object
    // A back-reference to the node where a leaf is asked for.
    EXPECT_EQ(readTwice({0x02, 0x00}, RUNTIME_CLASS(CArchiveTestLeaf)), CArchiveException::badClass);
    // A class tag for the node's class where a leaf is asked for.
    EXPECT_EQ(readTwice({0x01, 0x80}, RUNTIME_CLASS(CArchiveTestLeaf)), CArchiveException::badClass);
}

TEST(ArchiveObjects, VersionableClassAcceptsAnySchemaWord)
{
    // Schema 9 is accepted for the versionable class and reported by GetObjectSchema.
    Load(Concat({NewClass(9, "CArchiveTestLeaf"), {0x07}}), [](CArchive& ar) {
        auto* leaf = static_cast<CArchiveTestLeaf*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestLeaf)));
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->m_byte, 7);
        EXPECT_EQ(ar.GetObjectSchema(), 9u);
        delete leaf;
    });
}

TEST(ArchiveObjects, WritingAClassThatCannotBeArchivedIsRefused)
{
    CArchiveTestAbstract dynamicOnly;
    // A class declared only as dynamic cannot be written.
    EXPECT_EQ(Thrown([&] { (void)Store([&](CArchive& ar) { ar.WriteObject(&dynamicOnly); }); }).m_cause,
              CArchiveException::badClass);
}

// --- read observer (a test hook of the fuzz targets' mutator) ---------------------
namespace {

// Keeps what it is told.
class CToldTags : public CArchiveReadObserver
{
public:
    void OnTag(const Tag& tag) override { tags.push_back(tag); }
    // Records each end as the entry that finished and the file position.
    void OnRecordEnd(UINT entry, ULONGLONG position) override { ends.emplace_back(entry, position); }

    std::vector<Tag> tags;
    std::vector<std::pair<UINT, ULONGLONG>> ends;
};

}  // namespace

TEST(ArchiveReadObserver, IsToldWhereEachReferenceLiesWhatItNamesOrMakesAndWhereEachRecordEnds)
{
    CArchiveTestNode first;
    CArchiveTestNode second;
    first.m_next = &second;
    second.m_next = &first;
    const Bytes bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(nullptr);
    });
    // The new class and the first node (0), its value (22), the second node by its class's
    // number (26), its value (28), a reference back to the first (32); then null (34).
    ASSERT_EQ(bytes.size(), 36u);
    CToldTags told;
    Load(bytes, [&](CArchive& ar) {
        ar.SetReadObserver(&told);
        auto* read = static_cast<CArchiveTestNode*>(ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode)));
        EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_next->m_next, read);
        DeleteLoaded(ar);
    });
    using Kind = CArchiveReadObserver::Kind;
    // Four tags: the new class with the first node, the second node by class index, the
    // back-reference, and the null.
    ASSERT_EQ(told.tags.size(), 4u);
    const auto& made = told.tags[0];
    EXPECT_EQ(made.position, 0u);
    // 22 bytes: the 6-byte header plus the 16-character name.
    EXPECT_EQ(made.width, 22u);
    EXPECT_EQ(made.kind, Kind::newClass);
    EXPECT_EQ(made.known, 0u);
    EXPECT_EQ(made.classEntry, 1u);
    EXPECT_EQ(made.entry, 2u);
    EXPECT_EQ(made.runtimeClass, RUNTIME_CLASS(CArchiveTestNode));
    EXPECT_EQ(made.requested, RUNTIME_CLASS(CArchiveTestNode));
    const auto& byClass = told.tags[1];
    EXPECT_EQ(byClass.position, 26u);
    EXPECT_EQ(byClass.width, 2u);
    EXPECT_EQ(byClass.kind, Kind::classIndex);
    EXPECT_EQ(byClass.known, 2u);
    EXPECT_EQ(byClass.classEntry, 1u);
    EXPECT_EQ(byClass.entry, 3u);
    const auto& back = told.tags[2];
    EXPECT_EQ(back.position, 32u);
    EXPECT_EQ(back.kind, Kind::object);
    EXPECT_EQ(back.known, 3u);
    EXPECT_EQ(back.entry, 2u);
    EXPECT_EQ(back.runtimeClass, RUNTIME_CLASS(CArchiveTestNode));
    EXPECT_EQ(told.tags[3].position, 34u);
    EXPECT_EQ(told.tags[3].kind, Kind::null);
    EXPECT_EQ(told.tags[3].requested, nullptr);
    // Inner records end first: the second node (3), then the first (2). Both end at 34, because a
    // reference closes each record.
    EXPECT_EQ(told.ends, (std::vector<std::pair<UINT, ULONGLONG>>{{3, 34}, {2, 34}}));
}

TEST(ArchiveReadObserver, IsToldOfANewObjectWhoseRecordFailsButNotOfItsEnd)
{
    // The node's record ends inside its value.
    const Bytes bytes = Concat({NodeClass(), {0x05, 0x00}});
    CToldTags told;
    EXPECT_EQ(LoadCause(bytes,
                        [&](CArchive& ar) {
                            ar.SetReadObserver(&told);
                            try {
                                (void)ar.ReadObject(RUNTIME_CLASS(CArchiveTestNode));
                            } catch (...) {
                                // Frees the objects made before the failure, then rethrows so that
                                // LoadCause still sees the cause.
                                DeleteLoaded(ar);
                                throw;
                            }
                        }),
              CArchiveException::endOfFile);
    // The observer is told of the new node, entry 2, although its record failed, and of no end.
    ASSERT_EQ(told.tags.size(), 1u);
    EXPECT_EQ(told.tags[0].entry, 2u);
    EXPECT_TRUE(told.ends.empty());
}
