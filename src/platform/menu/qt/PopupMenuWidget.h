#pragma once

// The window that shows a tracked popup menu. Its items are owner-drawn: it asks the owner window
// to measure and draw them (other items take no room, and a popup item is not opened), and runs
// the tracking loop until an item is chosen or the popup is dismissed. Internal to the platform
// layer; CMenu::TrackPopupMenu is its public face.

#include "platform/base/WinTypes.h"
#include "platform/menu/qt/TrackedMenuCapture.h"

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class CWnd;
class QEventLoop;

class PopupMenuWidget : public QWidget {
public:
    // See CMenu::TrackPopupMenu.
    static BOOL Track(HMENU menu, UINT flags, POINT at, CWnd* owner);

    // Tests: runs step from inside the tracking loop once the next popup is on screen; the open
    // popup, its hot item (-1 when none) and its item rectangles.
    static void OnNextShowForTesting(std::function<void()> step);
    static PopupMenuWidget* Current();
    int HotItem() const { return m_hot; }
    RECT ItemRect(int item) const;
    HMENU Menu() const { return m_menu; }
    const QImage& Picture() const { return m_surface; }

    // What assistive technology reads: the items (by their index in the menu) and the words of
    // each one the popup shows (none for the others), read when the popup opened; choosing one as
    // a click on it would.
    int ItemCount() const { return static_cast<int>(m_itemRects.size()); }
    const TrackedMenuItem* ItemWords(int item) const;
    void ChooseItem(int item) { Choose(item); }
    std::vector<unsigned>& AccessibleItemIds() { return m_accessibleItemIds; }

    ~PopupMenuWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Tracking;

    PopupMenuWidget(HMENU menu, Tracking* tracking);

    // The items as shown, each owner-drawn one drawn once more to read its words.
    std::vector<TrackedMenuItem> Describe() const;
    void ReadWords();
    void Measure();
    void Render();
    void DrawItem(int item);
    void PlaceAt(QPoint at, UINT flags);

    bool IsOver(QPoint global) const;
    int ItemAt(QPoint local) const;
    bool IsSelectable(int item) const;
    void SetHot(int item);
    void MoveHot(int step);
    void Choose(int item);
    void Finish(UINT command);

    HMENU m_menu = nullptr;
    Tracking* m_tracking = nullptr;
    std::vector<RECT> m_itemRects;
    QImage m_surface;
    int m_hot = -1;
    std::vector<std::optional<TrackedMenuItem>> m_words;
    std::vector<unsigned> m_accessibleItemIds;
};
