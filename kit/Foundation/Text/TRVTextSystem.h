#pragma once

#include "AttributedString/AttributedString.h"
#include "BezierPath/BezierPath.h"

#include <QFont>
#include <QMetaType>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

// Attribute names of styled text beyond the basic ones, with the value types stored under them.
inline const QString NSParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle");              // TRVParagraphStyle
inline const QString NSKernAttributeName = QStringLiteral("NSKern");                                   // double, points
inline const QString NSStrikethroughStyleAttributeName = QStringLiteral("NSStrikethrough");           // int
inline const QString NSUnderlineColorAttributeName = QStringLiteral("NSUnderlineColor");              // QColor
inline const QString NSStrikethroughColorAttributeName = QStringLiteral("NSStrikethroughColor");      // QColor
inline const QString NSBackgroundColorAttributeName = QStringLiteral("NSBackgroundColor");            // QColor
inline const QString NSShadowAttributeName = QStringLiteral("NSShadow");                              // Shadow
inline const QString NSSuperscriptAttributeName = QStringLiteral("NSSuperScript");                    // int

// The parts of a paragraph style the text system reads.
struct TRVParagraphStyle {
    enum Alignment { LeftTextAlignment = 0, RightTextAlignment = 1, CenterTextAlignment = 2,
                     JustifiedTextAlignment = 3, NaturalTextAlignment = 4 };
    enum LineBreakMode { LineBreakByWordWrapping = 0, LineBreakByCharWrapping = 1, LineBreakByClipping = 2 };

    int alignment = NaturalTextAlignment;
    int lineBreakMode = LineBreakByWordWrapping;
    friend bool operator==(const TRVParagraphStyle&, const TRVParagraphStyle&) = default;
};
Q_DECLARE_METATYPE(TRVParagraphStyle)

// The area text is laid out in; lines wrap at its width.
struct TRVTextContainer {
    QSizeF containerSize;
    double lineFragmentPadding = 0;
};

// A text storage: styled text that layout managers attach to.
class TRVTextStorage : public AttributedString
{
public:
    using AttributedString::AttributedString;
    TRVTextStorage(const AttributedString& string) : AttributedString(string) {}
};

// Lays out a text storage in its text containers, one glyph per UTF-16 unit, over QTextLayout and
// QRawFont; every layout manager lays out on its own. Coordinates are points at 72 dpi, y down from
// the container's top; a glyph's location is its pen position on the baseline, relative to its line
// fragment. Fonts are the NSFont attribute (QFont or PlatformFont), Helvetica 12 when absent; the
// kern attribute adds absolute spacing after each character. Layout follows the text storage's
// edits on the next question.
class TRVLayoutManager
{
public:
    TRVLayoutManager();
    ~TRVLayoutManager();
    TRVLayoutManager(const TRVLayoutManager&) = delete;
    TRVLayoutManager& operator=(const TRVLayoutManager&) = delete;

    void setTextStorage(std::shared_ptr<TRVTextStorage> textStorage);
    TRVTextStorage* textStorage() const { return m_textStorage.get(); }
    std::shared_ptr<TRVTextStorage> sharedTextStorage() const { return m_textStorage; }

    void addTextContainer(std::shared_ptr<TRVTextContainer> container);
    std::shared_ptr<TRVTextContainer> lastTextContainer() const;
    void setUsesScreenFonts(bool usesScreenFonts) { m_usesScreenFonts = usesScreenFonts; }
    bool usesScreenFonts() const { return m_usesScreenFonts; }

    qsizetype numberOfGlyphs() const;
    TextRange glyphRangeForBoundingRect(const QRectF& rect) const;
    qsizetype glyphIndexForCharacterAtIndex(qsizetype characterIndex) const;
    qsizetype characterIndexForGlyphAtIndex(qsizetype glyphIndex) const;
    QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex) const;
    QRectF lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex) const;
    QPointF locationForGlyphAtIndex(qsizetype glyphIndex) const;
    // The glyphs' advance by their line's full height, in container coordinates (not the ink bounds).
    QRectF boundingRectForGlyphRange(TextRange glyphRange) const;
    // The typesetter's baseline offset: from the bottom of the glyph's line fragment up to the baseline.
    double baselineOffsetForGlyphAtIndex(qsizetype glyphIndex) const;
    // The glyph's code and its font at the exact size (invalid for a glyph that shows nothing).
    quint32 glyphAtIndex(qsizetype glyphIndex) const;
    QRawFont rawFontForGlyphAtIndex(qsizetype glyphIndex) const;
    // The glyph's outline in its font, y up from its origin on the baseline.
    BezierPath outlineForGlyphAtIndex(qsizetype glyphIndex) const;

    // Paints the background colours and the glyphs (filled in their foreground colour, black by
    // default) of the range, the container's origin at the point.
    void drawBackgroundForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin) const;
    void drawGlyphsForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin) const;

    // The font the text system uses for an attribute value (QFont or PlatformFont), the default when none.
    static QFont fontFromAttribute(const QVariant& value);

private:
    struct Glyph {
        qsizetype line = 0;
        double x = 0;           // pen position within the line
        double advance = 0;
        quint32 code = 0;
        QRawFont font;
        bool hasGlyph = false;
    };
    struct Line {
        QRectF fragment;
        QRectF used;
        double ascent = 0;
        double descent = 0;
    };
    void ensureLayout() const;
    const Glyph* glyph(qsizetype glyphIndex) const;

    std::shared_ptr<TRVTextStorage> m_textStorage;
    std::vector<std::shared_ptr<TRVTextContainer>> m_containers;
    bool m_usesScreenFonts = true;
    mutable AttributedString m_laidOut;
    mutable QSizeF m_laidOutSize;
    mutable bool m_valid = false;
    mutable std::vector<Glyph> m_glyphs;
    mutable std::vector<Line> m_lines;
};

// Styled text measured as the text system draws it on one line: its used size.
QSizeF sizeOfAttributedString(const AttributedString& string);

// The font's metrics in points: x-height, underline position (below the baseline, negative) and thickness.
double xHeightOfFont(const QFont& font);
double underlinePositionOfFont(const QFont& font);
double underlineThicknessOfFont(const QFont& font);

// A Qt outline as a platform path.
BezierPath bezierPathFromPainterPath(const QPainterPath& path);
