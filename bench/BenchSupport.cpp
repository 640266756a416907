/*
 * Shared helpers for the benchmark cases: a scratch folder whose state directory the dialog's code
 * is pointed at, seeded random files and a byte comparison, timing of work on a worker thread
 * while the UI thread keeps pumping events, the plain and durable copy floors, and memory and
 * UI-gap readings. timeOnWorker turns the gap watch on around each timing, so startUiGapWatch must
 * have run on the UI thread first for any gap to be recorded.
 */
#include "BenchSupport.h"

#include "platform/ApplicationHost.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace bench {

Scratch makeScratch()
{
    char pattern[] = "/tmp/flip-bench-XXXXXX";
    // mkdtemp replaces the six X's in pattern in place; without a scratch folder there is nowhere
    // to work, so the process ends.
    if (!mkdtemp(pattern)) {
        std::perror("flip-bench: scratch folder");
        std::exit(1);
    }
    Scratch s{pattern, std::string(pattern) + "/state/flip"};
    // Overwrites any XDG_STATE_HOME already set, so the temp file and the floor copies land inside
    // the scratch folder.
    setenv("XDG_STATE_HOME", (s.dir + "/state").c_str(), 1);
    fs::create_directories(s.stateDir);
    fs::create_directories(s.dir + "/targets");
    // dir gains "/targets" only after stateDir was built from the bare folder, which is why
    // removeScratch climbs to dir's parent to delete everything.
    s.dir += "/targets";
    return s;
}

void removeScratch(const Scratch& scratch)
{
    std::error_code ignored;
    fs::remove_all(fs::path(scratch.dir).parent_path(), ignored);
}

void writeRandomFile(const std::string& path, size_t bytes, unsigned seed)
{
    std::mt19937_64 generator(seed);
    // At most 2^17 words (1 MiB) per block, fewer for small files: 100 bytes gives 13 words, 104
    // bytes, of which the write below keeps 100.
    std::vector<uint64_t> block(std::min<size_t>(1 << 17, bytes / sizeof(uint64_t) + 1));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t written = 0; written < bytes;) {
        for (auto& word : block)
            word = generator();
        size_t n = std::min(bytes - written, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        written += n;
    }
}

bool sameContent(const std::string& a, const std::string& b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1 << 20), by(1 << 20);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        // Unequal read counts catch files of different lengths in their last chunk.
        if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    // Equal only when both streams ran out together.
    return x.eof() && y.eof();
}

double timeOnWorker(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    watchUiGaps(true);
    auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        work();
        done = true;
    });
    // Pumps UI events until the worker sets done, capped at 24 hours; the atomic is the only state
    // the two threads share.
    platform::ApplicationHost::runUntil([&] { return done.load(); }, 24 * 3600 * 1000);
    // Joined even after the cap, so the timing never returns while work still runs.
    worker.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    watchUiGaps(false);
    return seconds;
}

double timeCopyFloor(const std::vector<std::string>& files, const std::string& stateDir)
{
    // Kept between runs: the temp file is also written over, not made anew.
    std::string copy = stateDir + "/floor.dat";
    // Each file crosses the disk twice, out to floor.dat and back, and the first failure ends the
    // process.
    double seconds = timeOnWorker([&] {
        for (const std::string& file : files)
            if (!CopyFileA(file.c_str(), copy.c_str(), FALSE) || !CopyFileA(copy.c_str(), file.c_str(), FALSE)) {
                std::fprintf(stderr, "flip-bench: the floor copy failed\n");
                std::exit(1);
            }
    });
    return seconds;
}

namespace {

void fail(const char* what)
{
    std::perror(what);
    std::exit(1);
}

// Copies size bytes of in from offset from to out at its position.
void copyBytes(int out, int in, off_t from, int64_t size)
{
    for (int64_t done = 0; done < size;) {
        // sendfile advances from, not in's own file offset, while out's position moves with each
        // write.
        ssize_t n = sendfile(out, in, &from, static_cast<size_t>(size - done));
        // A return of 0 counts as failure too: a source shorter than size would otherwise loop
        // forever.
        if (n <= 0)
            fail("flip-bench: the durable floor's copy");
        done += n;
    }
}

} // namespace

double timeDurableFloor(const std::vector<std::string>& files, const std::string& stateDir)
{
    std::string copy = stateDir + "/floor.dat";
    return timeOnWorker([&] {
        if (files.size() == 1) {
            for (auto [from, to] : {std::pair{files[0], copy}, std::pair{copy, files[0]}}) {
                if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
                    fail("flip-bench: the durable floor's copy");
                int synced = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
                if (synced < 0 || fdatasync(synced) != 0)
                    fail("flip-bench: the durable floor's sync");
                ::close(synced);
            }
            return;
        }
        // Without O_TRUNC, bytes past this round's total stay in floor.dat from earlier rounds;
        // the fresh descriptor writes from offset 0.
        int there = ::open(copy.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (there < 0)
            fail("flip-bench: the durable floor's file");
        std::vector<int64_t> sizes;
        for (const std::string& file : files) {
            int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            if (in < 0 || fstat(in, &st) != 0)
                fail("flip-bench: a file of the durable floor");
            // Sizes are kept to slice floor.dat back: files of 3 MiB and 5 MiB take offsets 0 and
            // 3 MiB.
            sizes.push_back(st.st_size);
            copyBytes(there, in, 0, st.st_size);
            ::close(in);
        }
        // One syncfs covers the whole filesystem holding floor.dat, instead of one sync per file.
        if (syncfs(there) != 0)
            fail("flip-bench: the durable floor's sync");
        off_t at = 0;
        int back = -1;
        for (size_t i = 0; i < files.size(); ++i) {
            int out = ::open(files[i].c_str(), O_WRONLY | O_CLOEXEC);
            if (out < 0)
                fail("flip-bench: a file of the durable floor");
            copyBytes(out, there, at, sizes[i]);
            at += sizes[i];
            // The first target's descriptor stays open for the one syncfs of the filesystem it
            // sits on; the rest close at once.
            if (back < 0)
                back = out;
            else
                ::close(out);
        }
        if (syncfs(back) != 0)
            fail("flip-bench: the durable floor's sync");
        ::close(back);
        ::close(there);
    });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // Empty gives 0; an even count averages the middle pair: {1, 4, 2, 3} sorts to {1, 2, 3, 4},
    // giving 2.5.
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {
long statusField(const char* name)
{
    // Status values are in kB, so the result is scaled to bytes; a missing key gives 0.
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name) {
            status >> value;
            return value * 1024;
        }
        // Skips the rest of the line so the next read is the next key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

QTimer* g_timer = nullptr;
QElapsedTimer g_sinceTick;
// Never reset: it is the worst gap over every watched interval.
double g_longestGap = 0;
bool g_watching = false;
} // namespace

// Only the timed cases count: setting them up runs on the UI thread on purpose.
void watchUiGaps(bool on)
{
    g_watching = on;
    // Restarted so a gap counts only from the moment watching starts.
    g_sinceTick.restart();
}

void resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    // Resets the peak that peakMemory reads.
    clear << "5";
}

long peakMemory() { return statusField("VmHWM:"); }
long residentMemory() { return statusField("VmRSS:"); }

void startUiGapWatch()
{
    // The timer belongs to the calling thread, which must be the UI thread.
    g_timer = new QTimer;
    g_timer->setInterval(10);
    QObject::connect(g_timer, &QTimer::timeout, [] {
        if (g_watching)
            g_longestGap = std::max(g_longestGap, static_cast<double>(g_sinceTick.nsecsElapsed()) / 1e6);
        g_sinceTick.restart();
    });
    g_sinceTick.start();
    g_timer->start();
}

double longestUiGapMs() { return g_longestGap; }

} // namespace bench
