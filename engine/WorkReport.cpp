#include "ui/FlipDlg.h"

void CFlipDlg::WriteReport() {}
