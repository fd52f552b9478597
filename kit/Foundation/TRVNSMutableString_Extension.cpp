/*
 * Escapes text for HTML or XML and turns the five XML named references back into characters. Both
 * escaping functions ask a helper for each character's replacement, where a null string means that
 * the character stays as it is, and collect the output in a second string. The argument is
 * overwritten only at the end, so the ampersands of inserted references are not escaped again.
 */
#include "TRVNSMutableString_Extension.h"

namespace TRVNSMutableStringExtension {

namespace {

// HTML 4 named character references of U+00A0 to U+00FF (HTML 4.01, section 24.2).
constexpr const char* ISO8859_1_Table[96] = {
    "&nbsp;",   "&iexcl;",  "&cent;",   "&pound;",  "&curren;", "&yen;",    "&brvbar;", "&sect;",
    "&uml;",    "&copy;",   "&ordf;",   "&laquo;",  "&not;",    "&shy;",    "&reg;",    "&macr;",
    "&deg;",    "&plusmn;", "&sup2;",   "&sup3;",   "&acute;",  "&micro;",  "&para;",   "&middot;",
    "&cedil;",  "&sup1;",   "&ordm;",   "&raquo;",  "&frac14;", "&frac12;", "&frac34;", "&iquest;",
    "&Agrave;", "&Aacute;", "&Acirc;",  "&Atilde;", "&Auml;",   "&Aring;",  "&AElig;",  "&Ccedil;",
    "&Egrave;", "&Eacute;", "&Ecirc;",  "&Euml;",   "&Igrave;", "&Iacute;", "&Icirc;",  "&Iuml;",
    "&ETH;",    "&Ntilde;", "&Ograve;", "&Oacute;", "&Ocirc;",  "&Otilde;", "&Ouml;",   "&times;",
    "&Oslash;", "&Ugrave;", "&Uacute;", "&Ucirc;",  "&Uuml;",   "&Yacute;", "&THORN;",  "&szlig;",
    "&agrave;", "&aacute;", "&acirc;",  "&atilde;", "&auml;",   "&aring;",  "&aelig;",  "&ccedil;",
    "&egrave;", "&eacute;", "&ecirc;",  "&euml;",   "&igrave;", "&iacute;", "&icirc;",  "&iuml;",
    "&eth;",    "&ntilde;", "&ograve;", "&oacute;", "&ocirc;",  "&otilde;", "&ouml;",   "&divide;",
    "&oslash;", "&ugrave;", "&uacute;", "&ucirc;",  "&uuml;",   "&yacute;", "&thorn;",  "&yuml;",
};

QString htmlReplacement(char32_t character)
{
    switch (character) {
    case u'\n': return QStringLiteral("<br>");
    case u'"': return QStringLiteral("&quot;");
    case u'&': return QStringLiteral("&amp;");
    case u'<': return QStringLiteral("&lt;");
    case u'>': return QStringLiteral("&gt;");
    default: break;
    }
    // Everything below U+00A0 that the switch did not handle stays as it is, including tabs,
    // carriage returns and the apostrophe.
    if (character < 160)
        return {};
    // The table starts at U+00A0, so its order must follow the code points: U+00E9 is 233, and
    // entry 73 is "&eacute;".
    if (character <= 255)
        return QString::fromLatin1(ISO8859_1_Table[character - 160]);
    // These code points pass through unescaped instead of becoming numeric references.
    if (character >= 0xFFF0 && character <= 0xFFFF)
        return {};
    // Written in decimal: U+20AC gives "&#8364;".
    return QStringLiteral("&#%1;").arg(quint32(character));
}

// Covers just the five characters that XML predefines references for; line breaks and accented
// letters stay as they are.
QString xmlReplacement(char32_t character)
{
    switch (character) {
    case u'"': return QStringLiteral("&quot;");
    case u'&': return QStringLiteral("&amp;");
    case u'\'': return QStringLiteral("&apos;");
    case u'<': return QStringLiteral("&lt;");
    case u'>': return QStringLiteral("&gt;");
    default: return {};
    }
}

} // namespace

void HTMLEntities(QString& string)
{
    QString result;
    result.reserve(string.size());
    for (qsizetype index = 0; index < string.size(); ++index) {
        const QChar unit = string.at(index);
        // The bounds check comes before the look at the next unit. The pair for U+1F600 becomes
        // "&#128512;". Code points from such pairs lie above U+FFFF, so the helper always has a
        // reference for them and no null test is needed.
        if (unit.isHighSurrogate() && index + 1 < string.size() && string.at(index + 1).isLowSurrogate()) {
            // One reference for the code point, never one per surrogate half.
            result += htmlReplacement(QChar::surrogateToUcs4(unit, string.at(index + 1)));
            // Skips the low half, which would otherwise be taken for a lone surrogate on the next
            // round.
            ++index;
            continue;
        }
        if (unit.isSurrogate()) {
            // A lone surrogate is no character; an HTML parser reads it as U+FFFD.
            result += QStringLiteral("&#65533;");
            continue;
        }
        const QString replacement = htmlReplacement(unit.unicode());
        // Tests for null because that is the helper's sign for "no replacement".
        if (replacement.isNull())
            result += unit;
        else
            result += replacement;
    }
    string = result;
}

void XMLEntities(QString& string)
{
    QString result;
    result.reserve(string.size());
    // Going unit by unit is enough here: the five characters are single units, and surrogate
    // halves are copied in order, so pairs stay whole. The const view keeps the loop from
    // detaching the string.
    for (const QChar unit : std::as_const(string)) {
        const QString replacement = xmlReplacement(unit.unicode());
        if (replacement.isNull())
            result += unit;
        else
            result += replacement;
    }
    string = result;
}

void XMLEntitiesToChars(QString& string)
{
    // Matching is exact and case-sensitive; numeric references such as "&#39;" are not decoded.
    string.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    string.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    string.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    string.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    string.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
}

} // namespace TRVNSMutableStringExtension
