// IDD_ABOUT: the About dialog, 187 x 120 dialog units of 10-point System.
#include "platform/DialogTemplate.h"
#include "res/Contact.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// Style shared by every text label, the contact link included; it has no SS_NOTIFY, so a label
// built from it lets the mouse pass through until something adds that style at run time.
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT; // 0x50020000

// The link label takes the address as its text, at most 31 bytes.
static_assert(sizeof(FLIP_CONTACT_EMAIL) <= 32);

// Children are created in this order, which the About tests check as IDOK, icon, -1, picture, four
// -1 labels, link. The last field names the image for the icon and picture statics. Their template
// sizes (20 x 20 and 37 x 40 dialog units) are not what shows: the controls come out at the
// images' own 32 x 32 and 73 x 80 pixels.
constexpr ControlTemplate kControls[] = {
    {IDOK, ControlKind::PushButton, "确   定", 122, 29, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0},
    {IDC_ABOUT_ICON, ControlKind::Static, "", 20, 24, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON | SS_NOTIFY, 0, IDI_ABOUT},
    {IDC_STATIC, ControlKind::Static, "Zarvo增强威力版(内部版本 V3.5)", 14, 13, 126, 8, kLabel, 0, 0},
    {IDC_ABOUT_PICTURE, ControlKind::Static, "", 64, 24, 37, 40,
     WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_NOTIFY | SS_REALSIZEIMAGE, 0, IDB_ABOUT_PICTURE},
    {IDC_STATIC, ControlKind::Static, "版权所有 (C) Zarvo  保留一切权利", 14, 69, 154, 8, kLabel, 0, 0},
    {IDC_STATIC, ControlKind::Static, "免费绿色软件", 14, 82, 49, 8, kLabel, 0, 0},
    {IDC_STATIC, ControlKind::Static, "Zarvo最终+0.4版", 87, 82, 63, 8, kLabel, 0, 0},
    {IDC_STATIC, ControlKind::Static, "Zarvo 倾情制作", 108, 52, 57, 8, kLabel, 0, 0},
    {IDC_CONTACT_LINK, ControlKind::Static, FLIP_CONTACT_EMAIL, 48, 97, 75, 8, kLabel, 0, 0},
};

} // namespace

// The control count comes from the array's size, so adding or removing an entry in kControls needs
// no change here. The style value in the comment is checked literally by the About tests.
const platform::DialogTemplate kAboutDialogTemplate = {
    IDD_ABOUT,
    "关于Zarvo",
    "System",
    10,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, // 0x80C800C0
    0,
    0, 0, 187, 120,
    kControls,
    static_cast<int>(sizeof kControls / sizeof kControls[0]),
};
