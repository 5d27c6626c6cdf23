#include "platform/shell/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

namespace {

constexpr UINT kIconMask = 0x00F0;

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The icons the program's boxes use; any other type shows none.
QMessageBox::Icon IconFor(UINT type) {
    switch (type & kIconMask) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    default:
        return QMessageBox::NoIcon;
    }
}

void LogBox(std::u16string_view text, std::u16string_view caption, UINT type) {
    const QByteArray line =
        (ToQString(caption) + QLatin1Char('|') + ToQString(text) + QLatin1Char('|') + QString::number(type))
            .toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

int MessageBoxW(CWnd* /*owner*/, std::u16string_view text, std::u16string_view caption, UINT type) {
    // Without a widget application there is no screen to show a box on (a fatal error may come
    // before the application object exists); the log line is then the only trace it can leave.
    if (qEnvironmentVariableIsSet("QUELLMARK_MESSAGE_BOX_LOG") ||
        qobject_cast<QApplication*>(qApp) == nullptr) {
        LogBox(text, caption, type);
        return IDOK;
    }
    // The box is application-modal with no parent widget: the owner only decides where a box
    // appears on the reference platform, and a box centred on the screen is just as clear.
    QMessageBox box(IconFor(type), ToQString(caption), ToQString(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return IDOK;
}

int AfxMessageBox(std::u16string_view text, UINT type) {
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty()) {
        name = QStringLiteral("Quellmark");
    }
    const std::u16string caption(reinterpret_cast<const char16_t*>(name.utf16()),
                                 static_cast<std::size_t>(name.size()));
    return MessageBoxW(nullptr, text, caption, type);
}
