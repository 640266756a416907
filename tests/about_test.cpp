/*
 * Checks the About dialog and CLinkLabel, which turns a static control into a clickable,
 * underlined link. AboutTest creates the dialog modeless and drives it with the pointer helpers,
 * reading the boxes and launched records to see what message boxes appeared and what commands ran.
 * LinkLabelTest attaches a label to a fresh static on the main dialog to check Attach, Detach and
 * font handling on their own. Colours are judged by rendering a window and counting pixels with
 * inkOf. Modal cases post their checks to the UI thread first, because DoModal and the About
 * button's click only return after the dialog closes.
 */
#include "FlipTest.h"
#include "MessageSpy.h"
#include "Pointer.h"
#include "QtInput.h"
#include "Rows.h"

#include "platform/ApplicationHost.h"
#include "platform/PaintDevice.h"
#include "platform/WindowRecord.h"
#include "res/Contact.h"
#include "res/Templates.h"
#include "res/resource.h"
#include "ui/AboutDlg.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const std::string kEmail = FLIP_CONTACT_EMAIL;
// Opening the link runs xdg-open on the address with a mailto: prefix.
const std::vector<std::string> kMailLaunch = {"xdg-open", "mailto:" + kEmail};

// Loose thresholds, so antialiased edges still count: pure blue (0,0,255) passes, while mid grey
// (128,128,128) passes none of the three.
bool isBlue(COLORREF c) { return GetBValue(c) >= 150 && GetRValue(c) <= 100 && GetGValue(c) <= 100; }
bool isRed(COLORREF c) { return GetRValue(c) >= 150 && GetGValue(c) <= 100 && GetBValue(c) <= 100; }
bool isBlack(COLORREF c) { return GetRValue(c) <= 120 && GetGValue(c) <= 120 && GetBValue(c) <= 120; }

// What a rendering shows in one colour: how many pixels, and whether one row holds a
// line under the whole text (a run over most of the inked width).
struct Ink {
    int pixels = 0;
    bool underlined = false;
};

// Scans every row once: it counts matching pixels, tracks the leftmost and rightmost of them
// across the whole image, and tracks the longest unbroken horizontal run found in any row.
Ink inkOf(const WindowImage& image, bool (*colour)(COLORREF))
{
    Ink ink;
    // With left at the width and right at -1, an image with no ink leaves right below left, so
    // underlined stays false.
    int left = image.width, right = -1, longestRun = 0;
    for (int y = 0; y < image.height; ++y) {
        int run = 0;
        for (int x = 0; x < image.width; ++x) {
            bool inked = colour(image.at(x, y));
            run = inked ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
            if (inked) {
                ++ink.pixels;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // An underline is a single run covering at least 80% of the inked span. For ink from x 10 to
    // 59 (50 wide), the run must be 40 or more: 40 * 10 = 400 >= 50 * 8.
    ink.underlined = right > left && longestRun * 10 >= (right - left + 1) * 8;
    return ink;
}

// A failed GetObjectA marks the test failed, but the function still returns the zeroed struct.
LOGFONTA describe(HFONT font)
{
    LOGFONTA d{};
    EXPECT_EQ(GetObjectA(font, sizeof d, &d), static_cast<int>(sizeof d));
    return d;
}

// GetObjectA returns 0 for a handle that no longer names a font, so this reports whether the font
// was deleted.
bool fontIsGone(HFONT font)
{
    LOGFONTA d{};
    return GetObjectA(font, sizeof d, &d) == 0;
}

} // namespace

// The About dialog shown modeless over the main dialog, as DoModal would show it.
class AboutTest : public FlipTest {
protected:
    void SetUp() override
    {
        FlipTest::SetUp();
        about = std::make_unique<CAboutDlg>(nullptr);
        // Create shows the dialog modeless; processEvents lets the pending show and paint work run
        // before any test reads the window.
        ASSERT_TRUE(about->Create(IDD_ABOUT));
        platform::ApplicationHost::processEvents();
    }

    void TearDown() override
    {
        // Moves the pointer off the dialog so no hover or capture carries into the next test.
        // DestroyWindow runs only if the dialog still has a window.
        movePointer(POINT{0, 0});
        if (about->m_hWnd)
            about->DestroyWindow();
        about.reset();
        FlipTest::TearDown();
    }

    HWND item(int id) const { return ::GetDlgItem(about->m_hWnd, id); }
    HWND link() const { return item(IDC_CONTACT_LINK); }
    // The dialog's own label member, so tests read its state directly.
    CLinkLabel& label() { return about->m_contactLink; }
    // Screen coordinates, the same space that movePointer uses.
    RECT linkRect() const
    {
        RECT r;
        GetWindowRect(link(), &r);
        return r;
    }
    // Horizontally centred, 6 pixels below the bottom edge. For a link spanning x 100 to 250 with
    // bottom 80, this gives (175, 86).
    POINT belowLink() const { return POINT{(linkRect().left + linkRect().right) / 2, linkRect().bottom + 6}; }

    std::unique_ptr<CAboutDlg> about;
};

TEST_F(AboutTest, TheIconRevealsTheHiddenPictureWhichShowsTheVersionMessage)
{
    HWND picture = item(IDC_ABOUT_PICTURE);
    POINT onPicture = centreOf(picture);
    // The picture starts hidden, so this first click reaches nothing and opens no box.
    EXPECT_FALSE(IsWindowVisible(picture));
    clickPointer(onPicture);
    EXPECT_TRUE(boxes.empty()) << "a hidden picture takes no clicks";

    clickPointer(centreOf(item(IDC_ABOUT_ICON)));
    EXPECT_TRUE(IsWindowVisible(picture));
    // A second click on the icon leaves the picture shown; the icon does not toggle it.
    clickPointer(centreOf(item(IDC_ABOUT_ICON)));
    EXPECT_TRUE(IsWindowVisible(picture));

    clickPointer(onPicture);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Zarvo威力加强版 (ver 3.5) 无坚不摧");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_TRUE(IsWindowVisible(about->m_hWnd));
}

TEST_F(AboutTest, OkHidesThePictureAgainAndLeavesTheLinkLabelAsItWas)
{
    clickPointer(centreOf(item(IDC_ABOUT_ICON)));
    ASSERT_TRUE(IsWindowVisible(item(IDC_ABOUT_PICTURE)));
    HFONT font = label().m_hFont;
    WNDPROC labelsPrevious = label().m_oldWndProc;
    // The framework's procedure is installed last, in front of the label's own, so the label's
    // m_oldWndProc is not what this returns.
    LONG_PTR front = GetWindowLongA(link(), GWL_WNDPROC);
    EXPECT_EQ(front, reinterpret_cast<LONG_PTR>(&AfxWndProc)) << "the framework's binding sits in front of the label";

    // After OK, the label must still be attached to the same control, with the same undeleted font
    // and an unchanged procedure chain.
    SendMessageA(item(IDOK), BM_CLICK, 0, 0);

    // The whole dialog is hidden now: the picture's own style says whether it was hidden.
    EXPECT_FALSE(GetWindowLongA(item(IDC_ABOUT_PICTURE), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(label().m_hwndStatic, link());
    EXPECT_EQ(label().m_hFont, font);
    EXPECT_FALSE(fontIsGone(font));
    EXPECT_EQ(label().m_oldWndProc, labelsPrevious);
    EXPECT_EQ(GetWindowLongA(link(), GWL_WNDPROC), front);
    EXPECT_EQ(about->m_contactStatic.m_hWnd, link());
    EXPECT_STREQ(label().m_url, ("mailto:" + kEmail).c_str());
}

TEST_F(AboutTest, TheTemplateBuildsItsNineControlsWithImagesAtTheirOwnSize)
{
    const platform::WindowRecord* dialog = platform::record(about->m_hWnd);
    EXPECT_EQ(dialog->text, "关于Zarvo");
    EXPECT_EQ(kAboutDialogTemplate.style, 0x80C800C0u);
    std::vector<int> ids;
    for (const platform::WindowRecord* child : dialog->children)
        ids.push_back(child->id);
    // -1 is IDC_STATIC for each of the five plain labels, in template order.
    EXPECT_EQ(ids, (std::vector<int>{IDOK, IDC_ABOUT_ICON, -1, IDC_ABOUT_PICTURE, -1, -1, -1, -1, IDC_CONTACT_LINK}));

    RECT icon, picture;
    GetClientRect(item(IDC_ABOUT_ICON), &icon);
    GetClientRect(item(IDC_ABOUT_PICTURE), &picture);
    // Client sizes are pixels, the images' own sizes, not the template's dialog units.
    EXPECT_EQ(icon.right, 32);
    EXPECT_EQ(icon.bottom, 32);
    EXPECT_EQ(picture.right, 73);
    EXPECT_EQ(picture.bottom, 80);
    CString text;
    CWnd::FromHandlePermanent(link())->GetWindowText(text);
    EXPECT_EQ(text.str(), kEmail);
    EXPECT_STREQ(label().m_label, kEmail.c_str());
}

TEST(AboutImages, TheIconAndThePictureHaveTheirSizesAndColourDepths)
{
    // Reads 16-bit and 32-bit little-endian fields, as the ICO and BMP formats store them.
    auto word = [](const unsigned char* at) { return at[0] | at[1] << 8; };
    auto dword = [](const unsigned char* at) { return uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24); };

    const platform::ImageResource* icon = platform::findImageResource(IDI_ABOUT);
    ASSERT_NE(icon, nullptr);
    // The word at offset 4 of the ICO header is its image count.
    ASSERT_EQ(word(icon->data + 4), 2);
    const int sizes[] = {32, 16};
    for (int i = 0; i < 2; ++i) {
        // Directory entries are 16 bytes each and start after the 6-byte header. Byte 2 of an
        // entry is its colour count, offset 8 its byte size, and offset 12 the image's offset in
        // the file.
        const unsigned char* entry = icon->data + 6 + 16 * i;
        EXPECT_EQ(entry[0], sizes[i]);
        EXPECT_EQ(entry[1], sizes[i]);
        EXPECT_EQ(entry[2], 16) << "colours";
        const unsigned char* dib = icon->data + dword(entry + 12);
        // Keeps the DIB reads below inside the resource's bytes.
        ASSERT_LE(dword(entry + 12) + dword(entry + 8), icon->size);
        // Offset 4 of the DIB header is the width, and offset 14 is the bits per pixel.
        EXPECT_EQ(dword(dib + 4), uint32_t(sizes[i]));
        EXPECT_EQ(word(dib + 14), 4) << "bits per pixel";
    }
    EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_ABOUT)), nullptr);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);

    const platform::ImageResource* bitmap = platform::findImageResource(IDB_ABOUT_PICTURE);
    ASSERT_NE(bitmap, nullptr);
    // The 14-byte file header holds "BM", the file size at 2 and the pixel offset at 10; the
    // 40-byte info header follows it.
    const unsigned char* info = bitmap->data + 14;
    EXPECT_EQ(std::memcmp(bitmap->data, "BM", 2), 0);
    EXPECT_EQ(dword(bitmap->data + 2), bitmap->size);
    EXPECT_EQ(dword(info + 4), 73u);
    EXPECT_EQ(dword(info + 8), 80u);
    EXPECT_EQ(word(info + 14), 8) << "bits per pixel";
    EXPECT_EQ(dword(info + 16), 0u) << "uncompressed";
    EXPECT_EQ(dword(info + 32), 256u) << "colour table entries";
    // Pixels start after both headers and a 256-entry, 4-byte colour table: 14 + 40 + 1024 = 1078.
    EXPECT_EQ(dword(bitmap->data + 10), 14u + 40u + 256u * 4u);
}

TEST_F(AboutTest, TheLinkIsUnderlinedBlueRedWhileThePointerIsOverItWithTheHand)
{
    Ink idle = inkOf(renderWindow(link()), isBlue);
    EXPECT_GT(idle.pixels, 30);
    EXPECT_TRUE(idle.underlined);
    EXPECT_EQ(inkOf(renderWindow(link()), isRed).pixels, 0);

    movePointer(centreOf(link()));
    // Hovering captures the pointer on the link so the label sees it leave, shows the hand cursor,
    // and turns the underlined text red.
    EXPECT_EQ(label().m_hovering, 1);
    EXPECT_EQ(GetCapture(), link());
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
    Ink hover = inkOf(renderWindow(link()), isRed);
    EXPECT_GT(hover.pixels, 30);
    EXPECT_TRUE(hover.underlined);
    EXPECT_EQ(inkOf(renderWindow(link()), isBlue).pixels, 0);

    // Leaving clears the flag, releases the capture and turns the text blue again.
    movePointer(belowLink());
    EXPECT_EQ(label().m_hovering, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_GT(inkOf(renderWindow(link()), isBlue).pixels, 30);
}

// Window rectangles follow the window: after it moved, a pointer resting on the link
// keeps it red instead of making it flicker.
TEST_F(AboutTest, AfterTheWindowMovesThePointerOnTheLinkKeepsItRed)
{
    // After the move, the link's window rectangle must match where it is drawn on screen; a stale
    // rectangle would make a resting pointer count as outside.
    moveWindowBy(about->m_hWnd, 37, -23);
    RECT shown = screenGeometry(link()), r = linkRect();
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({shown.left, shown.top, shown.right, shown.bottom}));
    POINT on{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    movePointer(on);
    ASSERT_EQ(label().m_hovering, 1);
    // One pixel further along, still inside, the hover and the capture must both last.
    movePointer(POINT{on.x + 1, on.y});
    EXPECT_EQ(label().m_hovering, 1);
    EXPECT_EQ(GetCapture(), link());
    movePointer(on);
    EXPECT_EQ(label().m_hovering, 1);
}

// Where the pointer goes, by the link's rectangle: an edge, one pixel beyond it, or the
// middle.
enum class At { Before, First, Middle, Last, After };
// A pointer position relative to the link's rectangle, and whether the hover should survive a move
// there.
struct HoverPoint {
    const char* name;
    At x, y;
    bool stillOver;
};
using HoverLasts = RowsOf<AboutTest, HoverPoint>;

TEST_P(HoverLasts, UpToTheWindowRectangleRightAndBottomIncluded)
{
    const HoverPoint& row = GetParam();
    RECT r = linkRect();
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Before and After are one pixel beyond the rectangle. Last is the rectangle's right or bottom
    // value itself, which the label still counts as inside.
    auto place = [](At at, LONG first, LONG middle, LONG last) {
        switch (at) {
        case At::Before: return first - 1;
        case At::First: return first;
        case At::Middle: return middle;
        case At::Last: return last;
        case At::After: return last + 1;
        }
        return middle;
    };
    // For a link with left 100 and right 250, the rows put x at 99, 100, 175, 250 or 251; only 99
    // and 251 end the hover.
    const POINT at{place(row.x, r.left, cx, r.right), place(row.y, r.top, cy, r.bottom)};
    // Every row starts hovering from the centre, so the second move alone decides the outcome.
    movePointer(POINT{cx, cy});
    ASSERT_EQ(label().m_hovering, 1);
    movePointer(at);
    EXPECT_EQ(label().m_hovering, row.stillOver ? 1 : 0);
    EXPECT_EQ(GetCapture(), row.stillOver ? link() : nullptr);
    // Leaves the hover well below the link, so the next row starts with none.
    movePointer(POINT{cx, r.bottom + 20});
    ASSERT_EQ(label().m_hovering, 0);
}

INSTANTIATE_TEST_SUITE_P(About, HoverLasts,
                         ::testing::Values(HoverPoint{"inside", At::Middle, At::Middle, true},
                                           HoverPoint{"left edge", At::First, At::Middle, true},
                                           HoverPoint{"top edge", At::Middle, At::First, true},
                                           HoverPoint{"right edge", At::Last, At::Middle, true},
                                           HoverPoint{"bottom edge", At::Middle, At::Last, true},
                                           HoverPoint{"bottom right corner", At::Last, At::Last, true},
                                           HoverPoint{"left of it", At::Before, At::Middle, false},
                                           HoverPoint{"above it", At::Middle, At::Before, false},
                                           HoverPoint{"right of it", At::After, At::Middle, false},
                                           HoverPoint{"below it", At::Middle, At::After, false}),
                         RowName());

TEST_F(AboutTest, ACaptureTakenElsewhereClearsTheHoverFlagOnly)
{
    int paints = 0;
    MessageSpy spy([&](HWND, UINT message, WPARAM, LPARAM) { paints += message == WM_PAINT; });
    spy.watch(link());
    movePointer(centreOf(link()));
    ASSERT_EQ(label().m_hovering, 1);
    // Waits up to 2000 for the repaint that the hover starts, then drains what is still pending so
    // that only paints caused by the capture change are counted.
    ASSERT_TRUE(pumpUntil([&] { return paints > 0; }, 2000)) << "the hover repaints the link red";
    platform::ApplicationHost::processEvents(100);

    paints = 0;
    // Another window taking the capture clears the label's flag but does not repaint the link.
    SetCapture(item(IDOK));
    EXPECT_EQ(label().m_hovering, 0);
    EXPECT_EQ(GetCapture(), item(IDOK));
    platform::ApplicationHost::processEvents(100);
    EXPECT_EQ(paints, 0) << "the link stays red until something else repaints it";
    ReleaseCapture();
    EXPECT_TRUE(launched.empty());
}

TEST_F(AboutTest, TheReleaseOverTheLinkOpensItsTargetAndNothingElseDoes)
{
    std::vector<int> clickedIds;
    MessageSpy spy([&](HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED)
            clickedIds.push_back(LOWORD(wParam));
    });
    spy.watch(about->m_hWnd);
    POINT on = centreOf(link());
    movePointer(on);
    // Pressing opens nothing; only a release while the pointer is over the link launches the
    // target, and the dialog stays open.
    pressPointer(on);
    EXPECT_TRUE(launched.empty()) << "the press opens nothing";
    releasePointer(on);
    EXPECT_EQ(launched, std::vector<std::vector<std::string>>{kMailLaunch});
    EXPECT_TRUE(IsWindowVisible(about->m_hWnd));

    // Moving off ends the capture, so the release goes elsewhere.
    movePointer(on);
    pressPointer(on);
    // Moving off releases the label's capture, so the release lands below the link and launches
    // nothing.
    movePointer(belowLink());
    releasePointer(belowLink());
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_TRUE(boxes.empty());
    // Even the first, accepted release sends no STN_CLICKED to the dialog, because the label keeps
    // the release for itself.
    EXPECT_TRUE(clickedIds.empty()) << "the label keeps the release, and with it the static's click";
}

TEST_F(AboutTest, AnEmptyTextOrTargetFallsBackToTheControlsOwnText)
{
    WindowImage withText = renderWindow(link());
    // Empty text and target make the label fall back to the control's own text. That text is the
    // address, so the rendering matches pixel for pixel, and the launch passes the bare text with
    // no mailto: prefix.
    ASSERT_TRUE(label().SetLink("", "", FALSE));
    InvalidateRect(link(), nullptr, FALSE);
    WindowImage withOwnText = renderWindow(link());
    EXPECT_EQ(withOwnText.pixels, withText.pixels);
    EXPECT_GT(inkOf(withOwnText, isBlue).pixels, 30);

    clickPointer(centreOf(link()));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", kEmail}));

    // The control's text is read up to 31 bytes.
    std::string longText = "a-rather-long-address-for-a-link@example.com";
    SetWindowTextA(link(), longText.c_str());
    clickPointer(centreOf(link()));
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[1][1], longText.substr(0, 31));
}

// A label on a static of the main dialog, which has a font.
class LinkLabelTest : public FlipTest {
protected:
    void SetUp() override
    {
        FlipTest::SetUp();
        // A plain static with no SS_NOTIFY, given the dialog's font. Its class procedure is
        // recorded so that Detach can be checked for restoring it.
        staticControl = platform::createWindow(platform::WindowClass::Static, dialog().m_hWnd, 4242, "plain text",
                                               WS_CHILD | WS_VISIBLE | SS_LEFT, 0, RECT{20, 20, 160, 40});
        parentFont = reinterpret_cast<HFONT>(SendMessageA(dialog().m_hWnd, WM_GETFONT, 0, 0));
        SendMessageA(staticControl, WM_SETFONT, reinterpret_cast<WPARAM>(parentFont), FALSE);
        classProc = GetWindowLongA(staticControl, GWL_WNDPROC);
        platform::ApplicationHost::processEvents();
    }
    void TearDown() override
    {
        movePointer(POINT{0, 0});
        DestroyWindow(staticControl);
        FlipTest::TearDown();
    }

    HWND staticControl = nullptr;
    HFONT parentFont = nullptr;
    LONG_PTR classProc = 0;
    CLinkLabel label;
};

TEST_F(LinkLabelTest, AStaticWithoutNotifyLetsTheMouseThroughAndAttachMakesItTakeIt)
{
    int mouseMessages = 0;
    MessageSpy spy([&](HWND, UINT message, WPARAM, LPARAM) {
        mouseMessages += message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                         message == WM_SETCURSOR;
    });
    spy.watch(staticControl);
    clickPointer(centreOf(staticControl));
    movePointer(POINT{centreOf(staticControl).x + 3, centreOf(staticControl).y});
    // Without SS_NOTIFY, neither the click nor the move delivers any mouse message to the static.
    EXPECT_EQ(mouseMessages, 0);

    ASSERT_TRUE(label.Attach(staticControl));
    movePointer(centreOf(staticControl));
    EXPECT_EQ(label.m_hovering, 1);
}

TEST_F(LinkLabelTest, AttachTakesTheControlOverAndDetachGivesItBack)
{
    // Attach refuses null, and refuses a second control while one is attached; either way the
    // state is unchanged.
    EXPECT_FALSE(label.Attach(nullptr));
    EXPECT_EQ(label.m_hwndStatic, nullptr);
    ASSERT_TRUE(label.Attach(staticControl));
    EXPECT_FALSE(label.Attach(staticControl));
    // Attach adds SS_NOTIFY, stores the label in GWL_USERDATA, and installs LinkLabelProc in front
    // of the class procedure.
    EXPECT_TRUE(GetWindowLongA(staticControl, GWL_STYLE) & SS_NOTIFY);
    EXPECT_EQ(GetWindowLongA(staticControl, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&label));
    EXPECT_EQ(GetWindowLongA(staticControl, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&CLinkLabel::LinkLabelProc));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(label.m_oldWndProc), classProc);
    LOGFONTA parent = describe(parentFont), underlined = describe(label.m_hFont);
    EXPECT_EQ(underlined.lfUnderline, 1);
    // Apart from the underline, the label's font must match the parent's font field for field.
    underlined.lfUnderline = parent.lfUnderline;
    EXPECT_EQ(std::memcmp(&underlined, &parent, sizeof parent), 0) << "otherwise a copy of the parent's font";
    EXPECT_GT(inkOf(renderWindow(staticControl), isBlue).pixels, 30);

    HFONT font = label.m_hFont;
    // Detach returns the control once, then null. It restores the procedure, clears the user data,
    // deletes the font and empties the label text.
    EXPECT_EQ(label.Detach(), staticControl);
    EXPECT_EQ(label.Detach(), nullptr);
    EXPECT_EQ(GetWindowLongA(staticControl, GWL_WNDPROC), classProc);
    EXPECT_EQ(GetWindowLongA(staticControl, GWL_USERDATA), 0);
    EXPECT_TRUE(fontIsGone(font));
    EXPECT_EQ(label.m_hFont, nullptr);
    EXPECT_EQ(label.m_oldWndProc, nullptr);
    EXPECT_STREQ(label.m_label, "");

    // A plain static again: dialog text colour, no underline, the arrow.
    WindowImage plain = renderWindow(staticControl);
    EXPECT_EQ(inkOf(plain, isBlue).pixels, 0);
    EXPECT_GT(inkOf(plain, isBlack).pixels, 10);
    EXPECT_FALSE(inkOf(plain, isBlack).underlined);
    movePointer(centreOf(staticControl));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(LinkLabelTest, AParentWithoutAFontGivesTheDefaultFontUnderlined)
{
    HWND bare = platform::createWindow(platform::WindowClass::Static, dialog().m_hWnd, 4343, "", WS_CHILD | WS_VISIBLE,
                                       0, RECT{0, 0, 20, 20});
    // Its parent static has no font, so the label falls back to an all-default LOGFONT with only
    // lfUnderline set.
    HWND inner = platform::createWindow(platform::WindowClass::Static, bare, 1, "x", WS_CHILD | WS_VISIBLE, 0,
                                        RECT{0, 0, 10, 10});
    ASSERT_TRUE(label.Attach(inner));
    LOGFONTA expected{};
    expected.lfUnderline = 1;
    LOGFONTA made = describe(label.m_hFont);
    EXPECT_EQ(std::memcmp(&made, &expected, sizeof made), 0);
    HFONT font = label.m_hFont;
    // Destroying the parent destroys inner as well, and that destruction alone must detach the
    // label and delete its font.
    DestroyWindow(bare);
    EXPECT_EQ(label.m_hwndStatic, nullptr) << "the control's destruction detaches the label";
    EXPECT_TRUE(fontIsGone(font));
}

TEST_F(LinkLabelTest, DetachWhileHoveringLetsTheCaptureGo)
{
    ASSERT_TRUE(label.Attach(staticControl));
    movePointer(centreOf(staticControl));
    ASSERT_EQ(GetCapture(), staticControl);
    // Detach releases the capture the hover took and clears the flag.
    label.Detach();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(label.m_hovering, 0);
}

// A framework object bound in front of the label, as the About dialog binds its contact
// control: when the control goes, the label takes back the procedure from under it, and
// the object is let go all the same, keeping nothing of the window.
TEST_F(LinkLabelTest, AFrameworkBindingInFrontOfTheLabelIsLetGoWithTheControl)
{
    // Exposes the procedure that SubclassWindow found, which here is the label's.
    struct BoundStatic : CStatic {
        WNDPROC previous() const { return m_pfnSuper; }
    } bound;
    ASSERT_TRUE(label.Attach(staticControl));
    ASSERT_TRUE(bound.SubclassWindow(staticControl));
    ASSERT_EQ(bound.previous(), &CLinkLabel::LinkLabelProc);
    HFONT font = label.m_hFont;

    // The label restores its saved procedure under the binding, and the binding must still end up
    // with neither a window nor a saved procedure.
    DestroyWindow(staticControl);
    EXPECT_EQ(label.m_hwndStatic, nullptr);
    EXPECT_TRUE(fontIsGone(font));
    EXPECT_EQ(bound.m_hWnd, nullptr);
    EXPECT_EQ(bound.previous(), nullptr) << "nothing of the destroyed window's procedures is kept";
}

// Each row starts from a fresh label holding "before". A rejected call leaves both stored strings
// unchanged, which shows the check covers both lengths before either is stored.
TEST(LinkLabelLimits, SetLinkTakesUpTo31BytesOfTextAnd1023OfTarget)
{
    struct Row {
        const char* name;
        size_t textBytes, targetBytes;
        bool accepted;
    } rows[] = {
        {"both at their limits", 31, 1023, true},
        {"text one byte too long", 32, 10, false},
        {"target one byte too long", 10, 1024, false},
        {"both empty", 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLinkLabel label;
        // Storing works before any control is attached.
        ASSERT_TRUE(label.SetLink("before", "mailto:before", TRUE)) << "a detached label stores too";
        std::string text(row.textBytes, 't'), target(row.targetBytes, 'u');
        EXPECT_EQ(label.SetLink(text.c_str(), target.c_str(), FALSE), row.accepted ? TRUE : FALSE);
        EXPECT_EQ(std::string(label.m_label), row.accepted ? text : "before");
        EXPECT_EQ(std::string(label.m_url), row.accepted ? target : "mailto:before");
    }
}

// Puts a procedure of its own under the label before the label takes the control, to
// see what reaches the procedure the label found.
class SpiedAboutDlg : public CAboutDlg {
public:
    // Static so the spy, a plain procedure, can reach them.
    static inline WNDPROC s_classProc = nullptr;
    static inline int s_destroys = 0;
    static inline int s_finalDestroys = 0;

    // Counts the destroy messages that get past the label and forwards everything to the class
    // procedure.
    static LRESULT spy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        s_destroys += message == WM_DESTROY;
        s_finalDestroys += message == WM_NCDESTROY;
        return CallWindowProcA(s_classProc, hwnd, message, wParam, lParam);
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        HWND link = ::GetDlgItem(m_hWnd, IDC_CONTACT_LINK);
        // Installs the spy only once, and only while the label has not yet attached, so the spy
        // sits under the label; a later DoDataExchange call leaves the chain alone.
        if (GetWindowLongA(link, GWL_WNDPROC) != reinterpret_cast<LONG_PTR>(&spy) && !m_contactLink.m_hwndStatic)
            s_classProc = reinterpret_cast<WNDPROC>(SetWindowLongA(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&spy)));
        CAboutDlg::DoDataExchange(dx);
    }
};

using AboutModalTest = FlipTest;

TEST_F(AboutModalTest, ClosingGivesBackTheProcedureOnceDeletesTheFontAndUnbinds)
{
    SpiedAboutDlg::s_destroys = SpiedAboutDlg::s_finalDestroys = 0;
    SpiedAboutDlg about;
    HFONT font = nullptr;
    // Posted first because DoModal blocks; the closure runs inside the modal loop, once the
    // controls exist.
    platform::currentBackend()->postToUiThread([&] {
        font = about.m_contactLink.m_hFont;
        SendMessageA(::GetDlgItem(about.m_hWnd, IDOK), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(about.DoModal(), IDOK);

    // A single WM_NCDESTROY reaching the spy shows the label restored the procedure beneath it
    // before the end; no duplicate arrives.
    EXPECT_EQ(SpiedAboutDlg::s_destroys, 1);
    EXPECT_EQ(SpiedAboutDlg::s_finalDestroys, 1) << "the label gave back the procedure it found";
    EXPECT_EQ(about.m_contactLink.m_hwndStatic, nullptr);
    // Already detached, a further Detach has nothing to return.
    EXPECT_EQ(about.m_contactLink.Detach(), nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(fontIsGone(font));
    EXPECT_EQ(about.m_contactStatic.m_hWnd, nullptr);
    EXPECT_EQ(about.m_pictureStatic.m_hWnd, nullptr);
    EXPECT_EQ(about.m_hWnd, nullptr);
}

// Centred on where the main dialog is on the screen, also after a person moved it.
struct MainDialogPlace {
    // How far the main dialog is moved before About opens; {0, 0} leaves it where it opened.
    const char* name;
    int dx, dy;
};
using TheAboutButton = RowsOf<AboutModalTest, MainDialogPlace>;

TEST_P(TheAboutButton, OpensItModalCentredOnTheMainDialog)
{
    const MainDialogPlace& row = GetParam();
    moveWindowBy(dialog().m_hWnd, row.dx, row.dy);
    HWND seen = nullptr;
    RECT aboutRect{}, mainRect{};
    bool pictureHidden = false;
    // Runs inside the About dialog's modal loop: focus is on one of its controls, so the focused
    // control's parent is the About window.
    platform::currentBackend()->postToUiThread([&] {
        seen = GetParent(GetFocus());
        pictureHidden = !IsWindowVisible(::GetDlgItem(seen, IDC_ABOUT_PICTURE));
        aboutRect = screenGeometry(seen);
        mainRect = screenGeometry(dialog().m_hWnd);
        EXPECT_EQ(GetParent(seen), dialog().m_hWnd) << "owned by the main dialog";
        SendMessageA(seen, WM_CLOSE, 0, 0);
    });
    // Blocks until the posted closure closes the dialog.
    SendMessageA(::GetDlgItem(dialog().m_hWnd, IDC_ABOUT), BM_CLICK, 0, 0);

    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_TRUE(pictureHidden);
    // Compares doubled centres so no halving rounds: main 100..740 sums to 840, and an About sum
    // of 839 to 841 passes.
    EXPECT_LE(std::abs((aboutRect.left + aboutRect.right) - (mainRect.left + mainRect.right)), 1);
    EXPECT_LE(std::abs((aboutRect.top + aboutRect.bottom) - (mainRect.top + mainRect.bottom)), 1);
    EXPECT_TRUE(IsWindowVisible(dialog().m_hWnd));
}

INSTANTIATE_TEST_SUITE_P(About, TheAboutButton,
                         ::testing::Values(MainDialogPlace{"where it opened", 0, 0}, MainDialogPlace{"moved", 60, -45}),
                         RowName());
