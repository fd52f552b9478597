#pragma once

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class TRVTextViewInspectorViewField;

// Reserves room in a line of the inspector for a hosted view (a control, a label pop-up or a row
// button) and aligns the view with the text of that line. The cell owns its view only as long as
// the inspector hosts it; hosted views are children of the inspector's viewport.
class TRVTextViewInspectorViewTextAttachmentCell
{
public:
    TRVTextViewInspectorViewTextAttachmentCell() = default;
    virtual ~TRVTextViewInspectorViewTextAttachmentCell() = default;

    // The view's own size, or the override size when the view is not shown at the attachment.
    QSizeF cellSize() const;
    bool wantsToTrackMouse() const { return true; }
    QPointF cellBaselineOffset() const;
    // The frame of the view for an attachment in the given line of label text; the proposed
    // rectangle is the attachment standing on the line's baseline. The view goes down by the label
    // font's descent (less its leading) and by half of what it is taller than the line, which
    // centres it on the label text, and then by its kind's adjustment.
    QRectF cellFrameForTextContainer(const QRectF& proposedLineFragment, const QRectF& proposedCellFrame) const;
    // The same for an attachment at x on a baseline, the line being one of label text.
    QRectF cellFrameOnBaseline(double x, double baseline) const;

    QSizeF overrideCellSize() const { return m_overrideCellSize; }
    void setOverrideCellSize(const QSizeF& size) { m_overrideCellSize = size; }
    QWidget* view() const { return m_view; }
    void setView(QWidget* view) { m_view = view; }
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool notShown) { m_viewShouldNotShowAtAttachmentPosition = notShown; }
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font) { m_labelFont = font; }

    // How far a control of this kind sits below plain centring so its text lines up with labels.
    static double verticalAdjustmentForView(const QWidget* view);

private:
    QSizeF m_overrideCellSize{0, 0};
    QPointer<QWidget> m_view;
    bool m_viewShouldNotShowAtAttachmentPosition = false;
    QFont m_labelFont;
};

// An attachment cell bound to a view field: it hosts the field's view and copies the field's
// placement flag when the field is set.
class TRVTextViewInspectorFieldTextAttachmentCell : public TRVTextViewInspectorViewTextAttachmentCell
{
public:
    void setField(const std::shared_ptr<TRVTextViewInspectorViewField>& field);
    std::shared_ptr<TRVTextViewInspectorViewField> field() const { return m_field; }

private:
    std::shared_ptr<TRVTextViewInspectorViewField> m_field;
};
