#include "platform/shell/Shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace {

constexpr std::intptr_t kStarted = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;

QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::intptr_t ShellExecuteW(HWND /*owner*/, std::u16string_view /*verb*/, std::u16string_view file,
                            std::u16string_view /*parameters*/, std::u16string_view /*directory*/,
                            int /*showCommand*/) {
    if (file.empty()) {
        return kFileNotFound;
    }
    // startDetached runs the program directly with an argument vector: no shell ever parses the
    // address, so quotes, semicolons or "$(...)" in a device's text stay plain characters.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), QStringList{ToQString(file)})) {
        return kNoAssociation;
    }
    return kStarted;
}

void OpenAddress(std::u16string_view address, std::function<void()> onFailure) {
    if (address.empty()) {
        if (onFailure) {
            onFailure();
        }
        return;
    }
    // Not detached, to hear the handler's exit status; without pipes, so that a full pipe cannot
    // stall the browser it may have started. The application owns a handler still running when the
    // program ends: its signals are cut first (no failure is reported into windows that are gone),
    // then it is deleted, which ends only the handler itself; a browser it started lives on.
    auto* process = new QProcess(QCoreApplication::instance());
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QObject::destroyed, process,
                         [process] { QObject::disconnect(process, nullptr, nullptr, nullptr); });
    }
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(QStringList{ToQString(address)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto failed = std::make_shared<std::function<void()>>(std::move(onFailure));
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) {
                             return;
                         }
                         process->deleteLater();
                         if (*failed) {
                             (*failed)();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((exitCode != 0 || status != QProcess::NormalExit) && *failed) {
                             (*failed)();
                         }
                     });
    process->start();
}
