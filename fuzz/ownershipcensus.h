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
        for (const CObject* object : m_made) {
            m_kept.emplace(object, object->GetRuntimeClass()->m_lpszClassName);
        }
        m_made.clear();
    }
    [[nodiscard]] std::size_t GetKeptCount() const
    {
        const std::lock_guard lock(m_mutex);
        return m_kept.size();
    }

    using Counts = std::map<std::string, std::size_t>;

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
        if (const auto kept = m_kept.find(object); kept != m_kept.end()) {
            ++m_overwritten[kept->second];
            m_kept.erase(kept);
        }
        m_made.insert(object);
    }
    void OnDestroyed(const CObject* object) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_made.erase(object) != 0) {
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

    mutable std::mutex m_mutex;
    bool m_watching = false;
    // Alive and made since the last Keep; alive and kept, with their classes; kept and
    // destroyed, until their address is taken again.
    std::unordered_set<const CObject*> m_made;
    std::unordered_map<const CObject*, const char*> m_kept;
    std::unordered_map<const CObject*, const char*> m_gone;
    Counts m_twice;
    Counts m_overwritten;
};
