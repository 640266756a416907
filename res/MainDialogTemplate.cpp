// IDD_MAIN: the main dialog, 320 x 200 dialog units of 9-point 宋体.
#include "platform/DialogTemplate.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// Base style of every control on the main dialog; each kind below adds to it.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Plain push buttons that take tab stops; none is a default button, unlike OK on the About dialog.
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// Auto radio buttons check themselves on a click and uncheck the rest of their group. The two mode
// buttons are adjacent in kControls with no WS_GROUP control between them, so checking one
// unchecks the other.
constexpr DWORD kRadio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
// WS_GROUP on each label starts a new group, which ends the radio group before it.
constexpr DWORD kLabel = kChild | WS_GROUP | SS_LEFT;
// LBS_NOSEL makes both list boxes display-only: their rows can't be selected. Both list entries
// also take WS_EX_RTLREADING.
constexpr DWORD kList = kChild | WS_HSCROLL | LBS_NOSEL;

// Positions are dialog units of the 9-point font; the column of buttons on the right sits at x
// 255. IDC_ROUNDS takes only digits (ES_NUMBER) and right-aligns them (WS_EX_RIGHT). IDC_REMAINING
// has no WS_TABSTOP. Both lists are created empty.
constexpr ControlTemplate kControls[] = {
    {IDC_BASIC_INFO, ControlKind::PushButton, "基 本 说 明", 255, 21, 49, 14, kButton, 0, 0},
    {IDC_CONTACT, ControlKind::PushButton, "和 我 联 系", 255, 41, 49, 14, kButton, 0, 0},
    {IDC_QUIT, ControlKind::PushButton, "  退   出  ", 255, 114, 49, 14, kButton, 0, 0},
    {IDC_SELECT_FILES, ControlKind::PushButton, "选 择 文 件", 32, 41, 49, 14, kButton, 0, 0},
    {IDC_SELECT_FOLDER, ControlKind::PushButton, "选 择 目 录", 133, 41, 49, 14, kButton, 0, 0},
    {IDC_ROUNDS, ControlKind::Edit, "", 80, 89, 60, 15, kChild | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
     WS_EX_RIGHT, 0},
    {IDC_MODE_DEFAULT, ControlKind::RadioButton, "默认方式", 23, 21, 48, 10, kRadio, 0, 0},
    {IDC_MODE_ENHANCED, ControlKind::RadioButton, "增强方式(文本文件不适宜)", 114, 21, 112, 10, kRadio, 0, 0},
    {IDC_FORWARD, ControlKind::PushButton, "< <    前    翻", 30, 114, 65, 14, kButton, 0, 0},
    {IDC_BACKWARD, ControlKind::PushButton, "后   翻    > >", 147, 114, 61, 14, kButton, 0, 0},
    {IDC_STATIC, ControlKind::Static, "温馨提示:", 17, 135, 37, 8, kLabel, 0, 0},
    {IDC_STATIC, ControlKind::Static, "我要翻:", 44, 89, 29, 8, kLabel, 0, 0},
    {IDC_STATIC, ControlKind::Static, "圈", 159, 89, 9, 8, kLabel, 0, 0},
    {IDC_MESSAGES, ControlKind::ListBox, "", 15, 150, 292, 36, kList, WS_EX_RTLREADING, 0},
    {IDC_SUBFOLDERS, ControlKind::CheckBox, "包括子目录", 191, 41, 56, 10, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0},
    {IDC_REPORT, ControlKind::PushButton, "生 成 报 告", 255, 65, 49, 14, kButton, 0, 0},
    {IDC_ABOUT, ControlKind::PushButton, "关   于", 255, 89, 50, 14, kButton, 0, 0},
    {IDC_TARGETS, ControlKind::ListBox, "", 14, 64, 226, 11, kList, WS_EX_RTLREADING, 0},
    {IDC_REMAINING, ControlKind::Edit, "", 120, 131, 111, 12, kChild | WS_BORDER | ES_AUTOHSCROLL, 0, 0},
    {IDC_STATIC, ControlKind::Static, "乘余待处理", 69, 132, 41, 8, kLabel, 0, 0},
};

} // namespace

// Unlike the About template, this one is WS_VISIBLE, has no WS_SYSMENU, and carries
// WS_EX_APPWINDOW. The control count is derived from kControls.
const platform::DialogTemplate kMainDialogTemplate = {
    IDD_MAIN,
    "ZarvoEx  最终+0.4版",
    "宋体",
    9,
    WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    0, 0, 320, 200,
    kControls,
    static_cast<int>(sizeof kControls / sizeof kControls[0]),
};
