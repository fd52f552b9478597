#pragma once

#include "Barcodes/Symbologies/UPCEANMasterCode.h"

// UPC-A (ISO/IEC 15420): a number-system digit, ten digits and a check digit, printed with the
// first and the last digit outside the bars. Takes an EAN-2 or EAN-5 add-on.
class UPC_A : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(UPC_A, UPCEANMasterCode, "UPC_A")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 11; }
    qint64 maximumOfAllowedCharacters() const override { return 11; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    bool supportAddOn() const override { return true; }
    void setAddOnContent(const QString& addOnContent) override;
    void generateChecksum() override;
    double bottomPositionForBarIndex(qint64 index) const override;
    double maxBottomPositionForBarIndex() const override { return bottomPositionForBarIndex(10); }
    double captionBaselinePosition() const override;
    bool simpleCaption() const override { return false; }
    qint64 numberOfCaptionStrings() const override { return 4; }
    qint64 numberOfCaptionsStringsLeft() const override { return 1; }
    qint64 numberOfCaptionsStringsRight() const override { return 1; }
    QString captionStringWithIndex(qint64 index) override;
    double xPositionForCaptionStringWithIndex(qint64 index) const override;
    double areaWidthForCaptionStringWithIndex(qint64 index) const override;

protected:
    // Six digits of seven modules, the centre guard, five digits and the check digit.
    qsizetype contentModules() const override { return 6 * 7 + 5 + 6 * 7; }
    void writeContent(ModuleWriter& writer) override;
};

// UPC-E (ISO/IEC 15420): a zero-suppressed UPC-A number of number system 0 or 1. Six digits are
// drawn; the number system and the check digit are carried by the sets of those six digits.
class UPC_E : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(UPC_E, UPCEANMasterCode, "UPC_E")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 7; }
    qint64 maximumOfAllowedCharacters() const override { return 7; }
    // UPC-E exists for number systems 0 and 1 only: another leading digit is a validation error,
    // since readers would decode the symbol as a different number.
    QString validatedContentString() override;
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    ModuleString encodedStopSequence() const override { return QByteArrayLiteral("010101"); }
    // The check digit of the equivalent UPC-A number.
    void generateChecksum() override;
    double bottomPositionForBarIndex(qint64 index) const override;
    double captionBaselinePosition() const override;
    bool simpleCaption() const override { return false; }
    qint64 numberOfCaptionStrings() const override { return 3; }
    qint64 numberOfCaptionsStringsLeft() const override { return 1; }
    qint64 numberOfCaptionsStringsRight() const override { return 1; }
    QString captionStringWithIndex(qint64 index) override;
    double xPositionForCaptionStringWithIndex(qint64 index) const override;
    double areaWidthForCaptionStringWithIndex(qint64 index) const override;
    // Whether the digit at position 1-6 takes set B.
    bool parityForDigit(qint64 index) const;
    // The first check character, or '0' while there is none.
    char checkDigit() const;

protected:
    // Six digits of seven modules.
    qsizetype contentModules() const override { return 6 * 7; }
    void writeContent(ModuleWriter& writer) override;

private:
    // parityForDigit() for a number system known already: complemented for number system 1.
    bool parityForDigit(qint64 index, bool complemented) const;
};
