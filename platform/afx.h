// The class-library names the program calls.
#pragma once

#include "platform/CDialog.h"
#include "platform/CFileDialog.h"
#include "platform/CFileFind.h"
#include "platform/DroppedFiles.h"
#include "platform/ShellFolder.h"
#include "platform/CString.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include "platform/Controls.h"
#include "platform/DataExchange.h"
#include "platform/MessageMap.h"
#include "platform/win32.h"
