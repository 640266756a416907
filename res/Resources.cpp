// The program's resources as the layer finds them.
#include "platform/DialogTemplate.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {
// Each template carries its own IDD_ identifier, so this array's order carries no meaning.
const platform::DialogTemplate* const kDialogs[] = {&kMainDialogTemplate, &kAboutDialogTemplate};

// Byte count of an embedded file: the distance from its symbol to the matching _end label that
// Templates.h declares.
size_t sizeOf(const unsigned char* begin, const unsigned char* end) { return static_cast<size_t>(end - begin); }

// Pairs each image id with its embedded bytes; findImageResource in the tests returns these
// entries.
const platform::ImageResource kImages[] = {
    {IDI_ABOUT, flip_about_icon, sizeOf(flip_about_icon, flip_about_icon_end)},
    {IDB_ABOUT_PICTURE, flip_about_picture, sizeOf(flip_about_picture, flip_about_picture_end)},
};
} // namespace

namespace platform {
// Both counts come from the arrays' sizes.
const ResourceTable kProgramResources = {
    kDialogs, static_cast<int>(sizeof kDialogs / sizeof kDialogs[0]),
    kImages, static_cast<int>(sizeof kImages / sizeof kImages[0]),
    kUsageText,
};
} // namespace platform
