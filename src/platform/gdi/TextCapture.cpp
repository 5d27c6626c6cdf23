/*
 * Captures form a stack threaded through m_outer. Each constructor makes itself current, and each
 * destructor restores the one it replaced, so captures must end in reverse order. Record appends
 * only to the innermost.
 */
#include "platform/gdi/TextCapture.h"

namespace {

TextCapture*& Current() {
    static TextCapture* current = nullptr;
    return current;
}

} // namespace

TextCapture::TextCapture() : m_outer(Current()) {
    Current() = this;
}

TextCapture::~TextCapture() {
    Current() = m_outer;
}

bool TextCapture::IsActive() {
    return Current() != nullptr;
}

void TextCapture::Record(std::u16string_view text, bool prefixed, bool bold) {
    TextCapture* capture = Current();
    if (capture == nullptr || text.empty()) {
        return;
    }
    CapturedText run;
    if (prefixed) {
        run.text.assign(text);
    } else {
        // Literal text doubles each '&' so it reads as a plain '&' in the menu convention.
        for (const char16_t c : text) {
            run.text.push_back(c);
            if (c == u'&') {
                run.text.push_back(u'&');
            }
        }
    }
    run.bold = bold;
    auto& runs = capture->m_runs;
    // Only an immediate repeat is dropped; the same run after another one is kept.
    if (!runs.empty() && runs.back().text == run.text && runs.back().bold == run.bold) {
        return;
    }
    runs.push_back(std::move(run));
}
