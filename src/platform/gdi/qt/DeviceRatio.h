#pragma once

// Screens of any density. Everything the windows see is in logical pixels (the skin's numbers);
// the pixels behind a surface are logical pixels times the device pixel ratio of the screen the
// surface is shown on, so text, lines and pictures are drawn at the screen's own resolution.
// At a ratio of 1 a surface is exactly what it always was. Internal to src/platform/gui.

#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

// The ratio of the screen a widget is on (of the primary screen for a widget not yet shown).
qreal DeviceRatioOf(const QWidget* widget);
// The ratio of the primary screen: off-screen pictures made for no window in particular.
qreal DisplayDeviceRatio();

// A transparent premultiplied-ARGB surface of a logical size at a ratio: its pixel size is the
// logical size times the ratio, rounded up, so a fractional ratio never cuts off the last row.
QImage MakeSurface(QSize logicalSize, qreal ratio);
// The logical size of a surface made by MakeSurface.
QSize LogicalSize(const QImage& surface);
// The pixels of a surface that a logical rectangle covers.
QRectF PixelRect(const QRect& logical, qreal ratio);
