#pragma once

#include <QString>

// Reading a generated 100,000-row, 10-column UTF-8 CSV file (quoted fields, accented letters) with
// the kit's reader, next to libcsv when it is there (fields made QStrings, rows kept as ours are),
// and the peak resident growth of a parse whose delegate keeps nothing; also one letter with
// 8,000,000 combining marks, a single character of 16 MB. The files go to outputFolder, which
// must outlive the run.
void registerCsvBenchmarks(const QString& outputFolder);
