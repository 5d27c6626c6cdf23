// Dialog templates on Qt: JSON files compiled in at ":/res/DIALOG/N".
#include "platform/gui/DialogTemplate.h"

#include <QByteArray>
#include <QFile>

// Returns nullopt when no resource exists for the id; otherwise the whole file goes to Parse, and
// bytes outlives that call.
std::optional<DialogTemplate> DialogTemplate::LoadUncached(UINT id) {
    QFile file(QStringLiteral(":/res/DIALOG/%1").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    return Parse(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                               static_cast<std::size_t>(bytes.size())));
}
