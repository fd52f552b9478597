#pragma once

#include <QString>

// Registers the ratios of our engine against libzint, the peer our figures are compared with:
// the same encodings, and the same PNG, TIFF (RGB and CMYK) and GIF files, each measured in
// paired rounds against ours (PairedRounds). Files go to outputFolder, which must outlive the run.
void registerPeerBenchmarks(const QString& outputFolder);
