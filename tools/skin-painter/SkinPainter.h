#pragma once

// Draws the skin of the main window: every PNG of the image store, the program icon and the hand
// cursor, and a preview of the whole window put together as the program composes it. The pictures
// are drawn from code, so the look can be changed here and regenerated, never retouched by hand.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <utility>
#include <vector>

class QPainter;
class QRectF;

class SkinPainter {
public:
    // scale 2 draws every picture at twice its size, for dense screens; the drawing code keeps
    // the 1x coordinates either way.
    explicit SkinPainter(qreal scale = 1) : m_scale(scale) {}

    // Writes every picture into the resources folder (png/, icon/, cursor/) and the preview next
    // to it. Returns false when a file could not be written.
    bool WriteAll(const QString& resourcesDir, const QString& previewPath);

    // Every picture of the image store at this painter's scale, by resource id.
    std::vector<std::pair<QString, QImage>> SkinPictures() const;
    // The pictures of the image store at twice their size, as png/ID@2x.png.
    bool WriteDoubleSize(const QString& resourcesDir) const;

    QImage Body() const;
    QImage Banner() const;
    QImage RowNormal() const;
    QImage RowHover() const;

    enum class Face { Normal, Hover, Pressed, Disabled };
    QImage CloseFace(Face face) const;
    QImage MinimiseFace(Face face) const;
    QImage RescanFace(Face face) const;
    QImage ConnectFace(Face face) const;

    QImage Icon() const;
    // The program's icon for the desktop's icon theme, SIZE x SIZE pixels.
    QImage DesktopIcon(int size) const;
    QImage Cursor() const;
    QImage Preview() const;

    // Writes the icon theme's pictures under icons/hicolor/ of the resources folder: a PNG at
    // every size desktops look for, and a scalable SVG of the same drawing.
    bool WriteDesktopIcons(const QString& resourcesDir) const;

private:
    QImage Transparent(int width, int height) const;
    static QFont SansFont(qreal pixelSize, bool bold);
    static void DrawEmblem(QPainter& p, const QRectF& box, const QBrush& back, const QColor& ink);
    static QBrush AccentGradient(const QRectF& box);
    static void DrawCaption(QPainter& p, const QRectF& box, const QString& text, const QFont& font,
                            const QColor& colour);

    qreal m_scale = 1;
};
