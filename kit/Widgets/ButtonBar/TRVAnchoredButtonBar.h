#pragma once

#include "Controls/SplitViewDelegate.h"
#include "KeyedArchiver/KeyedCoding.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QWidget>

class SplitView;

// A thin strip of small square buttons at the foot (or head) of a pane: an aqua gradient edged
// with one-pixel lines, marks on the anchored buttons that touch its ends, a light line right of
// the right-most anchored button, and an optional resize handle. A resizable bar in a vertical
// split view becomes the split view's delegate on awake: its handle end then drags the divider,
// and every question goes first to splitViewDelegate when that implements it. It draws y-up.
class TRVAnchoredButtonBar : public QWidget, public KeyedCoding, public SplitViewDelegate
{
    Q_OBJECT

public:
    // Resizable bottom bar with index 0; the frame is left as it is.
    explicit TRVAnchoredButtonBar(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVAnchoredButtonBar"); }
    QString archiveClassName() const override { return archiveName(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // The three flags, then the style index, which overrides them for 0, 1 and 2.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Registers the bar, its buttons and their cells for archives.
    static void registerArchiveClasses();
    static QStringList archiveClassNames();

    // Set by the last setIsAtBottom on any bar: NO after YES, YES after NO.
    static bool wasBorderedBar();

    bool isResizable() const { return m_isResizable; }
    void setResizable(bool resizable) { m_isResizable = resizable; }
    bool isAtBottom() const { return m_isAtBottom; }
    void setAtBottom(bool atBottom) { m_isAtBottom = atBottom; }
    // Stores the flag and makes the bar 23 (bottom) or 24 (bordered) high.
    void setIsAtBottom(bool atBottom);
    bool handleIsRightAligned() const { return m_handleIsRightAligned; }
    void setHandleIsRightAligned(bool rightAligned) { m_handleIsRightAligned = rightAligned; }
    // 0 resizable bottom bar, 1 bottom bar, 2 bordered bar; other values leave the flags.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    SplitViewDelegate* splitViewDelegate() const { return m_splitViewDelegate; }
    void setSplitViewDelegate(SplitViewDelegate* delegate) { m_splitViewDelegate = delegate; }

    // Joins a vertical split view around it as its delegate (when resizable), then comes to the front.
    void awakeFromNib();
    // The nearest split view above the bar, never the bar itself.
    SplitView* splitView() const;
    // The bar's parent is the split view's last pane.
    bool isInLastSubview() const;

    // The drawing steps, y-up, in the bar's bounds.
    void drawRect(QPainter& painter);
    void drawResizeHandleInRect(QPainter& painter, const QRectF& rect, const PlatformColor& color) const;
    // Marks the anchored buttons at the ends and draws the light line after the right-most one.
    void drawLastButtonInsetInRect(QPainter& painter, const QRectF& rect);

    Questions implementedQuestions() const override;
    QRectF splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView* splitView, int dividerIndex) override;
    double splitViewConstrainMinCoordinateOfSubviewAt(SplitView* splitView, double proposedMinimum,
                                                      int dividerIndex) override;
    double splitViewConstrainMaxCoordinateOfSubviewAt(SplitView* splitView, double proposedMaximum,
                                                      int dividerIndex) override;
    void splitViewResizeSubviewsWithOldSize(SplitView* splitView, QSize oldSize) override;
    bool splitViewCanCollapseSubview(SplitView* splitView, QWidget* subview) override;
    double splitViewConstrainSplitPositionOfSubviewAt(SplitView* splitView, double proposedPosition,
                                                      int dividerIndex) override;
    QRectF splitViewEffectiveRectForDrawnRectOfDividerAtIndex(SplitView* splitView, const QRectF& proposedEffectiveRect,
                                                              const QRectF& drawnRect, int dividerIndex) override;
    bool splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(SplitView* splitView, QWidget* subview,
                                                                      int dividerIndex) override;
    bool splitViewShouldHideDividerAtIndex(SplitView* splitView, int dividerIndex) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool forwards(Question question) const;

    bool m_isResizable = false;
    bool m_isAtBottom = false;
    bool m_handleIsRightAligned = false;
    int m_selectedIndex = 0;
    SplitViewDelegate* m_splitViewDelegate = nullptr;
};
