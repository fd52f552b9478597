#pragma once

#include "Barcodes/Model/KWTGenericBarcode.h"

// The abstract base of EAN-13, EAN-8, UPC-A, UPC-E and the EAN-2/EAN-5 add-ons: their digit
// patterns (number set A) and guard patterns. Not offered to users.
class UPCEANMasterCode : public KWTGenericBarcode
{
public:
    KWT_ABSTRACT_ENTRY_CLASS(UPCEANMasterCode, KWTGenericBarcode, "UPCEANMasterCode")

    // Set A, odd parity; empty for anything but a digit.
    ModuleString encodeChar(char character) const override;
    ModuleString encodedStartSequence() const override { return QByteArrayLiteral("101"); }
    ModuleString encodedStopSequence() const override { return encodedStartSequence(); }
    // The centre guard.
    virtual ModuleString encodedSeparatorSequence() const { return QByteArrayLiteral("01010"); }
    // The family's one encoding path: writeContent() into a single buffer of contentModules(),
    // alone or between the guards. A symbology of the family overrides those two, not these.
    ModuleString encodedContent() override;
    ModuleString completeEncodedBarcode() override;

protected:
    // About how many modules writeContent() writes (the buffer grows when it is short).
    virtual qsizetype contentModules() const { return 0; }
    // The data modules, between the start and stop guards. Base: encodeChar() of every character.
    virtual void writeContent(ModuleWriter& writer) { writeCharacters(writer); }
    // Half the caption font's ascender: how much shorter the data bars are than the guard bars.
    double halfAscender() const;
    // The width of the caption font's glyph box (0 without a font).
    double captionFontWidth() const;
    // UPC-A: the width of the check digit's area right of the bars.
    double checkDigitAreaWidth() const;
    // EAN-13 and UPC-A: create, replace or remove the EAN-2/EAN-5 add-on for this content.
    void updateAddOnForContent(const QString& addOnContent);
};
