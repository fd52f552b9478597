/*
 * Restyles a label through its format, font and palette; a null label is left alone.
 */
#include "Themes/TRVNSTextField_Extension.h"

#include "Controls/Cell.h"

#include <QLabel>

namespace TRVNSTextFieldExtension {

void markTextFieldWithColor(QLabel* textField, const PlatformColor& color)
{
    if (!textField)
        return;
    const QString plain = textField->text();
    textField->setTextFormat(Qt::PlainText);
    textField->setFont(Cell::systemFontForControlSize(Cell::RegularControlSize));
    // The palette is copied, changed in one role and set back, so its other colours stay as they
    // were.
    QPalette palette = textField->palette();
    palette.setColor(QPalette::WindowText, color.color());
    textField->setPalette(palette);
    textField->setText(plain);
}

} // namespace TRVNSTextFieldExtension
