/*
 * Lays out and draws text for DrawText. The constructor first removes access-key prefixes, then
 * either joins the text into one line or splits it into paragraphs at line breaks. Each paragraph
 * gets its own QTextLayout, and every line goes on a whole-pixel row whose pitch is the font's
 * ascent plus descent. Each line's cell and the overall width and height are recorded along the
 * way. Draw then fills the cells if it is asked to and draws every layout at the same offset, so
 * the size that is measured and the pixels that are drawn agree.
 */
#include "platform/gdi/qt/DrawTextLayout.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextCharFormat>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// Room enough for any unwrapped line.
constexpr double kUnboundedWidth = 1 << 24;

// Text with the prefix markers removed, plus the characters that should be underlined.
struct PrefixedText {
    QString text;
    std::vector<int> underlined; // positions in text
};

// "&x" underlines x and drops the ampersand, "&&" shows one ampersand.
PrefixedText StripPrefixes(const QString& text) {
    PrefixedText result;
    result.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            result.text.append(text.at(i));
            continue;
        }
        // A lone ampersand at the very end is dropped.
        if (i + 1 >= text.size()) {
            break;
        }
        ++i;
        if (text.at(i) != u'&') {
            // The position is an index into the stripped text: "&File" gives "File" with {0}, and
            // "A&&B" gives "A&B" with nothing underlined.
            result.underlined.push_back(static_cast<int>(result.text.size()));
        }
        result.text.append(text.at(i));
    }
    return result;
}

} // namespace

DrawTextLayout::DrawTextLayout(const QString& text, const QFont& font, const QPaintDevice* device,
                               UINT format, QSize room)
    : m_font(font), m_device(device) {
    const QFontMetrics metrics(m_font, device);
    m_ascent = metrics.ascent();
    // The pitch leaves out leading, so lines sit exactly one cell apart.
    m_lineHeight = metrics.ascent() + metrics.descent();

    // With DT_NOPREFIX, ampersands stay as ordinary text.
    PrefixedText prepared = (format & DT_NOPREFIX) ? PrefixedText{text, {}} : StripPrefixes(text);
    QString& body = prepared.text;
    if (format & DT_SINGLELINE) {
        // One line whatever the text holds: line breaks show as spaces.
        body.replace(u'\r', u' ').replace(u'\n', u' ');
        if ((format & DT_END_ELLIPSIS) && room.width() > 0) {
            // The access-key underlines would point into the wrong characters once the text is cut.
            const QString elided = metrics.elidedText(body, Qt::ElideRight, room.width());
            if (elided != body) {
                body = elided;
                prepared.underlined.clear();
            }
        }
        LayOut(body, prepared.underlined, format, room);
    } else {
        // A CR LF pair, a lone CR or a lone LF each end a line.
        qsizetype start = 0;
        // The loop runs up to i == size so that the last paragraph is laid out too: "a\r\nb" gives
        // "a" and "b", and "a\n" gives "a" and an empty paragraph.
        for (qsizetype i = 0; i <= body.size(); ++i) {
            const bool end = i == body.size();
            if (!end && body.at(i) != u'\r' && body.at(i) != u'\n') {
                continue;
            }
            std::vector<int> underlined;
            // Positions are rebased to the start of the paragraph; for example, position 5 in a
            // paragraph that starts at 3 becomes 2.
            for (int position : prepared.underlined) {
                if (position >= start && position < i) {
                    underlined.push_back(static_cast<int>(position - start));
                }
            }
            LayOut(body.mid(start, i - start), underlined, format, room);
            // A CR LF pair is skipped as a single break.
            if (!end && body.at(i) == u'\r' && i + 1 < body.size() && body.at(i + 1) == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    m_size.setHeight(m_lineCount * m_lineHeight);
    // Only single-line text is aligned vertically: a room 20 high with a 13-pixel line gives a top
    // of 3, and the top goes negative when the room is shorter than the line.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) {
        m_top = (room.height() - m_lineHeight) / 2;
    } else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) {
        m_top = room.height() - m_lineHeight;
    }
}

void DrawTextLayout::LayOut(const QString& paragraph, const std::vector<int>& underlined, UINT format,
                            QSize room) {
    Paragraph result;
    result.layout = std::make_unique<QTextLayout>(paragraph, m_font, m_device);
    // Text wraps only when DT_WORDBREAK is set and DT_SINGLELINE is not.
    const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    if (format & DT_EXPANDTABS) {
        // Tab stops every eight average characters.
        option.setTabStopDistance(8.0 * QFontMetrics(m_font, m_device).averageCharWidth());
    }
    result.layout->setTextOption(option);
    if (!underlined.empty()) {
        QList<QTextLayout::FormatRange> ranges;
        for (int position : underlined) {
            QTextLayout::FormatRange range;
            range.start = position;
            range.length = 1;
            range.format.setFontUnderline(true);
            ranges.append(range);
        }
        result.layout->setFormats(ranges);
    }

    result.layout->beginLayout();
    for (QTextLine line = result.layout->createLine(); line.isValid(); line = result.layout->createLine()) {
        // The wrap width is at least 1, so a zero-width room still breaks its lines; unwrapped
        // lines get the unbounded width, so Qt never breaks them.
        line.setLineWidth(wraps ? std::max(1, room.width()) : kUnboundedWidth);
        const int width = static_cast<int>(std::lround(line.naturalTextWidth()));
        int x = 0;
        if (format & DT_CENTER) {
            x = (room.width() - width) / 2;
        } else if (format & DT_RIGHT) {
            x = room.width() - width;
        }
        const int y = m_lineCount * m_lineHeight;
        // Whole-pixel baselines: the line's own ascent is fractional.
        line.setPosition(QPointF(x, y + m_ascent - line.ascent()));
        // The cell covers only the line's own text width, and that area is what the background
        // fill paints.
        result.cells.emplace_back(x, y, width, m_lineHeight);
        m_size.setWidth(std::max(m_size.width(), width));
        ++m_lineCount;
    }
    result.layout->endLayout();
    if (result.cells.empty()) {
        // An empty paragraph still takes its line.
        result.cells.emplace_back(0, m_lineCount * m_lineHeight, 0, m_lineHeight);
        ++m_lineCount;
    }
    m_paragraphs.push_back(std::move(result));
}

void DrawTextLayout::Draw(QPainter& painter, QPoint rectOrigin, const QColor* background) const {
    // m_top shifts every line, not just the first.
    const QPoint origin = rectOrigin + QPoint(0, m_top);
    // Cells are filled before any text is drawn, so the text ends up on top.
    if (background != nullptr) {
        for (const Paragraph& paragraph : m_paragraphs) {
            for (const QRect& cell : paragraph.cells) {
                painter.fillRect(cell.translated(origin), *background);
            }
        }
    }
    for (const Paragraph& paragraph : m_paragraphs) {
        paragraph.layout->draw(&painter, origin);
    }
}
