/*
 * Uses each object's own address as its handle, and keeps a registry of every constructed object
 * so that a handle can be checked before it is used again. The constructor adds the object and the
 * destructor removes it, both under the registry's mutex. FromHandle accepts only an address that
 * is still registered and whose object is currently created.
 */
#include "platform/gdi/CGdiObject.h"

#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"

#include <mutex>
#include <unordered_set>

namespace {

// Every living object, so that a handle can be checked before it is turned back into an object.
struct Registry {
    std::mutex mutex;
    std::unordered_set<const CGdiObject*> objects;
};

Registry& LiveObjects() {
    static Registry* registry = new Registry; // outlives the static stock objects
    return *registry;
}

} // namespace

CGdiObject::CGdiObject(Kind kind) : m_kind(kind) {
    Registry& registry = LiveObjects();
    std::lock_guard lock(registry.mutex);
    registry.objects.insert(this);
}

CGdiObject::~CGdiObject() {
    Registry& registry = LiveObjects();
    std::lock_guard lock(registry.mutex);
    registry.objects.erase(this);
}

HGDIOBJ CGdiObject::GetSafeHandle() const {
    if (!IsCreated()) {
        return nullptr;
    }
    // The handle is the object's address; an uncreated object gives null.
    return reinterpret_cast<HGDIOBJ>(const_cast<CGdiObject*>(this));
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    auto* object = reinterpret_cast<CGdiObject*>(handle);
    {
        Registry& registry = LiveObjects();
        std::lock_guard lock(registry.mutex);
        // An unknown or destroyed address is rejected here, before it is ever dereferenced.
        if (registry.objects.count(object) == 0) {
            return nullptr;
        }
    }
    // A live object whose contents were deleted also gives null.
    return object->IsCreated() ? object : nullptr;
}
