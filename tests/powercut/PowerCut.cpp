// flip-powercut: the real dialog (offscreen) running a folder run or a start, while it
// takes reflink snapshots of the disk image the run writes to, at chosen moments. A
// snapshot of the image (FICLONE on the filesystem holding it) is exactly what the disk
// had received then: what a power cut at that moment would leave.
//
//   flip-powercut run FOLDER ROUNDS IMAGE SNAPSHOTS MOMENT...
//   flip-powercut start [IMAGE SNAPSHOTS MOMENT...]
//
// A moment is "active+MS" (MS milliseconds after the record first names a copy in
// progress), "at+MS" (after the run or start began) or "done" (while "完成" is shown).
// Snapshots are named SNAPSHOTS/NN-MOMENT.img. A start prints its lines and boxes.
#include "platform/ApplicationHost.h"
#include "platform/Seams.h"
#include "res/resource.h"
#include "ui/FlipApp.h"
#include "ui/FlipDlg.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Moment {
    std::string name;
    enum Kind { AfterActive, AfterStart, Done } kind;
    std::chrono::milliseconds delay{0};
};

std::vector<Moment> parseMoments(int argc, char** argv, int from)
{
    std::vector<Moment> moments;
    for (int i = from; i < argc; ++i) {
        std::string text = argv[i];
        Moment m{text, Moment::Done, {}};
        if (text.rfind("active+", 0) == 0)
            m = {text, Moment::AfterActive, std::chrono::milliseconds(std::atoi(text.c_str() + 7))};
        else if (text.rfind("at+", 0) == 0)
            m = {text, Moment::AfterStart, std::chrono::milliseconds(std::atoi(text.c_str() + 3))};
        else if (text != "done") {
            std::fprintf(stderr, "flip-powercut: unknown moment %s\n", text.c_str());
            std::exit(2);
        }
        moments.push_back(m);
    }
    return moments;
}

class Snapshots {
public:
    Snapshots(std::string image, std::string folder, std::vector<Moment> moments)
        : m_image(std::move(image)), m_folder(std::move(folder)), m_moments(std::move(moments))
    {
    }

    void Take(const Moment& moment)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/%02d-", ++m_taken);
        std::string target = m_folder + name + moment.name + ".img";
        int from = ::open(m_image.c_str(), O_RDONLY | O_CLOEXEC);
        int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (from < 0 || to < 0 || ioctl(to, FICLONE, from) != 0) {
            std::perror("flip-powercut: snapshot");
            std::exit(1);
        }
        ::close(from);
        ::close(to);
    }

    // Watches for the timed moments until stopped; "done" is taken by the message box.
    void Watch(const std::string& record, Clock::time_point started, const std::atomic<bool>& stop)
    {
        std::optional<Clock::time_point> active;
        std::vector<bool> taken(m_moments.size(), false);
        while (!stop) {
            if (!active && recordActive(record))
                active = Clock::now();
            for (size_t i = 0; i < m_moments.size(); ++i) {
                const Moment& m = m_moments[i];
                if (taken[i] || m.kind == Moment::Done)
                    continue;
                const Clock::time_point now = Clock::now();
                if ((m.kind == Moment::AfterStart && now - started >= m.delay) ||
                    (m.kind == Moment::AfterActive && active && now - *active >= m.delay)) {
                    Take(m);
                    taken[i] = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void TakeDone()
    {
        for (const Moment& m : m_moments)
            if (m.kind == Moment::Done)
                Take(m);
    }

private:
    static bool recordActive(const std::string& record)
    {
        char start[16] = {};
        int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
        bool active = fd >= 0 && ::pread(fd, start, sizeof start, 0) == sizeof start &&
                      std::memcmp(start, "flip-recovery 0", 15) != 0 && std::memcmp(start, "flip-recovery", 13) == 0;
        if (fd >= 0)
            ::close(fd);
        return active;
    }

    std::string m_image, m_folder;
    std::vector<Moment> m_moments;
    int m_taken = 0;
};

std::string recordPath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    return std::string(state ? state : "") + "/flip/wintemp.rec";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "run") == 0 && argc < 4)) {
        std::fprintf(stderr, "usage: flip-powercut run FOLDER ROUNDS IMAGE SNAPSHOTS MOMENT... | start [IMAGE SNAPSHOTS MOMENT...]\n");
        return 2;
    }
    const bool run = std::strcmp(argv[1], "run") == 0;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::ApplicationHost host(argc, argv);
    const int first = run ? 4 : 2;
    std::optional<Snapshots> snapshots;
    if (argc > first + 1)
        snapshots.emplace(argv[first], argv[first + 1], parseMoments(argc, argv, first + 2));

    std::atomic<bool> finished{false};
    platform::seams().messageBox = [&](const platform::MessageBoxRequest& request) {
        if (request.text == "完成") {
            if (snapshots)
                snapshots->TakeDone();
            finished = true;
        }
        std::printf("box: %s\n", request.text.c_str());
        std::fflush(stdout);
        return IDOK;
    };
    platform::seams().beep = [](UINT) {};

    std::atomic<bool> stop{false};
    std::thread watcher;
    if (snapshots)
        watcher = std::thread([&, started = Clock::now()] { snapshots->Watch(recordPath(), started, stop); });

    theApp.SetDialogBkColor(kDialogBackground, kDialogText);
    CFlipDlg dialog;
    theApp.m_pMainWnd = &dialog;
    dialog.Create(IDD_MAIN); // the start-up recovery runs here
    if (run) {
        g_targetList.ResetContent();
        g_targetList.AddString(argv[2]);
        g_itemCount = 1;
        g_targetKind = TARGET_FOLDER;
        dialog.m_roundsEdit.SetWindowText(argv[3]);
        ::SendMessageA(::GetDlgItem(dialog.m_hWnd, IDC_FORWARD), BM_CLICK, 0, 0);
        platform::ApplicationHost::runUntil(
            [&] { return finished && ::IsWindowEnabled(::GetDlgItem(dialog.m_hWnd, IDC_FORWARD)); }, 120 * 1000);
    } else {
        platform::ApplicationHost::processEvents(50);
    }
    for (int i = dialog.m_messageList.GetCount() - 1; i >= 0; --i) {
        CString line;
        dialog.m_messageList.GetText(i, line);
        std::printf("line: %s\n", line.c_str());
    }
    stop = true;
    if (watcher.joinable())
        watcher.join();
    dialog.DestroyWindow();
    return run && !finished ? 1 : 0;
}
