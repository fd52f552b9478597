#pragma once

#include <QStringList>

// The barcode classes the program offers, in the one order every barcode-type menu and list
// follows. Widget-free, so tools and tests use the same list as the application.

// Registers the model classes and every symbology class with the class registry, with their
// display-name keys in the "BarcodeStrings" table. Safe from any thread; later calls change nothing.
void registerBarcodeClasses();

// The ordered barcode class names, with "" between groups (no group marker stands first, last or
// next to another). The same list on every call, built on the first; callers only read it. These
// names are what documents store for each barcode, so they must never change.
const QStringList& barcodeClassNames();
