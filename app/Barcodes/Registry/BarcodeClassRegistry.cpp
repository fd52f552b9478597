#include "Barcodes/Registry/BarcodeClassRegistry.h"

#include "Barcodes/Matrix/DataMatrix.h"
#include "Barcodes/Matrix/QR.h"
#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Symbologies/Codabar.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/Code39.h"
#include "Barcodes/Symbologies/CodeTwoOfFiveIndustrial.h"
#include "Barcodes/Symbologies/Laetus.h"
#include "Barcodes/Symbologies/MSIPlessey.h"
#include "Barcodes/Symbologies/UPCEANMasterCode.h"

#include <mutex>

void registerBarcodeClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerModelClasses();
        registerUPCEANClasses();
        registerCode128Classes();
        registerCode39Classes();
        registerTwoOfFiveClasses();
        registerCodabarCode11Code93Classes();
        registerMSIPlesseyTelepenClasses();
        registerLaetusClass();
        registerEntryClass<QR>(QStringLiteral("QR"));
        registerEntryClass<DataMatrix>(QStringLiteral("DataMatrix"));
    });
}

const QStringList& barcodeClassNames()
{
    // The class names are archive names, so they are spelt out rather than derived at run time.
    static const QStringList names = {
        QStringLiteral("EAN13"),
        QStringLiteral("EAN128"),
        QStringLiteral("EAN18"),
        QStringLiteral("EAN8"),
        QStringLiteral("EAN5"),
        QStringLiteral("EAN2"),
        QStringLiteral("EANVelocity"),
        QString(),
        QStringLiteral("ISBN13"),
        QStringLiteral("ISSN"),
        QStringLiteral("ISMN"),
        QString(),
        QStringLiteral("UPC_A"),
        QStringLiteral("UPC_E"),
        QString(),
        QStringLiteral("PZN"),
        QStringLiteral("Laetus"),
        QStringLiteral("ITF14"),
        QString(),
        QStringLiteral("Identcode"),
        QStringLiteral("Leitcode"),
        QString(),
        QStringLiteral("CodeTwoOfFiveInterleaved"),
        QStringLiteral("CodeTwoOfFiveIndustrial"),
        QStringLiteral("CodeTwoOfFiveMatrix"),
        QStringLiteral("Codabar"),
        QStringLiteral("Code11"),
        QString(),
        QStringLiteral("MSIPlessey"),
        QStringLiteral("Telepen"),
        QStringLiteral("TelepenNum"),
        QStringLiteral("OPC"),
        QString(),
        QStringLiteral("Code39"),
        QStringLiteral("Code39FullASCII"),
        QStringLiteral("Code93"),
        QStringLiteral("Code128"),
        QString(),
        QStringLiteral("QR"),
        QStringLiteral("DataMatrix"),
    };
    return names;
}
