/*
 * Turns typed text into plain Code 39 characters, so the base class's symbol can carry lower-case
 * letters and more punctuation. The allowed set limits what may be typed, and contentForEncoding()
 * then rewrites the base class's text one character at a time. The allowed set and the sequence
 * table must stay in step, because a character with neither a branch nor a row adds nothing to the
 * result.
 */
#include "Barcodes/Symbologies/Code39FullASCII.h"

#include <array>
#include <utility>

namespace {

// The full ASCII sequences of the characters that are no Code 39 characters themselves and are
// no lower-case letters (ISO/IEC 16388).
constexpr std::array<std::pair<char, const char*>, 28> fullASCIISequences = {{
    {'!', "/A"}, {'"', "/B"}, {'#', "/C"}, {'$', "/D"}, {'%', "/E"}, {'&', "/F"}, {'\'', "/G"},
    {'(', "/H"}, {')', "/I"}, {'*', "/J"}, {'+', "/K"}, {',', "/L"}, {'/', "/O"}, {':', "/Z"},
    {';', "%F"}, {'<', "%G"}, {'>', "%I"}, {'?', "%J"}, {'@', "%V"}, {'[', "%K"}, {'\\', "%L"},
    {']', "%M"}, {'^', "%N"}, {'_', "%O"}, {'{', "%P"}, {'|', "%Q"}, {'}', "%R"}, {'~', "%S"},
}};

} // namespace

QString Code39FullASCII::barcodeName() const
{
    return engineString(QStringLiteral("Code39FullASCII"));
}

icu::UnicodeSet Code39FullASCII::allowedCharacterSet() const
{
    icu::UnicodeSet allowed(0x20, 0x7E);
    allowed.remove(u'=');
    allowed.remove(u'`');
    return allowed;
}

QString Code39FullASCII::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9A-Za-z!\"#$%&'()*+,-./:;<>?@[\\]^{|}~_ ]");
}

QString Code39FullASCII::contentForEncoding()
{
    const QString text = Code39::contentForEncoding();
    QString expanded;
    // No character grows to more than two, so the loop appends without reallocating.
    expanded.reserve(text.size() * 2);
    for (const QChar character : text) {
        const char16_t code = character.unicode();
        // $, /, + and % are Code 39 characters too, but they are left out here because they
        // introduce sequences: a typed + becomes /K, while +A stands for a.
        if ((code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') || code == u' ' || code == u'-'
            || code == u'.') {
            expanded += character;
        } else if (code >= u'a' && code <= u'z') {
            expanded += u'+';
            expanded += QChar(code - u'a' + u'A');
        } else {
            for (const auto& [plain, sequence] : fullASCIISequences) {
                if (code == char16_t(plain)) {
                    expanded += QLatin1StringView(sequence);
                    break;
                }
            }
        }
    }
    return expanded;
}
