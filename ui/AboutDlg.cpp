#include "ui/AboutDlg.h"

#include "res/Contact.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(IDC_ABOUT_ICON, &CAboutDlg::OnIconClicked)
    ON_BN_CLICKED(IDC_ABOUT_PICTURE, &CAboutDlg::OnPictureClicked)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUT, parent) {}

CAboutDlg::~CAboutDlg() {}

// The label takes the contact control over before the framework binds it, so the
// framework's procedure runs first and passes on to the label's. When the control is
// destroyed, WM_DESTROY goes through both and the label puts back the procedure it
// found, which takes the framework's out of the chain too: WM_NCDESTROY reaches neither,
// and the window's destruction lets go of m_contactStatic instead, with no procedure
// to give back. Each take-over is undone once.
void CAboutDlg::DoDataExchange(CDataExchange* dx)
{
    if (CWnd* picture = GetDlgItem(IDC_ABOUT_PICTURE))
        picture->ShowWindow(SW_HIDE);
    CWnd* contact = GetDlgItem(IDC_CONTACT_LINK);
    m_contactLink.Attach(contact ? contact->m_hWnd : nullptr);
    m_contactLink.SetLink(FLIP_CONTACT_EMAIL, "mailto:" FLIP_CONTACT_EMAIL, FALSE);
    DDX_Control(dx, IDC_CONTACT_LINK, m_contactStatic);
    DDX_Control(dx, IDC_ABOUT_PICTURE, m_pictureStatic);
}

void CAboutDlg::OnIconClicked()
{
    if (CWnd* picture = GetDlgItem(IDC_ABOUT_PICTURE))
        picture->ShowWindow(SW_SHOWNORMAL);
}

void CAboutDlg::OnPictureClicked() { AfxMessageBox("Zarvo威力加强版 (ver 3.5) 无坚不摧", MB_ICONINFORMATION); }
