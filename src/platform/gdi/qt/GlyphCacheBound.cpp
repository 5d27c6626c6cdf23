#include "platform/gdi/qt/GlyphCacheBound.h"

#include <QCoreApplication>
#include <QFont>
#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <bitset>
#include <mutex>
#include <unordered_set>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

struct SeenCharacters {
    std::mutex mutex;
    std::bitset<0x10000> basic; // the basic multilingual plane
    std::unordered_set<char32_t> supplementary;
    std::size_t count = 0;
    bool cleanUpPending = false;
};

SeenCharacters& Seen() {
    static SeenCharacters seen;
    return seen;
}

std::atomic<std::size_t> cleanUps{0};

// Qt notes, once per font engine, that a fallback face has no OpenType tables for a script; the
// fresh engines after every clean-up would say it again and again. From the first clean-up on
// that note is dropped; every other message goes on to the handler that was there before (Qt's
// own when there was none).
QtMessageHandler previousHandler = nullptr;

void DropRepeatedFontNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.trimmed().startsWith(u"OpenType support missing for")) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

void CleanUp() {
    static std::once_flag filterInstalled;
    std::call_once(filterInstalled, [] { previousHandler = qInstallMessageHandler(DropRepeatedFontNotes); });
    {
        SeenCharacters& seen = Seen();
        std::lock_guard lock(seen.mutex);
        seen.basic.reset();
        seen.supplementary.clear();
        seen.count = 0;
        seen.cleanUpPending = false;
    }
    // Deletes this thread's font cache with every engine only it holds; fonts in use notice the
    // new cache and load their engines again on next use.
    QFont::cleanup();
    ++cleanUps;
#if defined(__GLIBC__)
    // Glyph data is many small blocks spread over the heap; without this the pages they freed
    // would stay with the process.
    malloc_trim(0);
#endif
}

// What the event loop runs once the count was reached, unless a clean-up came first.
void PendingCleanUp() {
    {
        SeenCharacters& seen = Seen();
        std::lock_guard lock(seen.mutex);
        if (!seen.cleanUpPending) {
            return;
        }
    }
    CleanUp();
}

} // namespace

namespace GlyphCacheBound {

void NoteText(QStringView text) {
    const auto firstOutsideAscii =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x80; });
    if (firstOutsideAscii == text.end()) {
        return;
    }
    QObject* app = QCoreApplication::instance();
    if (app == nullptr) {
        return; // no event loop to clean up from, and no font drawn without one
    }
    SeenCharacters& seen = Seen();
    std::lock_guard lock(seen.mutex);
    if (seen.cleanUpPending) {
        return;
    }
    const QStringView rest = text.sliced(firstOutsideAscii - text.begin());
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c.unicode() < 0x80) {
            continue;
        }
        bool fresh = false;
        if (c.isHighSurrogate() && i + 1 < rest.size() && rest[i + 1].isLowSurrogate()) {
            fresh = seen.supplementary.insert(QChar::surrogateToUcs4(c, rest[i + 1])).second;
            ++i;
        } else if (!seen.basic.test(c.unicode())) {
            seen.basic.set(c.unicode());
            fresh = true;
        }
        if (fresh && ++seen.count >= kDistinctCharactersPerCleanUp) {
            seen.cleanUpPending = true;
            QMetaObject::invokeMethod(app, &PendingCleanUp, Qt::QueuedConnection);
            return;
        }
    }
}

void CleanUpNow() {
    CleanUp();
}

std::size_t CleanUps() {
    return cleanUps.load();
}

} // namespace GlyphCacheBound
