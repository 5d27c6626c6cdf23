#include "platform/gdi/CGdiObject.h"

#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/win32/ContextBitmaps.h"

#include <mutex>
#include <unordered_map>

namespace {

// The object behind every living handle, so that a handle is turned back into its object only
// while both live. The system may hand out a deleted handle's value again; by then the old
// object has left this table.
struct Registry {
    std::mutex mutex;
    std::unordered_map<HGDIOBJ, CGdiObject*> objects;
};

Registry& LiveObjects() {
    static Registry* registry = new Registry; // outlives the static stock objects
    return *registry;
}

// A fresh context holds the stock pen, brush and font; the objects that stand for them exist
// from the first time someone asks for a handle's object.
void MakeStockObjects() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int id : {BLACK_PEN, WHITE_PEN, NULL_PEN}) {
            CPen::FromStock(id);
        }
        for (int id : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH}) {
            CBrush::FromStock(id);
        }
        CFont::FromStock(SYSTEM_FONT);
    });
}

CGdiObject* Lookup(HGDIOBJ handle) {
    Registry& registry = LiveObjects();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.objects.find(handle);
    return found != registry.objects.end() ? found->second : nullptr;
}

// A stock handle may stand behind several objects (the layer's stock object and any made with
// CreateStockObject); it maps to the first, and only an object's own entry is ever removed.
void Forget(HGDIOBJ handle, const CGdiObject* object) {
    Registry& registry = LiveObjects();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.objects.find(handle);
    if (found != registry.objects.end() && found->second == object) {
        registry.objects.erase(found);
    }
}

} // namespace

CGdiObject::CGdiObject(Kind kind) : m_kind(kind) {}

CGdiObject::~CGdiObject() {
    ReleaseHandle();
    if (m_handle != nullptr) { // a stock object's
        Forget(m_handle, this);
    }
}

void CGdiObject::AdoptHandle(HGDIOBJ handle, bool owned) {
    m_handle = handle;
    m_ownsHandle = owned;
    Registry& registry = LiveObjects();
    std::lock_guard lock(registry.mutex);
    registry.objects.emplace(handle, this);
}

BOOL CGdiObject::ReleaseHandle() {
    if (m_handle == nullptr || !m_ownsHandle) {
        return FALSE;
    }
    Forget(m_handle, this);
    if (m_kind == Kind::Bitmap) {
        DeselectBitmapFromContexts(m_handle);
    }
    // An object still selected into a context is deleted by the system once it is deselected.
    ::DeleteObject(m_handle);
    m_handle = nullptr;
    m_ownsHandle = false;
    return TRUE;
}

HGDIOBJ CGdiObject::GetSafeHandle() const {
    return m_handle;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    if (CGdiObject* object = Lookup(handle)) {
        return object;
    }
    MakeStockObjects();
    return Lookup(handle);
}
