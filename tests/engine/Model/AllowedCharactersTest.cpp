#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Symbologies/Code128.h"
#include "Barcodes/Symbologies/Code39.h"
#include "TRVNSString_Extension.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Validation by ICU alone: capitals unless the set has lower-case letters, then every code point
// outside the set removed.
QString filteredByICU(const KWTGenericBarcode& barcode, const QString& content)
{
    const icu::UnicodeSet allowed = barcode.allowedCharacterSet();
    const bool keepsLowerCase = allowed.contains(u'a') && allowed.contains(u'h') && allowed.contains(u'p');
    icu::UnicodeSet refused(allowed);
    refused.complement();
    return TRVNSStringExtension::stringByRemovingCharactersInSet(keepsLowerCase ? content : content.toUpper(), refused);
}

} // namespace

TEST(AllowedCharacters, ValidationFiltersAsICUDoes)
{
    const std::shared_ptr<KWTGenericBarcode> barcodes[] = {
        KWTDataEntry::create<KWTGenericBarcode>(),   // digits
        KWTDataEntry::create<Code39>(),              // capitals, digits, some punctuation
        KWTDataEntry::create<Code128>(),             // printable ASCII but '=' and '`'
    };
    const QString contents[] = {
        QString(),
        QStringLiteral("4006381333931"),
        QStringLiteral("Order 4711/0815-2026"),
        QStringLiteral("stavelo-2026 bench"),
        QStringLiteral("a=b`c*d"),
        QStringLiteral("Stra\u00DFe \u00E9t\u00E9 \u20AC5"),
        QStringLiteral("tab\there\r\n"),
        QString::fromUtf16(u"x\U0001F600y"),                      // a pair: one code point
        QString(QChar(0xD800)) + QStringLiteral("A1") + QChar(0xDC00),   // lone surrogates
    };
    for (const auto& barcode : barcodes) {
        for (const QString& content : contents) {
            SCOPED_TRACE(barcode->className().toStdString() + ": " + content.toStdString());
            barcode->setContent(content);
            EXPECT_EQ(barcode->validatedContentString(), filteredByICU(*barcode, content));
        }
    }
}

TEST(AllowedCharacters, ClassesKeepTheirOwnSets)
{
    // Asked in turn, each class answers from its own set, not from the one asked before.
    const std::shared_ptr<KWTGenericBarcode> digits = KWTDataEntry::create<KWTGenericBarcode>();
    const std::shared_ptr<KWTGenericBarcode> code39 = KWTDataEntry::create<Code39>();
    for (const auto& barcode : {digits, code39, digits})
        barcode->setContent(QStringLiteral("ab12"));
    EXPECT_EQ(digits->validatedContentString(), QStringLiteral("12"));
    EXPECT_EQ(code39->validatedContentString(), QStringLiteral("AB12"));
    EXPECT_EQ(digits->numberOfValidateContentCharacters(), 2);
    EXPECT_EQ(code39->numberOfValidateContentCharacters(), 2);   // counted as typed, before capitals
}
