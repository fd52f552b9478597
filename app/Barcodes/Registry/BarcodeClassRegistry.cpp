/*
 * Holds the table of entry classes and derives from it both the registrations for the class
 * registry and the name list for menus. The table is built on first use and does not change
 * afterwards. Display names take another path: symbologyName asks the class registry, not the
 * table, so a class gets its display name only once it has been registered.
 */
#include "Barcodes/Registry/BarcodeClassRegistry.h"

#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Symbologies/Codabar.h"
#include "Barcodes/Symbologies/Code11.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/Code39FullASCII.h"
#include "Barcodes/Symbologies/Code93.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveInterleaved.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveMatrix.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Barcodes/Symbologies/EAN18.h"
#include "Barcodes/Symbologies/EAN8.h"
#include "Barcodes/Symbologies/EANAddOn.h"
#include "Barcodes/Symbologies/ISBN13.h"
#include "Barcodes/Symbologies/ITF14.h"
#include "Barcodes/Symbologies/Identcode.h"
#include "Barcodes/Symbologies/Laetus.h"
#include "Barcodes/Symbologies/Leitcode.h"
#include "Barcodes/Symbologies/MSIPlessey.h"
#include "Barcodes/Symbologies/OPC.h"
#include "Barcodes/Symbologies/PZN.h"
#include "Barcodes/Symbologies/Telepen.h"
#include "Barcodes/Symbologies/TelepenNum.h"
#include "Barcodes/Symbologies/UPC.h"

#include <mutex>

namespace {

// Builds the row of a class that menus offer; the key ends up as the registration's
// displayNameKey, which symbologyName looks up.
template <class T>
BarcodeClassRow row(const char* displayNameKey, int menuGroup)
{
    return {entryClassRegistration<T>(QString::fromLatin1(displayNameKey)), menuGroup};
}

// A row with neither display-name key nor menu group: the class is registered like the others, but
// barcodeClassNames skips it.
template <class T>
BarcodeClassRow modelRow()
{
    return {entryClassRegistration<T>(), BarcodeClassRow::noMenuGroup};
}

} // namespace

const std::vector<BarcodeClassRow>& barcodeClassTable()
{
    // Rows of one menu group must stand together: barcodeClassNames starts a new section wherever
    // the number changes, so a split group would show up as two sections.
    static const std::vector<BarcodeClassRow> table = {
        modelRow<KWTDataEntry>(),
        modelRow<KWTDataGroupEntry>(),
        modelRow<KWTGenericBarcode>(),
        row<EAN13>("EAN13", 0),
        row<EAN128>("EAN128", 0),
        row<EAN18>("EAN18", 0),
        row<EAN8>("EAN8", 0),
        row<EAN5>("EAN5", 0),
        row<EAN2>("EAN2", 0),
        row<EANVelocity>("EANVelocity", 0),
        row<ISBN13>("ISBN13", 1),
        row<ISSN>("ISSN", 1),
        row<ISMN>("ISMN", 1),
        row<UPC_A>("UPCA", 2),
        row<UPC_E>("UPCE", 2),
        row<PZN>("CodePZN", 3),
        row<Laetus>("CodeLaetus", 3),
        row<ITF14>("ITF14", 3),
        row<Identcode>("Identcode", 4),
        row<Leitcode>("Leitcode", 4),
        row<CodeTwoOfFiveInterleaved>("Code2/5Interleaved", 5),
        row<CodeTwoOfFiveIndustrial>("Code2/5Industrial", 5),
        row<CodeTwoOfFiveMatrix>("Code2/5Matrix", 5),
        row<Codabar>("Codabar", 5),
        row<Code11>("Code11", 5),
        row<MSIPlessey>("MSIPlessey", 6),
        row<Telepen>("TelepenASCII", 6),
        row<TelepenNum>("TelepenNUM", 6),
        row<OPC>("OPC", 6),
        row<Code39>("Code39", 7),
        row<Code39FullASCII>("Code39FullASCII", 7),
        row<Code93>("Code93", 7),
        row<Code128>("Code128", 7),
        row<QR>("QR", 8),
        row<DataMatrix>("DataMatrix", 8),
    };
    return table;
}

void registerBarcodeClasses()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the loop has finished, so none of them goes on with
    // a half-filled registry.
    std::call_once(once, [] {
        for (const BarcodeClassRow& entry : barcodeClassTable())
            ClassRegistry::shared().registerClass(entry.registration);
    });
}

const QStringList& barcodeClassNames()
{
    static const QStringList names = [] {
        QStringList list;
        int group = BarcodeClassRow::noMenuGroup;
        for (const BarcodeClassRow& entry : barcodeClassTable()) {
            if (entry.menuGroup == BarcodeClassRow::noMenuGroup)
                continue;
            // A separator goes in only between two groups: EAN13, the first menu row, finds group
            // still at noMenuGroup and gets none, while ISBN13 (group 1) after EANVelocity (group
            // 0) puts an empty string before itself.
            if (group != BarcodeClassRow::noMenuGroup && entry.menuGroup != group)
                list.append(QString());
            group = entry.menuGroup;
            list.append(entry.registration.className);
        }
        return list;
    }();
    return names;
}

QString symbologyName(const QString& className)
{
    // The class name comes back in two cases: the registry does not know it, or it was registered
    // without a key, as KWTDataGroupEntry is.
    const std::optional<RegisteredClass> registered = ClassRegistry::shared().classNamed(className);
    return registered && !registered->displayNameKey.isEmpty()
        ? KWTGenericBarcode::engineString(registered->displayNameKey)
        : className;
}
