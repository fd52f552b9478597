/*
 * Turns Codabar content into modules. The caption and encodedContent both start from
 * contentForEncoding, so the text and the bars carry the same characters, check character
 * included. generateChecksum works with positions in the pattern table, so reordering that table
 * would change the check characters.
 */
#include "Barcodes/Symbologies/Codabar.h"

#include "Barcodes/Symbologies/Code11.h"
#include "Barcodes/Symbologies/Code93.h"
#include "Barcodes/Symbologies/CodabarPatterns.h"

namespace {

constexpr int codabarCheckModulus = 16;

} // namespace

QString Codabar::barcodeName() const
{
    return engineString(QStringLiteral("Codabar"));
}

icu::UnicodeSet Codabar::allowedCharacterSet() const
{
    icu::UnicodeSet allowed;
    // Adds each character by itself, so the hyphen stands for itself and forms no range.
    allowed.addAll(icu::UnicodeString(u"0123456789ABCD-$:/.+"));
    return allowed;
}

QString Codabar::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9ABCD-$:/.+]");
}

ModuleString Codabar::encodeChar(char character) const
{
    for (const CodabarPatterns::CharacterPattern& pattern : CodabarPatterns::codabar_bp) {
        if (pattern.character != character)
            continue;
        ModuleString modules;
        // Elements alternate between bar and space, starting with a bar, and a wide one takes two
        // modules: elements 0000011 give 101010011, and the gap makes it ten modules.
        for (int element = 0; element < 7; ++element) {
            const bool isBar = element % 2 == 0;
            const bool isWide = pattern.elements[element] == '1';
            modules += isWide ? (isBar ? "11" : "00") : (isBar ? "1" : "0");
        }
        // The inter-character gap.
        modules += '0';
        return modules;
    }
    return {};
}

QString Codabar::contentForEncoding()
{
    QString content = validatedContentString();
    // The check character goes in front of the last character, the stop letter: A123B with check
    // character 5 becomes A1235B.
    if (content.size() > 1 && calculateChecksum() && !m_checksum.isEmpty())
        content.insert(content.size() - 1, QString::fromLatin1(m_checksum));
    return content;
}

ModuleString Codabar::encodedContent()
{
    const QByteArray characters = contentForEncoding().toLatin1();
    ModuleString modules;
    for (const char character : characters)
        modules += encodeChar(character);
    return modules;
}

QString Codabar::caption()
{
    return contentForEncoding();
}

void Codabar::generateChecksum()
{
    // Validation has made a typed lower-case start or stop letter a capital: the sum runs over the
    // characters as the symbol carries them.
    const QByteArray characters = validatedContentString().toLatin1();
    // With nothing between start and stop the checksum is cleared, and contentForEncoding then
    // inserts none.
    if (characters.size() <= 2) {
        setChecksum({});
        return;
    }
    int sum = 0;
    for (const char character : characters)
        sum += indexFromCodeword(character);
    // The check character lifts the sum to a multiple of 16: 38 gives index 10, while 32 gives 16,
    // which the outer modulo turns into 0.
    setChecksum(QByteArray(1, charForIndex((codabarCheckModulus - sum % codabarCheckModulus) % codabarCheckModulus)));
}

int Codabar::indexFromCodeword(char character)
{
    for (std::size_t index = 0; index < CodabarPatterns::codabar_bp.size(); ++index) {
        if (CodabarPatterns::codabar_bp[index].character == character)
            return int(index);
    }
    return 0;
}

char Codabar::charForIndex(int index)
{
    Q_ASSERT(index >= 0 && std::size_t(index) < CodabarPatterns::codabar_bp.size());
    return CodabarPatterns::codabar_bp[std::size_t(index)].character;
}
