#include "ui/FlipDlg.h"

void CFlipDlg::RotateFileForward(CString, int) {}
void CFlipDlg::RotateFileBackward(CString, int) {}
