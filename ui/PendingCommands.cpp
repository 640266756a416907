// Commands whose behaviour is still to be built.
#include "ui/FlipDlg.h"

// Choosing either chooser here leaves the targets as they were.
void CFlipDlg::OnSelectFiles() {}
void CFlipDlg::OnSelectFolder() {}
// Ends the process at once with status 0, without closing the dialog.
void CFlipDlg::OnQuit() { crt::exit(0); }
// The mode is a process-wide global and is written without logging a line.
void CFlipDlg::OnModeEnhanced() { g_flipMode = FLIP_MODE_ENHANCED; }
void CFlipDlg::OnModeDefault() { g_flipMode = FLIP_MODE_DEFAULT; }
void CFlipDlg::OnForward() {}
void CFlipDlg::OnBackward() {}
void CFlipDlg::OnBasicInfo() {}
void CFlipDlg::OnContact() {}
void CFlipDlg::OnSubfolders() {}
void CFlipDlg::OnAbout() {}
void CFlipDlg::RunForward() {}
void CFlipDlg::RunBackward() {}
void CFlipDlg::WriteReport() {}
void CFlipDlg::ShiftFileForward(CString, int) {}
void CFlipDlg::ShiftFileBackward(CString, int) {}
void CFlipDlg::RotateFileForward(CString, int) {}
void CFlipDlg::RotateFileBackward(CString, int) {}
void CFlipDlg::ShiftFolderForward(CString, int) {}
void CFlipDlg::ShiftFolderBackward(CString, int) {}
void CFlipDlg::RotateFolderForward(CString, int) {}
void CFlipDlg::RotateFolderBackward(CString, int) {}
