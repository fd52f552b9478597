/*
 * Draws a read-only line of text and shortens it with an ellipsis at the right when it is wider
 * than the field. The fitted text is worked out anew from the current text, font and width for
 * each paint and each tool tip request, so no cached copy has to follow a resize or a new text.
 */
#include "Documents/ElidingTextField.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The space a line edit leaves between its contents rectangle and its text.
constexpr int elidingFieldHorizontalMargin = 2;
constexpr int elidingFieldVerticalMargin = 1;

} // namespace

ElidingTextField::ElidingTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

// A contents rectangle 100 pixels wide, in a field without text margins, leaves 100 - 2 - 2 = 96
// pixels for the text. displayedText() measures with this rectangle and paintEvent() draws in it,
// so the two agree.
QRect ElidingTextField::textArea() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, this)
        .marginsRemoved(textMargins())
        .adjusted(elidingFieldHorizontalMargin, elidingFieldVerticalMargin, -elidingFieldHorizontalMargin,
                  -elidingFieldVerticalMargin);
}

QString ElidingTextField::displayedText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textArea().width());
}

bool ElidingTextField::event(QEvent* event)
{
    // The text as it stands now: a binding may have set it with the field's signals blocked.
    if (event->type() == QEvent::ToolTip)
        setToolTip(displayedText() == text() ? QString() : text());
    return QLineEdit::event(event);
}

void ElidingTextField::paintEvent(QPaintEvent* event)
{
    const QString shown = displayedText();
    // A focused field is left to QLineEdit, which draws the cursor and the selection over the full
    // text.
    if (shown == text() || hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textArea(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
