#pragma once

#include <QString>

// The batch commands over 1,000 barcodes: the bitmap folder writer next to zint's command line,
// the same with one repeated name, a 1,000-page PDF document, a 1,000-label sheet printed to a
// PDF file, and a numbered series of 10,000 barcodes made and inserted as one undo step. Each
// reports its memory: the peak resident growth and the heap left after a run.
void registerBatchBenchmarks(const QString& outputFolder);
