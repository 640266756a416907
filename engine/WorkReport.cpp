// The work report: the report text gathered by the runs, appended under a date and
// time stamp to a log file in the start directory.
#include "ui/FlipDlg.h"

#include <cstdio>
#include <optional>

namespace {

const char kReportFile[] = "工作报告.txt";

// The length of a file before the press: nullopt when it does not exist yet, -1 when
// it cannot be measured.
std::optional<int64_t> lengthBefore(const char* path)
{
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    int fd = _open(path, _O_WRONLY);
    int64_t length = _filelength(fd);
    _close(fd);
    return length;
}

// Takes back what a failed press appended, so that the log holds whole blocks only, and
// a file the press made goes again.
void cutBack(const char* path, std::optional<int64_t> length)
{
    if (!length) {
        std::remove(path);
        return;
    }
    if (*length < 0)
        return;
    int fd = _open(path, _O_WRONLY);
    if (_filelength(fd) > *length)
        _chsize(fd, *length);
    _close(fd);
}

} // namespace

void CFlipDlg::WriteReport()
{
    if (_chdir(g_startDir) == -1) {
        AfxMessageBox("创建报告失败,不知道你搞了什么", MB_OK);
        return;
    }
    std::optional<int64_t> length = lengthBefore(kReportFile);
    std::FILE* report = crt::fopen(kReportFile, "ar");
    if (!report) {
        AfxMessageBox("无法创建文件", MB_OK);
        return;
    }

    // A full disk shows only in a write or the close; the text then stays for a later press.
    char stamp[16];
    bool written = std::fputs("\n\n", report) >= 0;
    _tzset();
    written = std::fprintf(report, "%s", _strdate(stamp)) >= 0 && written;
    written = std::fputs(" ", report) >= 0 && written;
    written = std::fprintf(report, "%s", _strtime(stamp)) >= 0 && written;
    written = std::fputs(" ", report) >= 0 && written;
    written = std::fprintf(report, "%s", m_reportText.c_str()) >= 0 && written;
    written = std::fputs("\n\n", report) >= 0 && written;
    written = std::fclose(report) == 0 && written;
    if (!written) {
        cutBack(kReportFile, length);
        AfxMessageBox("无法创建文件", MB_OK);
        return;
    }

    m_reportText = g_emptyText;
    AfxMessageBox("生成了\"工作报告\"", MB_ICONINFORMATION);
}
