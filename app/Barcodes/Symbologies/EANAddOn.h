#pragma once

#include "Barcodes/Symbologies/UPCEANMasterCode.h"

// The EAN-2 supplement (GS1 General Specifications 5.2.2.6): two digits whose sets carry the
// value mod 4. Also an add-on of EAN-13 and UPC-A.
class EAN2 : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(EAN2, UPCEANMasterCode, "EAN2")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 2; }
    qint64 maximumOfAllowedCharacters() const override { return 2; }
    bool generateChecksumIsPossible() const override { return false; }
    bool appendChecksumToCaption() const override { return false; }
    // Caption above the bars.
    qint32 oldVerticalCaptionPosition() const override { return 0; }
    ModuleString encodedStartSequence() const override { return QByteArrayLiteral("1011"); }
    ModuleString encodedStopSequence() const override { return {}; }
    ModuleString encodedSeparatorSequence() const override { return QByteArrayLiteral("01"); }
    bool supportLeftLightMarginIndicators() const override { return true; }
    bool supportRightLightMarginIndicators() const override { return true; }

protected:
    // Two digits of seven modules and the separator.
    qsizetype contentModules() const override { return 7 + 2 + 7; }
    void writeContent(ModuleWriter& writer) override;
};

// The EAN-5 supplement (GS1 General Specifications 5.2.2.6): five digits whose sets carry a
// check value.
class EAN5 : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(EAN5, UPCEANMasterCode, "EAN5")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 5; }
    qint64 maximumOfAllowedCharacters() const override { return 5; }
    bool generateChecksumIsPossible() const override { return false; }
    bool appendChecksumToCaption() const override { return false; }
    qint32 oldVerticalCaptionPosition() const override { return 0; }
    ModuleString encodedStartSequence() const override { return QByteArrayLiteral("1011"); }
    ModuleString encodedStopSequence() const override { return {}; }
    ModuleString encodedSeparatorSequence() const override { return QByteArrayLiteral("01"); }
    bool supportLeftLightMarginIndicators() const override { return true; }
    bool supportRightLightMarginIndicators() const override { return true; }

protected:
    // Five digits of seven modules and four separators.
    qsizetype contentModules() const override { return 5 * 7 + 4 * 2; }
    void writeContent(ModuleWriter& writer) override;
};
