/*
 * Keeps the installed Backend in a file-level pointer and builds the process-wide Seams, whose
 * launch seam starts as spawnProgram. findDialogTemplate and findImageResource search
 * kProgramResources linearly by id and return null when no entry matches.
 */
#include "platform/Backend.h"
#include "platform/DialogTemplate.h"
#include "platform/Seams.h"

namespace platform {

namespace {
// Null until installBackend runs; currentBackend returns whatever was installed last.
Backend* g_backend = nullptr;
}

void installBackend(Backend* backend) { g_backend = backend; }
Backend* currentBackend() { return g_backend; }

bool spawnProgram(const std::vector<std::string>& argv, std::function<void(bool succeeded)> ended);

Seams& seams()
{
    // Built on the first call only, so seams replaced later stay in place for the rest of the
    // process.
    static Seams instance = [] {
        Seams s;
        s.launch = spawnProgram;
        return s;
    }();
    return instance;
}

const DialogTemplate* findDialogTemplate(int id)
{
    for (int i = 0; i < kProgramResources.dialogCount; ++i)
        if (kProgramResources.dialogs[i]->id == id)
            return kProgramResources.dialogs[i];
    return nullptr;
}

const ImageResource* findImageResource(int id)
{
    for (int i = 0; i < kProgramResources.imageCount; ++i)
        if (kProgramResources.images[i].id == id)
            return &kProgramResources.images[i];
    return nullptr;
}

} // namespace platform
