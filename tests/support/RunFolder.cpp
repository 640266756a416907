/*
 * Runs each test program inside a temporary folder of its own by forking. The parent fills the
 * folder with a golden copy and the artifact, home and state folders, and gives it to the nobody
 * user when running as root. It then forks, forwards interrupt signals to the child, waits, copies
 * the artifacts out and deletes the folder. The child drops root, points its environment into the
 * folder and returns to main. The run-folder variable it sets marks the process as already inside
 * a run, so a second folder is never made.
 */
#include "RunFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char kRunFolderVariable[] = "FLIP_TEST_RUN_DIR";
constexpr uid_t kNobody = 65534;
pid_t g_tests = 0;

void forwardToTests(int signal)
{
    if (g_tests > 0)
        kill(g_tests, signal);
}

bool giveTo(const fs::path& folder, uid_t user)
{
    // lchown re-owns links themselves rather than following them out of the folder.
    if (lchown(folder.c_str(), user, user) != 0)
        return false;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (lchown(entry.path().c_str(), user, user) != 0)
            return false;
    // An iteration error also counts as failure, so a partly re-owned folder is reported.
    return !error;
}

// Tests may leave folders their owner cannot enter or change; the owner may fix that.
void removeFolder(const fs::path& folder)
{
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    fs::remove_all(folder, ignored);
}

bool prepare(const fs::path& run)
{
    std::error_code error;
    fs::copy(FLIP_SOURCE_DIR "/tests/golden", run / "golden", fs::copy_options::recursive, error);
    // Each step runs only while no earlier one failed, so error holds the first failure.
    for (const char* name : {"artifacts", "home", "state"})
        if (!error)
            fs::create_directory(run / name, error);
    // The home is also the runtime folder, which must be private.
    if (!error)
        fs::permissions(run / "home", fs::perms::owner_all, error);
    if (error) {
        std::fprintf(stderr, "tests: cannot prepare %s: %s\n", run.c_str(), error.message().c_str());
        return false;
    }
    // Only root hands the folder over; an ordinary user keeps it as created.
    return geteuid() != 0 || giveTo(run, kNobody);
}

// In the child: from here on it is the program that runs the tests.
void becomeTestRunner(const fs::path& run)
{
    // Groups are dropped first and the user last, because after setuid the process could no longer
    // change its groups or group id.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        std::fprintf(stderr, "tests: cannot run as an ordinary user\n");
        std::_Exit(2);
    }
    // A starting process that is killed takes its tests along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent id of 1 means the starting process ended before the death signal was set, so the
    // child stops instead of running on.
    if (getppid() == 1)
        std::_Exit(2);
    setenv(kRunFolderVariable, run.c_str(), 1);
    setenv("HOME", (run / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (run / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (run / "state").c_str(), 1);
    setenv("TMPDIR", run.c_str(), 1);
    if (chdir(run.c_str()) != 0)
        std::_Exit(2);
}

void keepArtifacts(const fs::path& run)
{
    std::error_code error;
    fs::path kept = FLIP_BINARY_DIR "/test-artifacts";
    fs::create_directories(kept, error);
    for (const auto& entry : fs::directory_iterator(run / "artifacts", error))
        fs::copy(entry.path(), kept / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error)
        std::fprintf(stderr, "tests: cannot keep the pictures in %s: %s\n", kept.c_str(), error.message().c_str());
}

} // namespace

std::optional<int> runTestsInPrivateFolder()
{
    if (std::getenv(kRunFolderVariable))
        return std::nullopt;
    std::string pattern = (fs::temp_directory_path() / "flip-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("tests: cannot make a private folder");
        return 2;
    }
    fs::path run = pattern;
    if (!prepare(run)) {
        removeFolder(run);
        return 2;
    }

    // Flushing before fork keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    g_tests = fork();
    if (g_tests == 0) {
        becomeTestRunner(run);
        return std::nullopt;
    }
    int status = 0;
    if (g_tests > 0) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, forwardToTests);
        // Retries while a forwarded signal interrupts the wait.
        while (waitpid(g_tests, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // Artifacts are kept and the folder removed even when fork failed.
    keepArtifacts(run);
    removeFolder(run);
    if (g_tests < 0) {
        std::perror("tests: cannot start the tests");
        return 2;
    }
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "tests: the tests were ended by signal %d\n", WTERMSIG(status));
        // Follows the shell's convention: a run ended by signal 15 returns 143.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}

std::string runFolderPath(const std::string& name)
{
    const char* run = std::getenv(kRunFolderVariable);
    // Outside a run, paths are relative to the working folder.
    return std::string(run ? run : ".") + "/" + name;
}
