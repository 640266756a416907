// Resource identifiers of the program.
#pragma once

// No image is registered under this id, so the tests expect LoadIconA with it to return null.
#define IDR_MAINFRAME 128
#define IDI_ABOUT 130
#define IDB_ABOUT_PICTURE 141

#define IDD_MAIN 102
#define IDD_ABOUT 138

// Every label shares this id, so GetDlgItem can't reach any single one of them.
#define IDC_STATIC (-1)

// The main dialog.
#define IDC_MODE_ENHANCED 1000
#define IDC_FORWARD 1001
#define IDC_BACKWARD 1002
#define IDC_SELECT_FILES 1004
#define IDC_SELECT_FOLDER 1005
#define IDC_BASIC_INFO 1008
#define IDC_CONTACT 1009
#define IDC_ROUNDS 1010
#define IDC_QUIT 1011
#define IDC_MODE_DEFAULT 1012
#define IDC_MESSAGES 1026
#define IDC_SUBFOLDERS 1027
#define IDC_REPORT 1028
#define IDC_ABOUT 1029
#define IDC_TARGETS 1033
#define IDC_REMAINING 1034

// The About dialog.
#define IDC_ABOUT_PICTURE 1030
// The About dialog's icon; clicking it is what makes IDC_ABOUT_PICTURE visible.
#define IDC_ABOUT_ICON 1031
#define IDC_CONTACT_LINK 1035
