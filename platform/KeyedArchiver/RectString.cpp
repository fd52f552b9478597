#include "KeyedArchiver/RectString.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>

namespace {

QString number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return QString::fromLatin1(buffer);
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
        while (m_position < m_text.size()
               && (m_text[m_position].isDigit() || QStringView(u"+-.eE").contains(m_text[m_position])))
            ++m_position;
        bool ok = false;
        *value = m_text.mid(start, m_position - start).toDouble(&ok);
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
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

std::optional<QRectF> rectFromString(QStringView text)
{
    Scanner scanner(text);
    double x, y, width, height;
    if (scanner.expect(u'{') && scanner.expect(u'{') && scanner.number(&x) && scanner.expect(u',') && scanner.number(&y)
        && scanner.expect(u'}') && scanner.expect(u',') && scanner.expect(u'{') && scanner.number(&width)
        && scanner.expect(u',') && scanner.number(&height) && scanner.expect(u'}') && scanner.expect(u'}') && scanner.atEnd())
        return QRectF(x, y, width, height);
    return std::nullopt;
}
