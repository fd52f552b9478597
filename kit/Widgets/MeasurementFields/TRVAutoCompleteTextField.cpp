#include "MeasurementFields/TRVAutoCompleteTextField.h"

#include <QCompleter>
#include <QKeyEvent>

bool TRVAutoCompleteTextField::keyAsksForCompletion(const QKeyEvent& event)
{
    // Keys without characters (modifiers, arrows in Qt) have nothing to complete.
    if (event.text().isEmpty())
        return false;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    default:
        break;
    }
    switch (event.text().front().unicode()) {
    case 13:     // Return
    case 9:      // Tab
    case 8:      // Backspace, as Qt spells the Delete key of Apple keyboards
    case 127:    // Delete
    case 0xF702: // the left arrow's function-key character
    case 0xF703: // the right arrow's function-key character
        return false;
    default:
        return true;
    }
}

void TRVAutoCompleteTextField::keyReleaseEvent(QKeyEvent* event)
{
    if (keyAsksForCompletion(*event))
        complete();
    QLineEdit::keyReleaseEvent(event);
}

void TRVAutoCompleteTextField::complete()
{
    QCompleter* fieldCompleter = completer();
    if (!fieldCompleter)
        return;
    fieldCompleter->setCompletionPrefix(text().left(cursorPosition()));
    fieldCompleter->complete();
}
