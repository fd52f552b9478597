#pragma once

#include "Barcodes/Symbologies/EAN13.h"

// ISBN-13: a book number as EAN-13, with the number in its hyphenated form as headline.
class ISBN13 : public EAN13
{
public:
    KWT_ENTRY_CLASS(ISBN13, EAN13, "ISBN13")

    QString barcodeName() const override;
    bool drawHeadline() const override { return true; }
    // "ISBN " and the number with the hyphens the user typed (978-3-16148-410-0 without any).
    QString headline() const override;
};

// ISSN (ISO 3297) as EAN-13: prefix 977, the seven ISSN digits and two issue digits.
class ISSN : public EAN13
{
public:
    KWT_ENTRY_CLASS(ISSN, EAN13, "ISSN")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 9; }
    qint64 maximumOfAllowedCharacters() const override { return 9; }
    QString validatedContentString() override;
    bool drawHeadline() const override { return true; }
    // "ISSN " and the eight-character ISSN with its hyphen.
    QString headline() const override;
    // The ISSN mod-11 check character of a digit string ('X' for 10).
    static QChar ISSNChecksumCharacterForString(const QString& digits);
};

// ISMN (ISO 10957) as EAN-13: prefix 9790 and eight digits.
class ISMN : public EAN13
{
public:
    KWT_ENTRY_CLASS(ISMN, EAN13, "ISMN")

    QString barcodeName() const override;
    qint64 minimumOfAllowedCharacters() const override { return 8; }
    qint64 maximumOfAllowedCharacters() const override { return 8; }
    QString validatedContentString() override;
    bool drawHeadline() const override { return true; }
    QString headline() const override;
};
