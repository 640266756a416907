// Copying and the current directory.
#include "platform/crt.h"
#include "platform/win32.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Cuts out, which had size bytes, to the length just written over its start. Cutting to
// the length the file already has would still write its metadata.
bool cutTo(int out, int64_t length, int64_t size) { return size <= length || ftruncate(out, static_cast<off_t>(length)) == 0; }

// A large copy is handed to the disk in pieces of this size while the next is copied,
// so that a sync at its end waits for the last piece only.
constexpr int64_t kWritebackPiece = int64_t(8) << 20;

// Writes length bytes of in from offset from over out, which had size bytes, and cuts
// what is left of it beyond them. The kernel copies; the bytes never pass through the
// program.
bool copyContent(int in, int out, int64_t length, int64_t size, int64_t from = 0)
{
    off_t offset = static_cast<off_t>(from);
    const off_t end = static_cast<off_t>(from + length);
    int64_t handedOver = 0; // of out's bytes
    while (offset < end) {
        ssize_t n = sendfile(out, in, &offset, static_cast<size_t>(std::min<int64_t>(end - offset, kWritebackPiece)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        const int64_t written = offset - from;
        if (written - handedOver >= kWritebackPiece) {
            crt::startWriteback(out, handedOver, written - handedOver);
            handedOver = written;
        }
    }
    return cutTo(out, length, size);
}

int openTarget(const char* target, int createFlags, crt::FileIdentity* identity)
{
    int out = ::open(target, O_WRONLY | O_CLOEXEC | O_NONBLOCK | createFlags, 0666);
    if (out >= 0 && (!crt::fileIdentity(out, identity) || !identity->regular)) {
        close(out);
        return -1;
    }
    return out;
}

// Closes out, which content went to; false when anything failed. With durable, the
// content is on the disk first.
bool finishCopy(int out, bool copied, bool durable = false)
{
    copied = copied && (!durable || crt::syncData(out));
    return close(out) == 0 && copied;
}

} // namespace

// Every write is checked.
BOOL CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists)
{
    if (!source || !target)
        return FALSE;
    int in = ::open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FALSE;
    // A target that is there is written over in place, so it keeps its inode, owner and links.
    struct stat st;
    crt::FileIdentity written;
    int out = -1;
    bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
              (out = openTarget(target, O_CREAT | (failIfExists ? O_EXCL : 0), &written)) >= 0;
    if (out >= 0)
        ok = finishCopy(out, copyContent(in, out, st.st_size, written.length));
    close(in);
    return ok ? TRUE : FALSE;
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    return path && chdir(path) == 0 ? TRUE : FALSE;
}

namespace crt {

namespace {

// Writes the target with writeContent(out, its length now) when it is still the expected
// file with the expected length: through opened, which the caller has just made sure of,
// when given, else through an open of its own.
template <typename WriteContent>
CopyOverResult copyOverWith(int64_t length, const char* target, const FileIdentity& expected, int opened,
                            WriteContent writeContent, bool durable = false)
{
    FileIdentity found = expected;
    int out = opened;
    bool there = false;
    if (length >= 0 && target)
        there = out >= 0 || (out = openTarget(target, 0, &found)) >= 0;
    if (!there || !sameFile(found, expected) || found.length != expected.length) {
        if (out >= 0)
            close(out);
        return CopyOverResult::Untouched;
    }
    return finishCopy(out, writeContent(out, found.length), durable) ? CopyOverResult::Copied : CopyOverResult::Failed;
}

} // namespace

CopyOverResult copyOver(int source, int64_t length, const char* target, const FileIdentity& expected, int opened,
                        int64_t from, bool durable)
{
    if (source < 0 || from < 0) {
        if (opened >= 0)
            close(opened);
        return CopyOverResult::Untouched;
    }
    return copyOverWith(
        length, target, expected, opened, [&](int out, int64_t size) { return copyContent(source, out, length, size, from); },
        durable);
}

} // namespace crt
