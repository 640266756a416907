#include "ui/FlipDlg.h"

void CFlipDlg::ShiftFolderForward(CString, int) {}
void CFlipDlg::ShiftFolderBackward(CString, int) {}
void CFlipDlg::RotateFolderForward(CString, int) {}
void CFlipDlg::RotateFolderBackward(CString, int) {}
