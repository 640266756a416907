// The process-wide run state that the commands fill and the runs read.
#pragma once

#include "engine/platform.h"

typedef int FlipMode;
typedef int TargetKind;
constexpr FlipMode FLIP_MODE_DEFAULT = 0;
constexpr FlipMode FLIP_MODE_ENHANCED = 2;
constexpr TargetKind TARGET_FILES = 0;
constexpr TargetKind TARGET_FOLDER = 1;

extern int g_rounds;
extern TargetKind g_targetKind;
extern FlipMode g_flipMode; // written by the UI thread during a run: use atomic_ref
extern int g_itemCount;
extern int64_t g_remaining;
extern CListBox g_targetList;
extern CString g_selectedPath;
extern char g_folderPath[1000];
extern char g_startDir[1024];
extern const char* const g_emptyText;
