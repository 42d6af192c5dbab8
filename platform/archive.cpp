/*
 * Reads and writes a little-endian binary stream through a fixed buffer over a CFile, and keeps
 * the table that turns repeated classes and objects into back-references. On writing, each class
 * and object is numbered when it first appears (WriteClass, WriteObject), and later occurrences
 * are written as index tags. On reading, m_loaded mirrors that numbering: an odd entry stands for
 * a class slot and any other entry for an object pointer, so both sides must map in the same
 * order. Objects handed to DeleteWhenClosed are freed at Close, Abort or destruction, and lookups
 * answer null for them. Nesting depth, counts, class-name and string lengths and the bytes still
 * left are all bounded against damaged input.
 */
#include "platform/archive.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/file.h"
#include "platform/heapprefaulter.h"

namespace {

// A reference starts with a 16-bit word. Zero means null and 0xFFFF starts a new class record.
// Otherwise the top bit marks a class index. The value 0x7FFF means a 32-bit tag follows, in which
// bit 31 marks a class: class index 5 is written as 0x8005, and object index 40000 as 0x7FFF
// followed by 40000.
constexpr WORD kNullTag = 0x0000;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kBigClassTag = 0x80000000;
// Beyond this an index no longer fits the 32-bit tag next to the class bit.
constexpr UINT kMaxMapCount = 0x7FFFFFFE;
// Both the writer and the reader reject a class name of this many characters or more.
constexpr WORD kMaxClassNameLength = 64;

// A string starts with a length byte. The value 0xFF escapes to a 16-bit word, which is either the
// UTF-16 marker 0xFFFE or a length, and 0xFFFF escapes once more to a 32-bit length.
constexpr BYTE kStringLengthEscape = 0xFF;
constexpr WORD kUnicodeMarker = 0xFFFE;
constexpr WORD kWordLengthEscape = 0xFFFF;
// No text in a model comes near this; a longer length means a damaged file.
constexpr ULONGLONG kMaxStringUnits = 64ULL * 1024 * 1024;

constexpr int kMinBufferSize = 16;

// Goes through the unsigned type, so the shifts are defined for negative values. The least
// significant byte is written first: the WORD 0x1234 becomes the bytes 34 12.
template <typename T>
void ToLittleEndian(T value, BYTE* out)
{
    using U = std::make_unsigned_t<T>;
    auto bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<BYTE>(bits & 0xFF);
        bits = static_cast<U>(bits >> 8);
    }
}

template <typename T>
T FromLittleEndian(const BYTE* in)
{
    using U = std::make_unsigned_t<T>;
    U bits = 0;
    // Counts down from the last byte to the first, so the first byte read ends up least
    // significant.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        bits = static_cast<U>((bits << 8) | in[i]);
    }
    return static_cast<T>(bits);
}

// Decrements the nesting depth however ReadObject leaves.
class NestingGuard
{
public:
    explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

// Each dropped object sets one bit of a 64-bit filter, found from its address; a reference
// asks the set only when its object's bit is set. A sound file may drop an object or two
// (an empty preview) and is then read at the speed of one that drops none.
std::uint64_t DroppedBit(const CObject* object)
{
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
    // Drops the four low address bits, spreads the rest with a multiply, and keeps the top six
    // bits (the shift by 58), which choose one of 64 bits.
    return std::uint64_t{1} << (((address >> 4) * 0x9E3779B97F4A7C15ull) >> 58);
}

// A dropped object is freed when the archive closes: whoever took it from the table now
// would keep it past that, so it reads as null.
CObject* UnlessDropped(std::uint64_t filter, const std::unordered_set<CObject*>& dropped, CObject* object)
{
    // A clear bit proves the object was never dropped and skips the set lookup. A bit set by
    // another object's hash costs only that lookup.
    return (filter & DroppedBit(object)) != 0 && dropped.count(object) != 0 ? nullptr : object;
}

}  // namespace

CArchive::CArchive(CFile* file, UINT mode, int bufSize)
    : m_file(file),
      m_loading((mode & load) != 0),
      m_noFlushOnDelete((mode & bNoFlushOnDelete) != 0),
      m_buffer(static_cast<std::size_t>(std::max(bufSize, kMinBufferSize)))
{
    if (file == nullptr) {
        AfxThrowInvalidArgException();
    }
    m_strFileName = file->GetFilePath();
    // Entry 0 stands for the null tag, so the first class or object mapped gets index 1, just as
    // m_storedCount starts numbering at 1 when writing.
    m_loaded.push_back(0);
}

CArchive::~CArchive()
{
    // Only a storing archive that was neither closed nor opened with bNoFlushOnDelete writes out
    // its buffer here, and any error is swallowed.
    if (!m_closed && !m_loading && !m_noFlushOnDelete) {
        try {
            FlushBuffer();
        } catch (...) {
            // A destructor must not throw; callers that care call Close().
        }
    }
    DeletePendingObjects();
}

void CArchive::DeleteWhenClosed(CObject* object)
{
    // Null is ignored. Handing over the same object twice keeps one entry, since the set holds
    // each pointer once, so it is deleted once.
    if (object != nullptr) {
        m_deleteWhenClosed.insert(object);
        m_droppedFilter |= DroppedBit(object);
    }
}

bool CArchive::WillDelete(const CObject* object) const
{
    // The filter answers most misses without hashing into the set.
    return object != nullptr && (m_droppedFilter & DroppedBit(object)) != 0 &&
           m_deleteWhenClosed.contains(const_cast<CObject*>(object));
}

void CArchive::DeletePendingObjects() noexcept
{
    // Taken out first, so a destructor that hands the archive more objects cannot
    // disturb the walk.
    std::unordered_set<CObject*> pending;
    pending.swap(m_deleteWhenClosed);
    // With the set now empty, no object can match, so a cleared filter lets every later lookup
    // skip the set.
    m_droppedFilter = 0;
    for (CObject* object : pending) {
        delete object;
    }
}

void CArchive::Fail(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

void CArchive::CheckOpen() const
{
    if (m_closed) {
        Fail(CArchiveException::genericException);
    }
}

void CArchive::CheckStoring() const
{
    CheckOpen();
    if (m_loading) {
        Fail(CArchiveException::readOnly);
    }
}

void CArchive::CheckLoading() const
{
    CheckOpen();
    if (!m_loading) {
        Fail(CArchiveException::writeOnly);
    }
}

// When storing, m_pos counts the bytes buffered since the last write.
void CArchive::FlushBuffer()
{
    if (m_pos > 0) {
        const auto count = static_cast<UINT>(m_pos);
        m_pos = 0;
        m_file->Write(m_buffer.data(), count);
    }
}

// When loading, the bytes read ahead are dropped and the file is moved back by their count, so its
// position matches what was consumed: with 100 bytes buffered and 30 consumed, it seeks back 70.
void CArchive::Flush()
{
    CheckOpen();
    if (!m_loading) {
        FlushBuffer();
        m_file->Flush();
        return;
    }
    const std::size_t unread = m_end - m_pos;
    m_pos = m_end = 0;
    if (unread > 0) {
        m_file->Seek(-static_cast<LONGLONG>(unread), CFile::current);
    }
}

// Throws if the archive is already closed. Abort, by contrast, accepts any state and writes
// nothing out.
void CArchive::Close()
{
    CheckOpen();
    if (!m_loading) {
        FlushBuffer();
    }
    m_closed = true;
    m_file = nullptr;
    DeletePendingObjects();
}

void CArchive::Abort()
{
    m_closed = true;
    m_file = nullptr;
    m_pos = m_end = 0;
    DeletePendingObjects();
}

// Buffer and file I/O

void CArchive::ReportProgress() const
{
    if (m_progressHook) {
        m_progressHook();
    }
}

// A full buffer is written out first. A request at least as large as the buffer, met with an empty
// buffer, goes straight to the file. With a 4096-byte buffer holding 100 bytes, a 10000-byte write
// fills it with 3996 bytes, flushes, and writes the remaining 6004 bytes directly.
void CArchive::WriteBytes(const void* data, UINT count)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    while (count > 0) {
        if (m_pos == m_buffer.size()) {
            ReportProgress();
            FlushBuffer();
        }
        if (m_pos == 0 && count >= m_buffer.size()) {
            ReportProgress();
            m_file->Write(bytes, count);
            return;
        }
        const auto chunk = static_cast<UINT>(std::min<std::size_t>(count, m_buffer.size() - m_pos));
        std::memcpy(m_buffer.data() + m_pos, bytes, chunk);
        m_pos += chunk;
        bytes += chunk;
        count -= chunk;
    }
}

// Reads until at least wanted bytes are buffered, the buffer is full, or the file returns 0 at its
// end; the caller checks m_end to see what arrived.
void CArchive::FillBuffer(UINT wanted)
{
    ReportProgress();
    // Keep the unread tail at the front and top up behind it.
    const std::size_t unread = m_end - m_pos;
    if (unread > 0 && m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, unread);
    }
    m_pos = 0;
    m_end = unread;
    while (m_end < wanted && m_end < m_buffer.size()) {
        const UINT got = m_file->Read(m_buffer.data() + m_end, static_cast<UINT>(m_buffer.size() - m_end));
        if (got == 0) {
            break;
        }
        m_end += got;
    }
}

// Returns fewer than count bytes only when the file ends. Once the buffer is drained, a remainder
// at least the buffer's size is read straight into the caller's memory, while a smaller one goes
// through FillBuffer.
UINT CArchive::Read(void* buffer, UINT count)
{
    CheckLoading();
    auto* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_pos == m_end) {
            const UINT left = count - done;
            if (left >= m_buffer.size()) {
                ReportProgress();
                const UINT got = m_file->Read(out + done, left);
                if (got == 0) {
                    break;
                }
                done += got;
                continue;
            }
            FillBuffer(left);
            if (m_pos == m_end) {
                break;
            }
        }
        const auto chunk = static_cast<UINT>(std::min<std::size_t>(count - done, m_end - m_pos));
        std::memcpy(out + done, m_buffer.data() + m_pos, chunk);
        m_pos += chunk;
        done += chunk;
    }
    return done;
}

void CArchive::Write(const void* buffer, UINT count)
{
    CheckStoring();
    WriteBytes(buffer, count);
}

// Turns a short read into an endOfFile exception.
void CArchive::ReadExact(void* out, UINT count)
{
    if (Read(out, count) != count) {
        Fail(CArchiveException::endOfFile);
    }
}

template <typename T>
CArchive& CArchive::StoreValueSlowly(T value)
{
    CheckStoring();
    BYTE bytes[sizeof(T)];
    // A floating-point value is stored as the integer of the same size holding its bits, so its
    // byte order follows the same little-endian rule.
    if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        ToLittleEndian(std::bit_cast<Bits>(value), bytes);
    } else {
        ToLittleEndian(value, bytes);
    }
    WriteBytes(bytes, sizeof(T));
    return *this;
}

template <typename T>
T CArchive::LoadValueSlowly()
{
    CheckLoading();
    BYTE bytes[sizeof(T)];
    // When the whole value is already buffered it is copied directly. Otherwise ReadExact refills
    // the buffer or throws endOfFile.
    if (m_end - m_pos >= sizeof(T)) {
        std::memcpy(bytes, m_buffer.data() + m_pos, sizeof(T));
        m_pos += sizeof(T);
    } else {
        ReadExact(bytes, sizeof(T));
    }
    if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        return std::bit_cast<T>(FromLittleEndian<Bits>(bytes));
    } else {
        return FromLittleEndian<T>(bytes);
    }
}

// The slow paths of the inline readers and writers, for every type they take.
template CArchive& CArchive::StoreValueSlowly(BYTE);
template CArchive& CArchive::StoreValueSlowly(WORD);
template CArchive& CArchive::StoreValueSlowly(std::int32_t);
template CArchive& CArchive::StoreValueSlowly(std::uint32_t);
template CArchive& CArchive::StoreValueSlowly(LONGLONG);
template CArchive& CArchive::StoreValueSlowly(ULONGLONG);
template CArchive& CArchive::StoreValueSlowly(double);
template CArchive& CArchive::StoreValueSlowly(float);
template BYTE CArchive::LoadValueSlowly();
template WORD CArchive::LoadValueSlowly();
template std::int32_t CArchive::LoadValueSlowly();
template std::uint32_t CArchive::LoadValueSlowly();
template LONGLONG CArchive::LoadValueSlowly();
template ULONGLONG CArchive::LoadValueSlowly();
template double CArchive::LoadValueSlowly();
template float CArchive::LoadValueSlowly();

// Limits against bad input

bool CArchive::IsBufferEmpty() const
{
    return m_loading ? m_pos == m_end : m_pos == 0;
}

// Adds the unread buffered bytes to the file's tail. With a length of 1000, a position of 600 and
// 50 unread bytes buffered, the result is 450.
ULONGLONG CArchive::GetRemainingBytes() const
{
    CheckLoading();
    const ULONGLONG buffered = m_end - m_pos;
    try {
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG position = m_file->GetPosition();
        return buffered + (length > position ? length - position : 0);
    } catch (const CFileException&) {
        // A stream without a length (a pipe) gives no bound.
        return std::numeric_limits<ULONGLONG>::max();
    }
}

bool CArchive::HasAvailable(ULONGLONG bytes) const
{
    CheckLoading();
    // When the buffer alone holds enough bytes, the file is not asked about its length or
    // position.
    return bytes <= static_cast<ULONGLONG>(m_end - m_pos) || GetRemainingBytes() >= bytes;
}

// Lets a reader reject a count the file cannot hold before it allocates for it, as
// CRelationshipMap does with its relationship count.
void CArchive::EnsureAvailable(ULONGLONG bytes)
{
    if (!HasAvailable(bytes)) {
        Fail(CArchiveException::endOfFile);
    }
}

// Object references

UINT CArchive::GetMapCount() const
{
    // Entry 0 is not counted when loading. Both sides count classes and objects in one sequence,
    // so the two numbers agree at the same point of a stream.
    return m_loading ? static_cast<UINT>(m_loaded.size() - 1) : m_storedCount;
}

CObject* CArchive::GetLoadedObject(UINT index) const
{
    // Unlike LookUpObject, out-of-range indices, index 0 and class entries all give null here
    // instead of throwing.
    if (!m_loading || index == 0 || index >= m_loaded.size()) {
        return nullptr;
    }
    if (IsClassEntry(index)) {
        return nullptr;
    }
    // Asked for every object of a read given up.
    return UnlessDropped(m_droppedFilter, m_deleteWhenClosed, reinterpret_cast<CObject*>(m_loaded[index]));
}

UINT CArchive::GetStoredIndex(const CObject* object) const
{
    // A result of 0 means the object has not been numbered, which WriteObject relies on.
    return m_storedObjects.Find(object);
}

std::vector<std::pair<const CObject*, UINT>> CArchive::GetStoredObjects() const
{
    std::vector<std::pair<const CObject*, UINT>> objects;
    objects.reserve(m_storedObjects.GetCount());
    for (const auto& [key, index] : m_storedObjects.GetEntries()) {
        objects.emplace_back(static_cast<const CObject*>(key), index);
    }
    return objects;
}

void CArchive::NoteObjectsOf(std::vector<const CRuntimeClass*> bases)
{
    m_notedBases = std::move(bases);
    // Classes read earlier are marked again against the new bases, but only entries added from now
    // on are recorded in m_noted.
    for (LoadedClass& loaded : m_loadedClasses) {
        loaded.noted = IsNoted(loaded.runtimeClass);
    }
}

bool CArchive::IsNoted(const CRuntimeClass* runtimeClass) const
{
    return std::any_of(m_notedBases.begin(), m_notedBases.end(),
                       [runtimeClass](const CRuntimeClass* base) { return runtimeClass->IsDerivedFrom(base); });
}

bool CArchive::IsClassEntry(DWORD index) const
{
    // Class entries are stored with the low bit set, and object pointers have it clear. The index
    // must already be known to lie within m_loaded.
    return (m_loaded[index] & 1U) != 0;
}

void CArchive::AddLoadedEntry(std::uintptr_t entry, bool noted)
{
    // Indices past this limit no longer fit the 32-bit tag beside its class bit.
    if (m_loaded.size() > kMaxMapCount) {
        Fail(CArchiveException::badIndex);
    }
    if (!m_loadedReserved) {
        // Room for the objects the rest of the data can plausibly hold, so a large
        // file does not copy its table over and over while it grows. Untouched room
        // costs address space only. The bound lies past the tens of millions of
        // objects a large model holds: a table that outgrew it would be copied once
        // more, old and new held at once, at the read's very peak.
        m_loadedReserved = true;
        constexpr ULONGLONG kBytesPerEntry = 16;
        constexpr ULONGLONG kMostReserved = 1ULL << 28;
        const ULONGLONG remaining = GetRemainingBytes();
        if (remaining != std::numeric_limits<ULONGLONG>::max()) {
            // With 160,000,000 bytes left, this reserves room for 10,000,000 entries plus one; at
            // most 2^28 entries are reserved.
            m_loaded.reserve(static_cast<std::size_t>(std::min(remaining / kBytesPerEntry, kMostReserved)) + 1);
        }
    }
    if (m_loaded.size() >= m_loadedPrepareAt) {
        PrepareLoadedAhead();
    }
    if (!noted) {
        m_loaded.push_back(entry);
        return;
    }
    // If the push_back below throws, the index is taken back, so m_noted never names an entry that
    // does not exist.
    m_noted.push_back(static_cast<UINT>(m_loaded.size()));
    try {
        m_loaded.push_back(entry);
    } catch (...) {
        m_noted.pop_back();
        throw;
    }
}

void CArchive::PrepareLoadedAhead()
{
    // A large table is a mapping of its own, out of the heap prefaulter's sight: it is
    // handed over a stretch at a time, ahead of the entries being written, since the
    // reservation is a guess that may run far past the entries the file holds.
    constexpr std::size_t kStretch = std::size_t{1} << 19;
    // Starts where earlier calls stopped and reaches up to two stretches past the current size,
    // within capacity. At size 0 it covers entries 0 to 1048576. The next call, at size 524288,
    // covers 1048576 to 1572864, so the prepared region stays one to two stretches ahead.
    const std::size_t from = std::max(m_loaded.size(), m_loadedPreparedTo);
    const std::size_t to = std::min(m_loaded.capacity(), m_loaded.size() + 2 * kStretch);
    if (from < to) {
        CHeapPrefaulter::PrepareRegion(m_loaded.data() + from, (to - from) * sizeof(std::uintptr_t));
        m_loadedPreparedTo = to;
    }
    m_loadedPrepareAt = m_loaded.size() + kStretch;
}

UINT CArchive::GetObjectSchema()
{
    // Set by ReadNewClass or LookUpClass for the class of the object whose record is being read.
    const UINT schema = m_schema;
    m_schema = kNoSchema;  // answered once for each object read
    return schema;
}

void CArchive::ReserveStoredObjects(std::size_t count)
{
    // Has no effect while loading.
    if (!m_loading) {
        m_storedObjects.Reserve(m_storedObjects.GetCount() + count);
    }
}

// Numbers an object that is not written or read through WriteObject or ReadObject, so the
// numbering stays in step on both sides. When loading, a null object is accepted and takes an
// index.
void CArchive::MapObject(const CObject* object)
{
    CheckOpen();
    if (m_loading) {
        AddLoadedEntry(reinterpret_cast<std::uintptr_t>(object),
                       object != nullptr && IsNoted(object->GetRuntimeClass()));
        return;
    }
    if (m_storedCount >= kMaxMapCount) {
        Fail(CArchiveException::badIndex);
    }
    ++m_storedCount;
    // Mapping an object twice moves it to the newer number on both sides alike.
    m_storedObjects.Set(object, m_storedCount);
}

void CArchive::WriteIndexTag(UINT index, bool isClass)
{
    // Index 0x7FFF is written in the long form, because the short word with that value is the
    // escape.
    if (index < kBigObjectTag) {
        *this << static_cast<WORD>(isClass ? (kClassTag | index) : index);
    } else {
        *this << kBigObjectTag;
        *this << static_cast<DWORD>(isClass ? (kBigClassTag | index) : index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    const auto known = m_storedClasses.find(runtimeClass);
    if (known != m_storedClasses.end()) {
        WriteIndexTag(known->second, true);
        return;
    }
    const std::string name = runtimeClass->m_lpszClassName ? runtimeClass->m_lpszClassName : "";
    // A class without a schema, or with an empty or overlong name, cannot be written, since the
    // reader could not resolve it.
    if (runtimeClass->m_wSchema == kNoSchema || name.empty() || name.size() >= kMaxClassNameLength) {
        Fail(CArchiveException::badClass);
    }
    if (m_storedCount >= kMaxMapCount) {
        Fail(CArchiveException::badIndex);
    }
    *this << kNewClassTag;
    *this << static_cast<WORD>(runtimeClass->m_wSchema & 0xFFFF);
    *this << static_cast<WORD>(name.size());
    WriteBytes(name.data(), static_cast<UINT>(name.size()));
    // The class takes the next number in the same sequence as objects, so a later object of the
    // same class refers back to it with a class tag.
    m_storedClasses[runtimeClass] = ++m_storedCount;
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (object == nullptr) {
        *this << kNullTag;
        return;
    }
    if (const UINT known = m_storedObjects.Find(object); known != 0) {
        WriteIndexTag(known, false);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    if (m_storedCount >= kMaxMapCount) {
        Fail(CArchiveException::badIndex);
    }
    // Numbered before its record, so references back to it from inside write as indices.
    m_storedObjects.Set(object, ++m_storedCount);
    // Serialize serves both directions and is not const, so the const is cast away for the
    // object's own record.
    const_cast<CObject*>(object)->Serialize(*this);
}

const CArchive::LoadedClass& CArchive::ReadNewClass()
{
    WORD schema = 0;
    WORD nameLength = 0;
    *this >> schema >> nameLength;
    if (nameLength >= kMaxClassNameLength) {
        Fail(CArchiveException::badClass);
    }
    std::string name(nameLength, '\0');
    ReadExact(name.data(), nameLength);
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
    if (runtimeClass == nullptr) {
        Fail(CArchiveException::badClass);
    }
    // Only a class without VERSIONABLE_SCHEMA must match the stored schema exactly. A versionable
    // class accepts any schema and can ask for it through GetObjectSchema.
    if ((runtimeClass->m_wSchema & VERSIONABLE_SCHEMA) == 0 && runtimeClass->m_wSchema != schema) {
        Fail(CArchiveException::badSchema);
    }
    // The third class read takes the slot value 2 and is stored as the entry (2 << 1) | 1, which
    // is 5.
    AddLoadedEntry((static_cast<std::uintptr_t>(m_loadedClasses.size()) << 1) | 1U);
    m_loadedClasses.push_back({runtimeClass, schema, IsNoted(runtimeClass)});
    m_schema = schema;
    return m_loadedClasses.back();
}

const CArchive::LoadedClass& CArchive::LookUpClass(DWORD index)
{
    // Index 0, out-of-range indices and object entries all fail as badIndex.
    if (index == 0 || index >= m_loaded.size() || !IsClassEntry(index)) {
        Fail(CArchiveException::badIndex);
    }
    const LoadedClass& loaded = m_loadedClasses[m_loaded[index] >> 1];
    m_schema = loaded.schema;
    return loaded;
}

CObject* CArchive::LookUpObject(DWORD index) const
{
    // Index 0 passes this check and yields the null stored in entry 0.
    if (index >= m_loaded.size() || IsClassEntry(index)) {
        Fail(CArchiveException::badIndex);
    }
    return UnlessDropped(m_droppedFilter, m_deleteWhenClosed, reinterpret_cast<CObject*>(m_loaded[index]));
}

UINT CArchive::FindMadeAfter(const CObject* object, UINT known) const
{
    if (!m_loading || object == nullptr) {
        return 0;
    }
    // A linear scan over every entry numbered after known, so the cost grows with the number of
    // objects read since then. The first matching index is returned, or 0 if there is none.
    for (std::size_t index = static_cast<std::size_t>(known) + 1; index < m_loaded.size(); ++index) {
        if (!IsClassEntry(static_cast<DWORD>(index)) && reinterpret_cast<const CObject*>(m_loaded[index]) == object) {
            return static_cast<UINT>(index);
        }
    }
    return 0;
}

bool CArchive::IsMadeAfter(const CObject* object, UINT known) const
{
    return FindMadeAfter(object, known) != 0;
}

CObject* CArchive::ReadNamedObject(const CRuntimeClass* requested)
{
    const UINT known = GetMapCount();
    CObject* object = ReadObject(requested);
    // An object the nameable predicate rejects comes back as null, and every entry made while
    // reading it is recorded as held elsewhere.
    if (object != nullptr && m_nameable && !m_nameable(object)) {
        if (const UINT index = FindMadeAfter(object, known); index != 0) {
            m_unnamed.push_back(index);
        }
        NoteHeldElsewhere(known);
        return nullptr;
    }
    if (const UINT index = FindMadeAfter(object, known); index != 0) {
        // An object created by this read is recorded with its index, the map count after its
        // record, and its holder. The holder is the number the enclosing record began at, or 0 at
        // top level. An object that was only referred to, having been read earlier, goes to
        // m_namedEarlier instead.
        m_named.push_back({index, GetMapCount(), m_reading.empty() ? 0 : m_reading.back()});
    } else if (object != nullptr) {
        m_namedEarlier.push_back({object, m_reading.empty() ? 0 : m_reading.back()});
    }
    return object;
}

std::vector<const CObject*> CArchive::GetStillNamedEarlier() const
{
    std::vector<const CObject*> named;
    for (const NamedEarlier& entry : m_namedEarlier) {
        // Only entries whose holder HasLostItsHolder does not report are kept.
        if (!HasLostItsHolder(entry.holder)) {
            named.push_back(entry.object);
        }
    }
    return named;
}

void CArchive::NoteHeldElsewhere(UINT known)
{
    if (m_loading && GetMapCount() > known) {
        // Records the range of entries added since known, from known + 1 through the current
        // count.
        m_heldElsewhere.push_back({known + 1, GetMapCount()});
    }
}

inline CObject* CArchive::MakeNewObject(const LoadedClass& loaded, const CRuntimeClass* requested)
{
    const CRuntimeClass* const runtimeClass = loaded.runtimeClass;
    // The requested class is checked before any object is created, so a mismatch allocates
    // nothing.
    if (requested != nullptr && !runtimeClass->IsDerivedFrom(requested)) {
        Fail(CArchiveException::badClass);
    }
    CObject* object = runtimeClass->CreateObject();
    if (object == nullptr) {
        Fail(CArchiveException::badClass);
    }
    // The object is numbered before its record is read, so references to it from inside its own
    // record find it. If numbering throws, the object is deleted.
    try {
        AddLoadedEntry(reinterpret_cast<std::uintptr_t>(object), loaded.noted);
    } catch (...) {
        delete object;
        throw;
    }
    return object;
}

CObject* CArchive::ReadNewObject(const LoadedClass& loaded, const CRuntimeClass* requested)
{
    // The entry is not used past this: the records read below may add classes and move it.
    CObject* object = MakeNewObject(loaded, requested);
    ReadRecordOf(object);
    return object;
}

void CArchive::ReadRecordOf(CObject* object)
{
    // Pushes this object's own index, since MakeNewObject has just added it. The Done guard pops
    // it again even if Serialize throws.
    m_reading.push_back(GetMapCount());
    struct Done
    {
        std::vector<UINT>& reading;
        ~Done() { reading.pop_back(); }
    } done{m_reading};
    object->Serialize(*this);
}

ULONGLONG CArchive::GetLoadPosition() const
{
    // The unread buffered bytes are subtracted, so the result is the position of the next byte
    // this archive hands out.
    return m_file->GetPosition() - static_cast<ULONGLONG>(m_end - m_pos);
}

inline DWORD CArchive::ReadTagAfter(WORD wordTag)
{
    DWORD tag = 0;
    if (wordTag == kBigObjectTag) {
        *this >> tag;
    } else {
        // Moves the class bit from bit 15 to bit 31: 0x8005 becomes 0x80000005, and 0x0005 stays
        // 5.
        tag = (static_cast<DWORD>(wordTag & kClassTag) << 16) | (wordTag & ~kClassTag & 0xFFFF);
    }
    return tag;
}

inline void CArchive::CheckRequested(const CObject* object, const CRuntimeClass* requested) const
{
    // A null object passes whatever class was requested.
    if (object != nullptr && requested != nullptr && !object->IsKindOf(requested)) {
        Fail(CArchiveException::badClass);
    }
}

// Follows the same steps as ReadObject, but reports each tag to the observer with its position,
// width in bytes, kind and class. For a new object it also reports where the record ended.
CObject* CArchive::ReadObjectObserved(const CRuntimeClass* requested)
{
    CheckLoading();
    const NestingGuard guard(m_depth);
    if (m_depth > kMaxObjectNesting) {
        Fail(CArchiveException::nestedTooDeep);
    }
    CArchiveReadObserver::Tag told;
    told.position = GetLoadPosition();
    told.known = GetMapCount();
    told.requested = requested;
    WORD wordTag = 0;
    *this >> wordTag;
    const LoadedClass* loaded = nullptr;
    if (wordTag == kNewClassTag) {
        loaded = &ReadNewClass();
        told.kind = CArchiveReadObserver::Kind::newClass;
        told.classEntry = GetMapCount();
    } else {
        const DWORD tag = ReadTagAfter(wordTag);
        if ((tag & kBigClassTag) != 0) {
            loaded = &LookUpClass(tag & ~kBigClassTag);
            told.kind = CArchiveReadObserver::Kind::classIndex;
            told.classEntry = tag & ~kBigClassTag;
        } else {
            CObject* object = LookUpObject(tag);
            told.kind = tag == 0 ? CArchiveReadObserver::Kind::null : CArchiveReadObserver::Kind::object;
            told.entry = tag;
            told.width = static_cast<UINT>(GetLoadPosition() - told.position);
            told.runtimeClass = object != nullptr ? object->GetRuntimeClass() : nullptr;
            m_observer->OnTag(told);
            CheckRequested(object, requested);
            return object;
        }
    }
    told.width = static_cast<UINT>(GetLoadPosition() - told.position);
    told.schema = loaded->schema;
    told.runtimeClass = loaded->runtimeClass;
    CObject* object = MakeNewObject(*loaded, requested);
    told.entry = GetMapCount();
    m_observer->OnTag(told);
    ReadRecordOf(object);
    m_observer->OnRecordEnd(told.entry, GetLoadPosition());
    return object;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    if (m_observer != nullptr) [[unlikely]] {
        return ReadObjectObserved(requested);
    }
    CheckLoading();
    const NestingGuard guard(m_depth);
    // NestingGuard has already counted this call, so a record nested more deeply than
    // kMaxObjectNesting fails, and the count is restored however the call leaves.
    if (m_depth > kMaxObjectNesting) {
        Fail(CArchiveException::nestedTooDeep);
    }
    WORD wordTag = 0;
    *this >> wordTag;
    if (wordTag == kNewClassTag) {
        return ReadNewObject(ReadNewClass(), requested);
    }
    const DWORD tag = ReadTagAfter(wordTag);
    if ((tag & kBigClassTag) != 0) {
        return ReadNewObject(LookUpClass(tag & ~kBigClassTag), requested);
    }
    CObject* object = LookUpObject(tag);
    CheckRequested(object, requested);
    return object;
}

// Free helpers

CArchive& ArchiveWriteUInt32(CArchive& ar, std::uint32_t value)
{
    return ar << value;
}

CArchive& ArchiveWriteBool(CArchive& ar, bool value)
{
    // A bool is stored as one byte, 1 or 0.
    return ar << static_cast<BYTE>(value ? 1 : 0);
}

void ArchiveWriteString(CArchive& ar, const CString& value)
{
    if (!ar.IsStoring()) {
        AfxThrowArchiveException(CArchiveException::readOnly, ar.m_strFileName);
    }
    const auto length = static_cast<ULONGLONG>(value.Units().size());
    // Longer strings would make a file that no reader accepts.
    if (length > kMaxStringUnits) {
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName, "a text is too long");
    }
    // Strings are always written in the UTF-16 form. A 300-unit string starts with the bytes FF,
    // FE FF, FF and 2C 01, then holds 600 bytes of units.
    ar << kStringLengthEscape << kUnicodeMarker;
    if (length < kStringLengthEscape) {
        ar << static_cast<BYTE>(length);
    } else if (length < kUnicodeMarker) {
        ar << kStringLengthEscape << static_cast<WORD>(length);
    } else {
        ar << kStringLengthEscape << kWordLengthEscape << static_cast<DWORD>(length);
    }
    // Written in pieces so no single write exceeds what a UINT counts.
    constexpr std::size_t kChunkUnits = 4096;
    const std::u16string& units = value.Units();
    BYTE out[kChunkUnits * 2];
    for (std::size_t start = 0; start < units.size(); start += kChunkUnits) {
        const std::size_t count = std::min(kChunkUnits, units.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            // Each unit is written low byte first, matching the reader.
            out[2 * i] = static_cast<BYTE>(units[start + i] & 0xFF);
            out[2 * i + 1] = static_cast<BYTE>(units[start + i] >> 8);
        }
        ar.Write(out, static_cast<UINT>(count * 2));
    }
}

namespace {

// The length that follows a first byte of 0xFF when it is not the Unicode marker.
ULONGLONG ReadLongLength(CArchive& ar, WORD word)
{
    if (word != kWordLengthEscape) {
        return word;
    }
    DWORD length = 0;
    ar >> length;
    return length;
}

// Reads a length in the same escaped form, used after the UTF-16 marker.
ULONGLONG ReadLength(CArchive& ar)
{
    BYTE first = 0;
    ar >> first;
    if (first != kStringLengthEscape) {
        return first;
    }
    WORD word = 0;
    ar >> word;
    return ReadLongLength(ar, word);
}

// A string cut short is reported without a file name, unlike a short primitive, so
// that the two failures keep the causes that the error messages tell apart. The
// length limit comes second, so that a damaged length in a file that ends before it
// still reads as a string cut short.
std::string ReadCharacterBytes(CArchive& ar, ULONGLONG length, ULONGLONG unitSize)
{
    // Cannot overflow: the length has at most 32 bits and the unit size is 1 or 2.
    const ULONGLONG byteCount = length * unitSize;
    if (!ar.HasAvailable(byteCount)) {
        AfxThrowArchiveException(CArchiveException::endOfFile);
    }
    if (length > kMaxStringUnits) {
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName, "a text is too long");
    }
    // A stream of unknown length (a pipe) gives no bound to check against, so the
    // buffer grows only as fast as bytes actually arrive.
    constexpr ULONGLONG kChunkBytes = 64 * 1024;
    std::string bytes;
    // The buffer grows in 64 KiB steps, and each step is filled before the next is added.
    while (bytes.size() < byteCount) {
        const ULONGLONG chunk = std::min<ULONGLONG>(kChunkBytes, byteCount - bytes.size());
        const std::size_t start = bytes.size();
        bytes.resize(start + static_cast<std::size_t>(chunk));
        if (ar.Read(bytes.data() + start, static_cast<UINT>(chunk)) != chunk) {
            AfxThrowArchiveException(CArchiveException::endOfFile);
        }
    }
    return bytes;
}

}  // namespace

CString ArchiveReadString(CArchive& ar)
{
    if (!ar.IsLoading()) {
        AfxThrowArchiveException(CArchiveException::writeOnly, ar.m_strFileName);
    }
    bool unicode = false;
    ULONGLONG length = 0;
    BYTE first = 0;
    ar >> first;
    // A first byte below 0xFF is the length of a single-byte string. A 0xFF followed by any word
    // other than the marker is a longer single-byte length. The bytes FF FE FF 05 announce five
    // UTF-16 units, which take the next 10 bytes.
    if (first != kStringLengthEscape) {
        length = first;
    } else {
        WORD word = 0;
        ar >> word;
        if (word == kUnicodeMarker) {
            unicode = true;
            length = ReadLength(ar);
        } else {
            length = ReadLongLength(ar, word);
        }
    }
    if (!unicode) {
        return CString::FromAnsi(ReadCharacterBytes(ar, length, 1));
    }
    const std::string bytes = ReadCharacterBytes(ar, length, 2);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Each unit is rebuilt from its two bytes, low byte first.
        units[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) |
                                         (static_cast<BYTE>(bytes[2 * i + 1]) << 8));
    }
    return CString(std::move(units));
}
