#pragma once

#include "Barcodes/Symbologies/UPCEANMasterCode.h"

// EAN-8 (ISO/IEC 15420): seven digits and a check digit, all left-hand digits in set A.
class EAN8 : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(EAN8, UPCEANMasterCode, "EAN8")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 7; }
    qint64 maximumOfAllowedCharacters() const override { return 7; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    void generateChecksum() override;
    double bottomPositionForBarIndex(qint64 index) const override;
    double captionBaselinePosition() const override;
    bool simpleCaption() const override { return false; }
    // Two groups of four digits under the bars.
    qint64 numberOfCaptionStrings() const override { return 2; }
    QString captionStringWithIndex(qint64 index) override;
    double xPositionForCaptionStringWithIndex(qint64 index) const override;
    double areaWidthForCaptionStringWithIndex(qint64 index) const override;
    bool supportLeftLightMarginIndicators() const override { return true; }
    bool supportRightLightMarginIndicators() const override { return true; }

protected:
    // Four digits of seven modules, the centre guard, three digits and the check digit.
    qsizetype contentModules() const override { return 4 * 7 + 5 + 4 * 7; }
    void writeContent(ModuleWriter& writer) override;
};

// EAN Velocity: a six-digit number printed as the EAN-8 number 0 followed by those digits.
class EANVelocity : public EAN8
{
public:
    KWT_ENTRY_CLASS(EANVelocity, EAN8, "EANVelocity")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 6; }
    qint64 maximumOfAllowedCharacters() const override { return 6; }
    QString validatedContentString() override;
};
