// The About dialog: product and version lines, the contact link, and an icon that
// reveals a hidden picture, which in turn shows a version message.
#pragma once

#include "platform/afx.h"
#include "ui/LinkLabel.h"

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr);
    ~CAboutDlg() override;

    CStatic m_contactStatic;
    CStatic m_pictureStatic;
    CLinkLabel m_contactLink;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* dx) override;

    void OnIconClicked();
    void OnPictureClicked();
};
