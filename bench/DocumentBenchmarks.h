#pragma once

#include <QString>

// Large documents at 1,000 and 10,000 barcodes (in groups of 100, mixed classes): open, save,
// search, select-all, remove and undo, and the outline's reload and paint, each at both sizes so
// that the growth from one to the other shows; and the heap of an open document per barcode and
// over ten rounds of open and close. The window work runs in a real, offscreen document window.
void registerDocumentBenchmarks(const QString& outputFolder);
