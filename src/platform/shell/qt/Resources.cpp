// Resources on Qt: compiled in with Qt's resource system; resource (id, type) is ":/res/TYPE/ID" and
// the string table one UTF-8 text file at ":/res/STRINGTABLE".
#include "platform/shell/Resources.h"

#include <QFile>
#include <QString>
#include <unordered_map>

namespace {

QString ResourcePath(int id, std::u16string_view type) {
    return QStringLiteral(":/res/") + QString::fromUtf16(type.data(), static_cast<qsizetype>(type.size())) +
           QLatin1Char('/') + QString::number(id);
}

using StringTable = std::unordered_map<UINT, std::u16string>;

StringTable ReadStringTable() {
    QFile file(QStringLiteral(":/res/STRINGTABLE"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return ParseStringTable(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The table is compiled in and never changes while the program runs, so it is parsed once.
const StringTable& Strings() {
    static const StringTable table = ReadStringTable();
    return table;
}

std::optional<std::vector<std::uint8_t>> ReadResourceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

std::optional<std::vector<std::uint8_t>> LoadResourceData(int id, std::u16string_view type) {
    return ReadResourceFile(ResourcePath(id, type));
}

std::optional<std::vector<std::uint8_t>> LoadDoubleSizeResourceData(int id, std::u16string_view type) {
    return ReadResourceFile(ResourcePath(id, type) + QStringLiteral("@2x"));
}

std::u16string LoadStringResource(UINT id) {
    const StringTable& table = Strings();
    const auto it = table.find(id);
    return it == table.end() ? std::u16string() : it->second;
}
