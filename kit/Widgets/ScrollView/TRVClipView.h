#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

// The content view of a scroll view: it shows part of its document view and scrolls it. Its
// bounds are in document units: their size is its own size divided by its scale
// (TRVNSViewExtension), their origin the document point shown at its top left. A plain clip
// view keeps the origin within the document, at 0 where the document is the smaller.
class TRVClipView : public QWidget
{
    Q_OBJECT

public:
    explicit TRVClipView(QWidget* parent = nullptr);

    QWidget* documentView() const { return m_documentView; }
    // Shows the view (the clip view owns it from now on; a previous one is deleted).
    virtual void setDocumentView(QWidget* documentView);

    QRectF bounds() const;
    // The document view's size in the clip view's units.
    QSizeF documentSize() const;
    double scale(Qt::Orientation orientation) const;

    // The origin to use for a proposed one; whole units.
    virtual QPointF constrainScrollPoint(QPointF proposedOrigin) const;
    // Scrolls to the constrained form of the origin.
    void scrollToPoint(QPointF origin);

Q_SIGNALS:
    // The origin, the size or the document changed: scroll bars show the new range.
    void boundsChanged();

protected:
    // The clip's or the document's geometry changed; the plain clip view constrains its origin again.
    virtual void geometryDidChange();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyOrigin();

    QPointer<QWidget> m_documentView;
    QPointF m_origin;
};
