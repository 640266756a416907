// Copying a complete result back over the file it was read from, with the record that
// lets a next start finish a copy the program died during.
#pragma once

#include "engine/AttributeGuard.h"
#include "engine/CopyBatch.h"
#include "engine/Recovery.h"
#include "engine/SourceFile.h"
#include "engine/TempWriter.h"

// The file is looked at once more: only when it is still what it was when its read
// began (the same file, length and times) is its copy queued in the temp file's batch,
// with the file and its lock, and its saved attribute word for the record. Nothing is
// written over it yet.
CopyBackOutcome CopyBack(const char* path, SourceFile& file, TempWriter& result, AttributeGuard& attributes,
                         const ResultInverse& inverse, RunReporter& reporter);

// Whether the queued copy may begin: the one place that decides it, just before the
// file's first byte is written.
bool CopyBackMayBegin(const QueuedCopy& copy);

// Writes the result over the file once its record is on the disk: the file is made
// writable if it must be, written through its own descriptor when that is open for
// writing, and given its attribute word back before its lock goes. With durable, the
// file is synced; otherwise the batch syncs its filesystem.
CopyBackOutcome CopyQueuedBack(QueuedCopy& copy, int temp, bool durable);
