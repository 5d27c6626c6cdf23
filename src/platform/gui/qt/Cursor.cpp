/*
 * Maps handle-style cursor calls onto Qt cursors. Resource and standard cursors are created once
 * per id and kept in a process-wide map keyed by kind and id, so later loads return the same
 * handle and DestroyCursor leaves them alone, while other handles are deleted by it. SetCursor
 * records the current handle and applies its QCursor to the widget set by SetCursorTarget, if that
 * widget still exists. A post routine registered on the first share empties the map and clears the
 * current cursor.
 */
#include "platform/gui/Cursor.h"

#include "platform/gdi/Image.h"
#include "platform/gui/qt/GuiHandles.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <utility>

namespace {

// QPointer becomes null when the widget is destroyed, so SetCursor then skips the target instead
// of touching a dead widget.
QPointer<QWidget> g_cursorTarget;
// May point into the shared map, which is why ReleaseSharedCursors and DestroyCursor reset it
// before the cursor it names is freed.
HCURSOR g_current = nullptr;

// Cursors from resources and the standard shapes are shared, as the platform's are: one per id
// for the process, never destroyed by DestroyCursor. They are released when the application
// object goes, while the toolkit can still free their pixmaps.
enum class CursorKind { Resource, Standard };
using SharedCursors = std::map<std::pair<CursorKind, UINT>, std::unique_ptr<HCURSOR__>>;

SharedCursors& Shared() {
    static SharedCursors cursors;
    return cursors;
}

void ReleaseSharedCursors() {
    g_current = nullptr;
    Shared().clear();
}

HCURSOR Share(CursorKind kind, UINT id, QCursor cursor) {
    SharedCursors& shared = Shared();
    // The release routine is registered only when the map is empty, so it is added once per
    // filling of the map.
    if (shared.empty()) {
        qAddPostRoutine(ReleaseSharedCursors);
    }
    // With an existing key emplace keeps the old entry and drops the new cursor; callers look up
    // with FindShared first.
    return shared.emplace(std::make_pair(kind, id), std::make_unique<HCURSOR__>(HCURSOR__{std::move(cursor)}))
        .first->second.get();
}

HCURSOR FindShared(CursorKind kind, UINT id) {
    const auto it = Shared().find({kind, id});
    return it == Shared().end() ? nullptr : it->second.get();
}

// A linear scan by pointer, since the map is keyed by kind and id rather than by handle.
bool IsShared(HCURSOR cursor) {
    for (const auto& [key, shared] : Shared()) {
        if (shared.get() == cursor) {
            return true;
        }
    }
    return false;
}

// The companion file holds "x,y", so "3, 7" gives (3,7); a missing file or anything but two
// comma-separated parts gives (0,0).
QPoint ReadHotSpot(UINT id) {
    QFile file(QStringLiteral(":/res/CURSOR/%1.hotspot").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return QPoint(0, 0);
    }
    QList<QByteArray> parts = file.readAll().trimmed().split(',');
    if (parts.size() != 2) {
        return QPoint(0, 0);
    }
    return QPoint(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
}

} // namespace

void SetCursorTarget(QWidget* widget) {
    g_cursorTarget = widget;
}

HCURSOR LoadCursorResource(UINT id) {
    if (HCURSOR shared = FindShared(CursorKind::Resource, id)) {
        return shared;
    }
    QFile file(QStringLiteral(":/res/CURSOR/%1").arg(id));
    const QImage image = file.open(QIODevice::ReadOnly) ? ReadPng(file) : QImage();
    // Nothing is shared on failure, so a later call for the same id tries the file again.
    if (image.isNull()) {
        return nullptr;
    }
    QPoint hotSpot = ReadHotSpot(id);
    return Share(CursorKind::Resource, id, QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()));
}

HCURSOR LoadStandardCursor(UINT idc) {
    if (HCURSOR shared = FindShared(CursorKind::Standard, idc)) {
        return shared;
    }
    // Every id other than hand, I-beam and wait becomes an arrow, each still shared under its own
    // id.
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (idc) {
    case IDC_HAND:
        shape = Qt::PointingHandCursor;
        break;
    case IDC_IBEAM:
        shape = Qt::IBeamCursor;
        break;
    case IDC_WAIT:
        shape = Qt::WaitCursor;
        break;
    default:
        break;
    }
    return Share(CursorKind::Standard, idc, QCursor(shape));
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (!cursor) {
        return FALSE;
    }
    if (IsShared(cursor)) {
        return TRUE;
    }
    if (g_current == cursor) {
        g_current = nullptr;
    }
    delete cursor;
    return TRUE;
}

// A null cursor blanks the pointer over the target rather than restoring a default shape.
HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = g_current;
    g_current = cursor;
    if (g_cursorTarget) {
        if (cursor) {
            g_cursorTarget->setCursor(cursor->cursor);
        } else {
            g_cursorTarget->setCursor(Qt::BlankCursor);
        }
    }
    return previous;
}

HCURSOR GetCursor() {
    return g_current;
}

BOOL SetCursorPos(int x, int y) {
    QCursor::setPos(x, y);
    return TRUE;
}
