#pragma once

#include <QString>

// Registers the same encodings and PNG files made by libzint, the peer our figures are compared
// with. Files go to outputFolder, which must outlive the run.
void registerPeerBenchmarks(const QString& outputFolder);
