// The program's resources as the layer finds them.
#include "platform/DialogTemplate.h"
#include "res/Templates.h"

namespace {
const platform::DialogTemplate* const kDialogs[] = {&kMainDialogTemplate};
} // namespace

namespace platform {
const ResourceTable kProgramResources = {
    kDialogs, static_cast<int>(sizeof kDialogs / sizeof kDialogs[0]), nullptr, 0,
};
} // namespace platform
