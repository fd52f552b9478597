/*
 * Paints an icon with a text below it in a coordinate system whose y axis points up. drawRect
 * measures the text through calculatedTextBoxRect, places the box and passes it to drawTextInBox,
 * which lays the text out a second time. Both go through layOut with the same font and width, so
 * the measured and the drawn lines agree. The look comes from m_textBoxAttributes, which plain
 * text inherits and attributed text replaces.
 */
#include "Widgets/Views/TRVBaseView.h"

#include "Drawing/SystemColor.h"

#include <QChildEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>

namespace {

// Attributes set from outside are found only under these exact strings and with the value types
// noted beside them.
const QString shadowColorAttributeName = QStringLiteral("NSShadowColor");     // QColor
const QString shadowOffsetAttributeName = QStringLiteral("NSShadowOffset");   // QSizeF, y up
const QString alignmentAttributeName = QStringLiteral("NSAlignment");         // int, Qt::Alignment
const QString kernAttributeName = QStringLiteral("NSKern");                   // double

constexpr double defaultFontSize = 24;

QFont defaultTextFont()
{
    const QString preferred = QStringLiteral("HelveticaNeue-Medium");
    QFont font = QFontDatabase::hasFamily(preferred) ? QFont(preferred) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A pixel size does not vary with the screen's dots per inch, as a point size would.
    font.setPixelSize(int(defaultFontSize));
    return font;
}

QFont fontOf(const TextAttributes& attributes)
{
    // Absent attributes do no harm: a missing font gives the application's default one, a missing
    // kern a spacing of 0.
    QFont font = attributes.value(NSFontAttributeName).value<QFont>();
    font.setLetterSpacing(QFont::AbsoluteSpacing, attributes.value(kernAttributeName).toDouble());
    return font;
}

// The text laid out in lines of the width; the layout's height and widest line give its box.
QSizeF layOut(QTextLayout& layout, double width)
{
    // The new option replaces the layout's old one, so the alignment is carried over; a caller
    // that wants one sets it before the call.
    QTextOption option(Qt::Alignment(layout.textOption().alignment()));
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    double widest = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The natural width makes the box hug the text: lines of 120 and 90 in a width of 180 give
        // 120.
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace

TRVBaseView::TRVBaseView(QWidget* parent)
    : TRVContainerBox(parent)
{
    commonConfiguration();
}

TRVBaseView::TRVBaseView(const QImage& icon, const QString& text, QWidget* parent)
    : TRVBaseView(parent)
{
    setIcon(icon);
    setText(text);
}

TRVBaseView::TRVBaseView(const QImage& icon, const AttributedString& attributedText, QWidget* parent)
    : TRVBaseView(parent)
{
    setIcon(icon);
    setAttributedText(attributedText);
}

TextAttributes TRVBaseView::defaultTextAttributes()
{
    // Built once, on the first call, which needs a running application for the font lookup. The
    // kern passes through a float, so it is a hair below 0.95.
    static const TextAttributes attributes {
        {NSFontAttributeName, defaultTextFont()},
        {NSForegroundColorAttributeName, SystemColor::grayColor().color()},
        {shadowColorAttributeName, SystemColor::whiteColor().color()},
        {shadowOffsetAttributeName, QSizeF(0, -1)},
        {alignmentAttributeName, int(Qt::AlignHCenter)},
        {kernAttributeName, double(0.95f)},
    };
    return attributes;
}

void TRVBaseView::commonConfiguration()
{
    m_icon = {};
    m_textBoxWidth = 180;
    m_iconVerticalOffset = 10;
    m_iconTextMargin = 10;
    m_preventDrawingWithSubviews = true;
    m_childViewStack.clear();
    m_isAnimating = false;
    // The attributes must be in place before setText, which builds the attributed string from
    // them.
    m_textBoxAttributes = defaultTextAttributes();
    setText(QStringLiteral("No Content"));
    setHasGradient(true);
    m_calculatedTextBoxRect = {};
}

void TRVBaseView::setText(const QString& text)
{
    m_text = text.isNull() ? QStringLiteral("") : text;
    // Plain text takes the attributes in force, so a look adopted from an earlier attributed text
    // carries on.
    m_attributedText = AttributedString(m_text, m_textBoxAttributes);
    update();
}

void TRVBaseView::setAttributedText(const AttributedString& text)
{
    if (text.string() == m_text)
        return;
    m_attributedText = text;
    m_text = text.string();
    // An empty text has no first character to read, so the previous attributes stay.
    if (text.length() > 0) {
        TextAttributes attributes = defaultTextAttributes();
        const TextAttributes first = text.attributesAtIndex(0);
        // Laid over the defaults, not over the present attributes: a text that names just a colour
        // gets the default font, shadow and alignment. The first character's look then holds for
        // the whole text.
        for (auto it = first.cbegin(); it != first.cend(); ++it)
            attributes.insert(it.key(), it.value());
        m_textBoxAttributes = attributes;
    }
    update();
}

void TRVBaseView::setTextBoxWidth(double width)
{
    if (width == m_textBoxWidth)
        return;
    m_textBoxWidth = width;
    update();
}

QRectF TRVBaseView::calculatedTextBoxRect()
{
    if (hasText()) {
        QTextLayout layout(m_text, fontOf(m_textBoxAttributes));
        const QSizeF size = layOut(layout, m_textBoxWidth);
        // Only the size is renewed. Without text the stored rectangle is returned as it stands.
        m_calculatedTextBoxRect = QRectF(m_calculatedTextBoxRect.topLeft(), size);
    }
    return m_calculatedTextBoxRect;
}

QRectF TRVBaseView::frameForViewWithAnimationEffect(const QWidget* view, int effect) const
{
    QRectF frame = view ? QRectF(view->rect()) : QRectF();
    // In y-up terms: the frame's origin is its lower left corner in the parent.
    const QRectF own(x(), parentWidget() ? parentWidget()->height() - y() - height() : y(), width(), height());
    // In a parent 400 high, a view at y 50 with height 100 has its lower edge at 250, so coming
    // from the top puts the frame at 350. Each effect moves one axis; the other coordinate stays
    // 0.
    switch (effect) {
    case AnimationFromTop: frame.moveTop(own.y() + own.height()); break;
    case AnimationFromRight: frame.moveLeft(own.x() + own.width()); break;
    case AnimationFromBottom: frame.moveTop(own.y() - own.height()); break;
    case AnimationFromLeft: frame.moveLeft(own.x() - own.width()); break;
    default: break;
    }
    return frame;
}

void TRVBaseView::pushChildViewWithAnimationEffectUsingCompletionHandler(QWidget*, int, const std::function<void()>&)
{
}

void TRVBaseView::popChildViewWithAnimationEffectUsingCompletionHandler(int, const std::function<void()>&)
{
}

void TRVBaseView::childEvent(QChildEvent* event)
{
    TRVContainerBox::childEvent(event);
    // drawRect decides by the presence of children whether to paint the content, so a child coming
    // or going calls for a repaint.
    if (event->added() || event->removed())
        update();
}

void TRVBaseView::drawRect(QPainter& painter, const QRectF& dirtyRect)
{
    TRVContainerBox::drawRect(painter, dirtyRect);
    // Hidden children count as well, since the search does not look at visibility.
    const bool hasSubviews = !findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
    if (hasSubviews && m_preventDrawingWithSubviews && !m_isAnimating)
        return;
    const QSizeF bounds = size();
    const QRectF textBox = calculatedTextBoxRect();
    const double textX = (bounds.width() - textBox.width()) / 2;
    double textY = (bounds.height() - textBox.height()) / 2;
    if (hasIcon()) {
        const QSizeF iconSize = m_icon.deviceIndependentSize();
        const double iconX = (bounds.width() - iconSize.width()) / 2;
        double iconY = (bounds.height() - iconSize.height()) / 2;
        // With y up, a positive offset raises the icon to make room for the text.
        if (hasText())
            iconY += m_iconVerticalOffset;
        // Unscaled and upright: flip back about the icon's rectangle; source-atop tints what lies below.
        const QRectF iconRect(QPointF(iconX, iconY), iconSize);
        painter.save();
        // Together with the scale this maps y to top + bottom - y, which swaps the icon's two
        // edges and leaves it in the same place.
        painter.translate(0, iconRect.top() + iconRect.bottom());
        painter.scale(1, -1);
        // Source-atop paints only where something is painted already, so the box has to be drawn
        // before the icon.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(iconRect.topLeft(), m_icon, QRectF(QPointF(0, 0), bounds).intersected(QRectF(m_icon.rect())));
        painter.restore();
        if (!hasText())
            return;
        // In a view 300 high with an icon of 64, a text of 20 and the initial offset and margin of
        // 10, the icon's lower edge is at 128 and the text's at 98.
        textY = iconY - textBox.height() - m_iconTextMargin;
    }
    if (!hasText())
        return;
    // Storing the position lets later calls of calculatedTextBoxRect report where the text was
    // last drawn.
    m_calculatedTextBoxRect.moveTopLeft(QPointF(textX, textY));
    drawTextInBox(painter, m_calculatedTextBoxRect);
}

void TRVBaseView::drawTextInBox(QPainter& painter, const QRectF& box) const
{
    QTextLayout layout(m_text, fontOf(m_textBoxAttributes));
    QTextOption option;
    option.setAlignment(Qt::Alignment(m_textBoxAttributes.value(alignmentAttributeName, int(Qt::AlignHCenter)).toInt()));
    layout.setTextOption(option);
    layOut(layout, m_textBoxWidth);
    // Text runs top down: flip back about the box, whose top edge is its maximum y. The lines were
    // centred in the whole text box width, the box is as wide as the widest of them.
    painter.save();
    // With a width of 180, a widest line of 120 and the box at 140, the origin goes to 110;
    // centring indents that line by 30, back to 140.
    painter.translate(box.left() - (m_textBoxWidth - box.width()) / 2, box.top() + box.height());
    painter.scale(1, -1);
    const QSizeF shadowOffset = m_textBoxAttributes.value(shadowOffsetAttributeName).toSizeF();
    const QVariant shadowColor = m_textBoxAttributes.value(shadowColorAttributeName);
    if (shadowColor.isValid()) {
        painter.setPen(shadowColor.value<QColor>());
        // The shadow goes first so that the text covers it. The painter now runs top down, so the
        // y-up offset of -1 is negated to 1, just below the text.
        layout.draw(&painter, QPointF(shadowOffset.width(), -shadowOffset.height()));
    }
    painter.setPen(m_textBoxAttributes.value(NSForegroundColorAttributeName).value<QColor>());
    layout.draw(&painter, QPointF(0, 0));
    painter.restore();
}

KeyedObject TRVBaseView::initWithCoder(KeyedUnarchiver& coder)
{
    auto view = std::make_shared<TRVBaseView>();
    // The constructor has already filled in the defaults, the placeholder text among them, so they
    // are taken back before the box is decoded. The icon offset and margin keep their 10.
    view->m_text.clear();
    view->m_attributedText = {};
    view->m_textBoxAttributes.clear();
    view->m_textBoxWidth = 0;
    view->m_preventDrawingWithSubviews = false;
    view->decodeBoxWithCoder(coder);
    return view;
}
