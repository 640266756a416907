// Free room on the filesystem that holds a folder.
#include "platform/win32.h"

#include <sys/statvfs.h>

BOOL GetDiskFreeSpaceExA(LPCSTR directory, uint64_t* freeBytesAvailable, uint64_t* totalBytes, uint64_t* totalFreeBytes)
{
    struct statvfs fs;
    // A null folder, or one statvfs cannot read, fails before any output is written.
    if (!directory || statvfs(directory, &fs) != 0)
        return FALSE;
    // Block counts are in f_frsize units, and a filesystem that reports 0 there falls back to
    // f_bsize. For example, 1000 available blocks of 4096 bytes give 4096000.
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // Each output pointer may be null to skip that figure.
    if (freeBytesAvailable)
        *freeBytesAvailable = static_cast<uint64_t>(fs.f_bavail) * unit;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(fs.f_blocks) * unit;
    if (totalFreeBytes)
        *totalFreeBytes = static_cast<uint64_t>(fs.f_bfree) * unit;
    return TRUE;
}
