#pragma once

#include "Barcodes/Matrix/ZBridge.h"
#include "Barcodes/Model/KWTGenericBarcode.h"

#include <memory>

// The base of the matrix symbologies: instead of a module string the barcode owns a module matrix
// record that its encoder fills and the canvas reads module by module. The geometry is square
// modules of barWidth with quiet zones of four modules on every side.
class KWTGeneric2DBarcode : public KWTGenericBarcode
{
public:
    KWT_ABSTRACT_ENTRY_CLASS(KWTGeneric2DBarcode, KWTGenericBarcode, "KWTGeneric2DBarcode")

    KWTGeneric2DBarcode() = default;
    ~KWTGeneric2DBarcode() override;

    QRectF autoCalcedQuietZone() const override;
    void recalculateWorkAreaSize() override;
    // The module size from a wanted symbol width; 0, or a symbol without columns, changes nothing.
    void setWidth(double width) override;
    // Whether the class encodes through the module matrix record.
    virtual bool zbridgeBased() const { return false; }
    // The current record, or null before the first encoding.
    const ZBridge* zBridge() const { return m_symbol.get(); }
    bool autoGenerateChecksum() const override { return true; }
    // A 2D symbol has no info text of its own.
    QString infoString() const override { return {}; }

    // A fresh record with the initial options, kept as the barcode's; null when it cannot be made.
    virtual ZBridge* initZBridge();
    void releaseZBridge();
    // Validates the content and encodes it into a fresh record.
    virtual void encodeContentWithZBridge() {}

    void zSetModuleWithYAndX(int y, int x);
    void zUnsetModuleWithYAndX(int y, int x);
    bool isModuleSetWithYAndX(int y, int x) const;

protected:
    ZBridge* symbol() { return m_symbol.get(); }
    // The encoding step every concrete class shares: a fresh record, the content as UTF-8 bytes
    // through encoder, and the message when the data does not fit.
    void encodeWith(MatrixEncodeStatus (*encoder)(QByteArrayView, ZBridge&));

private:
    std::unique_ptr<ZBridge> m_symbol;
};
