#pragma once
// COwnershipCensus: who owns what, seen without the leak checker, for the fuzz targets
// and the open-road tests. LeakSanitizer takes as live whatever a pointer still
// reaches, and the tables beside the entities (the parents, the attribute containers)
// reach every entity they have an entry for: an entity nothing owns but those tables is
// never reported. The census watches every object made and destroyed (the CObject
// hook) while it lives. When a read has ended, Keep() holds each object made since the
// census began (or last kept) and still alive to account: by the time the model has been
// destroyed, each must have been destroyed exactly once and no entry of the tables beside
// the entities may reach it; once the model has been emptied, it holds no more of each
// class than an emptied model does. An object the read made and did not hold is left
// over then too.
//
// The census follows each address from one object to the next that takes it: a destroy
// tells of the object living there, so that when a new object has taken the memory of a
// destroyed one, the next destroy there is the new object's. A destroy where no object
// lives (the last one there destroyed, and none made since) is a second destroy of that
// last one, however long ago it was made: "destroyed twice". A new object made where one
// still lives tells that the one living there went without being destroyed.
//
// Keep(model) looks at the read's end as well: each object made since the last Keep
// (whether a class record made it by name or the read made it with new: a material's
// texture, a texture's picture, a definition's thumbnail) must then be held by the
// model, walking what it holds by ownership (fuzz/ownershipwalk.h), or have been freed by
// the read; no object may be held by two owners, and no owner may name an object the
// census saw destroyed. The walk reaches such an object without reading it, so the census
// tells it before the address checker can. ReadEndReport says what those walks found.
// The document and the empty model it makes are not the read's: a caller keeps them
// (Keep()) before the read begins.
//
// A function-local static that a read makes on its first use is kept like the rest:
// a program reads a model once before its first census. One census at a time; it
// guards itself, so a thread that makes objects meanwhile does no harm, but what such
// a thread keeps is counted as the read's.
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/tarnwickmodel.h"
#include "fuzz/ownershipwalk.h"
#include "model/entity.h"
#include "platform/object.h"

class COwnershipCensus final : public CObjectLifeObserver
{
public:
    // Begins to watch; another census or observer may not be watching.
    COwnershipCensus()
    {
        if (CObject::GetLifeObserver() == nullptr) {
            CObject::SetLifeObserver(this);
            m_watching = true;
        }
    }
    ~COwnershipCensus() { StopWatching(); }
    COwnershipCensus(const COwnershipCensus&) = delete;
    COwnershipCensus& operator=(const COwnershipCensus&) = delete;

    [[nodiscard]] bool IsWatching() const { return m_watching; }
    // The census watching now; null when none is.
    [[nodiscard]] static const COwnershipCensus* FindWatching()
    {
        return dynamic_cast<const COwnershipCensus*>(CObject::GetLifeObserver());
    }
    // The class of the object last made at the address, when it was destroyed since and no
    // object took the address again; null for any other. For the reference walk
    // (fuzz/referencewalk.h), which must not look into such an object.
    [[nodiscard]] const char* GetDestroyedClass(const CObject* object) const
    {
        const std::lock_guard lock(m_mutex);
        return DestroyedClass(object);
    }

    // Holds every object made since the census began or last kept, and alive now, to
    // account. Called when a read has ended: its archive is closed, so what a record
    // handed over to be freed with it (CArchive::DeleteWhenClosed) is gone already.
    void Keep()
    {
        const std::lock_guard lock(m_mutex);
        KeepMade();
    }
    // As Keep, when the read into the model has ended: first walks what the model holds,
    // for ReadEndReport. The objects made since the last Keep are the read's.
    void Keep(const CTarnwickModel& model)
    {
        const std::lock_guard lock(m_mutex);
        COwnershipWalk walk([this](const CObject* object) { return DestroyedClass(object) != nullptr; });
        walk.Walk(model);
        for (const auto& [object, holders] : walk.GetReached()) {
            if (holders.Count() > 1) {
                ++m_heldTwice[object->GetRuntimeClass()->m_lpszClassName];
            }
        }
        for (const CObject* object : walk.GetGoneReached()) {
            ++m_keptDestroyed[DestroyedClass(object)];
        }
        KeepMade([this, &walk](const CObject* object, const char* name) {
            if (!walk.GetReached().contains(object)) {
                ++m_leftAtReadEnd[name];
            }
        });
    }
    [[nodiscard]] std::size_t GetKeptCount() const
    {
        const std::lock_guard lock(m_mutex);
        std::size_t count = 0;
        for (const auto& [object, life] : m_lives) {
            count += life.alive && life.kept ? 1 : 0;
        }
        return count;
    }

    using Counts = std::map<std::string, std::size_t>;

    // What the walks of Keep(model) found, in a line: objects the read made that it
    // neither freed nor left held, objects two owners hold, and objects destroyed that an
    // owner still names, each by class and count. Empty when all is well.
    [[nodiscard]] std::string ReadEndReport() const
    {
        const std::lock_guard lock(m_mutex);
        std::string report;
        Add(report, "left over at read end", m_leftAtReadEnd);
        Add(report, "held twice", m_heldTwice);
        Add(report, "the model keeps what the read destroyed", m_keptDestroyed);
        return report.empty() ? report : "ownership census: " + report;
    }

    // The kept objects alive now, by class: for an emptied model, what it holds as its
    // own (its root component, managers, styles, page list and the like).
    [[nodiscard]] Counts GetLiveKept() const
    {
        const std::lock_guard lock(m_mutex);
        return LiveKept();
    }

    // What the census found so far, in a line: kept objects alive beyond the counts
    // `held` allows (an emptied model's own), destroyed twice, or whose memory a new
    // object took while they were never destroyed, each by class and count, and the
    // entries of the tables beside the entities that reach a kept or destroyed object.
    // Empty when all is well. It goes on watching.
    [[nodiscard]] std::string Report(const Counts& held = {}) const
    {
        const std::lock_guard lock(m_mutex);
        Counts left = LiveKept();
        for (auto it = left.begin(); it != left.end();) {
            const auto allowed = held.find(it->first);
            if (allowed != held.end() && it->second <= allowed->second) {
                it = left.erase(it);
            } else {
                it->second -= allowed != held.end() ? allowed->second : 0;
                ++it;
            }
        }
        std::string report;
        Add(report, "left over", left);
        Add(report, "destroyed twice", m_twice);
        Add(report, "overwritten while never destroyed", m_overwritten);
        if (held.empty()) {
            Add(report, "side-table entries", SideTableEntries());
        }
        return report.empty() ? report : "ownership census: " + report;
    }

    void OnMade(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        const auto [life, first] = m_lives.try_emplace(object);
        if (!first && life->second.alive) {
            ++m_overwritten[NameOf(life->second)];
        }
        life->second = Life{};
        m_made.push_back(object);
    }
    void OnCreated(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        if (const auto life = m_lives.find(object); life != m_lives.end()) {
            life->second.name = object->GetRuntimeClass()->m_lpszClassName;
        }
    }
    void OnDestroyed(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        const auto life = m_lives.find(object);
        if (life == m_lives.end()) {
            return;  // made before the census began
        }
        if (life->second.alive) {
            life->second.alive = false;
        } else {
            ++m_twice[NameOf(life->second)];
        }
    }

private:
    // The object at an address the census saw made: the last one made there.
    struct Life
    {
        const char* name = nullptr;  // its class, once it was created by name or kept
        bool alive = true;
        bool kept = false;
    };

    [[nodiscard]] static const char* NameOf(const Life& life)
    {
        return life.name != nullptr ? life.name : "object made in this program";
    }

    // The entries of the tables beside the entities that reach a kept object alive or
    // any object destroyed, by table, end and class.
    [[nodiscard]] Counts SideTableEntries() const
    {
        Counts reached;
        for (const CEntity::SideTableEntry& entry : CEntity::GetSideTableEntries()) {
            if (const Life* life = KeptOrGone(entry.entity)) {
                ++reached[std::string(entry.table) + " of a " + (life->alive ? "live " : "destroyed ") +
                          NameOf(*life)];
            } else if (const Life* held = KeptOrGone(entry.held)) {
                ++reached[std::string(entry.table) + " naming a " + (held->alive ? "live " : "destroyed ") +
                          NameOf(*held)];
            }
        }
        return reached;
    }

    // Holds every object made since the last Keep, and alive now, to account, telling
    // each to `kept` with its class once.
    template <typename Kept = void (*)(const CObject*, const char*)>
    void KeepMade(Kept kept = [](const CObject*, const char*) {})
    {
        for (const CObject* object : m_made) {
            Life& life = m_lives.at(object);
            if (life.alive && !life.kept) {
                life.kept = true;
                life.name = object->GetRuntimeClass()->m_lpszClassName;
                kept(object, life.name);
            }
        }
        m_made.clear();
    }
    // The class of the last object made at the address, when it was destroyed since and
    // no object took the address again; null for any other.
    [[nodiscard]] const char* DestroyedClass(const CObject* object) const
    {
        const auto life = m_lives.find(object);
        return life != m_lives.end() && !life->second.alive ? NameOf(life->second) : nullptr;
    }

    void StopWatching()
    {
        if (m_watching) {
            CObject::SetLifeObserver(nullptr);
            m_watching = false;
        }
    }
    [[nodiscard]] Counts LiveKept() const
    {
        // By the class's name, which each class has once, before the names are copied.
        std::unordered_map<const char*, std::size_t> byName;
        for (const auto& [object, life] : m_lives) {
            if (life.alive && life.kept) {
                ++byName[life.name];
            }
        }
        Counts counts;
        for (const auto& [name, count] : byName) {
            counts[name] += count;
        }
        return counts;
    }
    // The last object made at the address when it was kept and lives, or was destroyed.
    [[nodiscard]] const Life* KeptOrGone(const CObject* object) const
    {
        const auto life = m_lives.find(object);
        return life != m_lives.end() && (life->second.kept || !life->second.alive) ? &life->second : nullptr;
    }
    // "what: 2 CCurve, 1 CEdge" after a "; " when the report holds something already.
    static void Add(std::string& report, const char* what, const Counts& counts)
    {
        if (counts.empty()) {
            return;
        }
        report += (report.empty() ? "" : "; ") + std::string(what) + ":";
        const char* separator = " ";
        for (const auto& [name, count] : counts) {
            report += separator + std::to_string(count) + " " + name;
            separator = ", ";
        }
    }

    // Recursive: nothing the walk of Keep(model) does should make or destroy an object, but
    // should it, the hooks must not wait for the walk.
    mutable std::recursive_mutex m_mutex;
    bool m_watching = false;
    // Every address an object was made at while the census watched, with the last object
    // made there; the addresses made at since the last Keep, in order (once or more each).
    std::unordered_map<const CObject*, Life> m_lives;
    std::vector<const CObject*> m_made;
    Counts m_twice;
    Counts m_overwritten;
    Counts m_leftAtReadEnd;
    Counts m_heldTwice;
    Counts m_keptDestroyed;
};
