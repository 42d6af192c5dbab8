#pragma once
// A mutator for the model file target that knows the archive. It reads an input once
// through the program's own reader, with an observer on the archive (CArchiveReadObserver),
// and notes where each object reference and each new object's record lies and what table
// entry each names or makes; then it
// - re-points one reference to another entry of the table, of any class, made before it or
//   after it (an entry made after cannot be named by a back reference, so its record moves to
//   the reference and a back reference takes the record's place; a new object's record that
//   gives way to a back reference moves to the first later reference to it, or to the place
//   of the record that moved);
// - repeats a record (after itself, or in place of a later reference to its object), or cuts
//   one (a stretch of its middle, or its tail), so that the readers that read on past a
//   broken part run;
// - makes two changes that go together, which one of the others would make only one of:
//   re-points a reference and changes, in the records of the object it named and of the
//   one it names now, a number that counts that object's references (a curve's edge count
//   as an edge's curve moves from one curve to another); moves an item of a counted list
//   (an int32 count followed by as many references or records one after another) into
//   another list, or adds to a list a reference to an object of a class its items have,
//   or drops an item, changing the counts with it;
// - or changes a class version (a version in the file's version map, or the schema word of a
//   new-class tag).
// Whatever moved, the references are written again with the numbers their objects now
// have, and a class the cut or the move leaves unnamed before its first use is named there,
// so that each reference still names the object it named (a reference to an object no
// longer made before it reads as null). The caller says which byte mutations are used
// otherwise (libFuzzer's LLVMFuzzerMutate).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/basedoc.h"
#include "document/tarnwickmodel.h"
#include "document/versionmap.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/memfile.h"

namespace archivemutator {

using Kind = CArchiveReadObserver::Kind;

// More tags than this are not noted: the read is stopped there and nothing is renumbered.
constexpr std::size_t kMostTags = std::size_t{1} << 14;

// An object reference of the input: where its tag lies, and what it names or makes.
struct Tag
{
    std::uint32_t position = 0;
    std::uint32_t width = 0;
    Kind kind = Kind::null;
    std::uint32_t known = 0;  // the table's entries before it
    std::uint32_t entry = 0;  // named (object) or made (newClass, classIndex)
    std::uint32_t classEntry = 0;
    std::uint32_t schema = 0;
    std::uint32_t end = 0;  // where a new object's record ended; 0 when it did not
    const CRuntimeClass* runtimeClass = nullptr;
    const CRuntimeClass* requested = nullptr;

    [[nodiscard]] bool MakesObject() const { return kind == Kind::newClass || kind == Kind::classIndex; }
    [[nodiscard]] bool HasRecord() const { return MakesObject() && end >= position + width; }
};

// A class version the input carries: four bytes in the file's version map, or the two of a
// new-class tag's schema word.
struct Version
{
    std::uint32_t position = 0;
    std::uint32_t width = 0;
    std::string className;
};

// The input cut into segments: its bytes between tags, its tags, and references made anew.
struct Segment
{
    enum Type : std::uint8_t
    {
        raw,  // the input's bytes [a, b)
        tag,  // the input's tag number a
        ref,  // a reference to the input's entry a (0: null)
    };
    Type type = raw;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};
using Segments = std::vector<Segment>;

// A counted list of the input: the int32 count right before its first item, and its items
// (tag indexes), each a tag and its record when it makes an object, one after another.
struct List
{
    std::uint32_t countPosition = 0;
    std::vector<std::uint32_t> items;
};

// A count that a mutation changes: the input's four bytes at the position, written so.
struct Patch
{
    std::uint32_t position = 0;
    std::uint32_t value = 0;
};
using Patches = std::vector<Patch>;

struct Notes
{
    std::vector<Tag> tags;  // in the order read, which is their order in the file
    std::vector<Version> versions;
    // Every entry of the table came from a noted tag, in order, and the tags lie one after
    // another: the references can be written again with new numbers.
    bool renumberable = false;
    // With renumberable: the input as segments; for each tag its segment, and for a new object
    // with a record the segment its record ends before; for each entry the tag that made it.
    Segments segments;
    std::vector<std::uint32_t> tagSegment;
    std::vector<std::uint32_t> endSegment;
    std::vector<std::uint32_t> madeBy;  // entry -> tag index + 1; 0 when none
    // With renumberable: the counted lists, in the order of their first items; for each
    // entry the tags that make or name it.
    std::vector<List> lists;
    std::vector<std::uint32_t> uses;  // entry -> tags that make or name it
};

namespace detail {

class Observer final : public CArchiveReadObserver
{
public:
    explicit Observer(Notes& notes) : m_notes(notes) {}

    void OnTag(const CArchiveReadObserver::Tag& told) override
    {
        if (m_notes.tags.size() >= kMostTags) {
            m_full = true;
            AfxThrowArchiveException(CArchiveException::genericException, {}, "the mutator noted enough");
        }
        archivemutator::Tag tag;
        tag.position = static_cast<std::uint32_t>(told.position);
        tag.width = told.width;
        tag.kind = told.kind;
        tag.known = told.known;
        tag.entry = told.entry;
        tag.classEntry = told.classEntry;
        tag.schema = told.schema;
        tag.runtimeClass = told.runtimeClass;
        tag.requested = told.requested;
        if (tag.MakesObject()) {
            if (m_byEntry.size() <= tag.entry) {
                m_byEntry.resize(static_cast<std::size_t>(tag.entry) + 1, 0);
            }
            m_byEntry[tag.entry] = static_cast<std::uint32_t>(m_notes.tags.size()) + 1;
        }
        m_notes.tags.push_back(tag);
    }

    void OnRecordEnd(UINT entry, ULONGLONG position) override
    {
        if (entry < m_byEntry.size() && m_byEntry[entry] != 0) {
            m_notes.tags[m_byEntry[entry] - 1].end = static_cast<std::uint32_t>(position);
        }
    }

    [[nodiscard]] bool IsFull() const { return m_full; }

private:
    Notes& m_notes;
    std::vector<std::uint32_t> m_byEntry;
    bool m_full = false;
};

inline std::uint32_t ReadLE(const std::uint8_t* at, std::uint32_t width)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = width; i-- > 0;) {
        value = (value << 8) | at[i];
    }
    return value;
}

inline void WriteLE(std::uint8_t* at, std::uint32_t width, std::uint32_t value)
{
    for (std::uint32_t i = 0; i < width; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A string as ArchiveReadString reads it, from `at`: its text in 8 bits (the class names of a
// version map are plain), and `at` moved past it. False when the bytes end first.
inline bool ReadString(const std::uint8_t* data, std::size_t size, std::size_t& at, std::string& text)
{
    auto take = [&](std::size_t count, std::uint32_t& value) {
        if (size - at < count) {
            return false;
        }
        value = ReadLE(data + at, static_cast<std::uint32_t>(count));
        at += count;
        return true;
    };
    std::uint32_t value = 0;
    if (!take(1, value)) {
        return false;
    }
    bool wide = false;
    std::uint32_t length = value;
    if (value == 0xFF) {
        if (!take(2, value)) {
            return false;
        }
        length = value;
        if (value == 0xFFFE) {
            wide = true;
            if (!take(1, length)) {
                return false;
            }
            if (length == 0xFF && !take(2, length)) {
                return false;
            }
        }
        if (length == 0xFFFF && !take(4, length)) {
            return false;
        }
    }
    const std::size_t unit = wide ? 2 : 1;
    if (length > 4096 || size - at < length * unit) {
        return false;
    }
    text.clear();
    for (std::uint32_t i = 0; i < length; ++i) {
        text += static_cast<char>(data[at + i * unit]);
    }
    at += length * unit;
    return true;
}

// The versions of the version map whose record starts at `at`.
inline void NoteVersionMap(const std::uint8_t* data, std::size_t size, std::size_t at, std::vector<Version>& versions)
{
    std::string name;
    for (int entries = 0; entries <= CVersionMap::kMaxEntries; ++entries) {
        if (!ReadString(data, size, at, name) || size - at < 4) {
            return;
        }
        if (name == CVersionMap::kEndMarker) {
            return;
        }
        versions.push_back({static_cast<std::uint32_t>(at), 4, name});
        at += 4;
    }
}

// Whether the tags account for every entry of the table, in order, one after another, and
// the input can be cut into segments at them; if so, cuts it.
inline bool Lay(Notes& notes, std::size_t size)
{
    std::uint32_t count = 0;
    std::uint32_t last = 0;
    std::vector<std::uint32_t> bounds{0, static_cast<std::uint32_t>(size)};
    for (const Tag& tag : notes.tags) {
        if (tag.position < last || tag.width < 2 || tag.position + tag.width > size || tag.known != count) {
            return false;
        }
        last = tag.position + tag.width;
        if (tag.kind == Kind::newClass) {
            if (tag.width < 6 || tag.classEntry != count + 1 || tag.entry != count + 2) {
                return false;
            }
            count += 2;
        } else if (tag.kind == Kind::classIndex) {
            if (tag.classEntry == 0 || tag.classEntry > count || tag.entry != count + 1) {
                return false;
            }
            count += 1;
        } else if (tag.entry > count) {
            return false;
        }
        bounds.push_back(tag.position);
        bounds.push_back(tag.position + tag.width);
        if (tag.HasRecord() && tag.end <= size) {
            bounds.push_back(tag.end);
        }
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    notes.madeBy.assign(static_cast<std::size_t>(count) + 1, 0);
    notes.tagSegment.assign(notes.tags.size(), 0);
    notes.endSegment.assign(notes.tags.size(), 0);
    notes.segments.clear();
    std::size_t next = 0;  // the next tag
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        const auto segment = static_cast<std::uint32_t>(notes.segments.size());
        if (next < notes.tags.size() && notes.tags[next].position == bounds[i]) {
            const Tag& tag = notes.tags[next];
            if (bounds[i + 1] != tag.position + tag.width) {
                return false;
            }
            notes.tagSegment[next] = segment;
            notes.segments.push_back({Segment::tag, static_cast<std::uint32_t>(next), 0});
            if (tag.MakesObject()) {
                notes.madeBy[tag.entry] = static_cast<std::uint32_t>(next) + 1;
            }
            if (tag.kind == Kind::newClass) {
                notes.madeBy[tag.classEntry] = static_cast<std::uint32_t>(next) + 1;
            }
            ++next;
        } else {
            notes.segments.push_back({Segment::raw, bounds[i], bounds[i + 1]});
        }
    }
    if (next != notes.tags.size()) {
        return false;
    }
    for (std::size_t t = 0; t < notes.tags.size(); ++t) {
        const Tag& tag = notes.tags[t];
        if (tag.HasRecord()) {
            const auto at = std::lower_bound(bounds.begin(), bounds.end(), tag.end);
            notes.endSegment[t] = static_cast<std::uint32_t>(at - bounds.begin());
        }
    }
    return true;
}

// The segment after the item the tag starts, when the item is whole: after its record
// when it makes an object, after the tag otherwise; 0 when its record did not end.
inline std::size_t ItemEnd(const Notes& notes, std::size_t t)
{
    const Tag& tag = notes.tags[t];
    if (tag.MakesObject()) {
        return tag.HasRecord() ? notes.endSegment[t] : 0;
    }
    return notes.tagSegment[t] + 1;
}

// The counted lists: a tag whose segment follows four raw bytes counting k > 0, and k whole
// items from it one after another. A number that only looks like a count is taken too,
// which a fuzzer does not mind.
inline void NoteLists(const std::uint8_t* data, Notes& notes)
{
    notes.uses.assign(notes.madeBy.size(), 0);
    for (const Tag& tag : notes.tags) {
        if (tag.kind != Kind::null && tag.entry < notes.uses.size()) {
            ++notes.uses[tag.entry];
        }
    }
    notes.lists.clear();
    for (std::size_t t = 0; t < notes.tags.size(); ++t) {
        const std::size_t s = notes.tagSegment[t];
        if (s == 0 || notes.segments[s - 1].type != Segment::raw || notes.segments[s - 1].b - notes.segments[s - 1].a < 4) {
            continue;
        }
        const std::uint32_t countPosition = notes.segments[s - 1].b - 4;
        const std::uint32_t count = ReadLE(data + countPosition, 4);
        if (count == 0 || count > notes.tags.size() - t) {
            continue;
        }
        List list{countPosition, {}};
        for (std::size_t item = t; list.items.size() < count;) {
            list.items.push_back(static_cast<std::uint32_t>(item));
            const std::size_t end = ItemEnd(notes, item);
            if (end == 0 || (list.items.size() < count && (end >= notes.segments.size() ||
                                                           notes.segments[end].type != Segment::tag))) {
                list.items.clear();
                break;
            }
            if (list.items.size() < count) {
                item = notes.segments[end].a;
            }
        }
        if (!list.items.empty()) {
            notes.lists.push_back(std::move(list));
        }
    }
}

}  // namespace detail

// Reads the input as the model file target does, noting its tags (up to kMostTags; a read that
// fails part-way gives the tags read until then), its versions and its segments.
inline Notes NoteInput(const std::uint8_t* data, std::size_t size)
{
    Notes notes;
    bool full = false;
    {
        CBaseDoc document;
        CMemFile file(data, static_cast<UINT>(size));
        detail::Observer observer(notes);
        {
            CArchive ar(&file, CArchive::load);
            ar.SetReadObserver(&observer);
            try {
                document.GetModel().Serialize(ar);
            } catch (...) {
                // The tags read until then are noted.
            }
            ar.SetReadObserver(nullptr);
        }
        full = observer.IsFull();
    }
    for (const Tag& tag : notes.tags) {
        if (tag.kind == Kind::newClass && tag.position + 4 <= size) {
            notes.versions.push_back({tag.position + 2, 2, tag.runtimeClass->m_lpszClassName});
        }
        if (tag.MakesObject() && tag.runtimeClass == RUNTIME_CLASS(CVersionMap)) {
            detail::NoteVersionMap(data, size, tag.position + tag.width, notes.versions);
        }
    }
    notes.renumberable = !full && detail::Lay(notes, size);
    if (notes.renumberable) {
        detail::NoteLists(data, notes);
    }
    return notes;
}

// Writes the segments: the input's bytes, and each tag with the numbers its entries now have. A
// new object's class is named by a new-class tag where it is first used and by its number
// after; a reference to an entry not made before it is written as null. False when the bytes
// come to more than maxSize.
inline bool Write(const std::uint8_t* data, const Notes& notes, const Segments& segments, std::size_t maxSize,
                  std::vector<std::uint8_t>& out, const Patches& patches = {})
{
    out.clear();
    std::vector<std::uint32_t> number(notes.madeBy.size(), 0);
    std::uint32_t count = 0;
    auto word = [&out](std::uint32_t value) {
        out.push_back(static_cast<std::uint8_t>(value));
        out.push_back(static_cast<std::uint8_t>(value >> 8));
    };
    auto index = [&](std::uint32_t value, bool isClass) {
        if (value < 0x7FFF) {
            word(isClass ? (0x8000 | value) : value);
        } else {
            word(0x7FFF);
            const std::uint32_t big = isClass ? (0x80000000u | value) : value;
            word(big & 0xFFFF);
            word(big >> 16);
        }
    };
    auto reference = [&](std::uint32_t entry) {
        if (entry < number.size() && number[entry] != 0) {
            index(number[entry], false);
        } else {
            word(0);
        }
    };
    for (const Segment& segment : segments) {
        if (segment.type == Segment::raw) {
            const std::size_t at = out.size();
            out.insert(out.end(), data + segment.a, data + segment.b);
            for (const Patch& patch : patches) {
                if (patch.position >= segment.a && patch.position + 4 <= segment.b) {
                    detail::WriteLE(out.data() + at + (patch.position - segment.a), 4, patch.value);
                }
            }
        } else if (segment.type == Segment::ref) {
            reference(segment.a);
        } else {
            const Tag& tag = notes.tags[segment.a];
            if (!tag.MakesObject()) {
                reference(tag.entry);
            } else {
                if (number[tag.classEntry] != 0) {
                    index(number[tag.classEntry], true);
                } else {
                    const Tag& named = notes.tags[notes.madeBy[tag.classEntry] - 1];
                    word(0xFFFF);
                    out.insert(out.end(), data + named.position + 2, data + named.position + named.width);
                    number[tag.classEntry] = ++count;
                }
                number[tag.entry] = ++count;
            }
        }
        if (out.size() > maxSize) {
            return false;
        }
    }
    return true;
}

// A small generator, seeded by libFuzzer's seed, so that a mutation repeats.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, bound); 0 for a bound of 0.
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

namespace detail {

inline void Append(Segments& out, const Segments& in, std::size_t from, std::size_t to)
{
    if (from < to) {
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(from), in.begin() + static_cast<std::ptrdiff_t>(to));
    }
}

// The first tag segment at or after `from` that refers back to the entry; 0 when none.
inline std::size_t LaterReference(const Notes& notes, std::size_t from, std::uint32_t entry)
{
    for (std::size_t p = from; p < notes.segments.size(); ++p) {
        const Segment& segment = notes.segments[p];
        if (segment.type == Segment::tag && notes.tags[segment.a].kind == Kind::object && notes.tags[segment.a].entry == entry) {
            return p;
        }
    }
    return 0;
}

}  // namespace detail

// The segments with the reference of tag r re-pointed to the object of tag e (which makes one):
// false when that cannot be done (a record to move did not end).
inline bool RePoint(const Notes& notes, std::size_t r, std::size_t e, Segments& out)
{
    const Tag& from = notes.tags[r];
    const Tag& to = notes.tags[e];
    const Segments& in = notes.segments;
    if (!to.MakesObject() || from.entry == to.entry) {
        return false;
    }
    const std::size_t rS = notes.tagSegment[r];
    const std::size_t eS = notes.tagSegment[e];
    const std::size_t eE = notes.endSegment[e];
    out.clear();
    if (!from.MakesObject()) {
        if (to.entry <= from.known) {
            out = in;
            out[rS] = {Segment::ref, to.entry, 0};
            return true;
        }
        // Made after: its record moves here, and a reference to it takes its place.
        if (!to.HasRecord()) {
            return false;
        }
        detail::Append(out, in, 0, rS);
        detail::Append(out, in, eS, eE);
        detail::Append(out, in, rS + 1, eS);
        out.push_back({Segment::ref, to.entry, 0});
        detail::Append(out, in, eE, in.size());
        return true;
    }
    if (!from.HasRecord()) {
        return false;
    }
    const std::size_t rE = notes.endSegment[r];
    if (to.entry <= from.known) {
        // A reference back takes the record's place; the record moves to the first later
        // reference to its object, or goes.
        detail::Append(out, in, 0, rS);
        out.push_back({Segment::ref, to.entry, 0});
        const std::size_t later = detail::LaterReference(notes, rE, from.entry);
        if (later == 0) {
            detail::Append(out, in, rE, in.size());
            return true;
        }
        detail::Append(out, in, rE, later);
        detail::Append(out, in, rS, rE);
        detail::Append(out, in, later + 1, in.size());
        return true;
    }
    if (!to.HasRecord()) {
        return false;
    }
    detail::Append(out, in, 0, rS);
    detail::Append(out, in, eS, eE);
    if (eS < rE) {
        // Made inside the record, which goes with the rest of it.
        detail::Append(out, in, rE, in.size());
        return true;
    }
    // Made after the record: the two records change places.
    detail::Append(out, in, rE, eS);
    detail::Append(out, in, rS, rE);
    detail::Append(out, in, eE, in.size());
    return true;
}

// The segments with the record of tag x repeated: after itself, or in place of a later reference
// to its object when there is one and `atReference`.
inline bool Repeat(const Notes& notes, std::size_t x, bool atReference, Segments& out)
{
    const Tag& tag = notes.tags[x];
    if (!tag.HasRecord()) {
        return false;
    }
    const Segments& in = notes.segments;
    const std::size_t xS = notes.tagSegment[x];
    const std::size_t xE = notes.endSegment[x];
    const std::size_t later = atReference ? detail::LaterReference(notes, xE, tag.entry) : 0;
    out.clear();
    if (later == 0) {
        detail::Append(out, in, 0, xE);
        detail::Append(out, in, xS, xE);
        detail::Append(out, in, xE, in.size());
    } else {
        detail::Append(out, in, 0, later);
        detail::Append(out, in, xS, xE);
        detail::Append(out, in, later + 1, in.size());
    }
    return true;
}

// The segments without the bytes [a, b), widened so as not to split a tag.
inline Segments Cut(const Notes& notes, std::uint32_t a, std::uint32_t b)
{
    for (const Tag& tag : notes.tags) {
        if (tag.position < a && a < tag.position + tag.width) {
            a = tag.position;
        }
        if (tag.position < b && b < tag.position + tag.width) {
            b = tag.position + tag.width;
        }
    }
    Segments out;
    out.reserve(notes.segments.size());
    for (const Segment& segment : notes.segments) {
        if (segment.type != Segment::raw) {
            const Tag& tag = notes.tags[segment.a];
            if (tag.position + tag.width <= a || tag.position >= b) {
                out.push_back(segment);
            }
            continue;
        }
        if (segment.a < a) {
            out.push_back({Segment::raw, segment.a, std::min(segment.b, a)});
        }
        if (segment.b > b) {
            out.push_back({Segment::raw, std::max(segment.a, b), segment.b});
        }
    }
    return out;
}

namespace detail {

// The positions of four-byte numbers in the record of tag t (its own bytes, not those of the
// records inside it) that count the tags that make or name its object.
inline std::vector<std::uint32_t> CountsOf(const std::uint8_t* data, const Notes& notes, std::size_t t)
{
    std::vector<std::uint32_t> found;
    const Tag& tag = notes.tags[t];
    if (!tag.HasRecord() || tag.entry >= notes.uses.size()) {
        return found;
    }
    for (std::size_t p = notes.tagSegment[t] + 1; p < notes.endSegment[t] && p < notes.segments.size();) {
        const Segment& segment = notes.segments[p];
        if (segment.type == Segment::tag) {
            p = std::max(ItemEnd(notes, segment.a), p + 1);
            continue;
        }
        for (std::uint32_t at = segment.a; at + 4 <= segment.b; ++at) {
            if (ReadLE(data + at, 4) == notes.uses[tag.entry]) {
                found.push_back(at);
            }
        }
        ++p;
    }
    return found;
}

// The count at the position, one more or one less (not below 0); false when it is 0 already.
inline bool Counted(const std::uint8_t* data, std::uint32_t position, bool more, Patches& patches)
{
    const std::uint32_t count = ReadLE(data + position, 4);
    if (!more && count == 0) {
        return false;
    }
    patches.push_back({position, more ? count + 1 : count - 1});
    return true;
}

// The segment a list's item q starts at; past its last item for q = its size.
inline std::size_t ListPlace(const Notes& notes, const List& list, std::size_t q)
{
    return q < list.items.size() ? notes.tagSegment[list.items[q]] : ItemEnd(notes, list.items.back());
}

}  // namespace detail

// RePoint, and in the records of the object the reference named and of the one it names
// now, a number that counted the references to each one less and one more (one of them,
// chosen by the seed, when a record has several such numbers). False when neither record
// has one, or RePoint cannot be made.
inline bool RePointCounted(const std::uint8_t* data, const Notes& notes, std::size_t r, std::size_t e,
                           Random& random, Segments& out, Patches& patches)
{
    patches.clear();
    if (!RePoint(notes, r, e, out)) {
        return false;
    }
    const Tag& from = notes.tags[r];
    const std::size_t named = from.MakesObject() ? r + 1
                              : from.kind == Kind::object && from.entry < notes.madeBy.size() ? notes.madeBy[from.entry]
                                                                                              : 0;
    for (const auto& [t, more] : {std::pair{named, false}, std::pair{e + 1, true}}) {
        if (t != 0) {
            const std::vector<std::uint32_t> counts = detail::CountsOf(data, notes, t - 1);
            if (!counts.empty()) {
                (void)detail::Counted(data, counts[random.Below(counts.size())], more, patches);
            }
        }
    }
    return !patches.empty();
}

// The segments with item j of list a moved into list b before its item q (after its last
// for q = its size), and both counts changed with it. An item that makes its object, moved
// past a reference to that object, leaves its record there and a reference in list b.
// False when list b lies inside the item or right beside it.
inline bool MoveItem(const std::uint8_t* data, const Notes& notes, std::size_t a, std::size_t j, std::size_t b,
                     std::size_t q, Segments& out, Patches& patches)
{
    const List& from = notes.lists[a];
    const List& to = notes.lists[b];
    const std::size_t iS = notes.tagSegment[from.items[j]];
    const std::size_t iE = detail::ItemEnd(notes, from.items[j]);
    const std::size_t p = detail::ListPlace(notes, to, q);
    if (a == b || (p >= iS && p <= iE)) {
        return false;
    }
    const Segments& in = notes.segments;
    const Tag& item = notes.tags[from.items[j]];
    // Moved later past a reference to its object, a record goes to that reference, and the
    // list takes a reference back.
    const std::size_t later = p > iE && item.MakesObject() ? detail::LaterReference(notes, iE, item.entry) : 0;
    out.clear();
    if (p < iS) {
        detail::Append(out, in, 0, p);
        detail::Append(out, in, iS, iE);
        detail::Append(out, in, p, iS);
        detail::Append(out, in, iE, in.size());
    } else if (later != 0 && later < p) {
        detail::Append(out, in, 0, iS);
        detail::Append(out, in, iE, later);
        detail::Append(out, in, iS, iE);
        detail::Append(out, in, later + 1, p);
        out.push_back({Segment::ref, item.entry, 0});
        detail::Append(out, in, p, in.size());
    } else {
        detail::Append(out, in, 0, iS);
        detail::Append(out, in, iE, p);
        detail::Append(out, in, iS, iE);
        detail::Append(out, in, p, in.size());
    }
    patches.clear();
    return detail::Counted(data, from.countPosition, false, patches) &&
           detail::Counted(data, to.countPosition, true, patches);
}

// The segments with a reference to the object of tag e added to list a before its item q,
// and its count one more. An object made after that place has its record moved there and
// a reference left where the record was.
inline bool AddItem(const std::uint8_t* data, const Notes& notes, std::size_t a, std::size_t q, std::size_t e,
                    Segments& out, Patches& patches)
{
    const Tag& to = notes.tags[e];
    const List& list = notes.lists[a];
    const std::size_t p = detail::ListPlace(notes, list, q);
    const std::size_t eS = notes.tagSegment[e];
    if (!to.MakesObject() || (eS >= p && !to.HasRecord())) {
        return false;
    }
    const Segments& in = notes.segments;
    out.clear();
    if (eS < p) {
        detail::Append(out, in, 0, p);
        out.push_back({Segment::ref, to.entry, 0});
        detail::Append(out, in, p, in.size());
    } else {
        const std::size_t eE = notes.endSegment[e];
        detail::Append(out, in, 0, p);
        detail::Append(out, in, eS, eE);
        detail::Append(out, in, p, eS);
        out.push_back({Segment::ref, to.entry, 0});
        detail::Append(out, in, eE, in.size());
    }
    patches.clear();
    return detail::Counted(data, list.countPosition, true, patches);
}

// The segments without item j of list a, and its count one less. A record the item made
// moves to the first later reference to its object, or goes.
inline bool DropItem(const std::uint8_t* data, const Notes& notes, std::size_t a, std::size_t j, Segments& out,
                     Patches& patches)
{
    const std::size_t t = notes.lists[a].items[j];
    const std::size_t iS = notes.tagSegment[t];
    const std::size_t iE = detail::ItemEnd(notes, t);
    const std::size_t later = notes.tags[t].MakesObject() ? detail::LaterReference(notes, iE, notes.tags[t].entry) : 0;
    const Segments& in = notes.segments;
    out.clear();
    detail::Append(out, in, 0, iS);
    if (later == 0) {
        detail::Append(out, in, iE, in.size());
    } else {
        detail::Append(out, in, iE, later);
        detail::Append(out, in, iS, iE);
        detail::Append(out, in, later + 1, in.size());
    }
    patches.clear();
    return detail::Counted(data, notes.lists[a].countPosition, false, patches);
}

// Keeps the notes of the inputs most recently mutated: libFuzzer mutates one input a few
// times in a row, and reading it costs about what the target's read does.
class NotesCache
{
public:
    std::shared_ptr<const Notes> Find(const std::uint8_t* data, std::size_t size)
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ data[i]) * 1099511628211ull;
        }
        for (const Slot& slot : m_slots) {
            if (slot.notes && slot.hash == hash && slot.size == size) {
                return slot.notes;
            }
        }
        auto notes = std::make_shared<const Notes>(NoteInput(data, size));
        m_slots[m_next] = {hash, size, notes};
        m_next = (m_next + 1) % m_slots.size();
        return notes;
    }

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        std::size_t size = 0;
        std::shared_ptr<const Notes> notes;
    };
    std::array<Slot, 64> m_slots{};
    std::size_t m_next = 0;
};

// How often each kind of mutation was made, for a look at a run (GLIMRA_FUZZ_MUTATOR_STATS).
struct Counts
{
    std::uint64_t repointed = 0;
    std::uint64_t repeated = 0;
    std::uint64_t cut = 0;
    std::uint64_t versioned = 0;
    std::uint64_t paired = 0;
    std::uint64_t bytes = 0;
};

using ByteMutator = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace detail {

// A version for the class other than `current`: one of its versions in the program's three
// formats, one next to it, or one no program wrote.
inline std::uint32_t OtherVersion(Random& random, const std::string& className, std::uint32_t current,
                                  std::uint32_t width)
{
    std::vector<std::uint32_t> choices{current + 1, current - 1, 0, static_cast<std::uint32_t>(random.Below(16))};
    int rows = 0;
    const ClassVersionRow* table = GetClassVersionTable(&rows);
    for (int i = 0; i < rows; ++i) {
        if (className == table[i].name) {
            for (const int version : {table[i].current, table[i].previous, table[i].oldest}) {
                if (version >= 0) {
                    choices.push_back(static_cast<std::uint32_t>(version));
                    choices.push_back(static_cast<std::uint32_t>(version));
                }
            }
        }
    }
    if (width == 4) {
        choices.push_back(0x7FFFFFFF);
        choices.push_back(0xFFFFFFFF);
    }
    const std::uint32_t mask = width == 4 ? 0xFFFFFFFFu : 0xFFFFu;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint32_t chosen = choices[random.Below(choices.size())] & mask;
        if (chosen != current) {
            return chosen;
        }
    }
    return (current + 1) & mask;
}

// A tag that makes an object whose record ended, chosen at random; the tags' count when none.
inline std::size_t RecordChosen(const Notes& notes, Random& random)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::size_t t = random.Below(notes.tags.size());
        if (notes.tags[t].HasRecord()) {
            return t;
        }
    }
    return notes.tags.size();
}

// The tag whose object a reference of tag r is re-pointed to: mostly one of a class the
// reference's record accepts, now and then one of any class; the tags' count when none.
inline std::size_t TargetChosen(const Notes& notes, std::size_t r, Random& random)
{
    const Tag& from = notes.tags[r];
    const bool fitting = from.requested != nullptr && random.Below(4) != 0;
    std::vector<std::uint32_t> candidates;
    for (std::size_t e = 0; e < notes.tags.size(); ++e) {
        const Tag& to = notes.tags[e];
        if (!to.MakesObject() || to.entry == from.entry || e == r) {
            continue;
        }
        if (fitting && (to.runtimeClass == nullptr || !to.runtimeClass->IsDerivedFrom(from.requested))) {
            continue;
        }
        candidates.push_back(static_cast<std::uint32_t>(e));
    }
    return candidates.empty() ? notes.tags.size() : candidates[random.Below(candidates.size())];
}

// Whether the tag's object fits the list: mostly only one of a class its first item's
// reference accepts, now and then one of any class.
inline bool FitsList(const Notes& notes, const List& list, const Tag& tag, bool fitting)
{
    const CRuntimeClass* requested = notes.tags[list.items.front()].requested;
    return !fitting || requested == nullptr ||
           (tag.runtimeClass != nullptr && tag.runtimeClass->IsDerivedFrom(requested));
}

// A list mutation: an item moved into another list, a reference added to a list, or an
// item dropped, each with its counts. False when the input offers none.
inline bool ListChanged(const std::uint8_t* data, const Notes& notes, Random& random, Segments& segments,
                        Patches& patches)
{
    if (notes.lists.empty()) {
        return false;
    }
    const std::size_t a = random.Below(notes.lists.size());
    const List& list = notes.lists[a];
    const std::size_t j = random.Below(list.items.size());
    const bool fitting = random.Below(4) != 0;
    const std::size_t way = random.Below(4);
    if (way == 0) {
        return DropItem(data, notes, a, j, segments, patches);
    }
    if (way == 1) {
        const std::size_t e = RecordChosen(notes, random);
        return e < notes.tags.size() && FitsList(notes, list, notes.tags[e], fitting) &&
               AddItem(data, notes, a, random.Below(list.items.size() + 1), e, segments, patches);
    }
    std::vector<std::uint32_t> others;
    for (std::size_t b = 0; b < notes.lists.size(); ++b) {
        if (b != a && FitsList(notes, notes.lists[b], notes.tags[list.items[j]], fitting)) {
            others.push_back(static_cast<std::uint32_t>(b));
        }
    }
    if (others.empty()) {
        return false;
    }
    const std::size_t b = others[random.Below(others.size())];
    return MoveItem(data, notes, a, j, b, random.Below(notes.lists[b].items.size() + 1), segments, patches);
}

}  // namespace detail

namespace detail {

// One mutation of the kind (below 80: see Mutate) into `data`; its new size, or 0 when the
// input offers none of that kind or its result would be longer than maxSize.
inline std::size_t MutateOnce(std::size_t kind, const Notes& notes, std::uint8_t* data, std::size_t size,
                              std::size_t maxSize, Random& random, Counts& counts)
{
    const bool renumberable = notes.renumberable && !notes.tags.empty();
    Segments segments;
    Patches patches;
    std::uint64_t* counted = nullptr;
    if (kind < 35) {
        if (!renumberable) {
            return 0;
        }
        const std::size_t r = random.Below(notes.tags.size());
        const std::size_t e = TargetChosen(notes, r, random);
        if (kind < 25 && e < notes.tags.size() && RePoint(notes, r, e, segments)) {
            counted = &counts.repointed;
        } else if (kind >= 25 && e < notes.tags.size() && RePointCounted(data, notes, r, e, random, segments, patches)) {
            counted = &counts.paired;
        }
    } else if (kind < 45) {
        if (renumberable && ListChanged(data, notes, random, segments, patches)) {
            counted = &counts.paired;
        }
    } else if (kind < 55) {
        if (!renumberable) {
            return 0;
        }
        const std::size_t x = RecordChosen(notes, random);
        if (x < notes.tags.size() && Repeat(notes, x, random.Below(2) == 0, segments)) {
            counted = &counts.repeated;
        }
    } else if (kind < 65) {
        const std::size_t x = notes.tags.empty() ? 0 : RecordChosen(notes, random);
        if (x >= notes.tags.size()) {
            return 0;
        }
        const Tag& tag = notes.tags[x];
        const std::uint32_t body = tag.position + tag.width;
        if (tag.end <= body || tag.end > size) {
            return 0;
        }
        // The tail from a byte of the record on, or a few bytes or a stretch of its middle.
        const auto a = static_cast<std::uint32_t>(body + random.Below(tag.end - body));
        std::uint32_t b = tag.end;
        if (random.Below(2) == 0) {
            const std::size_t most = random.Below(2) == 0 ? 8 : tag.end - a;
            b = std::min(tag.end, static_cast<std::uint32_t>(a + 1 + random.Below(most)));
        }
        if (!renumberable || random.Below(4) == 0) {
            // Cut as bytes, the numbers of the references after it left as they were.
            std::memmove(data + a, data + b, size - b);
            counts.cut += 1;
            return size - (b - a);
        }
        segments = Cut(notes, a, b);
        counted = &counts.cut;
    } else {
        if (notes.versions.empty()) {
            return 0;
        }
        const Version& version = notes.versions[random.Below(notes.versions.size())];
        if (version.position + version.width > size) {
            return 0;
        }
        const std::uint32_t current = ReadLE(data + version.position, version.width);
        WriteLE(data + version.position, version.width, OtherVersion(random, version.className, current, version.width));
        counts.versioned += 1;
        return size;
    }
    std::vector<std::uint8_t> out;
    if (counted == nullptr || !Write(data, notes, segments, maxSize, out, patches) || out.empty() ||
        (out.size() == size && std::memcmp(out.data(), data, size) == 0)) {
        return 0;
    }
    std::memcpy(data, out.data(), out.size());
    *counted += 1;
    return out.size();
}

}  // namespace detail

// Mutates the input in place as LLVMFuzzerCustomMutator does and answers its new size, at
// most maxSize. The seed chooses the kind of mutation and everything in it: re-pointing a
// reference (25 in 100), the two changes that go together (20: re-pointing with the counts,
// 10, and the lists' items, 10), repeating a record (10), cutting one (10), changing a
// version (15), or the byte mutations (20). A kind the input does not offer (a file that
// reads no tag, a record that would grow past maxSize) gives way to another but the byte
// mutations, and after a few tries to those.
inline std::size_t Mutate(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed,
                          ByteMutator bytes, NotesCache& cache, Counts& counts)
{
    Random random(seed);
    std::size_t kind = random.Below(100);
    if (kind < 80 && size > 0 && size <= maxSize) {
        const std::shared_ptr<const Notes> notes = cache.Find(data, size);
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (const std::size_t mutated = detail::MutateOnce(kind, *notes, data, size, maxSize, random, counts)) {
                return mutated;
            }
            kind = random.Below(80);
        }
    }
    counts.bytes += 1;
    return bytes(data, size, maxSize);
}

}  // namespace archivemutator
