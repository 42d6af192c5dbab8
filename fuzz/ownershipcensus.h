#pragma once
// COwnershipCensus: who owns what, seen without the leak checker, for the fuzz targets
// and the open-road tests. LeakSanitizer takes as live whatever a pointer still
// reaches, and the tables beside the entities (the parents, the attribute containers)
// reach every entity they have an entry for: an entity nothing owns but those tables is
// never reported. The census watches every object made and destroyed (the CObject
// hook) while it lives. When a read has ended, Keep() holds each object made since the
// census began and still alive to account: by the time the model has been destroyed,
// each must have been destroyed exactly once and no entry of the tables beside the
// entities may reach it; once the model has been emptied, it holds no more of each
// class than an emptied model does. An object the read made and did not hold is left
// over then too. Objects made after the last Keep are watched only so that a new
// object at the address of a destroyed one is not taken for it.
//
// Keep(model) looks at the read's end as well: each object the archive made (told by the
// class record that made it by name) must then be held by the model, walking what it
// holds by ownership (fuzz/ownershipwalk.h), or have been freed by the read; no object may
// be held by two owners, and no owner may name an object the census saw destroyed. The
// walk reaches such an object without reading it, so the census tells it before the
// address checker can. ReadEndReport says what those walks found.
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
#include <unordered_set>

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

    // Holds every object made since the census began or last kept, and alive now, to
    // account. Called when a read has ended: its archive is closed, so what a record
    // handed over to be freed with it (CArchive::DeleteWhenClosed) is gone already.
    void Keep()
    {
        const std::lock_guard lock(m_mutex);
        KeepMade();
    }
    // As Keep, when the read into the model has ended: first walks what the model holds,
    // for ReadEndReport. The objects the archive made since the last Keep are the read's.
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
        for (const auto& [object, name] : m_created) {
            if (!walk.GetReached().contains(object)) {
                ++m_leftAtReadEnd[name];
            }
        }
        for (const CObject* object : walk.GetGoneReached()) {
            ++m_keptDestroyed[DestroyedClass(object)];
        }
        KeepMade();
    }
    [[nodiscard]] std::size_t GetKeptCount() const
    {
        const std::lock_guard lock(m_mutex);
        return m_kept.size();
    }

    using Counts = std::map<std::string, std::size_t>;

    // What the walks of Keep(model) found, in a line: objects the archive made that the
    // read neither freed nor left held, objects two owners hold, and objects destroyed
    // that an owner still names, each by class and count. Empty when all is well.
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
        return Count(m_kept);
    }

    // What the census found so far, in a line: kept objects alive beyond the counts
    // `held` allows (an emptied model's own), destroyed twice, or whose memory a new
    // object took while they were never destroyed, each by class and count, and the
    // entries of the tables beside the entities that reach a kept object. Empty when all
    // is well. It goes on watching.
    [[nodiscard]] std::string Report(const Counts& held = {}) const
    {
        const std::lock_guard lock(m_mutex);
        Counts left = Count(m_kept);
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
        m_gone.erase(object);
        m_destroyed.erase(object);
        m_created.erase(object);
        if (const auto kept = m_kept.find(object); kept != m_kept.end()) {
            ++m_overwritten[kept->second];
            m_kept.erase(kept);
        }
        m_made.insert(object);
    }
    void OnCreated(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        m_created[object] = object->GetRuntimeClass()->m_lpszClassName;
    }
    void OnDestroyed(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_made.erase(object) != 0) {
            const auto created = m_created.find(object);
            m_destroyed[object] = created != m_created.end() ? created->second : "object made in this program";
            if (created != m_created.end()) {
                m_created.erase(created);
            }
            return;
        }
        if (const auto kept = m_kept.find(object); kept != m_kept.end()) {
            m_gone.emplace(kept->first, kept->second);
            m_kept.erase(kept);
        } else if (const auto gone = m_gone.find(object); gone != m_gone.end()) {
            ++m_twice[gone->second];
        }
    }

private:
    // The entries of the tables beside the entities that reach a kept object, by table,
    // end and class.
    [[nodiscard]] Counts SideTableEntries() const
    {
        Counts reached;
        for (const CEntity::SideTableEntry& entry : CEntity::GetSideTableEntries()) {
            if (const char* name = KeptOrGone(entry.entity)) {
                ++reached[std::string(entry.table) + " of a " + (m_kept.contains(entry.entity) ? "live " : "destroyed ") +
                          name];
            } else if (const char* held = KeptOrGone(entry.held)) {
                ++reached[std::string(entry.table) + " naming a " +
                          (m_kept.contains(entry.held) ? "live " : "destroyed ") + held];
            }
        }
        return reached;
    }

    // Holds every object made since the last Keep, and alive now, to account.
    void KeepMade()
    {
        for (const CObject* object : m_made) {
            m_kept.emplace(object, object->GetRuntimeClass()->m_lpszClassName);
        }
        m_made.clear();
        m_created.clear();
        m_destroyed.clear();
    }
    // The class of an object seen destroyed since the last Keep, or kept and destroyed,
    // and whose address no object took since; null for any other.
    [[nodiscard]] const char* DestroyedClass(const CObject* object) const
    {
        if (const auto destroyed = m_destroyed.find(object); destroyed != m_destroyed.end()) {
            return destroyed->second;
        }
        const auto gone = m_gone.find(object);
        return gone != m_gone.end() ? gone->second : nullptr;
    }

    void StopWatching()
    {
        if (m_watching) {
            CObject::SetLifeObserver(nullptr);
            m_watching = false;
        }
    }
    [[nodiscard]] static Counts Count(const std::unordered_map<const CObject*, const char*>& objects)
    {
        // By the class's name, which each class has once, before the names are copied.
        std::unordered_map<const char*, std::size_t> byName;
        for (const auto& [object, name] : objects) {
            ++byName[name];
        }
        Counts counts;
        for (const auto& [name, count] : byName) {
            counts[name] += count;
        }
        return counts;
    }
    [[nodiscard]] const char* KeptOrGone(const CObject* object) const
    {
        if (const auto kept = m_kept.find(object); kept != m_kept.end()) {
            return kept->second;
        }
        const auto gone = m_gone.find(object);
        return gone != m_gone.end() ? gone->second : nullptr;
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
    // Alive and made since the last Keep; alive and kept, with their classes; kept and
    // destroyed, until their address is taken again.
    std::unordered_set<const CObject*> m_made;
    std::unordered_map<const CObject*, const char*> m_kept;
    std::unordered_map<const CObject*, const char*> m_gone;
    Counts m_twice;
    Counts m_overwritten;
    // Made by the archive since the last Keep and alive, with their classes; made since the
    // last Keep and destroyed, with theirs where the archive made them.
    std::unordered_map<const CObject*, const char*> m_created;
    std::unordered_map<const CObject*, const char*> m_destroyed;
    Counts m_leftAtReadEnd;
    Counts m_heldTwice;
    Counts m_keptDestroyed;
};
