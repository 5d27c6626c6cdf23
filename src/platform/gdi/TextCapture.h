#pragma once

// The words a stretch of drawing puts down. Owner-drawn items carry no text the platform can read:
// their owner draws it. Where the desktop shows a menu itself, the platform needs those words, so
// it has the owner draw the item once more while a TextCapture is alive, and every text operation
// of every drawing context is recorded as well as drawn. User-interface thread only; captures nest
// (the innermost one records).

#include <string>
#include <string_view>
#include <vector>

struct CapturedText {
    // In the menu convention: '&' marks the next character as the mnemonic, "&&" is a plain '&'.
    std::u16string text;
    bool bold = false;
};

class TextCapture {
public:
    TextCapture();
    ~TextCapture();
    TextCapture(const TextCapture&) = delete;
    TextCapture& operator=(const TextCapture&) = delete;

    // The runs drawn so far, in drawing order; a run drawn again right after itself (an embossed
    // look draws the same words twice) is kept once.
    const std::vector<CapturedText>& Runs() const { return m_runs; }

    // For the drawing contexts: text drawn, bold or not; prefixed when '&' marks mnemonics in it
    // (DrawText without DT_NOPREFIX), else it is taken literally.
    static void Record(std::u16string_view text, bool prefixed, bool bold);
    // Whether any capture is alive (what a run needs may cost something to find out).
    static bool IsActive();

private:
    std::vector<CapturedText> m_runs;
    TextCapture* m_outer = nullptr;
};
