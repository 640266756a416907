// Icons of the program's resources and the system cursors. An icon handle is its
// resource; a cursor handle names one of the few cursors the toolkit draws.
#include "platform/PaintDevice.h"

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

const char g_programModule = 0;

constexpr int kSystemCursors[] = {32512, 32513, 32514, 32649}; // arrow, I-beam, wait, hand
HCURSOR g_cursor = nullptr;

bool isIntResource(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }
int resourceId(LPCSTR name) { return static_cast<int>(reinterpret_cast<uintptr_t>(name)); }

uint32_t readLittle(const unsigned char* at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

} // namespace

bool isIcon(const ImageResource& image)
{
    return image.size >= 22 && readLittle(image.data, 2) == 0 && readLittle(image.data + 2, 2) == 1;
}

ImageSize imageSize(const ImageResource& image)
{
    if (isIcon(image)) {
        // The first directory entry; a 0 byte stands for 256.
        int width = image.data[6] ? image.data[6] : 256;
        int height = image.data[7] ? image.data[7] : 256;
        return {width, height};
    }
    if (image.size >= 26 && image.data[0] == 'B' && image.data[1] == 'M') {
        auto height = static_cast<int32_t>(readLittle(image.data + 22, 4));
        return {static_cast<int>(readLittle(image.data + 18, 4)), height < 0 ? -height : height};
    }
    return {};
}

const ImageResource* iconResource(HICON icon)
{
    for (int i = 0; i < kProgramResources.imageCount; ++i) {
        const ImageResource* image = &kProgramResources.images[i];
        if (reinterpret_cast<HICON>(const_cast<ImageResource*>(image)) == icon)
            return isIcon(*image) ? image : nullptr;
    }
    return nullptr;
}

int systemCursorId(HCURSOR cursor)
{
    for (const int& id : kSystemCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<int*>(&id)) == cursor)
            return id;
    return 0;
}

} // namespace platform

using namespace platform;

HINSTANCE GetModuleHandleA(LPCSTR name)
{
    return name ? nullptr : reinterpret_cast<HINSTANCE>(const_cast<char*>(&g_programModule));
}

// The program has no named resources and the system no icons the program asks for.
HICON LoadIconA(HINSTANCE module, LPCSTR name)
{
    if (module != GetModuleHandleA(nullptr) || !isIntResource(name))
        return nullptr;
    const ImageResource* image = findImageResource(resourceId(name));
    return image && isIcon(*image) ? reinterpret_cast<HICON>(const_cast<ImageResource*>(image)) : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name)
{
    if (module || !isIntResource(name))
        return nullptr;
    for (const int& id : kSystemCursors)
        if (id == resourceId(name))
            return reinterpret_cast<HCURSOR>(const_cast<int*>(&id));
    return nullptr;
}

// The cursor shown while the pointer is over the window that set it; the view that
// asked with WM_SETCURSOR shows it.
HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = g_cursor;
    g_cursor = cursor;
    return previous;
}

HCURSOR GetCursor() { return g_cursor; }
