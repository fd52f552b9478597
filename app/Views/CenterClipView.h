#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QRectF>

// A scroll view whose visible area keeps a smaller document view centred and scrolls a larger one
// only within the document. The clip's bounds are in document units: their size is the viewport's
// size divided by the viewport's own scale (TRVNSViewExtension), and their origin is the document
// point shown at the viewport's top left, negative while the document is centred.
class CenterClipView : public QAbstractScrollArea
{
public:
    explicit CenterClipView(QWidget* parent = nullptr);

    QWidget* documentView() const { return m_documentView; }
    // Shows the view (the scroll view owns it from now on; a previous one is deleted) and centres it.
    void setDocumentView(QWidget* documentView);

    QRectF bounds() const;
    // Centres the document in each direction in which it is smaller than the bounds.
    void centerDocument();
    // The origin to use for a proposed one: centred where the document is smaller, otherwise
    // kept within the document; whole units.
    QPointF constrainScrollPoint(QPointF proposedOrigin) const;
    // Scrolls to the constrained form of the origin.
    void scrollToPoint(QPointF origin);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    double viewportScale(Qt::Orientation orientation) const;
    QSizeF documentSize() const;
    void applyOrigin();

    QPointer<QWidget> m_documentView;
    QPointF m_origin;
    bool m_isApplying = false;
    bool m_isRecenterPending = false;
    int m_recenterDepth = 0;
};
