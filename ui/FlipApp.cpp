#include "ui/FlipApp.h"

#include "ui/FlipDlg.h"

CFlipApp theApp;

BOOL CFlipApp::InitInstance()
{
    SetDialogBkColor(RGB(225, 224, 252), RGB(0, 0, 0));
    CFlipDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
