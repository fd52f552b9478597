/*
 * Holds the layout of a label sheet, archives it, judges whether it can be used and draws its
 * thumbnail. Decoding fills a sheet key by key and records the first problem in m_readError, while
 * unusableReason judges the values themselves. The icon from image calls back into drawThumbnail
 * whenever it is painted. Judging and drawing both pass the margins through effectiveBorderRect
 * first, so they agree on the room left for cells. The border rectangle is not an area but four
 * margins: x is left, y bottom, width right and height top.
 */
#include "Labels/STVLabel.h"

#include "Barcodes/DocumentStrings.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/RectString.h"
#include "PageFormat/TRVPageFormat.h"
#include "PdfDevice/PdfDevice.h"
#include "TRVNSBezierPath_Extension.h"

#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

constexpr int a4Row = 4;
constexpr double thumbnailInset = 4.0;
constexpr double pageShare = 0.9;
constexpr double shadowBlurRadius = 3.5;
// The platform's dark gray, a third of white.
const QColor darkGray = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

// Writing and reading share these keys. With a key renamed, sheets already stored would read as if
// that value were absent, which gives 0 or an empty value and no read error.
const QString nameKey = QStringLiteral("name");
const QString columnsKey = QStringLiteral("columns");
const QString rowsKey = QStringLiteral("rows");
const QString borderRectKey = QStringLiteral("borderRect");
const QString pageFormatWidthKey = QStringLiteral("pageFormatWidth");
const QString pageFormatHeightKey = QStringLiteral("pageFormatHeight");

// Paints the sheet it was made for each time it is asked, so the thumbnail shows the sheet's
// fields as they are then. It does not keep the sheet alive; a sheet gone draws nothing.
class LabelThumbnailEngine : public QIconEngine
{
public:
    explicit LabelThumbnailEngine(std::weak_ptr<const STVLabel> label)
        : m_label(std::move(label))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        // The lock also keeps the sheet alive until the drawing is done.
        if (const std::shared_ptr<const STVLabel> label = m_label.lock())
            label->drawThumbnail(*painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined contents, and the thumbnail does not cover its whole area.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Caps the size at imageSide in each direction; smaller requests pass unchanged.
        return size.boundedTo(QSize(STVLabel::imageSide, STVLabel::imageSide));
    }
    // The copy watches the same sheet, so it too follows later changes and draws nothing once the
    // sheet is gone.
    QIconEngine* clone() const override { return new LabelThumbnailEngine(m_label); }

private:
    std::weak_ptr<const STVLabel> m_label;
};

// A soft dark gray shadow around the page, as a few widening translucent outlines.
void drawPageShadow(QPainter& painter, const QRectF& page)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    // The radius 3.5 gives 4 steps with spreads of 3.5, 2.625, 1.75 and 0.875, each at alpha 160 /
    // 5 = 32. The shapes lie over one another, so the shade is densest next to the page, at about
    // 41 percent, and fades outwards.
    const int steps = int(std::ceil(shadowBlurRadius));
    for (int step = steps; step >= 1; --step) {
        const double spread = shadowBlurRadius * step / steps;
        QColor shade = darkGray;
        shade.setAlpha(160 / (steps + 1));
        painter.setBrush(shade);
        painter.drawRoundedRect(page.adjusted(-spread, -spread, spread, spread), spread, spread);
    }
    painter.restore();
}

// The number a sheet's key holds, whatever its numeric kind; none for anything else.
std::optional<double> labelArchiveNumber(const QVariant& value)
{
    // Text is refused on purpose of the type check, although QVariant itself would convert a
    // string such as "12" to a number.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return value.toDouble();
    default: return std::nullopt;
    }
}

} // namespace

// A sheet that passes the size check must also fit the PDF device's largest page, so the build
// stops if one limit changes without the other.
static_assert(STVLabel::maximumPaperPoints == PdfDevice::maximumPagePoints);

STVLabel::STVLabel()
    : m_pageFormat(TRVPageFormat::sizeOfPageStandardFormat(a4Row))
{
    // Every constructor registers the class, but an archive read before any sheet exists depends
    // on registerArchiveClass having been called directly.
    registerArchiveClass();
}

STVLabel::STVLabel(const QString& name, quint64 columns, quint64 rows, const QRectF& borderRect, QSizeF pageFormat)
    : m_name(name)
    , m_columns(columns)
    , m_rows(rows)
    , m_borderRect(borderRect)
    , m_pageFormat(pageFormat)
{
    registerArchiveClass();
}

std::shared_ptr<STVLabel> STVLabel::label()
{
    return std::make_shared<STVLabel>();
}

void STVLabel::registerArchiveClass()
{
    // The factory registered here constructs a sheet, and that constructor calls this function
    // again. It may therefore run only after the registration has finished, as call_once cannot be
    // entered again from within itself.
    static std::once_flag registered;
    std::call_once(registered, [] {
        ClassRegistry::shared().registerClass({archiveName, {}, {archiveName, QStringLiteral("NSObject")},
                                               [] { return KeyedObject(std::make_shared<STVLabel>()); },
                                               &STVLabel::initWithCoder});
    });
}

void STVLabel::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeObjectForKey(m_name, nameKey);
    // Counts and paper travel narrowed, as the defaults have always held them.
    coder.encodeInt32ForKey(qint32(m_columns), columnsKey);
    coder.encodeInt32ForKey(qint32(m_rows), rowsKey);
    coder.encodeRectForKey(m_borderRect, borderRectKey);
    coder.encodeFloatForKey(float(m_pageFormat.width()), pageFormatWidthKey);
    coder.encodeFloatForKey(float(m_pageFormat.height()), pageFormatHeightKey);
}

KeyedObject STVLabel::initWithCoder(KeyedUnarchiver& coder)
{
    // Starts from zeros and not from the default constructor's paper, so that an absent key reads
    // as 0 or empty.
    auto label = std::make_shared<STVLabel>(QString(), 0, 0, QRectF(), QSizeF());
    // Each key is read whatever its kind and checked here, so that a damaged sheet marks only
    // itself; references the archive cannot resolve still fail it as a whole.
    const auto damaged = [&label](const QString& key, const char* problem) {
        // Keeps only the first problem; decoding goes on, so the remaining fields are still
        // filled.
        if (label->m_readError.isEmpty())
            label->m_readError = QStringLiteral("key \"%1\" holds %2").arg(key, QLatin1String(problem));
    };
    const QVariant name = coder.decodeValueForKey(nameKey);
    if (name.metaType().id() == QMetaType::QString)
        label->m_name = name.toString();
    else if (name.isValid())
        damaged(nameKey, "no string");

    // An absent count is 0 without being marked as damage. The range is checked before the cast,
    // because converting a double outside the integer's range is undefined. A fraction is cut off,
    // so 2.7 reads as 2, and a stored -1 becomes 18446744073709551615.
    const auto decodeCount = [&](const QString& key) -> quint64 {
        const QVariant value = coder.decodeValueForKey(key);
        if (!value.isValid())
            return 0;
        const std::optional<double> number = labelArchiveNumber(value);
        if (!number || !std::isfinite(*number) || *number < double(std::numeric_limits<qint32>::min())
            || *number > double(std::numeric_limits<qint32>::max())) {
            damaged(key, "no 32-bit integer");
            return 0;
        }
        // Sign-extended, as the counts have always been read back.
        return quint64(qint64(qint32(*number)));
    };
    label->m_columns = decodeCount(columnsKey);
    label->m_rows = decodeCount(rowsKey);

    const QVariant border = coder.decodeValueForKey(borderRectKey);
    if (border.metaType().id() == QMetaType::QString) {
        if (const std::optional<QRectF> rect = rectFromString(border.toString()))
            label->m_borderRect = *rect;
        else
            damaged(borderRectKey, "a malformed rectangle");
    } else if (border.isValid()) {
        damaged(borderRectKey, "no rectangle");
    }

    // NaN and infinity count as numbers here and pass through; the check over all lengths at the
    // end catches them.
    const auto decodePaperSide = [&](const QString& key) -> double {
        const QVariant value = coder.decodeValueForKey(key);
        if (!value.isValid())
            return 0;
        const std::optional<double> number = labelArchiveNumber(value);
        if (!number) {
            damaged(key, "no number");
            return 0;
        }
        // The paper travels in single precision.
        return double(float(*number));
    };
    label->m_pageFormat = QSizeF(decodePaperSide(pageFormatWidthKey), decodePaperSide(pageFormatHeightKey));

    // Looks at the lengths only after all are read, and does not replace an earlier message. The
    // offending values stay in the sheet, so callers have to look at the error.
    const QRectF& rect = label->m_borderRect;
    for (double length : {rect.x(), rect.y(), rect.width(), rect.height(), label->m_pageFormat.width(),
                          label->m_pageFormat.height()}) {
        if (!std::isfinite(length) && label->m_readError.isEmpty()) {
            label->m_readError = QStringLiteral("a length is not a finite number");
            break;
        }
    }
    return label;
}

QString STVLabel::unusableReason() const
{
    return unusableReason(m_pageFormat, m_borderRect, m_columns, m_rows);
}

// An empty string means usable; otherwise the first failed check gives the reason. Being
// independent of a sheet object, it can also judge values that are not yet in one.
QString STVLabel::unusableReason(QSizeF pageFormat, const QRectF& borderRect, quint64 columns, quint64 rows)
{
    const double width = pageFormat.width();
    const double height = pageFormat.height();
    // Written to be false for NaN, so that a length that is no number is never usable.
    if (!(std::isfinite(width) && std::isfinite(height)))
        return documentString("LabelSheetPaperNotANumber");
    if (!(width >= minimumPaperPoints && height >= minimumPaperPoints))
        return documentString("LabelSheetPaperTooSmall");
    if (!(width <= maximumPaperPoints && height <= maximumPaperPoints))
        return documentString("LabelSheetPaperTooLarge");
    if (columns < minimumCount || columns > maximumCount || rows < minimumCount || rows > maximumCount)
        return documentString("LabelSheetCountsOutOfRange");
    // On paper 600 wide, margins of 300 and 300 leave no room and are refused, whereas 400 and 400
    // exceed the paper, count as 0 and leave the full width.
    const QRectF border = effectiveBorderRect(borderRect, pageFormat);
    if (!(width - border.x() - border.width() > 0 && height - border.y() - border.height() > 0))
        return documentString("LabelSheetNoRoomForCells");
    return {};
}

QIcon STVLabel::image()
{
    if (!m_labelImage) {
        // A sheet that no shared pointer owns has no weak reference to give. It gets an empty
        // icon, which is not cached, so a later call can still succeed.
        const std::weak_ptr<const STVLabel> self = weak_from_this();
        if (self.expired())
            return {};
        // The icon owns the engine. Because the engine holds the sheet weakly, the cached icon
        // does not keep its own sheet alive in a cycle.
        m_labelImage = QIcon(new LabelThumbnailEngine(self));
    }
    return *m_labelImage;
}

// A null icon drops the cached one, and the next call of image makes the drawn thumbnail again.
void STVLabel::setImage(const QIcon& image)
{
    if (image.isNull())
        m_labelImage.reset();
    else
        m_labelImage = image;
}

QRectF STVLabel::effectiveBorderRect(const QRectF& borderRect, QSizeF pageFormat)
{
    // A negative margin would widen the content past the paper's edge.
    double left = std::max(borderRect.x(), 0.0);
    double bottom = std::max(borderRect.y(), 0.0);
    double right = std::max(borderRect.width(), 0.0);
    double top = std::max(borderRect.height(), 0.0);
    // Each pair is dropped as a whole and apart from the other: on paper 842 high, a top of 500
    // and a bottom of 400 both become 0, while left and right stay.
    if (top + bottom > pageFormat.height())
        top = bottom = 0;
    if (left + right > pageFormat.width())
        left = right = 0;
    return QRectF(left, bottom, right, top);
}

// The page is already scaled, the margins are still in paper units. A page of 200 by 100 at the
// origin, with margins left 10, bottom 20, right 30 and top 40 at scale 0.5, gives x 5, y 10,
// width 180 and height 70.
QRectF STVLabel::contentRect(const QRectF& page, const QRectF& effectiveBorder, double scale)
{
    return QRectF(page.x() + effectiveBorder.x() * scale, page.y() + effectiveBorder.y() * scale,
                  page.width() - (effectiveBorder.x() + effectiveBorder.width()) * scale,
                  page.height() - (effectiveBorder.y() + effectiveBorder.height()) * scale);
}

BezierPath STVLabel::cellGridPath(const QRectF& content, quint64 columns, quint64 rows)
{
    BezierPath path;
    // Counts outside the limits give an empty path, which keeps the divisions and loops below
    // within known bounds.
    const auto drawable = [](quint64 count) { return count >= minimumCount && count <= maximumCount; };
    if (!drawable(columns) || !drawable(rows))
        return path;
    const double cellWidth = content.width() / double(columns);
    const double cellHeight = content.height() / double(rows);
    // Only the lines between cells are drawn: a width of 300 with 3 columns gives lines at 100 and
    // 200 from the left edge, and none on the edges.
    for (quint64 i = 1; i < columns; ++i) {
        const double x = content.x() + double(i) * cellWidth;
        path.moveToPoint(QPointF(x, content.y()));
        path.lineToPoint(QPointF(x, content.y() + content.height()));
    }
    for (quint64 j = 1; j < rows; ++j) {
        const double y = content.y() + double(j) * cellHeight;
        path.moveToPoint(QPointF(content.x(), y));
        path.lineToPoint(QPointF(content.x() + content.width(), y));
    }
    return path;
}

void STVLabel::drawThumbnail(QPainter& painter, const QRectF& destination) const
{
    const double paperWidth = m_pageFormat.width();
    const double paperHeight = m_pageFormat.height();
    // With both sides 0 there is no page to draw and the scale would have no finite value.
    if (paperWidth == 0 && paperHeight == 0)
        return;
    const QRectF bounds(0, 0, destination.width(), destination.height());
    const QRectF inset = bounds.adjusted(thumbnailInset, thumbnailInset, -thumbnailInset, -thumbnailInset);
    const QRectF border = effectiveBorderRect(m_borderRect, m_pageFormat);
    // The smaller ratio fits both directions and keeps the proportions. For a destination of 128
    // by 128 the inset side is 120, so a paper of 595 by 842 is scaled by 108 / 842, about 0.128,
    // to a width of about 76.3.
    const double scale = std::min(pageShare * inset.width() / paperWidth, pageShare * inset.height() / paperHeight);
    const double pageWidth = paperWidth * scale;
    const double pageHeight = paperHeight * scale;
    const double pageX = (bounds.width() - pageWidth) / 2;
    const double pageY = (bounds.height() - pageHeight) / 2;
    // Widened to whole points, as the page is meant to sit on the pixel grid.
    const double left = std::floor(pageX);
    const double bottom = std::floor(pageY);
    // In that example the page runs from 25.84 to 102.16 across and is widened to 25 to 103, so 78
    // wide.
    const QRectF page(left, bottom, std::ceil(pageX + pageWidth) - left, std::ceil(pageY + pageHeight) - bottom);

    painter.save();
    // The drawing is y-up; the destination runs down.
    painter.translate(destination.x(), destination.y() + destination.height());
    // After the shift and the flip, the origin is the destination's lower left corner, so the
    // bottom margin really appears at the bottom.
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const BezierPath pagePath = BezierPath::bezierPathWithRect(page);
    // The shadow falls one point to the right and one down.
    drawPageShadow(painter, page.translated(1.0, -1.0));
    // The white page goes over the shadow, which was painted as filled shapes, and leaves only its
    // rim visible; outline and grid must follow the fill.
    painter.setBrush(Qt::white);
    TRVNSBezierPathExtension::fillAsHelpPath(pagePath, painter);
    painter.setPen(Qt::black);
    TRVNSBezierPathExtension::strokeAsHelpPath(pagePath, painter);

    // A sheet whose counts are out of range still shows its paper, only without a grid.
    BezierPath grid = cellGridPath(contentRect(page, border, scale), m_columns, m_rows);
    painter.setPen(QPen(darkGray, BezierPath::defaultLineWidth));
    grid.stroke(painter);
    painter.restore();
}
