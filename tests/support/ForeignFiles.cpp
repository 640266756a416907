#include "ForeignFiles.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kTestUser = 65534; // whom TestMain runs the tests as
constexpr uid_t kOther = 1;        // another owner, not the test user

struct Made {
    std::string root;
    ForeignFiles files;
    bool ok = false;

    // Runs before main(), still as root when the tests were started as root.
    Made()
    {
        if (geteuid() != 0)
            return;
        std::error_code error;
        root = (std::filesystem::temp_directory_path(error) / ("flip-foreign-" + std::to_string(getpid()))).string();
        files.readOnlyFile = root + "/readonly";
        files.linkedState = root + "/linked";
        files.ownedState = root + "/owned";
        files.openFolder = root + "/open";
        // The test user can remove everything afterwards: every folder that holds
        // another owner's entry is the test user's.
        ok = mkdir(root.c_str(), 0755) == 0 && chown(root.c_str(), kTestUser, kTestUser) == 0;
        for (const std::string& folder : {files.linkedState, files.ownedState, files.openFolder})
            ok = ok && mkdir(folder.c_str(), 0755) == 0 && chown(folder.c_str(), kTestUser, kTestUser) == 0;
        ok = ok && chmod(files.openFolder.c_str(), 0777) == 0;
        std::ofstream(files.readOnlyFile) << "another owner's words";
        ok = ok && chown(files.readOnlyFile.c_str(), kOther, kOther) == 0 && chmod(files.readOnlyFile.c_str(), 0444) == 0;
        std::string link = files.linkedState + "/flip";
        ok = ok && symlink(files.openFolder.c_str(), link.c_str()) == 0 && lchown(link.c_str(), kOther, kOther) == 0;
        std::string owned = files.ownedState + "/flip";
        ok = ok && mkdir(owned.c_str(), 0777) == 0 && chown(owned.c_str(), kOther, kOther) == 0 &&
             chmod(owned.c_str(), 0777) == 0;
    }
    ~Made()
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
};

Made g_made;

} // namespace

const ForeignFiles* foreignFiles() { return g_made.ok ? &g_made.files : nullptr; }

const char* foreignFilesMissing()
{
    return "needs files of another owner, which only a test run started as root can make";
}
