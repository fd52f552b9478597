/*
 * Keeps a bar button's image, title and options, and hands the drawing to its cell. Each
 * paintEvent() first copies the button's current state into m_cell, then has it draw the bezel,
 * image and title in that order. The bar reads the width, alignment, image and title when it sizes
 * and places the button.
 */
#include "SplitView/TRVSplitViewToolbarButton.h"

#include "Preferences/TRVNamedImage.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWindow>

#include <array>

namespace {

constexpr int titlePointSize = 11;
constexpr int focusRingInset = 2;

// The template images behind the numbers 1 to 13.
constexpr std::array<const char*, 13> templateImageNames = {
    "NSAddTemplate",          "NSRemoveTemplate",       "NSQuickLookTemplate", "NSActionTemplate",
    "NSShareTemplate",        "NSIconViewTemplate",     "NSListViewTemplate",  "NSLockLockedTemplate",
    "NSLockUnlockedTemplate", "NSGoRightTemplate",      "NSGoLeftTemplate",    "NSStopProgressTemplate",
    "NSRefreshTemplate",
};

} // namespace

TRVSplitViewToolbarButton::TRVSplitViewToolbarButton(QWidget* parent)
    : QAbstractButton(parent)
{
    QFont titleFont = font();
    // A pixel size keeps the title independent of the screen's logical DPI.
    titleFont.setPixelSize(titlePointSize);
    setFont(titleFont);
    // Clicking the button leaves the keyboard focus where it was, unless an owner sets another
    // policy.
    setFocusPolicy(Qt::NoFocus);
    // Any change of the active window changes the shared look.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, qOverload<>(&QWidget::update));
}

void TRVSplitViewToolbarButton::setToolbarButtonAlign(int align)
{
    // The bar's layout reads this value and the cell keeps its own copy, so both must be set
    // together. The button does not move until the bar lays out again.
    m_toolbarButtonAlign = align;
    m_cell.setAlign(align);
}

void TRVSplitViewToolbarButton::setToolbarButtonImage(int number)
{
    m_toolbarButtonImage = number;
    // Numbers start at 1 and the array at 0: 4 picks entry 3, NSActionTemplate. The check keeps
    // other numbers from indexing outside the array.
    if (number >= 1 && number <= int(templateImageNames.size()))
        setImage(TRVNamedImage::imageNamed(QString::fromLatin1(templateImageNames[std::size_t(number - 1)])));
}

void TRVSplitViewToolbarButton::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void TRVSplitViewToolbarButton::setImagePosition(ImagePosition position)
{
    m_imagePosition = position;
    update();
}

void TRVSplitViewToolbarButton::setTitle(const QString& title)
{
    setText(title);
}

double TRVSplitViewToolbarButton::titleWidth() const
{
    // addItem() reads this once to size the button, so a title set afterwards does not widen it.
    return text().isEmpty() ? 0 : QFontMetricsF(font()).horizontalAdvance(text());
}

QSize TRVSplitViewToolbarButton::sizeHint() const
{
    // The hint covers neither image nor title; addItem() works out the width they need.
    return QSize(int(m_toolbarButtonWidth), 23);
}

void TRVSplitViewToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool isHighlighted = isDown();
    // The cell's drawing methods read these flags, so they must be set before the first draw call.
    m_cell.setHighlighted(isHighlighted);
    m_cell.setEnabled(isEnabled());
    m_cell.setImageDimsWhenDisabled(m_imageDimsWhenDisabled);
    m_cell.drawBezelWithFrame(painter, QRectF(rect()), this);
    // The pressed offset is given only to an enabled button's image.
    const QRectF imageRect = TRVSplitViewToolbarButtonCell::imageRect(
        m_image.deviceIndependentSize(), QSizeF(size()), !text().isEmpty(), m_imagePosition == ImageRight,
        isEnabled() && isHighlighted);
    m_cell.drawImage(painter, m_image, imageRect, this);
    if (!text().isEmpty())
        m_cell.drawTitle(painter, text(), QRectF(rect()), this);
    // Owners that let the button take the keyboard focus need to show where it is.
    if (hasFocus()) {
        QStyleOptionFocusRect focusRect;
        focusRect.initFrom(this);
        focusRect.rect = rect().adjusted(focusRingInset, focusRingInset, -focusRingInset, -focusRingInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusRect, &painter, this);
    }
}
