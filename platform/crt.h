// The C run-time names the program calls. The underscore functions keep their names;
// where the host library already has the name with other effects (atoi, fopen, exit)
// the layer's version lives in namespace crt.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#define _O_RDONLY 0
#define _O_WRONLY 1
#define _O_RDWR 2

// Descriptors. Opening never blocks on a FIFO or device and never opens a folder.
int _open(const char* path, int flags);
int _close(int fd);
int64_t _filelength(int fd); // -1 when fd is not open
int _chsize(int fd, int64_t size);
int _dup(int fd); // a second descriptor of the same open file, sharing its locks

int _chdir(const char* path);
char* _getcwd(char* buffer, int size);

// Local date MM/DD/YY and time HH:MM:SS (24-hour) into a buffer of at least 9 bytes.
char* _strdate(char* buffer);
char* _strtime(char* buffer);
void _tzset();

int _mbscmp(const unsigned char* a, const unsigned char* b);
inline int _mbscmp(const char* a, const char* b)
{
    return _mbscmp(reinterpret_cast<const unsigned char*>(a), reinterpret_cast<const unsigned char*>(b));
}

namespace crt {

// The local time now, from the clock the date and time stamps read.
std::tm localNow();

// Optional blanks and one sign, then decimal digits; the value wraps modulo 2^32.
int atoi(const char* text);

// fopen with the run-time's modes: "b" passes bytes unchanged; without "b" the stream is
// text: every line feed is written as CR LF and text is stored in the code page of
// report files. Folders never open; FIFOs and devices open without blocking.
std::FILE* fopen(const char* path, const char* mode);

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool regular = false;
    bool directory = false;
    int64_t length = 0;
    // When the file was made, in nanoseconds; 0 where the filesystem does not say. An
    // inode number is given again to the next file made once a file is deleted.
    int64_t birth = 0;
    uint32_t mode = 0; // type and permission bits
    bool link = false;  // a symbolic link, looked at itself (see entryIdentity)
    uint64_t names = 1; // hard links: how many names the file has
    uint32_t owner = 0; // the user who owns it (see ownedByUser)
    // When its content, and when anything about it, last changed, in nanoseconds.
    int64_t modified = 0;
    int64_t changed = 0;
};
// The same file: device, inode and, where both are known, birth.
bool sameFile(const FileIdentity& a, const FileIdentity& b);
// The same file, with the same length and times: nothing has written it or changed it
// since the first look.
bool unchangedSince(const FileIdentity& before, const FileIdentity& now);
// The process's effective user owns the file.
bool ownedByUser(const FileIdentity& identity);
bool fileIdentity(int fd, FileIdentity* identity);
bool fileIdentity(const char* path, FileIdentity* identity); // follows links
bool entryIdentity(const char* path, FileIdentity* identity); // a link itself, not what it names
// The attribute word GetFileAttributesA gives for the file at path, from a look at it
// already taken.
uint32_t attributeWord(const char* path, const FileIdentity& seen);
// Writing the file changes the mode this word holds: the kernel takes setuid and setgid
// away from a file an unprivileged user writes.
bool writingChangesMode(uint32_t word);

// Owns an open descriptor (or none, -1) and closes it when it goes; it moves, never copies.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    // Hands the descriptor to whoever closes it next.
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        _close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Descriptors for copies by blocks. Each call is one system call where it can be: on a
// folder of small files the calls, not the bytes, are what a flip costs.

// _open that also tells what it opened, from the look it takes anyway.
int openFile(const char* path, int flags, FileIdentity* identity);
// The same for a file to be rewritten: a regular file is held under an exclusive lock
// (flock) until the descriptor is closed, and the look is taken once it is held, so a
// second program working on the file waits for the first one to finish and then sees
// its result. Only a regular file other than own (one this process holds itself) is
// waited for; without wait, such a file fails the call at once with errno EWOULDBLOCK.
int openFileLocked(const char* path, int flags, FileIdentity* identity, const FileIdentity* own, bool wait = true);
// For a private working file: opened read-write and created 0600, never through a
// symbolic link, and only the user's own regular file with one link. A name that is
// a second link to another file is taken away from it and a new file made in its
// place; anything else fails. Its content stays, to be written over from the start and
// cut by the caller: rewriting a file's blocks costs far less than freeing them and
// growing it anew. Without create, only a fit file that is there already is opened.
int openPrivate(const char* path, FileIdentity* identity = nullptr, bool create = true);
// The same, held under an exclusive lock that other processes respect until it is
// closed, and made private again if it was not. Once the lock is held the path still
// names the file, or the file at the path now is opened instead. Without wait, a lock
// another process holds fails the call at once.
int openLocked(const char* path, FileIdentity* identity, bool wait = true);
// Renames a file only where nothing has the new name yet: false, with errno EEXIST, when
// something has, and false with another errno when the rename fails for another reason.
// A rename done is on the disk when it returns.
bool renameNoReplace(const char* from, const char* to);
// Bytes read at an offset in one read; from a regular file, fewer than size only at its
// end. -1 on an error.
int64_t readAt(int fd, void* buffer, size_t size, int64_t offset);
// All the bytes, or false.
bool writeAll(int fd, const void* data, size_t size);
bool writeAt(int fd, const void* data, size_t size, int64_t offset);
// Replaces the content of the file at target by the first length bytes of source, in
// place, so the target keeps its inode, owner and links. Only the expected file, with the
// expected length, is written: anything else at the path, or nothing, is left untouched.
// With opened, a descriptor the caller opened for writing on the expected file and has
// just looked at the path for, the content goes through it instead of through an open
// of its own; the copy closes it either way. The source's bytes start at from; with
// durable, Copied means the new content is on the disk.
enum class CopyOverResult { Copied, Untouched, Failed /* part-way: the target may be damaged */ };
CopyOverResult copyOver(int source, int64_t length, const char* target, const FileIdentity& expected,
                        int opened = -1, int64_t from = 0, bool durable = false);

// Getting what was written onto the disk itself, so that a power cut cannot take it back.
// Each is true when the kernel says the bytes are there.
bool syncData(int fd);                  // the file's content and its length
bool syncFolderOf(const char* path);    // the entry of path in its folder: made, renamed
bool syncFileAt(const char* path);      // the file at path, its mode and times included
bool syncFilesystem(int fd);            // every file of fd's filesystem, in one call
// Starts writing a range of the file to the disk without waiting for it, so that a
// later sync finds most of it written.
void startWriteback(int fd, int64_t offset, int64_t length);
// How many descriptors the process may have open at once.
size_t descriptorLimit();

// What writing over a file in place can take from its filesystem: a block of a hole
// needs a new one, and so does a block whose old content stays (shared with a snapshot
// or a reflink copy, or anywhere on a filesystem that copies every write and cannot
// say which blocks are shared).
struct OverwriteSpace {
    int64_t allocated = 0; // bytes of the file that have blocks
    int64_t copied = 0;    // of those, bytes whose writes take new blocks
    // Reserving ahead (reserveOverwrite) makes sure of the new blocks for copied bytes
    // too; holes it fills wherever it is offered.
    bool reservesCopies = false;
    int64_t available = 0; // bytes the user may still take there
};
// False when the filesystem gives no figures to go by.
bool overwriteSpace(int fd, OverwriteSpace* space);
// Gives the first length bytes of the file blocks of their own (holes filled, shared
// blocks copied), leaving its content, length and mode as they were; its times change.
enum class ReserveResult { Reserved, NoRoom, NotDone /* not open for writing, or not offered */ };
ReserveResult reserveOverwrite(int fd, int64_t length);

// GetWindowsDirectoryA's folder when it is there already; 0 when it is not. It is
// never made here, so a program that only looks for what it left behind changes nothing.
unsigned int findWindowsDirectory(char* buffer, unsigned int size);

// Ends the process with this status after flushing streams. Called on a worker thread,
// the exit is carried out by the user-interface thread and the caller never resumes.
[[noreturn]] void exit(int status);

} // namespace crt
