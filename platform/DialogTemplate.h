// Dialog templates as data: the program's res/ defines them, CDialog builds from them.
#pragma once

#include "platform/win32.h"

namespace platform {

enum class ControlKind { PushButton, RadioButton, CheckBox, Edit, ListBox, Static };

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    short x, y, cx, cy; // dialog units
    DWORD style;        // WS_CHILD and WS_VISIBLE included
    DWORD exStyle;
    int imageResource; // icon or bitmap shown by a static, 0 for none
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontFace;
    int pointSize;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy; // dialog units
    const ControlTemplate* controls;
    int controlCount;
};

struct ImageResource {
    int id;
    const unsigned char* data; // the file's bytes (.ico or .bmp)
    size_t size;
};

struct ResourceTable {
    const DialogTemplate* const* dialogs;
    int dialogCount;
    const ImageResource* images;
    int imageCount;
    const char* usage; // what --help prints
};

// Defined by the program: its dialogs, icons and bitmaps, and its usage.
extern const ResourceTable kProgramResources;

const DialogTemplate* findDialogTemplate(int id);
const ImageResource* findImageResource(int id);

} // namespace platform
