#include "ui/FlipDlg.h"

void CFlipDlg::ShiftFileForward(CString, int) {}
void CFlipDlg::ShiftFileBackward(CString, int) {}
