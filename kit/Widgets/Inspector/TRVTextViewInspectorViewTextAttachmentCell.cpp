/*
 * Computes how much room a hosted widget needs in a line and where it must stand to line up with
 * label text. cellFrameOnBaseline builds a label line and a box standing on the baseline, and
 * cellFrameForTextContainer shifts that box into place. A cell whose view is shown elsewhere
 * reports its override size and keeps the proposed frame. The field variant fills in view and flag
 * from a field.
 */
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "TokenField/TRVTokenField.h"

#include "Controls/Button.h"
#include "Controls/ButtonCell.h"
#include "Controls/CompactDateField.h"
#include "Controls/DatePicker.h"
#include "Controls/PopUpButton.h"

#include <QFontMetricsF>
#include <QFrame>

#include <cmath>

QSizeF TRVTextViewInspectorViewTextAttachmentCell::cellSize() const
{
    if (m_viewShouldNotShowAtAttachmentPosition || !m_view)
        return m_overrideCellSize;
    return m_view->size();
}

QPointF TRVTextViewInspectorViewTextAttachmentCell::cellBaselineOffset() const
{
    return m_viewShouldNotShowAtAttachmentPosition ? QPointF(-1, 0) : QPointF(0, 0);
}

// The first matching kind wins, so a more specific class has to be tested before a more general
// one. A null view matches none and gives 0.
double TRVTextViewInspectorViewTextAttachmentCell::verticalAdjustmentForView(const QWidget* view)
{
    if (const auto* popUp = qobject_cast<const PopUpButton*>(view))
        return popUp->cell() && popUp->cell()->isBordered() ? 2 : 1;
    // Token fields are recognised by class name so that any token control lines up the same way.
    if (view && (view->inherits("TokenField") || qobject_cast<const TRVTokenField*>(view))) {
        const auto* frame = qobject_cast<const QFrame*>(view);
        // A token control that is not a QFrame is asked for its "bordered" property; if it has
        // none, it counts as borderless and moves down by 2.
        const bool isBordered = frame ? frame->frameShape() != QFrame::NoFrame : view->property("bordered").toBool();
        return isBordered ? 0 : 2;
    }
    if (const auto* button = qobject_cast<const Button*>(view))
        return button->cell() && button->cell()->isBordered() ? 2 : 1;
    if (qobject_cast<const CompactDateField*>(view))
        return 4;
    if (qobject_cast<const DatePicker*>(view))
        return 2;
    return 0;
}

QRectF TRVTextViewInspectorViewTextAttachmentCell::cellFrameForTextContainer(const QRectF& proposedLineFragment,
                                                                             const QRectF& proposedCellFrame) const
{
    if (m_viewShouldNotShowAtAttachmentPosition || !m_view)
        return proposedCellFrame;
    QRectF frame = proposedCellFrame;
    // From the baseline down to the bottom of the label line (y grows downwards here).
    const QFontMetricsF labelMetrics(m_labelFont);
    frame.translate(0, labelMetrics.descent() - labelMetrics.leading());
    frame.translate(0, (m_view->height() - proposedLineFragment.height()) / 2);
    frame.translate(0, verticalAdjustmentForView(m_view));
    // Rounded outwards to whole pixels so that the view is not cut: 10.4 to 31.2 becomes 10 to 32.
    return QRectF(QRect(int(std::floor(frame.left())), int(std::floor(frame.top())),
                        int(std::ceil(frame.right()) - std::floor(frame.left())),
                        int(std::ceil(frame.bottom()) - std::floor(frame.top()))));
}

QRectF TRVTextViewInspectorViewTextAttachmentCell::cellFrameOnBaseline(double x, double baseline) const
{
    const QSizeF size = cellSize();
    const QFontMetricsF labelMetrics(m_labelFont);
    const QRectF labelLine(x, baseline - labelMetrics.ascent(), size.width(), labelMetrics.lineSpacing());
    return cellFrameForTextContainer(labelLine, QRectF(x, baseline - size.height(), size.width(), size.height()));
}

void TRVTextViewInspectorFieldTextAttachmentCell::setField(const std::shared_ptr<TRVTextViewInspectorViewField>& field)
{
    // The old field and view are dropped first, so passing null leaves the cell without either.
    if (m_field) {
        m_field.reset();
        setView(nullptr);
    }
    if (!field)
        return;
    m_field = field;
    setView(field->view());
    setViewShouldNotShowAtAttachmentPosition(field->viewShouldNotShowAtAttachmentPosition());
}
