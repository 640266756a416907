// What both transforms share once the temp file holds a result: their messages, and
// copying a complete result back over the file.
#pragma once

#include "engine/AttributeGuard.h"
#include "engine/BlockCopy.h"
#include "engine/TempFile.h"
#include "engine/platform.h"

// The file cannot be opened for the work, is no plain file, or changed while it was read.
inline constexpr const char* kFileBusyMessage = "处理%s文件出错,跳过\n请关闭其它打开此文件的程序";
// The temp file cannot be made or written.
inline constexpr const char* kNoTempRoomMessage = "磁盘空间不足或者你没有管理员权限";
// The complete result is in the temp file, but writing it over the file failed part-way;
// the temp file is kept for it until the copy is finished.
inline constexpr const char* kCopyBackFailedMessage =
    "写回%s文件出错,此文件可能已不完整\n完整的结果在%s中,下次翻转或启动时会再试";

// The file's length in bytes; -1 when it cannot be opened for reading.
int64_t MeasureLength(const char* path);

void ShowPathMessage(const char* format, const CString& path);

// Copies the temp file over the file when it was written, flushed and closed
// completely and the file did not change while it was read; otherwise, and when the
// copy fails, says so. The copy is recorded first, with the file's saved attribute
// word, so that it can be finished at the next start should the program die during it;
// the file is made writable for the copy only then, and its word is back before the
// record goes. The file's descriptor is closed, after serving the copy when it was
// opened for writing. True when the file has its new content.
bool CopyBackIfComplete(const CString& path, SourceFile& file, TempFile& temp, bool fileChanged,
                        AttributeGuard& attributes);
