#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Text measuring for the barcode geometry, without a window or a screen. Every figure is taken at
// 72 dpi from the font's own (unhinted) metrics: a 10 pt font is 10 units tall whatever the
// screen's resolution or QT_FONT_DPI, and fractional point sizes are kept exactly.
//
// Each call lays its text out on its own, or answers the figure an earlier call measured for the
// same text and font (kept in a table behind a lock), so the measuring is safe from any thread
// (batch creation recalculates barcodes on a worker thread while the main thread edits others). A
// font given in pixels counts one pixel as one point.
class TRVLayoutManager
{
public:
    TRVLayoutManager() = delete;

    // One line of the font: ascender + descender + line gap.
    static double lineHeightForFont(const QFont& font);
    // The rectangle one line of text uses: its advance width and one line height. Text never
    // wraps, however long. Empty text uses (0, 0).
    static QSizeF usedSizeForString(const QString& string, const QFont& font);
    // From the top of a line to its baseline: the ascender.
    static double baselineOffsetForFont(const QFont& font);

    // The ascender above the baseline (positive) and the descender below it (negative).
    static double ascenderForFont(const QFont& font);
    static double descenderForFont(const QFont& font);
    // The box every glyph of the font fits in (the font header's bounds), baseline at y = 0, y up.
    static QRectF boundingRectForFont(const QFont& font);
};
