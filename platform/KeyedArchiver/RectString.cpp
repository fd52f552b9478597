/*
 * Converts rectangles to text and back. Writing appends four numbers and fixed punctuation to one
 * string. Reading drives a Scanner through the punctuation in order and gives up at the first
 * mismatch; a number goes first through plainNumber, a fast path for plain ASCII, and failing that
 * through Qt's general conversion, so a refusal by the fast path costs time but does not decide
 * which texts are accepted.
 */
#include "KeyedArchiver/RectString.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// The value as "%.17g" writes it (to_chars with a precision is defined as that conversion).
void appendNumber(QString* text, double value)
{
    // Seventeen significant digits need at most 24 characters, as in -1.2345678901234567e-308, so
    // to_chars cannot run out of space here.
    char buffer[40];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    text->append(QLatin1String(buffer, written.ptr - buffer));
}

// A number in the plain form the rectangle text is written in ("-12.5", "0.10000000000000001",
// "1e-05"), read without the general (and much slower) conversion. Both round correctly, so they
// agree; anything else, and results outside the normal range, answer nothing and take the general
// way.
std::optional<double> plainNumber(QStringView token)
{
    // The length test below keeps accepted tokens inside this buffer; one of 40 characters or more
    // takes the general way.
    char text[40];
    if (token.isEmpty() || token.size() >= qsizetype(sizeof text))
        return std::nullopt;
    qsizetype index = 0;
    // Advances over ASCII digits and tells whether there was at least one, which is what sends
    // "-", "5." and "1e" to the general way.
    const auto digits = [&] {
        const qsizetype first = index;
        while (index < token.size() && token[index] >= u'0' && token[index] <= u'9')
            ++index;
        return index > first;
    };
    if (token[index] == u'-')
        ++index;
    if (!digits())
        return std::nullopt;
    if (index < token.size() && token[index] == u'.') {
        ++index;
        if (!digits())
            return std::nullopt;
    }
    if (index < token.size() && (token[index] == u'e' || token[index] == u'E')) {
        ++index;
        if (index < token.size() && (token[index] == u'+' || token[index] == u'-'))
            ++index;
        if (!digits())
            return std::nullopt;
    }
    if (index != token.size())
        return std::nullopt;
    // By now the token holds only ASCII digits, signs, a point and an e, so narrowing to char
    // loses nothing.
    for (qsizetype at = 0; at < token.size(); ++at)
        text[at] = char(token[at].unicode());
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + token.size(), value);
    if (error != std::errc() || end != text + token.size() || !std::isfinite(value)
        || (value != 0 && std::fabs(value) < std::numeric_limits<double>::min()))
        return std::nullopt;
    return value;
}

class Scanner
{
public:
    explicit Scanner(QStringView text)
        : m_text(text)
    {
    }
    bool expect(QChar c)
    {
        skipSpaces();
        if (m_position >= m_text.size() || m_text[m_position] != c)
            return false;
        ++m_position;
        return true;
    }
    bool number(double* value)
    {
        skipSpaces();
        const qsizetype start = m_position;
        // Takes the longest run of number characters without checking their order, so "1-2"
        // becomes one token and fails as a whole. An empty run fails too.
        while (m_position < m_text.size()
               && (m_text[m_position].isDigit() || QStringView(u"+-.eE").contains(m_text[m_position])))
            ++m_position;
        const QStringView token = m_text.mid(start, m_position - start);
        if (const std::optional<double> plain = plainNumber(token)) {
            *value = *plain;
            return true;
        }
        bool ok = false;
        *value = token.toDouble(&ok);
        return ok && std::isfinite(*value);
    }
    bool atEnd()
    {
        skipSpaces();
        return m_position == m_text.size();
    }

private:
    void skipSpaces()
    {
        while (m_position < m_text.size() && m_text[m_position].isSpace())
            ++m_position;
    }
    QStringView m_text;
    qsizetype m_position = 0;
};

} // namespace

QString stringFromRect(const QRectF& rect)
{
    QString text;
    text.reserve(100);
    text.append(QLatin1String("{{"));
    appendNumber(&text, rect.x());
    text.append(QLatin1String(", "));
    appendNumber(&text, rect.y());
    text.append(QLatin1String("}, {"));
    appendNumber(&text, rect.width());
    text.append(QLatin1String(", "));
    appendNumber(&text, rect.height());
    text.append(QLatin1String("}}"));
    return text;
}

std::optional<QRectF> rectFromString(QStringView text)
{
    Scanner scanner(text);
    double x, y, width, height;
    // The chain stops at the first failure, so the four numbers are used only once all have been
    // set. Text after the last brace fails, while a negative width or height passes through
    // unchanged.
    if (scanner.expect(u'{') && scanner.expect(u'{') && scanner.number(&x) && scanner.expect(u',') && scanner.number(&y)
        && scanner.expect(u'}') && scanner.expect(u',') && scanner.expect(u'{') && scanner.number(&width)
        && scanner.expect(u',') && scanner.number(&height) && scanner.expect(u'}') && scanner.expect(u'}')
        && scanner.atEnd())
        return QRectF(x, y, width, height);
    return std::nullopt;
}
