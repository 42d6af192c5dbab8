#pragma once
// CArchive: the buffered binary stream that model records are written to and read
// from. Multi-byte values are little-endian with no padding. The archive also keeps
// the table that turns object pointers into small numbers on the wire and back.

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/cstring.h"
#include "platform/exceptions.h"
#include "platform/object.h"
#include "platform/pointerindexmap.h"
#include "platform/types.h"

class CFile;
class CArchiveReadObserver;

// Every failure below raises CArchiveException (platform/exceptions.h); file errors
// from the underlying CFile pass through as CFileException.
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2
    };

    // ReadObject refuses to nest deeper than this rather than overflow the stack.
    static constexpr int kMaxObjectNesting = 2000;
    // The buffer a whole document is read through: a model of a hundred megabytes read 4 KB
    // at a time makes tens of thousands of system calls. A progress hook still runs at
    // every refill, a fraction of a millisecond of reading apart.
    static constexpr int kDocumentBufferSize = 1 << 16;

    // The file must outlive the archive; a null file throws CInvalidArgException.
    // A bufSize below 16 is raised to 16.
    CArchive(CFile* file, UINT mode, int bufSize = 4096);
    // Flushes a storing archive unless it was aborted or made with bNoFlushOnDelete;
    // errors while flushing here are swallowed. Deletes the objects handed to
    // DeleteWhenClosed that are still pending.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    [[nodiscard]] bool IsLoading() const { return m_loading; }
    [[nodiscard]] bool IsStoring() const { return !m_loading; }
    [[nodiscard]] CFile* GetFile() const { return m_file; }

    // Storing: writes the buffered bytes and flushes the file. Loading: drops the
    // read-ahead and moves the file back to the first unread byte.
    void Flush();
    // Writes a storing archive's buffered bytes and detaches from the file (which stays
    // open); any later use of the archive throws genericException. Then deletes the
    // objects handed to DeleteWhenClosed.
    void Close();
    // Detaches without writing anything and deletes the objects handed to
    // DeleteWhenClosed; never throws.
    void Abort();

    // Storing: throws readOnly on a loading archive.
    CArchive& operator<<(BYTE value) { return StoreValue(value); }
    CArchive& operator<<(WORD value) { return StoreValue(value); }
    CArchive& operator<<(std::int32_t value) { return StoreValue(value); }
    CArchive& operator<<(std::uint32_t value) { return StoreValue(value); }
    CArchive& operator<<(LONGLONG value) { return StoreValue(value); }
    CArchive& operator<<(ULONGLONG value) { return StoreValue(value); }
    CArchive& operator<<(double value) { return StoreValue(value); }
    CArchive& operator<<(float value) { return StoreValue(value); }
    // These would silently widen to four bytes: a bool goes through ArchiveWriteBool,
    // the others need a cast to the width the record means.
    CArchive& operator<<(bool value) = delete;
    CArchive& operator<<(char value) = delete;
    CArchive& operator<<(signed char value) = delete;
    CArchive& operator<<(short value) = delete;

    // Loading: throws writeOnly on a storing archive, endOfFile when the data ends.
    CArchive& operator>>(BYTE& value) { return LoadValue(value); }
    CArchive& operator>>(WORD& value) { return LoadValue(value); }
    CArchive& operator>>(std::int32_t& value) { return LoadValue(value); }
    CArchive& operator>>(std::uint32_t& value) { return LoadValue(value); }
    CArchive& operator>>(LONGLONG& value) { return LoadValue(value); }
    CArchive& operator>>(ULONGLONG& value) { return LoadValue(value); }
    CArchive& operator>>(double& value) { return LoadValue(value); }
    CArchive& operator>>(float& value) { return LoadValue(value); }
    CArchive& operator>>(bool& value) = delete;

    // Reads up to count bytes; answers fewer only at the end of the data.
    UINT Read(void* buffer, UINT count);
    // Called each time the archive reads more of the file, or writes a full buffer to it,
    // so that long work on the interface thread can keep the windows painted or give up
    // (what the hook throws leaves the archive as a failed read or write would). Empty:
    // nothing is called.
    void SetProgressHook(std::function<void()> hook) { m_progressHook = std::move(hook); }
    void Write(const void* buffer, UINT count);

    // Object references. Reading: null requested accepts any class. A new object is
    // entered into the table before its Serialize runs, so references back to it
    // resolve. When reading fails part-way, objects already created stay in the table
    // and nothing is deleted: the archive owns only what DeleteWhenClosed handed it.
    // Throws badClass, badSchema, badIndex, endOfFile, or nestedTooDeep when
    // objects nest deeper than kMaxObjectNesting.
    CObject* ReadObject(const CRuntimeClass* requested);
    // Writes null, a back-reference, or the class (once) and the object's record.
    void WriteObject(const CObject* object);
    // For a record that drops an object it has read: the archive keeps the object alive
    // until it is closed, aborted or destroyed and deletes it then, and from now on a
    // reference to it reads as null, so nothing read later can hold it past the read.
    // The record makes sure that nothing read before holds it. Handing the same object
    // over twice deletes it once; null is ignored.
    void DeleteWhenClosed(CObject* object);
    // Whether the object was handed to DeleteWhenClosed and is still pending: what the
    // end of a read drops stays in memory until then, so that what named it can let go.
    [[nodiscard]] bool WillDelete(const CObject* object) const;
    // Those objects, in no set order.
    [[nodiscard]] std::vector<const CObject*> GetPendingDeletes() const
    {
        return {m_deleteWhenClosed.begin(), m_deleteWhenClosed.end()};
    }
    // Whether the object was made by this archive after the object numbered `known`
    // (GetMapCount() before a reference was read: whether that reference made it).
    [[nodiscard]] bool IsMadeAfter(const CObject* object, UINT known) const;
    // Storing: makes room for this many more objects in the table of written ones, for
    // a record about to write a long list. Only a matter of speed.
    void ReserveStoredObjects(std::size_t count);
    // Gives the object the next number without writing or reading anything, as if
    // it had passed through the archive.
    void MapObject(const CObject* object);
    // The schema word of the class just read (kNoSchema when none); records keep
    // their own versions and need not look at it.
    [[nodiscard]] UINT GetObjectSchema();

    // The object table: numbers run from 1 to GetMapCount() and classes share them
    // with objects.
    [[nodiscard]] UINT GetMapCount() const;
    // The loaded object with this number; null when out of range, a class entry, or an
    // object handed to DeleteWhenClosed (the archive deletes that one itself).
    [[nodiscard]] CObject* GetLoadedObject(UINT index) const;
    // The number a stored object was given; 0 when it has none.
    [[nodiscard]] UINT GetStoredIndex(const CObject* object) const;
    // Every object written or mapped while storing, with its number, in no set order.
    [[nodiscard]] std::vector<std::pair<const CObject*, UINT>> GetStoredObjects() const;
    // Loading: from now on the archive notes the number of every object it makes or is
    // given whose class derives from one of these, so that a pass over the objects of a
    // few classes after a large read need not visit the whole table.
    void NoteObjectsOf(std::vector<const CRuntimeClass*> bases);
    // Those numbers, ascending.
    [[nodiscard]] const std::vector<UINT>& GetNotedObjects() const { return m_noted; }
    // A reader that reads on past a part that failed, or drops what it read before,
    // says so: objects it made may then be held by no one when the read ends.
    void NoteObjectsMayBeLeft() { m_objectsMayBeLeft = true; }
    [[nodiscard]] bool MayHaveLeftObjects() const { return m_objectsMayBeLeft; }
    // ReadObject for a record that only names the object, holding no share in it. An
    // object of a kind such a record cannot hold (see SetNameable) reads as null. What the
    // reference made stays in the table either way, for a later record to take up: the
    // reader decides what nothing took up once the read is done. What it made is noted,
    // so that this is found without a walk over the whole table.
    CObject* ReadNamedObject(const CRuntimeClass* requested);
    // The numbers a naming reference made, first to last, in the order read: `first` is
    // the object it named, `holder` the object whose record the reference is part of (0:
    // none); GetLoadedObject gives null for one since dropped.
    struct NamedRange
    {
        UINT first = 0;
        UINT last = 0;
        UINT holder = 0;
    };
    [[nodiscard]] const std::vector<NamedRange>& GetNamedObjects() const { return m_named; }
    // Whether the record the reference is part of was dropped since: it names nothing then.
    [[nodiscard]] bool HasLostItsHolder(UINT holder) const
    {
        return holder != 0 && GetLoadedObject(holder) == nullptr;
    }
    [[nodiscard]] bool HasLostItsHolder(const NamedRange& range) const { return HasLostItsHolder(range.holder); }
    // An object a naming reference named that an earlier record had made, with the object
    // whose record the reference is part of, as in NamedRange. Only the object's address is
    // for the reader to look up: a later record may have dropped it.
    struct NamedEarlier
    {
        const CObject* object = nullptr;
        UINT holder = 0;
    };
    // Those objects, in the order read (one named twice is listed twice).
    [[nodiscard]] const std::vector<NamedEarlier>& GetNamedEarlier() const { return m_namedEarlier; }
    // Those whose naming record is still there: what a dropped record named, it no longer does.
    [[nodiscard]] std::vector<const CObject*> GetStillNamedEarlier() const;
    // The kinds a naming reference may hold; empty: every kind.
    void SetNameable(std::function<bool(const CObject*)> nameable) { m_nameable = std::move(nameable); }
    // Loading: notes that what the reference read after the object numbered `known` made
    // is held, if at all, by other records (a reference that read as null, or one whose
    // record may let go of what it names once the read is done).
    void NoteHeldElsewhere(UINT known);
    // Those runs of numbers, in the order read; they may nest and overlap.
    [[nodiscard]] const std::vector<NamedRange>& GetHeldElsewhere() const { return m_heldElsewhere; }
    // The numbers of the objects naming references made and read as null.
    [[nodiscard]] const std::vector<UINT>& GetUnnamed() const { return m_unnamed; }
    // Whether a naming reference, or one noted as held elsewhere, has made anything so
    // far: a file written in the usual order names only what other records made before.
    [[nodiscard]] bool HasMadeFromNames() const { return !m_named.empty() || !m_heldElsewhere.empty(); }
    // Test hook, for the fuzz targets' mutator (fuzz/archivemutator.h): while one is set,
    // each object reference read is told to it (CArchiveReadObserver). The program never
    // sets one; unset, ReadObject pays one predictable branch for it. Null removes it.
    void SetReadObserver(CArchiveReadObserver* observer) { m_observer = observer; }

    // Limits against bad input (loading).
    [[nodiscard]] bool IsBufferEmpty() const;
    // Bytes left in the buffer and the file; a very large number when unknown.
    [[nodiscard]] ULONGLONG GetRemainingBytes() const;
    // True when at least bytes remain. The buffer answers most checks without asking the
    // file, which costs two system calls.
    [[nodiscard]] bool HasAvailable(ULONGLONG bytes) const;
    // Throws endOfFile (with the file name) when fewer than bytes remain.
    void EnsureAvailable(ULONGLONG bytes);

    CString m_strFileName;

private:
    void CheckStoring() const;
    void CheckLoading() const;
    void CheckOpen() const;
    void FillBuffer(UINT wanted);
    void ReadExact(void* out, UINT count);
    void WriteBytes(const void* data, UINT count);
    void FlushBuffer();
    // A large model reads and writes tens of millions of values: while the buffer has
    // room (and the host is little-endian, as the data are) a value is copied in place;
    // everything else, checks and their exceptions included, goes the long way.
    template <typename T>
    CArchive& StoreValue(T value)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (!m_loading && !m_closed && m_buffer.size() - m_pos >= sizeof(T)) {
                std::memcpy(m_buffer.data() + m_pos, &value, sizeof(T));
                m_pos += sizeof(T);
                return *this;
            }
        }
        return StoreValueSlowly(value);
    }
    template <typename T>
    CArchive& LoadValue(T& value)
    {
        if constexpr (std::endian::native == std::endian::little) {
            if (m_loading && !m_closed && m_end - m_pos >= sizeof(T)) {
                std::memcpy(&value, m_buffer.data() + m_pos, sizeof(T));
                m_pos += sizeof(T);
                return *this;
            }
        }
        value = LoadValueSlowly<T>();
        return *this;
    }
    template <typename T>
    CArchive& StoreValueSlowly(T value);
    template <typename T>
    T LoadValueSlowly();

    void WriteClass(const CRuntimeClass* runtimeClass);
    void WriteIndexTag(UINT index, bool isClass);
    struct LoadedClass;
    const LoadedClass& ReadNewClass();
    const LoadedClass& LookUpClass(DWORD index);
    CObject* LookUpObject(DWORD index) const;
    CObject* ReadNewObject(const LoadedClass& loaded, const CRuntimeClass* requested);
    // The object of a new-object tag made and entered into the table, its record not read.
    CObject* MakeNewObject(const LoadedClass& loaded, const CRuntimeClass* requested);
    // Reads the record of the object just made, as the record being read (m_reading),
    // whether an observer is set or not: the naming references read in it are its.
    void ReadRecordOf(CObject* object);
    // The tag that follows a first word other than the new-class tag: an object's number,
    // or a class's with kBigClassTag set.
    DWORD ReadTagAfter(WORD wordTag);
    // Throws badClass when a read object is not of the class its record asked for.
    void CheckRequested(const CObject* object, const CRuntimeClass* requested) const;
    // ReadObject while an observer is set: the same reading, told to it.
    CObject* ReadObjectObserved(const CRuntimeClass* requested);
    // Loading: the position in the file of the next byte to be read.
    [[nodiscard]] ULONGLONG GetLoadPosition() const;
    // noted: the entry's number goes to m_noted as well.
    void AddLoadedEntry(std::uintptr_t entry, bool noted = false);
    void PrepareLoadedAhead();
    [[nodiscard]] bool IsNoted(const CRuntimeClass* runtimeClass) const;
    // The number of the object when it was made after `known`; 0 when not.
    [[nodiscard]] UINT FindMadeAfter(const CObject* object, UINT known) const;
    [[nodiscard]] bool IsClassEntry(DWORD index) const;
    [[noreturn]] void Fail(int cause) const;
    // Calls the progress hook, if there is one.
    void ReportProgress() const;
    void DeletePendingObjects() noexcept;

    CFile* m_file = nullptr;
    bool m_loading = false;
    bool m_noFlushOnDelete = false;
    bool m_closed = false;
    std::vector<BYTE> m_buffer;
    std::size_t m_pos = 0;  // next byte to read or write
    std::size_t m_end = 0;  // bytes in the buffer when loading
    std::function<void()> m_progressHook;

    // Loading: entry n holds an object pointer, or, with the lowest bit set (object
    // pointers never have it), twice the position of a class in m_loadedClasses plus
    // one; entry 0 is null. One word per entry, because a large file has millions.
    struct LoadedClass
    {
        const CRuntimeClass* runtimeClass = nullptr;
        UINT schema = kNoSchema;  // the schema word the class was read with
        bool noted = false;       // its objects go to m_noted
    };
    std::vector<std::uintptr_t> m_loaded;
    std::vector<LoadedClass> m_loadedClasses;
    bool m_loadedReserved = false;
    // The table's room handed to the heap prefaulter so far, and the size at which more is.
    std::size_t m_loadedPreparedTo = 0;
    std::size_t m_loadedPrepareAt = 0;
    std::vector<const CRuntimeClass*> m_notedBases;
    std::vector<UINT> m_noted;
    std::vector<NamedRange> m_named;
    // The numbers of the objects whose records are being read, outermost first.
    std::vector<UINT> m_reading;
    std::vector<NamedEarlier> m_namedEarlier;
    std::function<bool(const CObject*)> m_nameable;
    std::vector<NamedRange> m_heldElsewhere;
    std::vector<UINT> m_unnamed;
    bool m_objectsMayBeLeft = false;
    // Storing: objects and classes by the number they were given.
    CPointerIndexMap m_storedObjects;
    std::unordered_map<const CRuntimeClass*, UINT> m_storedClasses;
    UINT m_storedCount = 0;
    UINT m_schema = kNoSchema;
    int m_depth = 0;
    std::unordered_set<CObject*> m_deleteWhenClosed;
    std::uint64_t m_droppedFilter = 0;  // a bit for each object in m_deleteWhenClosed
    CArchiveReadObserver* m_observer = nullptr;
};

// Test hook (CArchive::SetReadObserver): what a loading archive tells of each object
// reference it reads. The program has none; the fuzz targets' mutator notes with it where
// each reference and each record lies in a file, to re-point, move, repeat or cut them.
class CArchiveReadObserver
{
public:
    enum class Kind
    {
        null,        // tag 0
        object,      // an index tag: a reference back to an entry of the table
        newClass,    // a new-class tag (schema, name) followed by a new object's record
        classIndex,  // a class-index tag followed by a new object's record
    };
    struct Tag
    {
        ULONGLONG position = 0;  // of the tag's first byte in the file
        UINT width = 0;          // the tag's bytes: 2, 6 for a big tag, a new class's with its schema and name
        Kind kind = Kind::null;
        UINT known = 0;          // the table's entries before the tag was read
        UINT entry = 0;          // the entry named (object) or made (newClass, classIndex)
        UINT classEntry = 0;     // the class entry made (newClass) or named (classIndex)
        UINT schema = 0;         // the schema word of that class
        const CRuntimeClass* runtimeClass = nullptr;  // the class made, or named when known
        const CRuntimeClass* requested = nullptr;     // the class the record asked for
    };
    virtual ~CArchiveReadObserver() = default;
    // Called once the tag is read and, for a new object, its entry made, before its record
    // is read: a read that fails in the record has told of it all the same. A tag whose
    // look-up fails is not told.
    virtual void OnTag(const Tag& tag) = 0;
    // The record of a new object ended at this position (not called when it throws).
    virtual void OnRecordEnd(UINT entry, ULONGLONG position) = 0;
};

// Free helpers the records use.
CArchive& ArchiveWriteUInt32(CArchive& ar, std::uint32_t value);
CArchive& ArchiveWriteBool(CArchive& ar, bool value);
// Inline: a large model's elements read millions of flags.
[[nodiscard]] inline bool ArchiveReadBool(CArchive& ar)
{
    BYTE value = 0;
    ar >> value;
    return value != 0;
}
void ArchiveWriteString(CArchive& ar, const CString& value);
// Accepts the UTF-16 form and the older 8-bit form (read as Windows-1252).
[[nodiscard]] CString ArchiveReadString(CArchive& ar);
