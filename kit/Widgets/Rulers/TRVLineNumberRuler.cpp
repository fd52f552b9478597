/*
 * Draws line numbers and line markers beside a text editor or a table. The start of each line is
 * kept in m_lineIndices, a cache that lineIndices() fills when needed and a text change empties;
 * filling it also schedules a new ruler thickness when the digits need one. visibleLines finds
 * what is on screen from the client's geometry, and drawHashMarksAndLabelsInRect paints it. Drawn
 * numbers, marker numbers and hit-test results begin at 1, whereas the cache and the marker table
 * count from 0.
 */
#include "Rulers/TRVLineNumberRuler.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"
#include "Rulers/TRVLineNumberRulerMarker.h"
#include "ScrollView/TRVScrollView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

#include <cmath>

namespace {

// The mini control size's system font, measured at 72 dpi.
constexpr int defaultFontPixelSize = 9;
constexpr double minimumThickness = 24;
// A number 18 wide asks for a thickness of 30 and is drawn at 30 - 18 - 6 = 6, so the padding is
// split evenly between both sides.
constexpr double numberPadding = 12;
constexpr double numberRightInset = 6;

// QTextDocument::toRawText() marks the end of a block with U+2029 and a soft break with U+2028,
// not with a line feed, so both must count here.
bool isLineTerminator(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x0085);
}

// A TRVScrollView only wraps the view whose lines are numbered; other widgets, and null, are
// passed through as they are.
QWidget* documentViewOf(QWidget* scrollView)
{
    if (auto* trvScrollView = qobject_cast<TRVScrollView*>(scrollView))
        return trvScrollView->documentView();
    return scrollView;
}

} // namespace

// Lists the offset at which each line begins. For the characters a, CR, LF, b, LF the result is 0,
// 3, 5: CR LF is one break, and the final break opens an empty line at 5. Empty text gives just 0,
// as the loop body runs before its test.
QList<quint32> TRVLineNumberRuler::lineStartsOfString(const QString& text)
{
    QList<quint32> starts;
    const qsizetype length = text.size();
    qsizetype index = 0;
    do {
        starts.append(quint32(index));
        qsizetype end = index;
        while (end < length && !isLineTerminator(text.at(end)))
            ++end;
        if (end < length)
            end += text.at(end) == QLatin1Char('\r') && end + 1 < length && text.at(end + 1) == QLatin1Char('\n') ? 2 : 1;
        index = end;
    } while (index < length);
    // The empty line after a final line break is a line too.
    if (length > 0 && isLineTerminator(text.at(length - 1)))
        starts.append(quint32(length));
    return starts;
}

TRVLineNumberRuler::TRVLineNumberRuler(QWidget* scrollView, QWidget* parent)
    : RulerView(scrollView, Qt::Vertical, parent)
{
    setRuleThickness(ruleThickness());
    setClientView(documentViewOf(scrollView));
}

TRVLineNumberRuler::~TRVLineNumberRuler()
{
    disconnect(m_textConnection);
}

// Moves the ruler's connections from the old client to the new one. Setting the same client again
// adds no second one: the text connection is dropped and remade, and the scroll bar uses
// Qt::UniqueConnection.
void TRVLineNumberRuler::setClientView(QWidget* clientView)
{
    if (clientView != this->clientView()) {
        disconnect(m_textConnection);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(this->clientView()))
            area->verticalScrollBar()->disconnect(this);
    }
    RulerView::setClientView(clientView);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(clientView))
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
    if (QPlainTextEdit* text = textClient()) {
        disconnect(m_textConnection);
        m_textConnection = connect(text, &QPlainTextEdit::textChanged, this, &TRVLineNumberRuler::onTextChanged);
        invalidateLineIndices();
    }
}

// Archives only the font and the colours. An unset one is written as an empty value, so that the
// default in use is not stored as a choice.
void TRVLineNumberRuler::encodeWithCoder(KeyedArchiver& coder) const
{
    const auto color = [](const std::optional<QColor>& value) {
        return value ? QVariant::fromValue(PlatformColor::fromColor(*value)) : QVariant();
    };
    coder.encodeObjectForKey(m_font ? QVariant::fromValue(PlatformFont::fromFont(*m_font)) : QVariant(), QStringLiteral("font"));
    coder.encodeObjectForKey(color(m_textColor), QStringLiteral("textColor"));
    coder.encodeObjectForKey(color(m_alternateTextColor), QStringLiteral("alternateTextColor"));
    coder.encodeObjectForKey(color(m_backgroundColor), QStringLiteral("backgroundColor"));
}

KeyedObject TRVLineNumberRuler::initWithCoder(KeyedUnarchiver& coder)
{
    // Built without a scroll view; a client comes later through setClientView. A missing or null
    // font leaves m_font unset, and font() then supplies the default.
    auto ruler = std::make_shared<TRVLineNumberRuler>(nullptr);
    if (const std::optional<PlatformFont> font = coder.decodeFontForKey(QStringLiteral("font")); font && !font->isNull())
        ruler->m_font = font->font();
    const auto color = [&coder](const char* key) -> std::optional<QColor> {
        if (const std::optional<PlatformColor> value = coder.decodeColorForKey(QString::fromLatin1(key)))
            return value->color();
        return std::nullopt;
    };
    ruler->m_textColor = color("textColor");
    ruler->m_alternateTextColor = color("alternateTextColor");
    ruler->m_backgroundColor = color("backgroundColor");
    return ruler;
}

void TRVLineNumberRuler::registerClasses()
{
    static const bool registered = [] {
        ClassRegistry::shared().registerClass({QStringLiteral("TRVLineNumberRuler"), {},
                                               {QStringLiteral("TRVLineNumberRuler"), QStringLiteral("NSRulerView"), QStringLiteral("NSView"),
                                                QStringLiteral("NSResponder"), QStringLiteral("NSObject")},
                                               [] { return std::make_shared<TRVLineNumberRuler>(nullptr); }, &TRVLineNumberRuler::initWithCoder});
        ClassRegistry::shared().registerClass({QStringLiteral("TRVLineNumberRulerMarker"), {},
                                               {QStringLiteral("TRVLineNumberRulerMarker"), QStringLiteral("NSRulerMarker"), QStringLiteral("NSObject")},
                                               [] { return std::make_shared<TRVLineNumberRulerMarker>(nullptr, 0, QImage(), QPointF()); },
                                               &TRVLineNumberRulerMarker::initWithCoder});
        return true;
    }();
    Q_UNUSED(registered)
}

QPlainTextEdit* TRVLineNumberRuler::textClient() const
{
    return qobject_cast<QPlainTextEdit*>(clientView());
}

QTableView* TRVLineNumberRuler::tableClient() const
{
    return qobject_cast<QTableView*>(clientView());
}

QFont TRVLineNumberRuler::font() const
{
    if (m_font)
        return *m_font;
    QFont label = QWidget::font();
    label.setPixelSize(defaultFontPixelSize);
    return label;
}

const QList<quint32>& TRVLineNumberRuler::lineIndices()
{
    if (!m_lineIndices)
        calculateLines();
    // With neither a text nor a table client calculateLines leaves the cache unset; an empty list
    // gives the returned reference something to refer to.
    if (!m_lineIndices)
        m_lineIndices.emplace();
    return *m_lineIndices;
}

void TRVLineNumberRuler::textDidChange()
{
    invalidateLineIndices();
    update();
}

void TRVLineNumberRuler::calculateLines()
{
    // Raw text has one character for each document position, so the offsets can go straight into
    // QTextCursor::setPosition.
    if (QPlainTextEdit* text = textClient())
        m_lineIndices = lineStartsOfString(text->document()->toRawText());
    else if (QTableView* table = tableClient()) {
        QList<quint32> rows;
        const int count = table->model() ? table->model()->rowCount(table->rootIndex()) : 0;
        for (int row = 0; row < count; ++row)
            rows.append(quint32(row));
        m_lineIndices = rows;
    }
    // Measuring happens while drawing or laying out: the new thickness comes a pass later.
    const double required = requiredThickness();
    // Differences up to 1 are ignored. With this as context object, the pending call is dropped if
    // the ruler is destroyed first.
    if (std::abs(ruleThickness() - required) > 1.0)
        QTimer::singleShot(0, this, [this, required] { setRuleThickness(required); });
}

// Reserves room for the digits of the highest number, each as wide as an 8: 99 lines give
// int(1.99) + 1 = 2 digits, 100 give 3. It reads the cache directly, because calculateLines calls
// it and lineIndices() could call calculateLines again.
double TRVLineNumberRuler::requiredThickness() const
{
    const qsizetype count = m_lineIndices ? m_lineIndices->size() : 0;
    const int digits = count > 0 ? int(std::log10(double(count))) + 1 : 1;
    const double width = QFontMetricsF(font()).horizontalAdvance(QString(digits, QLatin1Char('8')));
    return std::ceil(float(std::max(numberPadding + width, minimumThickness)));
}

// Binary search for the last line start not above index, counted from 0. With starts 0, 3, 5 and
// index 4, low goes to 1, high to 2, and 1 is returned. It does not fill the cache and answers 0
// without one, so lineIndices() must come first.
qsizetype TRVLineNumberRuler::lineNumberForCharacterIndex(quint32 index) const
{
    if (!m_lineIndices)
        return 0;
    const QList<quint32>& lines = *m_lineIndices;
    qsizetype low = 0;
    qsizetype high = lines.size();
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        if (index < lines.at(middle)) {
            high = middle;
        } else {
            low = middle;
            if (index == lines.at(middle))
                break;
        }
    }
    return low;
}

// The distance from the ruler's top to the top of the client's viewport, taken through global
// coordinates because the two need not share a parent. Added to a viewport y it gives a ruler y;
// subtracted, the reverse.
double TRVLineNumberRuler::viewportOffset() const
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(clientView());
    if (!area)
        return 0;
    return area->viewport()->mapToGlobal(QPointF(0, 0)).y() - mapToGlobal(QPointF(0, 0)).y();
}

std::optional<quint64> TRVLineNumberRuler::lineNumberForLocation(double location)
{
    const QList<quint32> lines = lineIndices();
    const double y = location - viewportOffset();
    if (QPlainTextEdit* text = textClient()) {
        QTextCursor cursor(text->document());
        for (qsizetype line = 0; line < lines.size(); ++line) {
            cursor.setPosition(int(lines.at(line)));
            const QRect rect = text->cursorRect(cursor);
            // The top is included and the bottom is not, so a y on the border of two lines belongs
            // to the following line only.
            if (rect.top() <= y && y < rect.top() + rect.height())
                return quint64(line + 1);
        }
        return std::nullopt;
    }
    if (QTableView* table = tableClient()) {
        const int row = table->rowAt(int(std::floor(y)));
        return row < 0 ? std::nullopt : std::optional<quint64>(quint64(row) + 1);
    }
    return std::nullopt;
}

TRVLineNumberRulerMarker* TRVLineNumberRuler::markerAtLine(quint64 lineNumber) const
{
    if (lineNumber == 0)
        return nullptr;
    return m_linesToMarkers.value(lineNumber - 1).get();
}

QList<TRVLineNumberRuler::DrawnLine> TRVLineNumberRuler::visibleLines()
{
    QList<DrawnLine> drawn;
    const double offset = viewportOffset();
    if (QPlainTextEdit* text = textClient()) {
        const QList<quint32> lines = lineIndices();
        const QWidget* viewport = text->viewport();
        const int first = text->cursorForPosition(QPoint(0, 0)).position();
        // One past the last visible position: with that at 40, a line starting at 41 is still
        // taken, such as an empty last line.
        const int last = text->cursorForPosition(QPoint(viewport->width(), viewport->height())).position() + 1;
        QTextCursor cursor(text->document());
        // The lineIndices() call above has filled the cache this search reads. The line found
        // holds the first visible character and may begin above the viewport.
        for (qsizetype line = lineNumberForCharacterIndex(quint32(first)); line < lines.size(); ++line) {
            const quint32 start = lines.at(line);
            if (start > quint32(last))
                break;
            cursor.setPosition(int(start));
            const QRect rect = text->cursorRect(cursor);
            drawn.append({quint64(line + 1), rect.top() + offset, double(rect.height()), m_linesToMarkers.contains(quint64(line))});
        }
    } else if (QTableView* table = tableClient()) {
        const int rows = table->model() ? table->model()->rowCount(table->rootIndex()) : 0;
        const int first = table->rowAt(0);
        const int lastVisible = table->rowAt(table->viewport()->height() - 1);
        // rowAt gives -1 below the last row: three rows in a taller viewport make lastVisible -1
        // and last 2. In an empty table first is -1 too, and the loop does not run.
        const int last = lastVisible < 0 ? rows - 1 : lastVisible;
        for (int row = std::max(first, 0); first >= 0 && row <= last; ++row)
            drawn.append({quint64(row) + 1, table->rowViewportPosition(row) + offset, double(table->rowHeight(row)),
                          m_linesToMarkers.contains(quint64(row))});
    }
    return drawn;
}

void TRVLineNumberRuler::drawHashMarksAndLabelsInRect(QPainter& painter, const QRectF& rect)
{
    painter.save();
    // The rightmost point column and the first point row stay unpainted.
    painter.setClipRect(QRectF(rect.x(), rect.y() + 1, rect.width() - 1, rect.height() - 1));
    if (m_backgroundColor)
        painter.fillRect(rect, *m_backgroundColor);
    const double width = rect.width();
    const QFont numberFont = font();
    const QFontMetricsF metrics(numberFont);
    painter.setFont(numberFont);
    for (const DrawnLine& line : visibleLines()) {
        if (const TRVLineNumberRulerMarker* marker = markerAtLine(line.lineNumber)) {
            const QImage& image = marker->image();
            const QSizeF size = image.deviceIndependentSize();
            // The image ends 1 short of the right edge with its origin on the middle of the line;
            // drawn first, it lies under the number.
            painter.drawImage(QPointF(width - size.width() - 1.0, line.y + line.height / 2 - marker->imageOrigin().y()), image);
        }
        const QString number = QString::number(line.lineNumber);
        const QSizeF size(metrics.horizontalAdvance(number), metrics.height());
        painter.setPen(line.isMarked ? alternateTextColor() : textColor());
        painter.drawText(QRectF(width - size.width() - numberRightInset, line.y + (line.height - size.height()) / 2,
                                width - numberPadding, line.height),
                         Qt::AlignLeft | Qt::AlignTop, number);
    }
    // Rendered last, so the header covers any numbers under it.
    if (m_tableHeaderView && tableClient())
        m_tableHeaderView->render(&painter, m_tableHeaderView->geometry().topLeft(), QRegion(), QWidget::DrawChildren);
    painter.restore();
}

// Line markers go into a table keyed by line, so a second one on the same line replaces the first.
// One with line number 0 is dropped; other kinds go to the base class.
void TRVLineNumberRuler::addMarker(const std::shared_ptr<RulerMarker>& marker)
{
    if (auto line = std::dynamic_pointer_cast<TRVLineNumberRulerMarker>(marker)) {
        if (line->lineNumber() > 0)
            m_linesToMarkers.insert(line->lineNumber() - 1, line);
        return;
    }
    RulerView::addMarker(marker);
}

void TRVLineNumberRuler::removeMarker(const RulerMarker* marker)
{
    if (const auto* line = dynamic_cast<const TRVLineNumberRulerMarker*>(marker)) {
        const quint64 key = line->lineNumber() - 1;
        if (line->lineNumber() > 0 && m_linesToMarkers.value(key).get() == line)
            m_linesToMarkers.remove(key);
        return;
    }
    RulerView::removeMarker(marker);
}

void TRVLineNumberRuler::setMarkers(const std::vector<std::shared_ptr<RulerMarker>>& markers)
{
    m_linesToMarkers.clear();
    RulerView::setMarkers({});
    for (const std::shared_ptr<RulerMarker>& marker : markers)
        addMarker(marker);
}

std::vector<std::shared_ptr<RulerMarker>> TRVLineNumberRuler::markers() const
{
    std::vector<std::shared_ptr<RulerMarker>> all = rulerMarkers();
    for (const std::shared_ptr<TRVLineNumberRulerMarker>& marker : m_linesToMarkers)
        all.push_back(marker);
    return all;
}

void TRVLineNumberRuler::removeAllMarker()
{
    // markers() returns a separate vector, whose shared pointers keep each marker alive while it
    // is taken out of the table.
    for (const std::shared_ptr<RulerMarker>& marker : markers())
        removeMarker(marker.get());
    update();
}
