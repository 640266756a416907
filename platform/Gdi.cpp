/*
 * Fonts are heap GdiObjects whose addresses serve as handles. A mutex-guarded set of live objects
 * lets gdiObject and DeleteObject reject any handle not made here or already deleted.
 */
#include "platform/GdiObject.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace platform {

namespace {
std::mutex g_mutex;
std::unordered_set<GdiObject*>& liveObjects()
{
    // A function-local static, so the set is built on first use.
    static std::unordered_set<GdiObject*> objects;
    return objects;
}
} // namespace

GdiObject* gdiObject(HGDIOBJ handle)
{
    std::lock_guard lock(g_mutex);
    auto* object = reinterpret_cast<GdiObject*>(handle);
    return liveObjects().count(object) ? object : nullptr;
}

} // namespace platform

using namespace platform;

HFONT CreateFontIndirectA(const LOGFONTA* description)
{
    if (!description)
        return nullptr;
    auto* object = new GdiObject;
    object->font = *description;
    // Forces a terminating zero so the face name is always a bounded string.
    object->font.lfFaceName[LF_FACESIZE - 1] = 0;
    std::lock_guard lock(g_mutex);
    liveObjects().insert(object);
    return reinterpret_cast<HFONT>(object);
}

int GetObjectA(HGDIOBJ handle, int size, void* buffer)
{
    GdiObject* object = gdiObject(handle);
    if (!object)
        return 0;
    int n = std::min<int>(size, sizeof(LOGFONTA));
    if (buffer && n > 0)
        std::memcpy(buffer, &object->font, n);
    // With a null buffer, the full LOGFONTA size is returned so a caller can size a buffer first.
    // Otherwise at most size bytes are copied.
    return buffer ? n : static_cast<int>(sizeof(LOGFONTA));
}

BOOL DeleteObject(HGDIOBJ handle)
{
    std::lock_guard lock(g_mutex);
    auto* object = reinterpret_cast<GdiObject*>(handle);
    if (!liveObjects().erase(object))
        return FALSE;
    delete object;
    return TRUE;
}
