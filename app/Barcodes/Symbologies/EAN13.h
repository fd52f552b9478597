#pragma once

#include "Barcodes/Symbologies/UPCEANMasterCode.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

// EAN-13 (ISO/IEC 15420): twelve digits and a check digit; the leading digit has no bars of its
// own but selects the sets of the six left-hand digits. Takes an EAN-2 or EAN-5 add-on.
class EAN13 : public UPCEANMasterCode
{
public:
    KWT_ENTRY_CLASS(EAN13, UPCEANMasterCode, "EAN13")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 12; }
    qint64 maximumOfAllowedCharacters() const override { return 12; }
    bool autoGenerateChecksum() const override { return true; }
    bool appendChecksumToCaption() const override { return true; }
    bool supportAddOn() const override { return true; }
    void setAddOnContent(const QString& addOnContent) override;
    void generateChecksum() override;
    double bottomPositionForBarIndex(qint64 index) const override;
    double maxBottomPositionForBarIndex() const override { return bottomPositionForBarIndex(5); }
    double captionBaselinePosition() const override;
    bool simpleCaption() const override { return false; }
    // The leading digit left of the bars, then the two halves of six digits under the bars.
    qint64 numberOfCaptionStrings() const override { return 3; }
    qint64 numberOfCaptionsStringsLeft() const override { return 1; }
    qint64 numberOfCaptionsStringsRight() const override { return 0; }
    QString captionStringWithIndex(qint64 index) override;
    double xPositionForCaptionStringWithIndex(qint64 index) const override;
    double areaWidthForCaptionStringWithIndex(qint64 index) const override;
    bool supportRightLightMarginIndicators() const override { return true; }
    // Whether the digit at position 1-6 takes set B, for the leading digit.
    bool parityForCharForIndex(char leadingDigit, qint64 index) const
    {
        if (!UPCEANPatterns::isDigit(leadingDigit) || index < 1 || index > 6)
            return false;
        return UPCEANPatterns::ean13Parity[std::size_t(leadingDigit - '0')][index - 1] == 'B';
    }

protected:
    // Six digits of seven modules, the centre guard, five digits and the check digit.
    qsizetype contentModules() const override { return 6 * 7 + 5 + 6 * 7; }
    void writeContent(ModuleWriter& writer) override;
};
