#pragma once

// The Qt widget behind a window. Its paint event only puts the window's surface on screen; its
// input events become window messages (client coordinates, MK_* key flags), routed to the
// window that holds the mouse capture when there is one. Internal to src/platform/gui.

#include "platform/base/WinTypes.h"

#include <QWidget>

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hWnd, QWidget* parent, Qt::WindowFlags flags);

    HWND Handle() const { return m_hWnd; }
    // Events being handled now: the widget is deleted later rather than under its own feet.
    bool Busy() const { return m_eventDepth > 0; }
    static WindowWidget* OwnerOf(QWidget* widget);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SendMouse(UINT message, QMouseEvent* event);
    void NotePointerOver();
    void SendKey(UINT message, QKeyEvent* event);

    HWND m_hWnd;
    int m_eventDepth = 0;
    bool m_shownBefore = false; // a top-level window that shows again comes back
};

// Wheel events that reach `inner` (a Qt widget a window class builds inside its window) become
// the window's WM_MOUSEWHEEL instead of moving the inner widget by itself.
void RouteWheelToWindow(QWidget* inner, HWND window);

// The MK_* flags of a Qt pointer event.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
// The virtual key of a Qt key (0 when it has none).
UINT VirtualKeyFromQt(int key);
