#include "ui/FlipDlg.h"

void CFlipDlg::OnAbout() {}
