#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// Laetus pharmacode (one-track): a number from 3 to 131070 written as narrow and wide bars only,
// with no start, stop or check character. The quiet zones are fixed lengths.
class Laetus : public KWTGenericBarcode
{
public:
    KWT_ENTRY_CLASS(Laetus, KWTGenericBarcode, "Laetus")

    QString barcodeName() const override;
    QString humanReadableAllowedCharacterSet() const override;
    bool paddingRight() const override { return false; }
    // The digits of the content, or "" with the "LaetusContentError" message when their number
    // lies outside 3 to 131070.
    QString validatedContentString() override;
    // Narrow bars one module and wide bars three, two light modules between bars.
    ModuleString encodedContent() override;
    // 5 mm left and right whatever the module width; none above or below.
    QRectF autoCalcedQuietZone() const override;

    static constexpr qint64 minimumValue = 3;
    static constexpr qint64 maximumValue = 131070;
};
