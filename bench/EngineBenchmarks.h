#pragma once

#include <QString>

// Registers the benchmarks of our engine: encoding, recalculation after a content change, PNG and
// PDF files, and the memory check. Files go to outputFolder, which must outlive the run.
void registerEngineBenchmarks(const QString& outputFolder);
