// The rest of the desktop side of windows: icons and cursors from the program's resources, the
// cursor question (WM_SETCURSOR), owned popups, the shipped dialog templates, the application
// object's run.
#include "platform/gui/CButton.h"
#include "platform/gui/CDataExchange.h"
#include "platform/gui/CDialog.h"
#include "platform/gui/CWinAppEx.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/Icon.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#ifdef QUELLMARK_HAVE_QTTEST
#include <QTest>
#endif
#include <gtest/gtest.h>
#include <string>

namespace {

// A button whose cursor answer can be set from outside. While the field is null it falls back to
// the button's own handling, so one object covers both halves of the cursor test.
class CursorButton : public CButton {
public:
    // Null means default processing. A cursor here is set and reported as handled.
    HCURSOR cursor = nullptr;

protected:
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        if (!cursor) {
            return CButton::OnSetCursor(wnd, hitTest, message);
        }
        ::SetCursor(cursor);
        // TRUE reports the cursor as set by this window, so the default arrow is not applied
        // afterwards.
        return TRUE;
    }
};

// The image format plugins this process has loaded (an unnamed or auto-detected format loads every
// one of them, each with the libraries behind it, only to ask whether it knows the bytes).
std::string LoadedImagePlugins() {
    // Each line of this file names a mapped file. If it cannot be opened the result is empty, the
    // same as when no plugin is loaded.
    QFile maps(QStringLiteral("/proc/self/maps"));
    std::string found;
    if (maps.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (line.contains("/imageformats/")) {
                found += line.toStdString() + '\n';
            }
        }
    }
    return found;
}

// Resource 128 is loaded as an icon and 138 as a cursor. An id with no resource gives null rather
// than failing the process.
TEST(Desktop, IconAndCursorResources) {
    HICON icon = LoadIconResource(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconResource(128), icon); // the shared copy
    EXPECT_EQ(LoadIconResource(4242), nullptr);

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, kWindowClassPlain, u"", WS_POPUP, RECT{0, 0, 40, 40}, nullptr, 0));
    // Each call returns the icon held before it. Both return null because the large and small
    // slots are separate and neither was set.
    EXPECT_EQ(wnd.SetIcon(icon, TRUE), nullptr);
    EXPECT_EQ(wnd.SetIcon(icon, FALSE), nullptr);
    EXPECT_EQ(wnd.GetIcon(TRUE), icon);
    // The icon must reach the Qt widget, not only the value GetIcon reports back.
    EXPECT_FALSE(wnd.Widget()->windowIcon().isNull());

    HCURSOR hand = LoadCursorResource(138);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(LoadCursorResource(4242), nullptr);
    DestroyCursor(hand);
    EXPECT_EQ(LoadedImagePlugins(), ""); // read as PNG, no other decoder asked
}

// A mouse move over a child control must send it the cursor question and apply its answer to the
// Qt widget.
TEST(Desktop, PointerOverAWindowAsksItForTheCursor) {
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, kWindowClassPlain, u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 60}, nullptr, 0));
    CursorButton button;
    ASSERT_TRUE(button.Create(u"", WS_CHILD | WS_VISIBLE, RECT{10, 10, 60, 40}, &parent, 1023));
    button.cursor = LoadCursorResource(138);
    ASSERT_NE(button.cursor, nullptr);
    QWidget* widget = button.Widget();
    // (5, 5) is in the button's own coordinates, inside its 50 by 30 rectangle that starts at (10,
    // 10) in the parent.
    QPointF at(5, 5);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    EXPECT_EQ(GetCursor(), button.cursor);
    // The pointer is at (5, 5) but the hot spot is (5, 0), so the hot spot comes from the cursor
    // resource, not from where the pointer is.
    EXPECT_EQ(widget->cursor().hotSpot(), QPoint(5, 0));
    // A bitmap shape shows that the resource's pixels were used rather than a standard Qt shape.
    EXPECT_EQ(widget->cursor().shape(), Qt::BitmapCursor);

    button.cursor = nullptr; // default processing: the arrow
    QApplication::sendEvent(widget, &move);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

// A palette change in the application must reach every window as OnSysColorChange, including child
// windows.
TEST(Desktop, ColourChangesReachEveryWindow) {
    struct Listener : CWnd {
        int changes = 0;
        void OnSysColorChange() override { ++changes; }
    } top, child;
    ASSERT_TRUE(top.CreateEx(0, kWindowClassPlain, u"", WS_POPUP, RECT{0, 0, 100, 60}, nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, kWindowClassPlain, u"", WS_CHILD, RECT{0, 0, 10, 10}, &top, 1));
    QPalette original = QApplication::palette();
    QPalette changed = original;
    changed.setColor(QPalette::Button, QColor(12, 34, 56));
    QApplication::setPalette(changed);
    // Running the event loop after each change lets its notification be delivered before the next
    // change. Restoring the original palette is the second change, hence a count of 2 for each
    // window.
    QCoreApplication::processEvents();
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
    EXPECT_EQ(top.changes, 2);
    EXPECT_EQ(child.changes, 2);
}

#ifdef QUELLMARK_HAVE_QTTEST
// The button-down, ReleaseCapture, then WM_NCLBUTTONDOWN with HTCAPTION sequence starts a move
// that follows the pointer until the button is released.
TEST(Desktop, CaptionDragMovesTheWindowWithThePointerWhileTheButtonIsHeld) {
    CWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, kWindowClassPlain, u"", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 200}, nullptr, 0));
    QCoreApplication::processEvents();
    QWindow* window = wnd.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    QCursor::setPos(110, 110);
    // The press lands at (10, 10) in the window, which is the global (110, 110) set just before,
    // so the drag starts where the pointer is.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ReleaseCapture();
    wnd.SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    // The pointer moves by (+40, +20), so the window's top left should go from (100, 100) to (140,
    // 120).
    QCursor::setPos(150, 130);
    QTest::qWait(60);
    RECT rect;
    wnd.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 140);
    EXPECT_EQ(rect.top, 120);
    // Once the button is up, the pointer move to (200, 200) must leave the window where the drag
    // put it.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
    QTest::qWait(30);
    QCursor::setPos(200, 200);
    QTest::qWait(30);
    wnd.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 140); // released: it stays
}
#endif

// An owner with no active popup answers itself. A hidden popup stops counting even though it was
// the last one activated.
TEST(Desktop, LastActivePopupOfAnOwner) {
    CWnd owner;
    ASSERT_TRUE(
        owner.CreateEx(0, kWindowClassPlain, u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 60}, nullptr, 0));
    EXPECT_EQ(owner.GetLastActivePopup(), &owner);
    CWnd popup;
    ASSERT_TRUE(
        popup.CreateEx(0, kWindowClassPlain, u"", WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50}, &owner, 0));
    popup.SetActiveWindow();
    EXPECT_EQ(owner.GetLastActivePopup(), &popup);
    popup.ShowWindow(SW_HIDE);
    EXPECT_EQ(owner.GetLastActivePopup(), &owner);
}

TEST(Desktop, ShippedTemplatesBuildTheMainWindowAndARowPanel) {
    struct Main : CDialog {
        Main() : CDialog(102) {}
        CButton minimise;
        CButton close;
        CButton rescan;
        CWnd labels[5];
        CWnd scrollBar;
        CWnd title;
        void DoDataExchange(CDataExchange* pDX) override {
            DDX_Control(pDX, 1000, minimise);
            DDX_Control(pDX, 1001, close);
            DDX_Control(pDX, 1012, rescan);
            // The label ids run 1013 to 1017, one per array slot, and the scroll bar follows at
            // 1018.
            for (int i = 0; i < 5; ++i) {
                DDX_Control(pDX, 1013 + i, labels[i]);
            }
            DDX_Control(pDX, 1018, scrollBar);
            DDX_Control(pDX, 1025, title);
        }
        struct Row : CDialog {
            CWnd texts[4];
            CButton connect;
            void DoDataExchange(CDataExchange* pDX) override {
                for (int i = 0; i < 4; ++i) {
                    // The texts take ids 1019 to 1022 and the connect button 1023.
                    DDX_Control(pDX, 1019 + i, texts[i]);
                }
                DDX_Control(pDX, 1023, connect);
            }
        } row;
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            // The row panel is built inside the main dialog's initialisation. EndDialog here ends
            // the modal run before its loop starts, so the test does not wait for input.
            EXPECT_TRUE(row.Create(164, this));
            EndDialog(IDOK);
            return TRUE;
        }
    };
    bool checked = false;
    // The checks run after Main's initialisation, so the row panel already exists. The flag proves
    // they ran, since DoModal returning IDOK alone would not.
    struct Probe : Main {
        bool* checked;
        explicit Probe(bool* flag) : checked(flag) {}
        BOOL OnInitDialog() override {
            Main::OnInitDialog();
            RECT client;
            GetClientRect(&client);
            EXPECT_EQ(client, (RECT{0, 0, 665, 520}));
            // The visibility bit is masked because the dialog is not yet shown while it
            // initialises.
            EXPECT_EQ(GetStyle() & ~WS_VISIBLE, 0x80000048u);
            EXPECT_EQ(GetExStyle(), WS_EX_APPWINDOW);
            EXPECT_TRUE(minimise.m_hWnd && close.m_hWnd && rescan.m_hWnd && scrollBar.m_hWnd && title.m_hWnd);
            EXPECT_EQ(GetDlgItemHandle(1018), scrollBar.m_hWnd);
            EXPECT_NE(minimise.GetFont(), nullptr); // the dialog's font
            EXPECT_TRUE(row.GetStyle() & WS_CHILD);
            // A modeless child dialog stays hidden until ShowWindow is called for it.
            EXPECT_FALSE(row.IsWindowVisible());
            EXPECT_EQ(row.connect.GetDlgCtrlID(), 1023);
            EXPECT_TRUE(row.texts[3].m_hWnd);
            *checked = true;
            return TRUE;
        }
    } probe(&checked);
    EXPECT_EQ(probe.DoModal(), IDOK);
    EXPECT_TRUE(checked);
}

// Run must call InitInstance and ExitInstance in that order and return the code of the quit
// request.
TEST(Desktop, ApplicationRunCallsInitAndExitAndReturnsTheExitCode) {
    struct App : CWinAppEx {
        App() : CWinAppEx(TRUE, u"Quellmark test") {}
        std::vector<std::string> calls;
        BOOL InitInstance() override {
            calls.push_back("init");
            struct Quits : CDialog {
                Quits() : CDialog(9001) {}
                BOOL OnInitDialog() override {
                    CDialog::OnInitDialog();
                    // The modal loop ends with -1 and uses up this quit request. Run still returns
                    // 4 although InitInstance returns FALSE, so the quit code is kept after that
                    // loop.
                    PostQuitMessage(4);
                    return TRUE;
                }
            } dialog;
            // The pointer is cleared before the dialog, a local, goes out of scope, so the
            // application never holds it past the dialog's life.
            m_pMainWnd = &dialog;
            EXPECT_EQ(dialog.DoModal(), -1);
            m_pMainWnd = nullptr;
            return FALSE;
        }
        int ExitInstance() override {
            calls.push_back("exit");
            return CWinAppEx::ExitInstance();
        }
    } app;
    // The name is a writable array because argv holds char pointers. The list ends with null,
    // matching the count of 1.
    char name[] = "test";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(app.Run(1, argv), 4);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
}

} // namespace
