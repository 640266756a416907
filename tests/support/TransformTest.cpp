/*
 * Hooks the remaining box and the message list through a MessageSpy, so a transform test sees each
 * count text and each logged line on the user-interface thread as it arrives. It also adds file
 * helpers for permission bits, temp state and non-plain paths. The spy is created after the base
 * SetUp and destroyed before the base TearDown, so the watched windows exist for its whole life.
 */
#include "TransformTest.h"

#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

void TransformTest::SetUp()
{
    FlipTest::SetUp();
    // After a fatal failure in the base fixture, no spy is installed.
    if (HasFatalFailure())
        return;
    HWND box = dialog().m_remainingEdit.m_hWnd;
    HWND list = dialog().m_messageList.m_hWnd;
    m_spy = std::make_unique<MessageSpy>([this, box, list](HWND window, UINT message, WPARAM, LPARAM lParam) {
        // lParam is read as text only for the two messages whose lParam carries a string.
        const char* text = reinterpret_cast<const char*>(lParam);
        if (window == box && message == WM_SETTEXT) {
            counts.push_back(text);
            if (onCount)
                onCount(counts.back());
        } else if (window == list && message == LB_INSERTSTRING && onLogLine) {
            onLogLine(text);
        }
    });
    m_spy->watch(box);
    m_spy->watch(list);
}

void TransformTest::TearDown()
{
    m_spy.reset();
    FlipTest::TearDown();
}

mode_t TransformTest::modeOf(const std::string& path)
{
    struct stat st;
    // 07777 keeps the permission, setuid, setgid and sticky bits; lstat reports a link itself
    // rather than its target.
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : static_cast<mode_t>(-1);
}

std::string TransformTest::makeFile(const std::string& name, const std::string& content, mode_t mode)
{
    std::string file = path(name);
    ::unlink(file.c_str());
    writeFile(file, content);
    ::chmod(file.c_str(), mode);
    return file;
}

void TransformTest::writeTempFile(const std::string& content)
{
    std::filesystem::create_directories(stateDir());
    writeFile(tempFilePath(), content);
}

std::string TransformTest::env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string currentTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

TransformTest::NonPlainFiles::~NonPlainFiles()
{
    if (listener >= 0)
        close(listener);
}

void TransformTest::makeNonPlainFiles(NonPlainFiles& made)
{
    made.folder = path("folder");
    // Modes 0500 and 0440 leave the folder and the FIFO unwritable even by their owner.
    mkdir(made.folder.c_str(), 0500);
    made.fifo = path("fifo");
    mkfifo(made.fifo.c_str(), 0440);
    made.socket = path("socket");
    made.listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path rather than overrunning it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", made.socket.c_str());
    // A failed bind ends only this helper; the caller sees it as a fatal failure of the test.
    ASSERT_EQ(bind(made.listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}
