#pragma once

#include <QString>

// Large documents at 1,000 and 10,000 barcodes (in groups of 100, mixed classes): open, save,
// search, select-all, remove and undo, and the outline's reload and paint, each at both sizes so
// that the growth from one to the other shows; and the heap of an open document per barcode and
// over ten rounds of open and close. And a group's barcodes dragged as one selection from one
// document's window into another's group (the drop, its Undo and Redo, the group holding them
// dragged on into a third document, a Don't Save that sends them home); the drop, its Undo and Redo
// also at 40,000 barcodes. The window work runs in real, offscreen document windows.
void registerDocumentBenchmarks(const QString& outputFolder);

// The drop's, Undo's and Redo's largest size, whose time is compared with 10,000 barcodes'.
inline constexpr int moveBetweenLargest = 40'000;
