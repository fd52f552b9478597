#pragma once

#include "TRVRange.h"

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// Lays out one line of text and hands it out as glyph outlines instead of painting it, so that
// captions can be drawn as filled shapes and exported files need no fonts. Text is laid out at
// 72 dpi: a 10 pt font is 10 units tall, fractions of a point included. Outlines come from Qt's own font engine and are
// mirrored into y-up coordinates (a glyph above the baseline has larger y than its origin);
// with shouldFlip on they are mirrored back about each glyph's origin, for y-down drawing.
//
// Every object lays out on its own (QTextLayout and QRawFont per object), so objects on
// different threads share nothing; one object belongs to one thread at a time.
class TRVBezierLayoutManager
{
public:
    TRVBezierLayoutManager();
    ~TRVBezierLayoutManager();

    // A run of characters laid out in a font of its own.
    struct FontRun {
        TRVRange characters;
        QFont font;
    };

    // The text laid out, in one font (the text storage the layout manager is attached to). The
    // line never wraps.
    void setText(const QString& text, const QFont& font);
    // The same with runs of characters in fonts of their own, the font given for the rest; the
    // line's ascent is that of its tallest font.
    void setText(const QString& text, const QFont& font, const QList<FontRun>& fontRuns);
    QString text() const { return m_text; }
    QFont font() const { return m_font; }

    // One path per glyph, in glyph order, each at the glyph's place in the line (origin at the
    // line's top left, y down to the baseline); a glyph without outline (a space) gives a path
    // that only moves to its origin. usedSize, when given, receives the size of the line's
    // used rectangle. Empty text gives no paths and a used size of (0, 0).
    QList<QPainterPath> glyphPathsForContainer(QSizeF* usedSize = nullptr) const;
    // The used size glyphPathsForContainer reports, without making the outlines.
    QSizeF usedSize() const { return m_glyphs.empty() ? QSizeF(0, 0) : m_usedSize; }
    // The used size setText would give the text, without placing its glyphs: for text that is
    // measured here and drawn as text.
    static QSizeF usedSizeForText(const QString& text, const QFont& font);
    qsizetype numberOfGlyphs() const { return qsizetype(m_glyphs.size()); }
    // The glyphs that show the characters of the range, as indexes into glyphPathsForContainer.
    TRVRange glyphRangeForCharacterRange(TRVRange characterRange) const;
    // The line's rectangle: (0, 0, width of the text, ascent + descent + leading).
    QRectF lineFragmentRect() const { return m_lineFragmentRect; }

    // Draws nothing: appends the outlines of a glyph range, placed at the origin like the laid-out
    // line, to textPath().
    void drawGlyphsForGlyphRange(TRVRange glyphRange, QPointF origin);
    // Appends the glyphs' outlines to textPath(), the first at the first position and each next
    // one after the advance of the one before; the other positions are not used.
    void showCGGlyphs(const QList<quint32>& glyphs, const QList<QPointF>& positions, const QRawFont& font);
    // Everything drawn so far; never cleared.
    QPainterPath textPath() const { return m_path; }

    bool shouldFlip() const { return m_shouldFlip; }
    void setShouldFlip(bool shouldFlip) { m_shouldFlip = shouldFlip; }

private:
    struct Glyph {
        QRawFont font;
        quint32 index = 0;
        QPointF position;         // the origin on the baseline, in line coordinates
        QPointF layoutPosition;   // the same at the size the line was shaped at
    };
    QPainterPath glyphPath(const Glyph& glyph) const;

    QString m_text;
    QFont m_font;
    std::vector<Glyph> m_glyphs;
    std::vector<TRVRange> m_glyphsOfCharacter;   // one per character
    QRectF m_lineFragmentRect;
    QSizeF m_usedSize;
    QPainterPath m_path;
    bool m_shouldFlip = true;
};
