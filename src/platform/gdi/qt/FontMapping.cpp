/*
 * Resolves a font handle to its Qt font, falling back to the stock system font's, then to the
 * application's default font.
 */
#include "platform/gdi/qt/FontMapping.h"

#include "platform/gdi/CFont.h"
#include "platform/gdi/GdiTypes.h"

#include <QApplication>

QFont FontForHandle(HFONT font) {
    CFont* object = CFont::FromHandle(font);
    if (!object) {
        object = CFont::FromStock(SYSTEM_FONT);
    }
    if (object && object->qfont()) {
        return *object->qfont();
    }
    return QApplication::font();
}
