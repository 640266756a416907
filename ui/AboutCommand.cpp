#include "ui/AboutDlg.h"
#include "ui/FlipDlg.h"

// With no parent the dialog is owned by the application's main window, this dialog.
void CFlipDlg::OnAbout()
{
    CAboutDlg about(nullptr);
    about.DoModal();
}
