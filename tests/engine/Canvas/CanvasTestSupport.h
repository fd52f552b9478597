#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

#include "TestSupport.h"

#include <QFont>
#include <QString>

#include <memory>

// The barcode with the content as given (no check digit added) and a 10 pt caption in the test
// font, so that rendered captions do not depend on the machine's fonts.
inline std::shared_ptr<KWTGenericBarcode> withTestCaption(std::shared_ptr<KWTGenericBarcode> barcode,
                                                          const QString& content)
{
    QFont font(TestSupport::loadTestFonts());
    font.setPointSizeF(10);
    barcode->setFont(font);
    barcode->setCalculateChecksum(false);
    barcode->setContent(content);
    return barcode;
}
