#pragma once

#include <functional>

class QDialog;
class QWidget;

// The application's operation that begins any dialog as a sheet.
namespace TRVNSWindowExtension {

// Shows the dialog window-modal over the window; the block is called exactly once, with the
// dialog's result, when the sheet ends.
void beginSheetModalForWindowDidEndBlock(QDialog* sheet, QWidget* window, std::function<void(int returnCode)> block);

} // namespace TRVNSWindowExtension
