#pragma once

// Keeps the memory Qt's text stack holds for glyphs bounded, whatever characters the texts bring.
//
// A font engine keeps what it learnt of every glyph it shaped or drew (metrics, rendered images per
// sub-pixel position, the fallback faces found for characters its own face lacks) for as long as
// it lives, and the engines of fonts in use live as long as the program. Texts in ever new
// characters (a device may name itself with any bytes) would grow that without end. Drawing code
// reports every text it measures or draws; once many distinct characters outside ASCII have come
// by since the last clean-up, Qt's font cache is emptied from the event loop (never inside a
// paint), fonts in use load fresh engines on next use, and the freed heap is handed back to the
// system. Texts in a few hundred characters of any script never get there; ASCII is not counted.
// Platform layer only.

#include <QStringView>
#include <cstddef>

namespace GlyphCacheBound {

// Distinct characters outside ASCII, since the last clean-up, that start the next one. Lower means
// less memory held between clean-ups but more of them, each of which loads the fonts in use
// afresh; below this the memory held hardly falls any more.
inline constexpr std::size_t kDistinctCharactersPerCleanUp = 640;

// Any thread; cheap for ASCII texts.
void NoteText(QStringView text);
// Empties the caches at once: from the thread that draws, never inside a paint.
void CleanUpNow();
// Clean-ups run so far (for tests and measurements).
std::size_t CleanUps();

} // namespace GlyphCacheBound
