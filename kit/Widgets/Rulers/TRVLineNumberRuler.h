#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "RulerView/RulerView.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>

#include <optional>

class QAbstractItemView;
class QPlainTextEdit;
class QTableView;
class TRVLineNumberRulerMarker;

// A vertical ruler numbering the lines of a text client (QPlainTextEdit; lines end at LF, CR,
// CR LF, U+2028, U+2029 and U+0085) or the rows of a table client (QTableView), with at most one
// marker a line, drawn under the line's number in the alternate colour. Line numbers start at 1.
// The ruler widens by itself when the numbers need more room, on the next pass of the event loop.
// Keyed archives keep the font and the three colours ("font", "textColor", "alternateTextColor",
// "backgroundColor"), never the markers.
class TRVLineNumberRuler : public RulerView, public KeyedCoding
{
    Q_OBJECT

public:
    // A line of the visible range, in the ruler's coordinates.
    struct DrawnLine {
        quint64 lineNumber = 0;   // 1-based
        double y = 0;
        double height = 0;
        bool isMarked = false;
    };

    // The client is the scroll view's document view: a TRVScrollView's document view, or the
    // scroll area itself for a text or table view.
    explicit TRVLineNumberRuler(QWidget* scrollView, QWidget* parent = nullptr);
    ~TRVLineNumberRuler() override;

    void setClientView(QWidget* clientView) override;

    QString archiveClassName() const override { return QStringLiteral("TRVLineNumberRuler"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // A ruler on no scroll view with the archive's font and colours and no markers.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Registers the ruler and its line marker with the archives (once).
    static void registerClasses();

    QFont font() const;
    void setFont(const std::optional<QFont>& font) { m_font = font; }
    QColor textColor() const { return m_textColor.value_or(QColor(Qt::black)); }
    void setTextColor(const std::optional<QColor>& color) { m_textColor = color; }
    QColor alternateTextColor() const { return m_alternateTextColor.value_or(QColor(Qt::white)); }
    void setAlternateTextColor(const std::optional<QColor>& color) { m_alternateTextColor = color; }
    std::optional<QColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const std::optional<QColor>& color) { m_backgroundColor = color; }
    QWidget* tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(QWidget* headerView) { m_tableHeaderView = headerView; }

    // The character index at which each line of the text starts: one line for an empty text, and
    // one more for the empty line after a final line break.
    static QList<quint32> lineStartsOfString(const QString& text);
    // Character index of each line's start (text), or the row indices (table); computed on demand.
    const QList<quint32>& lineIndices();
    void invalidateLineIndices() { m_lineIndices.reset(); }
    void textDidChange();
    // The 1-based line at a height of the ruler, or none.
    std::optional<quint64> lineNumberForLocation(double location);
    // The marker of a 1-based line, or null.
    TRVLineNumberRulerMarker* markerAtLine(quint64 lineNumber) const;
    // The 0-based line holding the character index (binary search over the line starts).
    qsizetype lineNumberForCharacterIndex(quint32 index) const;
    // The width the widest number needs: at least 24 points.
    double requiredThickness() const;
    double widgetThickness() const override { return ruleThickness(); }
    // Rebuilds the line list and, when it needs more or less room by over a point, asks for the
    // new thickness on the next pass of the event loop.
    void calculateLines();
    // The lines that the visible part of the client shows.
    QList<DrawnLine> visibleLines();

    // Line markers go by their line (one a line); other markers to the ruler's own list. None of
    // these redisplays.
    void addMarker(const std::shared_ptr<RulerMarker>& marker) override;
    void removeMarker(const RulerMarker* marker) override;
    void setMarkers(const std::vector<std::shared_ptr<RulerMarker>>& markers) override;
    std::vector<std::shared_ptr<RulerMarker>> markers() const;
    void removeAllMarker();

protected:
    void drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect) override;
    void drawMarkersInRect(QPainter&, const QRectF&) override {}
    QPlainTextEdit* textClient() const;
    QTableView* tableClient() const;
    // Where the client's viewport starts, from the ruler's top.
    double viewportOffset() const;

private:
    void onTextChanged() { textDidChange(); }

    std::optional<QList<quint32>> m_lineIndices;
    QHash<quint64, std::shared_ptr<TRVLineNumberRulerMarker>> m_linesToMarkers;   // by line index (0-based)
    std::optional<QFont> m_font;
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_alternateTextColor;
    std::optional<QColor> m_backgroundColor;
    QPointer<QWidget> m_tableHeaderView;
    QMetaObject::Connection m_textConnection;
};
