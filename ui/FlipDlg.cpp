#include "ui/FlipDlg.h"

#include "res/resource.h"

BEGIN_MESSAGE_MAP(CFlipDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_SELECT_FILES, &CFlipDlg::OnSelectFiles)
    ON_BN_CLICKED(IDC_SELECT_FOLDER, &CFlipDlg::OnSelectFolder)
    ON_BN_CLICKED(IDC_QUIT, &CFlipDlg::OnQuit)
    ON_BN_CLICKED(IDC_MODE_ENHANCED, &CFlipDlg::OnModeEnhanced)
    ON_BN_CLICKED(IDC_MODE_DEFAULT, &CFlipDlg::OnModeDefault)
    ON_BN_CLICKED(IDC_FORWARD, &CFlipDlg::OnForward)
    ON_BN_CLICKED(IDC_BACKWARD, &CFlipDlg::OnBackward)
    ON_BN_CLICKED(IDC_BASIC_INFO, &CFlipDlg::OnBasicInfo)
    ON_BN_CLICKED(IDC_CONTACT, &CFlipDlg::OnContact)
    ON_BN_CLICKED(IDC_SUBFOLDERS, &CFlipDlg::OnSubfolders)
    ON_BN_CLICKED(IDC_REPORT, &CFlipDlg::WriteReport)
    ON_BN_CLICKED(IDC_ABOUT, &CFlipDlg::OnAbout)
    ON_MESSAGE(WM_APP_LOG_LINES, &CFlipDlg::OnLogLines)
    ON_MESSAGE(WM_APP_SHOW_REMAINING, &CFlipDlg::OnShowRemaining)
    ON_MESSAGE(WM_APP_RUN_ENDED, &CFlipDlg::OnRunEnded)
    ON_MESSAGE(WM_APP_CONTACT_FAILED, &CFlipDlg::OnContactFailed)
    ON_MESSAGE(WM_DROPFILES, &CFlipDlg::OnDropFiles)
END_MESSAGE_MAP()

CFlipDlg::CFlipDlg(CWnd* parent)
    : CDialog(IDD_MAIN, parent), m_includeSubfolders(1), m_targetText(g_emptyText),
      // The program's one icon stands for it in the title bar and the task bar.
      m_hIcon(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_ABOUT))), m_fileLength(0)
{
    if (!_getcwd(g_startDir, sizeof g_startDir)) {
        AfxMessageBox("程序所处目录太深!退出", MB_OK);
        crt::exit(0);
    }
}

void CFlipDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_REMAINING, m_remainingEdit);
    DDX_Control(dx, IDC_MESSAGES, m_messageList);
    DDX_Control(dx, IDC_BASIC_INFO, m_basicInfoButton);
    DDX_Control(dx, IDC_ROUNDS, m_roundsEdit);
    DDX_Check(dx, IDC_SUBFOLDERS, m_includeSubfolders);
    DDX_LBString(dx, IDC_TARGETS, m_targetText);
    DDX_Control(dx, IDC_TARGETS, g_targetList);
}

BOOL CFlipDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    RecoverInterruptedCopy();
    // Files dropped on the dialog, and those it was started with (a file manager's Open
    // With), choose the targets; the latter once the dialog shows.
    DragAcceptFiles(m_hWnd, TRUE);
    if (HDROP given = CommandLineDrop())
        PostMessageA(m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(given), 0);
    return TRUE;
}

// The dialog is never drawn minimised here; painting is the platform's.
void CFlipDlg::OnPaint() { Default(WM_PAINT, 0, 0); }

HCURSOR CFlipDlg::OnQueryDragIcon() { return m_hIcon; }

// Enter, Esc and the window manager's close all end here. While a run works the dialog
// stays: the worker is rewriting a file through the temp file and still uses the dialog.
// A beep says the key was heard and refused, as for a key a dialog has no use for.
void CFlipDlg::OnOK()
{
    if (RunActive()) {
        MessageBeep(MB_OK);
        return;
    }
    CDialog::OnOK();
}

void CFlipDlg::OnCancel()
{
    if (RunActive()) {
        MessageBeep(MB_OK);
        return;
    }
    CDialog::OnCancel();
}
