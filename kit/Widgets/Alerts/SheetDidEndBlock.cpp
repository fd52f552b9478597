/*
 * Turns an already built dialog into a window-modal sheet: it is reparented onto the window, its
 * one-shot end callback is connected, and only then is it shown.
 */
#include "Alerts/SheetDidEndBlock.h"

#include <QDialog>
#include <QPointer>

namespace TRVNSWindowExtension {

void beginSheetModalForWindowDidEndBlock(QDialog* sheet, QWidget* window, std::function<void(int)> block)
{
    if (!sheet)
        return;
    // QWidget::setParent without flags would clear the window type, leaving the dialog embedded in
    // the window as a plain child.
    if (window && sheet->parentWidget() != window)
        sheet->setParent(window, sheet->windowFlags());
    sheet->setWindowModality(Qt::WindowModal);
    QObject::connect(sheet, &QDialog::finished, sheet,
                     [block = std::move(block), window = QPointer<QWidget>(window)](int returnCode) {
                         if (window)
                             window->activateWindow();   // the window the sheet covered takes the keyboard back
                         if (block)
                             block(returnCode);
                     },
                     Qt::SingleShotConnection);
    sheet->show();
}

} // namespace TRVNSWindowExtension
