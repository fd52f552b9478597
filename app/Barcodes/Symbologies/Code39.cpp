#include "Barcodes/Symbologies/Code39.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/Code39FullASCII.h"
#include "Barcodes/Symbologies/Code39Patterns.h"
#include "Barcodes/Symbologies/PZN.h"

#include <algorithm>

namespace {

constexpr int code39CheckModulus = 43;

} // namespace

QString Code39::barcodeName() const
{
    return engineString(QStringLiteral("Code39"));
}

icu::UnicodeSet Code39::allowedCharacterSet() const
{
    // Built once: validation asks for the set on every keystroke, and a copy of it is cheap.
    static const icu::UnicodeSet allowed = [] {
        icu::UnicodeSet set;
        set.addAll(icu::UnicodeString(u"0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ-.$/+%"));
        return set;
    }();
    return allowed;
}

QString Code39::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9A-Z-.$/+% ]");
}

ModuleString Code39::encodeChar(char character) const
{
    // Handed out without a copy: the table lives as long as the program.
    const auto index = static_cast<unsigned char>(character);
    if (!Code39Patterns::table.encodable[index])
        return {};
    const auto& modules = Code39Patterns::table.modules[index];
    return ModuleString::fromRawData(modules.data(), qsizetype(modules.size()));
}

ModuleString Code39::encodedStartSequence() const
{
    return encodeChar('*');
}

ModuleString Code39::encodedStopSequence() const
{
    return encodeChar('*');
}

ModuleString Code39::completeEncodedBarcode()
{
    // One buffer for the whole symbol: it is built for every keystroke and every drawing.
    const qsizetype characters = content().size() + checksum().size();
    return framedModules(qsizetype(Code39Patterns::Detail::characterModules) * characters,
                         [this](ModuleWriter& writer) { writeCharacters(writer); });
}

void Code39::generateChecksum()
{
    const QString content = contentForEncoding();
    if (content.isEmpty()) {
        setChecksum({});
        return;
    }
    int sum = 0;
    for (const QChar character : content)
        sum += indexFromCodeword(CharacterFunctions::latin1(character));
    setChecksumCharacter(charForIndex(sum % code39CheckModulus));
}

int Code39::indexFromCodeword(char character)
{
    return std::max(0, Code39Patterns::table.checkValue[static_cast<unsigned char>(character)]);
}

char Code39::charForIndex(int index)
{
    Q_ASSERT(index >= 0 && index < code39CheckModulus);
    return Code39Patterns::checkValueOrder[std::size_t(index)];
}
