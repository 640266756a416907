#include "ui/FlipDlg.h"

void CFlipDlg::OnSelectFiles() {}
void CFlipDlg::OnSelectFolder() {}
void CFlipDlg::OnQuit() { crt::exit(0); }
void CFlipDlg::OnModeEnhanced() { g_flipMode = FLIP_MODE_ENHANCED; }
void CFlipDlg::OnModeDefault() { g_flipMode = FLIP_MODE_DEFAULT; }
void CFlipDlg::OnBasicInfo() {}
void CFlipDlg::OnContact() {}
void CFlipDlg::OnSubfolders() {}
