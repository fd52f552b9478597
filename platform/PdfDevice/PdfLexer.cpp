/*
 * Splits PDF bytes into tokens by looking each byte up in a 256-entry class table built at compile
 * time. next() skips what separates tokens, takes the kind from the first character and returns
 * text that is a view into the caller's data, so that data must outlive the lexer and its tokens.
 * Between calls only the read position changes, and skipValue() builds on next() by counting
 * nesting. Damaged input raises no error: an unclosed string simply runs to the end of the data.
 */
#include "PdfDevice/PdfLexer.h"

#include <array>

namespace {

enum PdfCharacterClass : uchar { pdfRegularCharacter, pdfWhiteSpaceCharacter, pdfDelimiterCharacter };

// White space and delimiters of PDF (ISO 32000-1, 7.2.2, Tables 1 and 2); every other byte is
// a regular character.
constexpr std::array<uchar, 256> pdfCharacterClasses = [] {
    // Zero-initialized entries equal pdfRegularCharacter, so only the two other classes are filled
    // in; that enumerator has to stay 0.
    std::array<uchar, 256> classes{};
    for (const char character : {' ', '\n', '\r', '\t', '\f', '\0'})
        classes[uchar(character)] = pdfWhiteSpaceCharacter;
    for (const char character : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'})
        classes[uchar(character)] = pdfDelimiterCharacter;
    return classes;
}();

PdfCharacterClass pdfCharacterClassOf(char character)
{
    // The cast to uchar matters where char is signed: a byte such as 0xE9 would otherwise give a
    // negative index.
    return PdfCharacterClass(pdfCharacterClasses[uchar(character)]);
}

} // namespace

PdfLexer::PdfLexer(QByteArrayView data, qsizetype position)
    : m_data(data)
    , m_position(position)
{
}

void PdfLexer::skipWhiteSpaceAndComments()
{
    const char* data = m_data.data();
    const qsizetype size = m_data.size();
    while (m_position < size) {
        if (pdfCharacterClassOf(data[m_position]) == pdfWhiteSpaceCharacter) {
            ++m_position;
        } else if (data[m_position] == '%') {
            // Stops at the line end without consuming it; the outer loop then skips it as white
            // space.
            while (m_position < size && data[m_position] != '\n' && data[m_position] != '\r')
                ++m_position;
        } else {
            return;
        }
    }
}

// Balanced parentheses belong to the string; a backslash escapes the character after it.
void PdfLexer::skipLiteralString()
{
    // The first character read is the opening parenthesis itself, which takes the depth to 1. In
    // "(a(b)c)" the depth goes 1, 2, 1, 0, and the string ends at the last parenthesis.
    int depth = 0;
    while (m_position < m_data.size()) {
        const char character = m_data[m_position++];
        if (character == '\\')
            ++m_position;
        else if (character == '(')
            ++depth;
        else if (character == ')' && --depth == 0)
            return;
    }
    // Reached for an unclosed string. A backslash as the last byte has moved the position one past
    // the end, so it is set back to the size here.
    m_position = m_data.size();
}

PdfLexer::Token PdfLexer::next()
{
    skipWhiteSpaceAndComments();
    const char* data = m_data.data();
    const qsizetype size = m_data.size();
    Token token;
    token.start = m_position;
    if (m_position >= size) {
        // The token keeps its default kind, End, and the position stays put, so further calls give
        // End again.
        token.end = m_position;
        return token;
    }
    const char character = data[m_position];
    if (pdfCharacterClassOf(character) == pdfRegularCharacter) {
        // Only a number starts with a digit, a sign or a point (ISO 32000-1, 7.3.3).
        ++m_position;
        while (m_position < size && pdfCharacterClassOf(data[m_position]) == pdfRegularCharacter)
            ++m_position;
        const bool isNumber =
            (character >= '0' && character <= '9') || character == '.' || character == '-' || character == '+';
        token.kind = isNumber ? Kind::Number : Kind::Keyword;
    } else {
        const char following = m_position + 1 < size ? data[m_position + 1] : '\0';
        switch (character) {
        case '/':
            ++m_position;
            while (m_position < size && pdfCharacterClassOf(data[m_position]) == pdfRegularCharacter)
                ++m_position;
            token.kind = Kind::Name;
            break;
        case '(':
            skipLiteralString();
            token.kind = Kind::String;
            break;
        case '<':
            if (following == '<') {
                m_position += 2;
                token.kind = Kind::DictionaryStart;
            } else {
                const qsizetype close = m_data.indexOf('>', m_position);
                m_position = close < 0 ? size : close + 1;
                token.kind = Kind::String;
            }
            break;
        case '>':
            m_position += following == '>' ? 2 : 1;
            token.kind = following == '>' ? Kind::DictionaryEnd : Kind::Other;
            break;
        case '[':
        case ']':
            ++m_position;
            token.kind = character == '[' ? Kind::ArrayStart : Kind::ArrayEnd;
            break;
        default:
            ++m_position;
            token.kind = Kind::Other;
            break;
        }
    }
    token.end = m_position;
    token.text = QByteArrayView(data + token.start, token.end - token.start);
    return token;
}

bool PdfLexer::skipValue()
{
    // For "[ 1 [ 2 ] ]" the depth goes 1, 1, 2, 2, 1, 0. A single token leaves it at 0 and ends
    // the loop at once, so of "4 0 R" one call passes only the "4".
    int depth = 0;
    do {
        const Token token = next();
        switch (token.kind) {
        case Kind::End: return false;
        case Kind::ArrayStart:
        case Kind::DictionaryStart: ++depth; break;
        case Kind::ArrayEnd:
        case Kind::DictionaryEnd:
            if (depth == 0) {
                // The closing delimiter belongs to the enclosing container, so it is put back for
                // the caller's next call to next().
                m_position = token.start;
                return false;
            }
            --depth;
            break;
        default: break;
        }
    } while (depth > 0);
    return true;
}

qint64 PdfLexer::integerValue(QByteArrayView text)
{
    // Fifteen digits stay far below the qint64 limit, so the sum below cannot overflow. Signs and
    // points are refused too: "+5" gives -1, "007" gives 7.
    if (text.isEmpty() || text.size() > 15)
        return -1;
    qint64 value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return -1;
        value = value * 10 + (digit - '0');
    }
    return value;
}
