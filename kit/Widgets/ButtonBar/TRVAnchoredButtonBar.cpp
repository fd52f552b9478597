/*
 * Paints a gradient bar inside a split view's pane, lets the strip at its handle drag the divider,
 * and registers the bar's classes for archiving. The enclosing split view is looked up when
 * needed; only the end that carries the handle is remembered and refreshed when the bar changes
 * parent. As the split view's delegate, the bar passes a question on to a second delegate if that
 * one implements it, and otherwise answers with a default. Painting has a side effect: it marks
 * the anchored buttons that touch the bar's ends.
 */
#include "ButtonBar/TRVAnchoredButtonBar.h"

#include "ButtonBar/TRVAnchoredButton.h"
#include "ButtonBar/TRVAnchoredButtonCell.h"
#include "ButtonBar/TRVAnchoredPopUpButton.h"
#include "ButtonBar/TRVAnchoredPopUpButtonCell.h"
#include "ButtonBar/TRVUnanchoredButton.h"
#include "ButtonBar/TRVUnanchoredButtonCell.h"
#include "ButtonBar/TRVUnanchoredButtonContainer.h"
#include "Controls/SplitView.h"
#include "Drawing/MultiStopGradient.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Themes/TRVNSColor_ThemeExtension.h"
#include "Widgets/Views/TRVNSView_Extension.h"
#include "Widgets/Views/TRVViewCoding.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace {

// Part of the archive format: encodeWithCoder and initWithCoder share these keys, and changing one
// loses that value in archives already written.
const QString isResizableKey = QStringLiteral("TRVABBIsResizable");
const QString isAtBottomKey = QStringLiteral("TRVABBIsAtBottom");
const QString handleIsRightAlignedKey = QStringLiteral("TRVABBHandleIsRightAligned");
const QString selectedIndexKey = QStringLiteral("TRVABBSelectedIndex");

// Wider than the handle painted in it, so the grip is easy to hit. In a bar 200 wide with the
// handle at the right, the strip covers 185 to 200 and the handle's rectangle 189 to 195.
constexpr double handleStripWidth = 15;

// The bar's colours, made once and kept for the process.
struct BarColors
{
    PlatformColor topLineColor = PlatformColor::white(202.0 / 255);
    PlatformColor borderedTopLineColor = PlatformColor::white(190.0 / 255);
    PlatformColor bottomLineColor = PlatformColor::white(170.0 / 255);
    PlatformColor sideInsetColor = PlatformColor::white(1.0, 0.5);
    PlatformColor resizeHandleColor = PlatformColor::white(0.0, 0.598);
    PlatformColor resizeInsetColor = PlatformColor::white(1.0, 0.55);
    std::shared_ptr<const MultiStopGradient> gradient = MultiStopGradient::aquaNormalGradient();
};

const BarColors& barColors()
{
    // Built on the first call rather than at program start, so the shared gradient is not
    // requested while other static objects may still be waiting for construction.
    static const BarColors colors;
    return colors;
}

// Shared by the bars of the whole process: setIsAtBottom overwrites it, the last write wins, and
// buttons decoded afterwards read it through wasBorderedBar.
bool barWasBordered = false;

bool isAnchoredButton(const QWidget* view)
{
    // Compares the exact class name, so a subclass with its own meta-object does not count here,
    // although the casts in setEdgeMarks would accept it.
    const char* name = view->metaObject()->className();
    return qstrcmp(name, "TRVAnchoredButton") == 0 || qstrcmp(name, "TRVAnchoredPopUpButton") == 0;
}

void setEdgeMarks(QWidget* view, bool atLeft, bool atRight)
{
    if (auto* button = qobject_cast<TRVAnchoredButton*>(view)) {
        button->setAtLeftEdgeOfBar(atLeft);
        button->setAtRightEdgeOfBar(atRight);
    } else if (auto* popUp = qobject_cast<TRVAnchoredPopUpButton*>(view)) {
        popUp->setAtLeftEdgeOfBar(atLeft);
        popUp->setAtRightEdgeOfBar(atRight);
    }
}

} // namespace

TRVAnchoredButtonBar::TRVAnchoredButtonBar(QWidget* parent)
    : QWidget(parent)
{
    setResizable(true);
    setAtBottom(true);
    // Without tracking, Qt delivers moves only while a button is held, and mouseMoveEvent could
    // not show the resize cursor on hovering.
    setMouseTracking(true);
    // A bar made inside its pane hears of no parent change.
    if (splitView())
        m_handleIsRightAligned = isInLastSubview();
}

bool TRVAnchoredButtonBar::wasBorderedBar()
{
    return barWasBordered;
}

void TRVAnchoredButtonBar::setIsAtBottom(bool atBottom)
{
    m_isAtBottom = atBottom;
    // The height follows the kind of bar and replaces a height set earlier; the width is kept.
    resize(width(), atBottom ? 23 : 24);
    barWasBordered = !atBottom;
    update();
}

void TRVAnchoredButtonBar::setSelectedIndex(int index)
{
    // The index is a preset for two flags: 0 is at the bottom and resizable, 1 at the bottom and
    // fixed, 2 bordered and fixed. Another value is stored but leaves both flags as they are.
    switch (index) {
    case 0:
        setAtBottom(true);
        setResizable(true);
        break;
    case 1:
        setAtBottom(true);
        setResizable(false);
        break;
    case 2:
        setAtBottom(false);
        setResizable(false);
        break;
    default: break;
    }
    m_selectedIndex = index;
    update();
}

SplitView* TRVAnchoredButtonBar::splitView() const
{
    return SplitView::enclosingSplitView(this);
}

bool TRVAnchoredButtonBar::isInLastSubview() const
{
    const SplitView* splitView = this->splitView();
    // Only a direct child of the last pane counts; a bar nested deeper gets false. With a single
    // pane, that pane is the last one and the answer is true.
    return splitView && splitView->count() > 0 && parentWidget() == splitView->widget(splitView->count() - 1);
}

void TRVAnchoredButtonBar::awakeFromNib()
{
    SplitView* splitView = this->splitView();
    // The bar takes over as delegate only where its handle has a use: it must be resizable and the
    // divider upright. This check runs once here, so changing the flag later does not install or
    // remove the delegate.
    if (splitView && splitView->isVertical() && m_isResizable)
        splitView->setDelegate(this);
    TRVNSViewExtension::bwBringToFront(this);
}

bool TRVAnchoredButtonBar::event(QEvent* event)
{
    // The base class handles the event first and its answer is returned unchanged. A handle side
    // set by hand or read from an archive lasts only until the bar next receives a parent inside a
    // split view.
    const bool handled = QWidget::event(event);
    // Keeps the handle at the end that meets the divider, whenever the bar moves into a pane.
    if (event->type() == QEvent::ParentChange && splitView())
        m_handleIsRightAligned = isInLastSubview();
    return handled;
}

void TRVAnchoredButtonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Turns the y axis upwards, as the drawing code below expects: a point y lands on widget row
    // height - y. In a bar 23 high, 0 is the bottom edge and 23 the top.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawRect(painter);
}

void TRVAnchoredButtonBar::drawRect(QPainter& painter)
{
    using TRVNSColorExtension::bwDrawPixelThickLineAtPosition;
    const BarColors& colors = barColors();
    const QRectF bounds(0, 0, width(), height());
    // Leaves room for the border lines. A bottom bar 23 high is filled from 0 to 22, keeping the
    // top row free; a bordered one 24 high from 1 to 23, keeping a row free at both top and
    // bottom.
    const QRectF fill = m_isAtBottom ? QRectF(bounds.x(), bounds.y(), bounds.width(), bounds.height() - 1)
                                     : QRectF(bounds.x(), bounds.y() + 1, bounds.width(), bounds.height() - 2);
    colors.gradient->fillRect(painter, fill, 270);
    bwDrawPixelThickLineAtPosition(painter, m_isAtBottom ? colors.topLineColor : colors.borderedTopLineColor, 0, 0,
                                   bounds, this, true, true);
    if (m_isResizable) {
        // A right-aligned bar has its handle at the left end, where the last pane meets the
        // divider: x runs from 4 to 10. Otherwise it sits at the right end, from 189 to 195 in a
        // bar 200 wide.
        const QRectF handle = m_handleIsRightAligned ? QRectF(4, 6, 6, 10) : QRectF(bounds.right() - 11, 6, 6, 10);
        drawResizeHandleInRect(painter, handle, colors.resizeHandleColor);
        // With y pointing up, this offset is one to the right and one down, which puts a second
        // copy beside the strokes and makes them look engraved.
        drawResizeHandleInRect(painter, handle.translated(1, -1), colors.resizeInsetColor);
    }
    drawLastButtonInsetInRect(painter, bounds);
    if (!m_isAtBottom) {
        bwDrawPixelThickLineAtPosition(painter, colors.bottomLineColor, 0, 0, bounds, this, true, false);
        bwDrawPixelThickLineAtPosition(painter, colors.bottomLineColor, 0, 1, bounds, this, false, false);
        bwDrawPixelThickLineAtPosition(painter, colors.bottomLineColor, 0, 1, bounds, this, false, true);
    }
}

void TRVAnchoredButtonBar::drawResizeHandleInRect(QPainter& painter, const QRectF& rect,
                                                  const PlatformColor& color) const
{
    // The grip consists of three strokes spaced three units apart, the last on the far edge of the
    // 6-wide rectangle.
    for (const int position : {0, 3, 6})
        TRVNSColorExtension::bwDrawPixelThickLineAtPosition(painter, color, position, 0, rect, this, false, false);
}

void TRVAnchoredButtonBar::drawLastButtonInsetInRect(QPainter& painter, const QRectF& rect)
{
    QList<QWidget*> subviews;
    for (QObject* child : children()) {
        // Dialogs and other top-level windows can be children of the bar without lying in it, so
        // they are passed over.
        if (auto* view = qobject_cast<QWidget*>(child); view && !view->isWindow())
            subviews.append(view);
    }
    if (subviews.isEmpty())
        return;
    // The search starts from the first child whatever its class, but only anchored buttons can
    // replace it. If that child is a plain view ending at 120 and the anchored buttons end at 80,
    // it stays the last one and no inset is drawn.
    QWidget* last = subviews.first();
    // QRect::right() is one less than x plus width, so the sum is used: a view at 0 that is 30
    // wide ends at 30, not 29. The comparison with the bar's width below relies on this.
    const auto maxX = [](const QWidget* view) { return double(view->geometry().x() + view->geometry().width()); };
    for (QWidget* view : subviews) {
        if (!isAnchoredButton(view))
            continue;
        if (maxX(view) > maxX(last))
            last = view;
        // A button as wide as the bar gets both marks. Qt paints a parent before its children, so
        // the cells find marks matching the current geometry in the same pass.
        setEdgeMarks(view, view->geometry().x() == 0, maxX(view) == width());
    }
    if (isAnchoredButton(last))
        TRVNSColorExtension::bwDrawPixelThickLineAtPosition(painter, barColors().sideInsetColor,
                                                            int(std::trunc(maxX(last))), 0, rect.translated(0, -1),
                                                            this, false, false);
}

SplitViewDelegate::Questions TRVAnchoredButtonBar::implementedQuestions() const
{
    // Claims the questions overridden below even when no second delegate is set, because the bar
    // has a default for each. An override added later needs its flag here too.
    return AdditionalEffectiveRectOfDividerAtIndex | ConstrainMinCoordinate | ConstrainMaxCoordinate
        | ResizeSubviewsWithOldSize | CanCollapseSubview | ConstrainSplitPosition | EffectiveRectForDrawnRect
        | ShouldCollapseSubviewForDoubleClick | ShouldHideDividerAtIndex;
}

bool TRVAnchoredButtonBar::forwards(Question question) const
{
    // Asking whether the question is implemented, not just whether a delegate exists, keeps the
    // bar's own defaults in force for questions the second delegate leaves open.
    return m_splitViewDelegate && m_splitViewDelegate->implements(question);
}

// The strip at the handle end, assuming the bar's pane spans the split view's height and the bar
// meets the split view's left edge (first pane) or right edge (last pane).
QRectF TRVAnchoredButtonBar::splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView* splitView, int dividerIndex)
{
    if (forwards(AdditionalEffectiveRectOfDividerAtIndex))
        return m_splitViewDelegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(splitView, dividerIndex);
    const double paneHeight = parentWidget() ? parentWidget()->height() : height();
    // The gap below the bar in its pane, which is then measured from the split view's bottom. With
    // pane and split view both 300 high and a 23-high bar at y 277, the gap is 0 and the strip
    // starts at 277.
    const double yUpInPane = paneHeight - (y() + height());
    const double stripY = splitView->height() - yUpInPane - height();
    // For a bar 200 wide in a split view 600 wide, the strip runs from 400 to 415 in the last pane
    // and from 185 to 200 in the first.
    const double stripX = m_handleIsRightAligned ? splitView->width() - width() : width() - handleStripWidth;
    return QRectF(stripX, stripY, handleStripWidth, height());
}

double TRVAnchoredButtonBar::splitViewConstrainMinCoordinateOfSubviewAt(SplitView* splitView, double proposedMinimum,
                                                                        int dividerIndex)
{
    if (forwards(ConstrainMinCoordinate))
        return m_splitViewDelegate->splitViewConstrainMinCoordinateOfSubviewAt(splitView, proposedMinimum,
                                                                               dividerIndex);
    // Handing the proposal back means the bar adds no limit of its own; the maximum and the split
    // position are treated alike.
    return proposedMinimum;
}

double TRVAnchoredButtonBar::splitViewConstrainMaxCoordinateOfSubviewAt(SplitView* splitView, double proposedMaximum,
                                                                        int dividerIndex)
{
    if (forwards(ConstrainMaxCoordinate))
        return m_splitViewDelegate->splitViewConstrainMaxCoordinateOfSubviewAt(splitView, proposedMaximum,
                                                                               dividerIndex);
    return proposedMaximum;
}

void TRVAnchoredButtonBar::splitViewResizeSubviewsWithOldSize(SplitView* splitView, QSize oldSize)
{
    if (forwards(ResizeSubviewsWithOldSize))
        return m_splitViewDelegate->splitViewResizeSubviewsWithOldSize(splitView, oldSize);
    // Having claimed this question, the bar must see to the layout itself when no second delegate
    // does.
    splitView->adjustSubviews();
}

bool TRVAnchoredButtonBar::splitViewCanCollapseSubview(SplitView* splitView, QWidget* subview)
{
    if (forwards(CanCollapseSubview))
        return m_splitViewDelegate->splitViewCanCollapseSubview(splitView, subview);
    // Without a second delegate, no pane may collapse; the double-click answer below agrees with
    // this.
    return false;
}

double TRVAnchoredButtonBar::splitViewConstrainSplitPositionOfSubviewAt(SplitView* splitView, double proposedPosition,
                                                                        int dividerIndex)
{
    if (forwards(ConstrainSplitPosition))
        return m_splitViewDelegate->splitViewConstrainSplitPositionOfSubviewAt(splitView, proposedPosition,
                                                                               dividerIndex);
    return proposedPosition;
}

QRectF TRVAnchoredButtonBar::splitViewEffectiveRectForDrawnRectOfDividerAtIndex(SplitView* splitView,
                                                                                const QRectF& proposedEffectiveRect,
                                                                                const QRectF& drawnRect,
                                                                                int dividerIndex)
{
    if (forwards(EffectiveRectForDrawnRect))
        return m_splitViewDelegate->splitViewEffectiveRectForDrawnRectOfDividerAtIndex(splitView, proposedEffectiveRect,
                                                                                       drawnRect, dividerIndex);
    // The grab area around the drawn divider stays as proposed, since the bar's own strip is
    // supplied separately as the additional rectangle.
    return proposedEffectiveRect;
}

bool TRVAnchoredButtonBar::splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(SplitView* splitView,
                                                                                        QWidget* subview,
                                                                                        int dividerIndex)
{
    if (forwards(ShouldCollapseSubviewForDoubleClick))
        return m_splitViewDelegate->splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(splitView, subview,
                                                                                                 dividerIndex);
    return false;
}

bool TRVAnchoredButtonBar::splitViewShouldHideDividerAtIndex(SplitView* splitView, int dividerIndex)
{
    if (forwards(ShouldHideDividerAtIndex))
        return m_splitViewDelegate->splitViewShouldHideDividerAtIndex(splitView, dividerIndex);
    // The divider stays visible unless the second delegate decides otherwise.
    return false;
}

void TRVAnchoredButtonBar::mousePressEvent(QMouseEvent* event)
{
    SplitView* splitView = this->splitView();
    // The drag is tried last, so it starts only on a left press inside a split view. When it is
    // declined, the base class ignores the press and Qt offers it to the parent.
    if (event->button() != Qt::LeftButton || !splitView
        || !splitView->beginAdditionalDividerDrag(mapTo(splitView, event->position())))
        QWidget::mousePressEvent(event);
}

void TRVAnchoredButtonBar::mouseMoveEvent(QMouseEvent* event)
{
    SplitView* splitView = this->splitView();
    if (!splitView)
        return;
    const QPointF point = mapTo(splitView, event->position());
    // A running drag comes before the hover test, since the pointer may leave the strip while
    // dragging and the cursor should not change then.
    if (splitView->isDraggingDivider()) {
        splitView->moveDividerDrag(point);
        return;
    }
    // A negative index means that no strip lies under the pointer; the bar then falls back to the
    // cursor inherited from its parent.
    if (splitView->dividerIndexOfAdditionalEffectiveRectAt(point) >= 0)
        setCursor(splitView->isVertical() ? Qt::SplitHCursor : Qt::SplitVCursor);
    else
        unsetCursor();
}

void TRVAnchoredButtonBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The split view's state decides, so a release that ends a drag is consumed here and does not
    // reach the base class.
    if (SplitView* splitView = this->splitView(); splitView && splitView->isDraggingDivider())
        splitView->endDividerDrag();
    else
        QWidget::mouseReleaseEvent(event);
}

void TRVAnchoredButtonBar::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
    coder.encodeBoolForKey(m_isResizable, isResizableKey);
    coder.encodeBoolForKey(m_isAtBottom, isAtBottomKey);
    coder.encodeBoolForKey(m_handleIsRightAligned, handleIsRightAlignedKey);
    coder.encodeIntForKey(m_selectedIndex, selectedIndexKey);
}

KeyedObject TRVAnchoredButtonBar::initWithCoder(KeyedUnarchiver& coder)
{
    auto bar = std::make_shared<TRVAnchoredButtonBar>();
    TRVViewCoding::decodeViewWithCoder(*bar, coder);
    bar->setResizable(coder.decodeBoolForKey(isResizableKey));
    bar->setAtBottom(coder.decodeBoolForKey(isAtBottomKey));
    bar->setHandleIsRightAligned(coder.decodeBoolForKey(handleIsRightAlignedKey));
    // Comes last because it reapplies the preset: for 0 to 2 the preset has the final say over the
    // two flags read above, while another index leaves them as read.
    bar->setSelectedIndex(coder.decodeIntForKey(selectedIndexKey));
    return bar;
}

QStringList TRVAnchoredButtonBar::archiveClassNames()
{
    // The same eight classes are registered below; a class added to one list belongs in the other.
    return {archiveName(),
            TRVAnchoredButton::archiveName(),
            TRVUnanchoredButton::archiveName(),
            TRVAnchoredPopUpButton::archiveName(),
            TRVUnanchoredButtonContainer::archiveName(),
            TRVAnchoredButtonCell::archiveName(),
            TRVUnanchoredButtonCell::archiveName(),
            TRVAnchoredPopUpButtonCell::archiveName()};
}

void TRVAnchoredButtonBar::registerArchiveClasses()
{
    static std::once_flag once;
    // Repeated calls do nothing, and a thread that arrives during the first call waits until
    // registration is complete.
    std::call_once(once, [] {
        Cell::registerArchiveClasses();
        // Chains run from the nearest ancestor to the root, and an entry puts its own name in
        // front. A push button thus reads its own name, NSButton, NSControl, NSView, NSResponder,
        // NSObject.
        const QStringList viewChain{QStringLiteral("NSView"), QStringLiteral("NSResponder"),
                                    QStringLiteral("NSObject")};
        const QStringList buttonChain =
            QStringList{QStringLiteral("NSButton"), QStringLiteral("NSControl")} + viewChain;
        const QStringList cellChain{ButtonCell::archiveName(), QStringLiteral("NSActionCell"), QStringLiteral("NSCell"),
                                    QStringLiteral("NSObject")};
        ClassRegistry& registry = ClassRegistry::shared();
        // An entry joins the name and its chain with two functions: one makes a default object,
        // the other builds one from an archive.
        registry.registerClass({archiveName(),
                                {},
                                QStringList{archiveName()} + viewChain,
                                [] { return std::make_shared<TRVAnchoredButtonBar>(); },
                                &TRVAnchoredButtonBar::initWithCoder});
        registry.registerClass({TRVAnchoredButton::archiveName(),
                                {},
                                QStringList{TRVAnchoredButton::archiveName()} + buttonChain,
                                [] { return std::make_shared<TRVAnchoredButton>(); },
                                &TRVAnchoredButton::initWithCoder});
        registry.registerClass({TRVUnanchoredButton::archiveName(),
                                {},
                                QStringList{TRVUnanchoredButton::archiveName()} + buttonChain,
                                [] { return std::make_shared<TRVUnanchoredButton>(); },
                                &TRVUnanchoredButton::initWithCoder});
        // The pop-up ranks as a button too: NSPopUpButton goes between its own name and the common
        // button chain.
        registry.registerClass({TRVAnchoredPopUpButton::archiveName(),
                                {},
                                QStringList{TRVAnchoredPopUpButton::archiveName(), QStringLiteral("NSPopUpButton")}
                                    + buttonChain,
                                [] { return std::make_shared<TRVAnchoredPopUpButton>(); },
                                &TRVAnchoredPopUpButton::initWithCoder});
        registry.registerClass({TRVUnanchoredButtonContainer::archiveName(),
                                {},
                                QStringList{TRVUnanchoredButtonContainer::archiveName()} + viewChain,
                                [] { return std::make_shared<TRVUnanchoredButtonContainer>(); },
                                &TRVUnanchoredButtonContainer::initWithCoder});
        registry.registerClass({TRVAnchoredButtonCell::archiveName(),
                                {},
                                QStringList{TRVAnchoredButtonCell::archiveName()} + cellChain,
                                [] { return std::make_shared<TRVAnchoredButtonCell>(); },
                                &TRVAnchoredButtonCell::initWithCoder});
        // The anchored cell's name stands in this chain, so the unanchored cell is recorded as a
        // kind of anchored cell.
        registry.registerClass(
            {TRVUnanchoredButtonCell::archiveName(),
             {},
             QStringList{TRVUnanchoredButtonCell::archiveName(), TRVAnchoredButtonCell::archiveName()} + cellChain,
             [] { return std::make_shared<TRVUnanchoredButtonCell>(); },
             &TRVUnanchoredButtonCell::initWithCoder});
        // Two further ancestors precede the common chain, giving the cell's own name, the pop-up
        // cell, NSMenuItemCell and then the button cell onwards.
        registry.registerClass({TRVAnchoredPopUpButtonCell::archiveName(),
                                {},
                                QStringList{TRVAnchoredPopUpButtonCell::archiveName(), PopUpButtonCell::archiveName(),
                                            QStringLiteral("NSMenuItemCell")}
                                    + cellChain,
                                [] { return std::make_shared<TRVAnchoredPopUpButtonCell>(); },
                                &TRVAnchoredPopUpButtonCell::initWithCoder});
    });
}
