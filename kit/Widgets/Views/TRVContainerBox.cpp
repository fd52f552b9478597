/*
 * Paints a box with a flat fill or a two-colour gradient, puts border lines over it, and archives
 * its colours and flags. Painting runs from paintEvent, which flips the painter to y-up, into the
 * virtual drawRect, so an override draws in the same coordinates. Archiving and decoding use the
 * same set of keys, and decoding replaces the constructor's defaults. Registration ties this class
 * and two related views to their archive names and has to run before an archive can find them
 * through the shared registry.
 */
#include "Widgets/Views/TRVContainerBox.h"

#include "Drawing/Gradient.h"
#include "Drawing/SystemColor.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "TRVNSBezierPath_Extension.h"
#include "Widgets/Views/TRVBaseView.h"
#include "Widgets/Views/TRVColorBackgroundView.h"
#include "Widgets/Views/TRVViewCoding.h"

#include <QPainter>

#include <mutex>

namespace {

const QString backgroundColorKey = QStringLiteral("backgroundColor");
const QString borderColorKey = QStringLiteral("borderColor");
const QString secondBackgroundColorKey = QStringLiteral("secondBackgroundColor");
const QString hasGradientKey = QStringLiteral("hasGradient");
const QString hasLeftLineKey = QStringLiteral("hasLeftLine");
const QString hasRightLineKey = QStringLiteral("hasRightLine");
const QString hasTopLineKey = QStringLiteral("hasTopLine");
const QString hasBottomLineKey = QStringLiteral("hasBottomLine");

// An absent colour becomes an invalid QVariant, so the coder is still called for its key and the
// box's "no colour" state is passed on rather than replaced by a default.
QVariant colorValue(const std::optional<PlatformColor>& color)
{
    return color ? QVariant::fromValue(*color) : QVariant();
}

} // namespace

// These system colours apply only to a box built in code; decodeBoxWithCoder overwrites all three.
TRVContainerBox::TRVContainerBox(QWidget* parent)
    : QWidget(parent)
    , m_backgroundColor(SystemColor::controlHighlightColor())
    , m_borderColor(SystemColor::controlShadowColor())
    , m_secondBackgroundColor(SystemColor::secondarySelectedControlColor())
{
}

BezierPath TRVContainerBox::bezierPathWithLineFromTo(QPointF from, QPointF to)
{
    return TRVNSBezierPathExtension::bezierPathWithLineFromTo(from, to);
}

void TRVContainerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter, QRectF(0, 0, width(), height()));
}

void TRVContainerBox::drawRect(QPainter& painter, const QRectF&)
{
    const QRectF bounds(0, 0, width(), height());
    painter.save();
    // The gradient needs both colours. If either is absent nothing is filled, since the flat fill
    // is reached only when the gradient is off.
    if (m_hasGradient) {
        if (m_secondBackgroundColor && m_backgroundColor) {
            const auto gradient = Gradient::gradientWithStartingColorEndingColor(*m_secondBackgroundColor, *m_backgroundColor);
            // At 90 degrees the gradient runs upward, from the second colour at the bottom to the
            // background colour at the top. The rectangle leaves out the leftmost point: a box 200
            // wide is filled from x = 1 to x = 200.
            gradient->drawInRect(painter, QRectF(bounds.x() + 1, bounds.y(), bounds.width() - 1, bounds.height()), 90);
        }
    } else if (m_backgroundColor) {
        painter.fillRect(bounds, m_backgroundColor->color());
    }
    if (m_borderColor) {
        const QColor border = m_borderColor->color();
        // With all four lines on, the frame is made of filled one-point strips and the line width
        // members are not used. The side strips skip the rows already taken by the horizontal
        // ones, so a translucent border is not painted twice at the corners. In a 100 by 50 box
        // the horizontal strips lie at y = 0 and y = 49, and the sides run from y = 1 to y = 49.
        if (m_hasTopLine && m_hasBottomLine && m_hasLeftLine && m_hasRightLine) {
            painter.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width(), 1), border);
            painter.fillRect(QRectF(bounds.left(), bounds.bottom() - 1, bounds.width(), 1), border);
            painter.fillRect(QRectF(bounds.left(), bounds.top() + 1, 1, bounds.height() - 2), border);
            painter.fillRect(QRectF(bounds.right() - 1, bounds.top() + 1, 1, bounds.height() - 2), border);
        } else {
            painter.setPen(border);
            // y-up: the top edge is the maximum y.
            const auto strokeLine = [&](QPointF from, QPointF to, double width) {
                BezierPath line = bezierPathWithLineFromTo(from, to);
                line.setLineWidth(width);
                line.stroke(painter);
            };
            // QRectF::bottom() is y plus height, so in a box 50 high this line lies at y = 50,
            // which the flip in paintEvent shows at the top.
            if (m_hasTopLine)
                strokeLine(QPointF(bounds.left(), bounds.bottom()), QPointF(bounds.right(), bounds.bottom()), m_topLineWidth);
            if (m_hasBottomLine)
                strokeLine(QPointF(bounds.left(), bounds.top()), QPointF(bounds.right(), bounds.top()), m_bottomLineWidth);
            if (m_hasLeftLine)
                strokeLine(QPointF(bounds.left(), bounds.top()), QPointF(bounds.left(), bounds.bottom()), m_leftLineWidth);
            if (m_hasRightLine)
                strokeLine(QPointF(bounds.right(), bounds.top()), QPointF(bounds.right(), bounds.bottom()), m_rightLineWidth);
        }
    }
    painter.restore();
}

// Each key written here is read back in decodeBoxWithCoder; a new archived field needs a line in
// both.
void TRVContainerBox::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
    coder.encodeObjectForKey(colorValue(m_backgroundColor), backgroundColorKey);
    coder.encodeObjectForKey(colorValue(m_borderColor), borderColorKey);
    coder.encodeObjectForKey(colorValue(m_secondBackgroundColor), secondBackgroundColorKey);
    coder.encodeBoolForKey(m_hasGradient, hasGradientKey);
    coder.encodeBoolForKey(m_hasLeftLine, hasLeftLineKey);
    coder.encodeBoolForKey(m_hasRightLine, hasRightLineKey);
    coder.encodeBoolForKey(m_hasTopLine, hasTopLineKey);
    coder.encodeBoolForKey(m_hasBottomLine, hasBottomLineKey);
}

// Overwrites every member of the box, so none of the constructor's or header's defaults survive. A
// colour that decodes as none stays none and its part is not painted.
void TRVContainerBox::decodeBoxWithCoder(KeyedUnarchiver& coder)
{
    TRVViewCoding::decodeViewWithCoder(*this, coder);
    m_backgroundColor = coder.decodeColorForKey(backgroundColorKey);
    m_borderColor = coder.decodeColorForKey(borderColorKey);
    m_secondBackgroundColor = coder.decodeColorForKey(secondBackgroundColorKey);
    m_hasGradient = coder.decodeBoolForKey(hasGradientKey);
    m_hasLeftLine = coder.decodeBoolForKey(hasLeftLineKey);
    m_hasRightLine = coder.decodeBoolForKey(hasRightLineKey);
    m_hasTopLine = coder.decodeBoolForKey(hasTopLineKey);
    m_hasBottomLine = coder.decodeBoolForKey(hasBottomLineKey);
    // The widths are not in the archive. Zero affects only lines stroked one by one; a decoded box
    // with all four lines on still gets its one-point frame.
    m_topLineWidth = m_bottomLineWidth = m_leftLineWidth = m_rightLineWidth = 0;
}

// The box is created without a parent because the shared pointer owns it. A Qt parent would delete
// its children too, so the two kinds of ownership must not be mixed.
KeyedObject TRVContainerBox::initWithCoder(KeyedUnarchiver& coder)
{
    auto box = std::make_shared<TRVContainerBox>();
    box->decodeBoxWithCoder(coder);
    return box;
}

// These are the same three names that registerArchiveClasses registers; keep both lists in step.
QStringList TRVContainerBox::archiveClassNames()
{
    return {archiveName(), TRVBaseView::archiveName(), TRVColorBackgroundView::archiveName()};
}

void TRVContainerBox::registerArchiveClasses()
{
    // Repeated calls register nothing again, and a thread that calls during the first run waits
    // until it is complete.
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList viewChain {QStringLiteral("NSView"), QStringLiteral("NSResponder"), QStringLiteral("NSObject")};
        ClassRegistry& registry = ClassRegistry::shared();
        // Each chain starts with the class itself and goes on through its ancestors. The base
        // view's chain includes the container box, while the colour background view goes straight
        // to the shared view chain.
        registry.registerClass({archiveName(), {}, QStringList {archiveName()} + viewChain,
                                [] { return std::make_shared<TRVContainerBox>(); }, &TRVContainerBox::initWithCoder});
        registry.registerClass({TRVBaseView::archiveName(), {}, QStringList {TRVBaseView::archiveName(), archiveName()} + viewChain,
                                [] { return std::make_shared<TRVBaseView>(); }, &TRVBaseView::initWithCoder});
        registry.registerClass({TRVColorBackgroundView::archiveName(), {},
                                QStringList {TRVColorBackgroundView::archiveName()} + viewChain,
                                [] { return std::make_shared<TRVColorBackgroundView>(); }, &TRVColorBackgroundView::initWithCoder});
        // Archives that use the other class name are decoded as the colour background view; its
        // initWithCoder asks for the version under that same name.
        registry.setDecodeAlias(TRVColorBackgroundView::versionedClassName(), TRVColorBackgroundView::archiveName());
    });
}
