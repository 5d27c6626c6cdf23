#include "platform/gui/Icon.h"

#include "platform/gdi/Image.h"
#include "platform/gui/qt/GuiHandles.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <map>
#include <memory>

namespace {

// Icons are shared, as the platform's resource icons are: one per id for the process. They are
// released when the application object goes, while the toolkit can still free their pixmaps.
std::map<UINT, std::unique_ptr<HICON__>>& SharedIcons() {
    static std::map<UINT, std::unique_ptr<HICON__>> icons;
    return icons;
}

void ReleaseSharedIcons() {
    SharedIcons().clear();
}

} // namespace

QIcon IconOf(HICON icon) {
    return icon ? icon->icon : QIcon();
}

HICON LoadIconResource(UINT id) {
    auto& shared = SharedIcons();
    auto it = shared.find(id);
    if (it != shared.end()) {
        return it->second.get();
    }
    QFile file(QStringLiteral(":/res/ICON/%1").arg(id));
    const QImage image = file.open(QIODevice::ReadOnly) ? ReadPng(file) : QImage();
    if (image.isNull()) {
        return nullptr;
    }
    if (shared.empty()) {
        qAddPostRoutine(ReleaseSharedIcons);
    }
    return shared.emplace(id, std::make_unique<HICON__>(HICON__{QIcon(QPixmap::fromImage(image))}))
        .first->second.get();
}
