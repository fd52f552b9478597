#pragma once

#include "KeyedArchiver/ClassRegistry.h"

#include <QStringList>

#include <vector>

// One row of the barcode class table.
struct BarcodeClassRow
{
    static constexpr int noMenuGroup = -1;

    // The archive name (registration.className, stated once in the class's entry macro), the
    // display-name key in the "BarcodeStrings" table, the archive class chain, factory and decoder.
    RegisteredClass registration;
    // The group of the New Barcode menu and every barcode-type list; noMenuGroup for the model
    // classes no menu offers.
    int menuGroup = noMenuGroup;
};

// Every entry class the program archives, in the one order every barcode-type menu and list
// follows (groups ascending). Widget-free, so tools and tests use the same table as the
// application. The same table on every call; callers only read it.
const std::vector<BarcodeClassRow>& barcodeClassTable();

// Registers every class of the table with the class registry, which is also the unarchiver's
// allow-list. Safe from any thread; later calls change nothing.
void registerBarcodeClasses();

// The archive names of the table's menu classes in table order, with "" between groups (no group
// marker stands first, last or next to another). The same list on every call.
const QStringList& barcodeClassNames();

// The localized name of a registered barcode class's symbology, as every menu and list of barcode
// types shows it; the class name for a class without one.
QString symbologyName(const QString& className);
