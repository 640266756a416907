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
// destroyed the label gives back the procedure it found and the framework lets go of
// the window once, each on its own.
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
