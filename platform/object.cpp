/*
 * Keeps one table for the whole process that maps class names to class records, guarded by a
 * mutex, filled by AfxRegisterClass and read by CRuntimeClass::FromName. Each class record links
 * to its base through m_pBaseClass, and IsDerivedFrom walks that chain. CObject's own record has
 * no base, no factory and kNoSchema. CreateObject and the destructor tell the life observer, when
 * one is set.
 */
#include "platform/object.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct ClassRegistry
{
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, const CRuntimeClass*, std::less<>> byName;
};

// A function-local static, so registration from any file's static initialiser finds it built.
ClassRegistry& Registry()
{
    static ClassRegistry registry;
    return registry;
}

}  // namespace

CObject* CRuntimeClass::CreateObject() const
{
    if (m_pfnCreateObject == nullptr) {
        return nullptr;
    }
    CObject* object = m_pfnCreateObject();
    // OnCreated is told once the factory has returned, so the object is whole, unlike OnMade from
    // the base constructor.
    if (CObject::GetLifeObserver() != nullptr) [[unlikely]] {
        CObject::GetLifeObserver()->OnCreated(object);
    }
    return object;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    if (base == nullptr) {
        return false;
    }
    // The walk starts at this class itself, so a class's own record matches as well as each of its
    // bases.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == base) {
            return true;
        }
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    ClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    const auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

void AfxRegisterClass(const CRuntimeClass* runtimeClass)
{
    if (runtimeClass == nullptr || runtimeClass->m_lpszClassName == nullptr) {
        return;
    }
    ClassRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.byName.try_emplace(runtimeClass->m_lpszClassName, runtimeClass);
}

CObject::~CObject()
{
    if (s_lifeObserver != nullptr) [[unlikely]] {
        s_lifeObserver->OnDestroyed(this);
    }
}

const CRuntimeClass* CObject::GetThisClass()
{
    static const CRuntimeClass runtimeClass{"CObject", kNoSchema, nullptr, nullptr};
    return &runtimeClass;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

void CObject::Serialize(CArchive& /*ar*/) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

bool CObject::IsSerializable() const
{
    // IMPLEMENT_DYNAMIC gives kNoSchema, so those classes report false here.
    return GetRuntimeClass()->m_wSchema != kNoSchema;
}
