// Copying a complete result back over the file it was read from, with the record that
// lets a next start finish a copy the program died during.
#pragma once

#include "engine/AttributeGuard.h"
#include "engine/Recovery.h"
#include "engine/SourceFile.h"
#include "engine/TempWriter.h"

enum class CopyBackOutcome {
    Copied,        // the file has its new content
    Changed,       // written, cut, deleted or replaced since its read began: untouched
    NoRecord,      // the record could not be written: untouched
    NoTargetRoom,  // its own filesystem lacks the room to write it over: untouched
    FailedPartWay, // the file may be damaged; the record stays for the next try
};

// The file is looked at once more: only when it is still what it was when its read
// began (the same file, length and times), and its own filesystem has the room to write
// it over (see TargetRoom.h), is its copy recorded, the file made writable
// if it must be, and the result written over it, through its own descriptor when that
// is open for writing. The file's lock is held until the copy is over; its saved
// attribute word is back before the record goes.
CopyBackOutcome CopyBack(const char* path, SourceFile& file, TempWriter& result, AttributeGuard& attributes,
                         const ResultInverse& inverse);
