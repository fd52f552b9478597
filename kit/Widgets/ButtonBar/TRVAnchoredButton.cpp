/*
 * Implements a push button with its own cell class, a fixed reported height, raising on press and
 * an archive form. The static encode and decode helpers accept any Control, so other controls can
 * share the format, and the instance methods only wrap them.
 */
#include "ButtonBar/TRVAnchoredButton.h"

#include "ButtonBar/TRVAnchoredButtonBar.h"
#include "ButtonBar/TRVAnchoredButtonCell.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Widgets/Views/TRVNSView_Extension.h"
#include "Widgets/Views/TRVViewCoding.h"

namespace {

const QString cellKey = QStringLiteral("NSCell");

} // namespace

TRVAnchoredButton::TRVAnchoredButton(QWidget* parent)
    : Button(parent)
{
}

std::shared_ptr<Cell> TRVAnchoredButton::cellClass() const
{
    return std::make_shared<TRVAnchoredButtonCell>();
}

QRect TRVAnchoredButton::frame() const
{
    return QRect(geometry().topLeft(), QSize(width(), 24));
}

void TRVAnchoredButton::mousePressEvent(QMouseEvent* event)
{
    // Raised before the base class handles the press, so the button already lies above its
    // siblings while it is tracked.
    TRVNSViewExtension::bwBringToFront(this);
    Button::mousePressEvent(event);
}

void TRVAnchoredButton::encodeBarControlWithCoder(const Control& control, KeyedArchiver& coder)
{
    TRVViewCoding::encodeViewWithCoder(control, coder);
    coder.encodeObjectForKey(keyedObjectVariant(control.cell()), cellKey);
}

QPointF TRVAnchoredButton::decodeBarControlWithCoder(Control& control, KeyedUnarchiver& coder)
{
    TRVViewCoding::decodeViewWithCoder(control, coder);
    // When no cell can be decoded, the control keeps the one it has.
    if (auto cell = coder.decodeObjectOfClassForKey<Cell>(cellKey))
        control.setCell(cell);
    // Depends on process-wide state, the kind last set through setIsAtBottom, and therefore on the
    // order of decoding.
    return TRVAnchoredButtonBar::wasBorderedBar() ? QPointF(0, 0) : QPointF(1, 1);
}

void TRVAnchoredButton::encodeWithCoder(KeyedArchiver& coder) const
{
    encodeBarControlWithCoder(*this, coder);
}

void TRVAnchoredButton::decodeButtonWithCoder(KeyedUnarchiver& coder)
{
    m_topAndLeftInset = decodeBarControlWithCoder(*this, coder);
}

KeyedObject TRVAnchoredButton::initWithCoder(KeyedUnarchiver& coder)
{
    auto button = std::make_shared<TRVAnchoredButton>();
    button->decodeButtonWithCoder(coder);
    return button;
}
