#pragma once

#include "Barcodes/Symbologies/Code128.h"
#include "Labels/STVLabel.h"

#include <QRectF>
#include <QSizeF>

#include <memory>

// Barcodes and sheets for the printing tests.
namespace PrintFixtures {

// A4 as the paper-format table gives it, in points.
inline const QSizeF a4(595.2755737304688, 841.8897705078125);

// A Code 128 symbol framed exactly width × height points: no caption, half the width in bars,
// the rest in equal side quiet zones, no quiet zone above or below.
inline std::shared_ptr<KWTGenericBarcode> barcodeOfSize(double width, double height)
{
    auto barcode = KWTDataEntry::create<Code128>();
    barcode->setContent(QStringLiteral("A"));
    barcode->setDrawCaption(false);
    barcode->setCalcQuietZone(false);
    barcode->setQuietZone(QRectF(width / 4, 0, width / 4, 0));
    barcode->setHeight(height);
    barcode->setBarWidth(width / 2 / double(barcode->completeEncodedBarcode().size()));
    return barcode;
}

inline std::shared_ptr<KWTGenericBarcode> code128(const QString& content)
{
    auto barcode = KWTDataEntry::create<Code128>();
    barcode->setName(content);
    barcode->setContent(content);
    return barcode;
}

// Margins as the sheet stores them: x left, y bottom, width right, height top.
inline std::shared_ptr<STVLabel> sheet(quint64 columns, quint64 rows, QSizeF paper = a4,
                                       const QRectF& margins = QRectF(0, 0, 0, 0), const char* name = "Sheet")
{
    return std::make_shared<STVLabel>(QString::fromLatin1(name), columns, rows, margins, paper);
}

} // namespace PrintFixtures
