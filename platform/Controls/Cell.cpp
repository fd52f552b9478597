/*
 * Holds what the control cells share: state, title, font and colours, layout, text drawing and
 * archiving. Drawing runs from drawWithFrame to the interior, which gets its place from
 * titleRectForBounds; interiorBackgroundStyle decides whether the text is lightened. Subclasses
 * can replace single steps of this path. Encoding writes the fields by key, decodeCellState reads
 * them in an order that matters, and registerArchiveClasses tells the class registry how to make
 * and decode the button, pop-up, segmented and image cells.
 */
#include "Controls/Cell.h"

#include "Controls/ButtonCell.h"
#include "Controls/ImageCell.h"
#include "Controls/PopUpButtonCell.h"
#include "Controls/SegmentedCell.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QWidget>

#include <mutex>

namespace {

const QString stateKey = QStringLiteral("NSState");
const QString allowsMixedStateKey = QStringLiteral("NSAllowsMixedState");
const QString enabledKey = QStringLiteral("NSEnabled");
const QString borderedKey = QStringLiteral("NSBordered");
const QString tagKey = QStringLiteral("NSTag");
const QString representedObjectKey = QStringLiteral("NSRepresentedObject");
const QString controlSizeKey = QStringLiteral("NSControlSize");
const QString backgroundStyleKey = QStringLiteral("NSBackgroundStyle");
const QString titleKey = QStringLiteral("NSContents");
const QString attributedTitleKey = QStringLiteral("NSAttributedContents");
const QString fontKey = QStringLiteral("NSSupport");
const QString runStringKey = QStringLiteral("NSString");

// Titles on a dark interior: white, and white at half strength when the cell is disabled.
constexpr int cellDimmedTitleAlpha = 128;

void lightenCellTextRoles(QPalette& palette)
{
    // Styles pick different roles for different elements, and a palette stores each role per
    // colour group, so the three roles are set in all three groups.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, Qt::white);
        palette.setColor(QPalette::Inactive, role, Qt::white);
        palette.setColor(QPalette::Disabled, role, QColor(255, 255, 255, cellDimmedTitleAlpha));
    }
}

// An attributed title as runs of text, each with its font and colour when it has them.
QVariantList runsOf(const AttributedString& text)
{
    QVariantList runs;
    qsizetype index = 0;
    // Each step asks for the attributes at index and the stretch they cover, then jumps to its
    // end. A title of 8 characters with the first 4 bold gives two runs, 0 to 4 and 4 to 8.
    // Attributes other than font and colour are not kept.
    while (index < text.length()) {
        TextRange range;
        const TextAttributes attributes = text.attributesAtIndex(index, &range);
        QVariantMap run {{runStringKey, text.string().mid(range.location, range.length)}};
        const QVariant font = attributes.value(NSFontAttributeName);
        if (font.canConvert<QFont>())
            run.insert(NSFontAttributeName, QVariant::fromValue(PlatformFont::fromFont(font.value<QFont>())));
        const QVariant color = attributes.value(NSForegroundColorAttributeName);
        if (color.canConvert<QColor>())
            run.insert(NSForegroundColorAttributeName, QVariant::fromValue(PlatformColor::fromColor(color.value<QColor>())));
        runs.append(run);
        index = range.end();
    }
    return runs;
}

AttributedString attributedStringFromRuns(const QVariantList& runs)
{
    AttributedString text;
    for (const QVariant& runValue : runs) {
        const QVariantMap run = runValue.toMap();
        TextAttributes attributes;
        const QVariant font = run.value(NSFontAttributeName);
        // A run saved without a font or colour stays without one, so drawing falls back to the
        // cell's own.
        if (font.canConvert<PlatformFont>())
            attributes.insert(NSFontAttributeName, font.value<PlatformFont>().font());
        const QVariant color = run.value(NSForegroundColorAttributeName);
        if (color.canConvert<PlatformColor>())
            attributes.insert(NSForegroundColorAttributeName, color.value<PlatformColor>().color());
        text.appendAttributedString(AttributedString(run.value(runStringKey).toString(), attributes));
    }
    return text;
}

} // namespace

void Cell::setState(int state)
{
    // Negative values mean mixed, or on where mixed is not allowed, and positive values mean on: 5
    // gives OnState, and so does -1 unless m_allowsMixedState was set first.
    if (state < 0)
        m_state = m_allowsMixedState ? MixedState : OnState;
    else
        m_state = state > 0 ? OnState : OffState;
}

int Cell::nextState() const
{
    // With mixed allowed the cycle is off, mixed, on, off; otherwise it is off, on, off.
    switch (m_state) {
    case OnState:
        return OffState;
    case OffState:
        return m_allowsMixedState ? MixedState : OnState;
    default:
        return OnState;
    }
}

QString Cell::title() const
{
    return m_hasAttributedTitle ? m_attributedTitle.string() : m_title;
}

void Cell::setTitle(const QString& title)
{
    m_title = title;
    m_attributedTitle = {};
    m_hasAttributedTitle = false;
}

void Cell::setAttributedTitle(const AttributedString& title)
{
    m_attributedTitle = title;
    // The plain copy is kept in step because encodeWithCoder writes m_title whether or not there
    // are attributes.
    m_title = title.string();
    m_hasAttributedTitle = true;
}

QFont Cell::systemFontForControlSize(ControlSize size)
{
    static constexpr int pixelSizes[] = {13, 11, 9};
    QFont font = QApplication::font();
    // Control sizes 0, 1 and 2 give 13, 11 and 9 pixels, and the clamp keeps other values inside
    // the array.
    font.setPixelSize(pixelSizes[std::clamp(int(size), 0, 2)]);
    return font;
}

QFont Cell::font() const
{
    // The default is worked out at each call, so a cell without its own font follows later changes
    // of control size.
    return m_hasFont ? m_font : systemFontForControlSize(m_controlSize);
}

void Cell::drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    drawInteriorWithFrame(painter, cellFrame, controlView);
}

void Cell::drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const
{
    const QRectF rect = titleRectForBounds(cellFrame);
    painter.save();
    // drawItemText takes one font and one colour role for the whole string, so a title whose runs
    // differ is laid out separately.
    if (!m_hasAttributedTitle) {
        QStyleOption option;
        initStyleOption(option, rect, controlView);
        painter.setFont(font());
        styleFor(controlView)->drawItemText(&painter, rect.toRect(), Qt::AlignCenter, option.palette, m_isEnabled,
                                            m_title, QPalette::ButtonText);
    } else {
        drawAttributedTitle(painter, rect);
    }
    painter.restore();
}

void Cell::drawAttributedTitle(QPainter& painter, const QRectF& rect) const
{
    drawAttributedString(painter, m_attributedTitle, font(),
                         titleAttributes().value(NSForegroundColorAttributeName).value<QColor>(), rect, Qt::AlignCenter);
}

void Cell::drawAttributedString(QPainter& painter, const AttributedString& text, const QFont& font, const QColor& color,
                                const QRectF& rect, Qt::Alignment alignment)
{
    QTextLayout layout(text.string(), font);
    QList<QTextLayout::FormatRange> formats;
    qsizetype index = 0;
    while (index < text.length()) {
        TextRange range;
        const TextAttributes attributes = text.attributesAtIndex(index, &range);
        // A run lacking a font or colour leaves that part of the format unset and takes the
        // layout's font or the painter's pen.
        QTextCharFormat format;
        if (attributes.contains(NSFontAttributeName))
            format.setFont(attributes.value(NSFontAttributeName).value<QFont>());
        if (attributes.contains(NSForegroundColorAttributeName))
            format.setForeground(attributes.value(NSForegroundColorAttributeName).value<QColor>());
        formats.append({int(range.location), int(range.length), format});
        index = range.end();
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    // Centred unless told otherwise: in a rect from 0 to 100, text 40 wide starts at 50 - 20 = 30,
    // or at 60 when aligned right. Only the horizontal flags are read; vertically the line is
    // centred.
    double x = rect.center().x() - line.naturalTextWidth() / 2;
    if (alignment & Qt::AlignLeft)
        x = rect.left();
    else if (alignment & Qt::AlignRight)
        x = rect.right() - line.naturalTextWidth();
    painter.save();
    painter.setPen(color);
    layout.draw(&painter, QPointF(x, rect.center().y() - line.height() / 2));
    painter.restore();
}

QByteArray Cell::archivedImageData(const QImage& image)
{
    QByteArray bytes;
    // Null becomes empty bytes, which imageFromArchivedData turns back into a null image.
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage Cell::imageFromArchivedData(const QByteArray& data)
{
    QImage image;
    if (!data.isEmpty())
        image.loadFromData(data, "PNG");
    return image;
}

int Cell::decodeIntOr(KeyedUnarchiver& coder, const QString& key, int fallback)
{
    // Asking whether the key exists tells a missing value from a stored zero, so a saved 0 is kept
    // and only an absent key takes the fallback.
    return coder.containsValueForKey(key) ? coder.decodeIntForKey(key) : fallback;
}

bool Cell::decodeBoolOr(KeyedUnarchiver& coder, const QString& key, bool fallback)
{
    return coder.containsValueForKey(key) ? coder.decodeBoolForKey(key) : fallback;
}

QRectF Cell::drawingRectForBounds(const QRectF& bounds) const
{
    return bounds;
}

QRectF Cell::titleRectForBounds(const QRectF& bounds) const
{
    // Title, image and highlight rects all default to drawingRectForBounds, so a subclass that
    // overrides only that method moves the three together.
    return drawingRectForBounds(bounds);
}

QRectF Cell::imageRectForBounds(const QRectF& bounds) const
{
    return drawingRectForBounds(bounds);
}

QRectF Cell::highlightRectForBounds(const QRectF& bounds) const
{
    return drawingRectForBounds(bounds);
}

TextAttributes Cell::titleAttributes() const
{
    QPalette palette = QApplication::palette();
    if (interiorBackgroundStyle() == BackgroundStyleDark)
        lightenCellTextRoles(palette);
    // The application palette knows nothing of this cell, so the colour group is chosen from the
    // cell's own enabled flag.
    const QColor color = palette.color(m_isEnabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    return {{NSFontAttributeName, font()}, {NSForegroundColorAttributeName, color}};
}

bool Cell::trackMouse(const QMouseEvent& event, const QRectF& cellFrame, Control& controlView)
{
    Q_UNUSED(event)
    Q_UNUSED(cellFrame)
    Q_UNUSED(controlView)
    return false;
}

void Cell::mouseEntered(QEvent*)
{
    m_isMouseInside = true;
}

void Cell::mouseExited(QEvent*)
{
    m_isMouseInside = false;
}

QStyle* Cell::styleFor(const QWidget* controlView) const
{
    // The view passed in wins, then the cell's own view, then the application's style, so a cell
    // outside a view can still be measured and drawn.
    if (!controlView)
        controlView = m_controlView;
    return controlView ? controlView->style() : QApplication::style();
}

void Cell::initStyleOption(QStyleOption& option, const QRectF& frame, const QWidget* controlView) const
{
    // initFrom copies the widget's state and palette, and the later lines put the cell's values
    // over them. That lets a disabled cell look disabled within an enabled view, and keeps the
    // metrics on the cell's font.
    if (controlView) {
        option.initFrom(controlView);
    } else {
        option.palette = QApplication::palette();
        option.state = QStyle::State_Active;
    }
    if (interiorBackgroundStyle() == BackgroundStyleDark)
        lightenCellTextRoles(option.palette);
    option.rect = frame.toRect();
    option.fontMetrics = QFontMetrics(font());
    option.state.setFlag(QStyle::State_Enabled, m_isEnabled);
    if (!m_isEnabled)
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    option.state.setFlag(QStyle::State_MouseOver, m_isMouseInside && m_isEnabled);
}

void Cell::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeIntForKey(m_state, stateKey);
    coder.encodeBoolForKey(m_allowsMixedState, allowsMixedStateKey);
    coder.encodeBoolForKey(m_isEnabled, enabledKey);
    coder.encodeBoolForKey(m_isBordered, borderedKey);
    coder.encodeIntForKey(m_tag, tagKey);
    if (m_representedObject.isValid())
        coder.encodeObjectForKey(m_representedObject, representedObjectKey);
    coder.encodeIntForKey(m_controlSize, controlSizeKey);
    coder.encodeIntForKey(m_backgroundStyle, backgroundStyleKey);
    coder.encodeObjectForKey(m_title, titleKey);
    if (m_hasAttributedTitle)
        coder.encodeObjectForKey(runsOf(m_attributedTitle), attributedTitleKey);
    // Only a font set on the cell is written; the default is left out, so a decoded cell goes on
    // choosing it by control size.
    if (m_hasFont)
        coder.encodeObjectForKey(QVariant::fromValue(PlatformFont::fromFont(m_font)), fontKey);
}

void Cell::decodeCellState(KeyedUnarchiver& coder)
{
    // Must be read before the state: with mixed not yet allowed, setState would turn a saved
    // negative state into OnState.
    m_allowsMixedState = coder.decodeBoolForKey(allowsMixedStateKey);
    setState(coder.decodeIntForKey(stateKey));
    m_isEnabled = decodeBoolOr(coder, enabledKey, true);
    m_isBordered = coder.decodeBoolForKey(borderedKey);
    m_tag = coder.decodeIntForKey(tagKey);
    m_representedObject = coder.decodeObjectForKey(representedObjectKey);
    // The clamps keep both casts within range: a stored 7 becomes 2 for the size and 3 for the
    // background style.
    m_controlSize = ControlSize(std::clamp(coder.decodeIntForKey(controlSizeKey), 0, 2));
    m_backgroundStyle = BackgroundStyle(std::clamp(coder.decodeIntForKey(backgroundStyleKey), 0, 3));
    m_title = coder.decodeStringForKey(titleKey);
    // Comes after m_title because it replaces that too, with the joined text of the runs.
    if (coder.containsValueForKey(attributedTitleKey))
        setAttributedTitle(attributedStringFromRuns(coder.decodeArrayForKey(attributedTitleKey)));
    if (const std::optional<PlatformFont> font = coder.decodeFontForKey(fontKey))
        setFont(font->font());
}

QStringList Cell::archiveClassNames()
{
    // These are the same four classes that registerArchiveClasses adds, so a new cell class
    // belongs in both places.
    return {ButtonCell::archiveName(), PopUpButtonCell::archiveName(), SegmentedCell::archiveName(),
            ImageCell::archiveName()};
}

void Cell::registerArchiveClasses()
{
    static std::once_flag once;
    // call_once lets this be called repeatedly, also from several threads, while the classes are
    // registered a single time.
    std::call_once(once, [] {
        // A chain names the class and then its ancestors, nearest first: a button cell gives
        // NSButtonCell, NSActionCell, NSCell, NSObject. The class is registered under the first
        // name.
        const QStringList base {QStringLiteral("NSActionCell"), QStringLiteral("NSCell"), QStringLiteral("NSObject")};
        auto add = [](const QStringList& chain, auto make, KeyedDecodeFunction decode) {
            ClassRegistry::shared().registerClass({chain.first(), {}, chain, make, decode});
        };
        add(QStringList {ButtonCell::archiveName()} + base, [] { return std::make_shared<ButtonCell>(); },
            &ButtonCell::initWithCoder);
        add(QStringList {PopUpButtonCell::archiveName(), QStringLiteral("NSMenuItemCell"), ButtonCell::archiveName()} + base,
            [] { return std::make_shared<PopUpButtonCell>(); }, &PopUpButtonCell::initWithCoder);
        add(QStringList {SegmentedCell::archiveName()} + base, [] { return std::make_shared<SegmentedCell>(); },
            &SegmentedCell::initWithCoder);
        add(QStringList {ImageCell::archiveName()} + base, [] { return std::make_shared<ImageCell>(); },
            &ImageCell::initWithCoder);
    });
}
