#include "Barcodes/Symbologies/Code39.h"

#include "Barcodes/Model/ModelClasses.h"
#include "Barcodes/Symbologies/Code39FullASCII.h"
#include "Barcodes/Symbologies/Code39Patterns.h"
#include "Barcodes/Symbologies/PZN.h"

#include <array>

namespace {

constexpr int checkModulus = 43;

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
    // Every character's modules are made once and then shared: encoding runs for every keystroke.
    static const std::array<ModuleString, 256> modulesOfCharacter = [] {
        std::array<ModuleString, 256> table;
        for (const Code39Patterns::CharacterPattern& pattern : Code39Patterns::c39_bp) {
            ModuleString modules;
            for (int element = 0; element < 9; ++element) {
                const bool isBar = element % 2 == 0;
                const bool isWide = pattern.elements[element] == '1';
                modules.append(isWide ? 2 : 1, isBar ? '1' : '0');
            }
            // The inter-character gap.
            modules += '0';
            table[static_cast<unsigned char>(pattern.character)] = modules;
        }
        return table;
    }();
    return modulesOfCharacter[static_cast<unsigned char>(character)];
}

ModuleString Code39::encodedStartSequence() const
{
    return encodeChar('*');
}

ModuleString Code39::encodedStopSequence() const
{
    return encodeChar('*');
}

void Code39::generateChecksum()
{
    const QByteArray content = contentForEncoding().toLatin1();
    if (content.isEmpty()) {
        setChecksum({});
        return;
    }
    int sum = 0;
    for (const char character : content)
        sum += indexFromCodeword(character);
    setChecksum(QByteArray(1, charForIndex(sum % checkModulus)));
}

int Code39::indexFromCodeword(char character)
{
    const std::size_t index = Code39Patterns::checkValueOrder.find(character);
    return index == std::string_view::npos ? 0 : int(index);
}

char Code39::charForIndex(int index)
{
    Q_ASSERT(index >= 0 && index < checkModulus);
    return Code39Patterns::checkValueOrder[std::size_t(index)];
}

void registerCode39Classes()
{
    registerEntryClass<Code39>(QStringLiteral("Code39"));
    registerEntryClass<Code39FullASCII>(QStringLiteral("Code39FullASCII"));
    registerEntryClass<PZN>(QStringLiteral("CodePZN"));
}
