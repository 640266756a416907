/*
 * Shows the main dialog modally as the main window, then calls EmptyLeftTempFile once it closes.
 */
#include "ui/FlipApp.h"

#include "engine/TempFileHold.h"
#include "ui/FlipDlg.h"

CFlipApp theApp;

BOOL CFlipApp::InitInstance()
{
    SetDialogBkColor(kDialogBackground, kDialogText);
    CFlipDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    TempFileHold::EmptyLeftTempFile();
    // FALSE makes MFC end the program instead of starting its message loop.
    return FALSE;
}
