#include "Batch/SequenceDecimal.h"

#include <limits>

namespace {
using Mantissa = __int128;

Mantissa powerOfTen(int exponent)
{
    Mantissa power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

const Mantissa mantissaLimit = powerOfTen(SequenceDecimal::maximumDigits);   // exclusive

bool fits(Mantissa value)
{
    return value < mantissaLimit && value > -mantissaLimit;
}
} // namespace

SequenceDecimal SequenceDecimal::notANumber()
{
    SequenceDecimal value;
    value.m_isNumber = false;
    return value;
}

SequenceDecimal SequenceDecimal::normalized(Mantissa mantissa, int scale)
{
    if (!fits(mantissa))
        return notANumber();
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    SequenceDecimal value;
    value.m_mantissa = mantissa;
    value.m_scale = scale;
    return value;
}

SequenceDecimal SequenceDecimal::fromString(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    qsizetype position = 0;
    bool isNegative = false;
    if (trimmed.at(0) == u'-' || trimmed.at(0) == u'+') {
        isNegative = trimmed.at(0) == u'-';
        ++position;
    }
    Mantissa mantissa = 0;
    int scale = 0;
    int significantDigits = 0;
    bool hasDigit = false;
    bool hasPoint = false;
    for (; position < trimmed.size(); ++position) {
        const QChar character = trimmed.at(position);
        if (character == u'.' && !hasPoint) {
            hasPoint = true;
            continue;
        }
        if (character < u'0' || character > u'9')
            return notANumber();
        hasDigit = true;
        const int digit = character.unicode() - u'0';
        if (mantissa == 0 && digit == 0 && !hasPoint)
            continue;
        if (++significantDigits > maximumDigits)
            return notANumber();
        mantissa = mantissa * 10 + digit;
        if (hasPoint)
            ++scale;
    }
    if (!hasDigit)
        return notANumber();
    return normalized(isNegative ? -mantissa : mantissa, scale);
}

QString SequenceDecimal::toString() const
{
    if (!m_isNumber)
        return {};
    Mantissa magnitude = m_mantissa < 0 ? -m_mantissa : m_mantissa;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (m_mantissa < 0)
        digits.prepend(u'-');
    return digits;
}

bool SequenceDecimal::aligned(const SequenceDecimal& a, const SequenceDecimal& b, Mantissa& ma, Mantissa& mb, int& scale)
{
    scale = std::max(a.m_scale, b.m_scale);
    ma = a.m_mantissa * powerOfTen(scale - a.m_scale);
    mb = b.m_mantissa * powerOfTen(scale - b.m_scale);
    // Both stay below 10^76 / 10^38, far within __int128 before the check.
    return fits(ma) && fits(mb);
}

SequenceDecimal SequenceDecimal::operator+(const SequenceDecimal& other) const
{
    Mantissa a = 0;
    Mantissa b = 0;
    int scale = 0;
    if (!m_isNumber || !other.m_isNumber || !aligned(*this, other, a, b, scale))
        return notANumber();
    return normalized(a + b, scale);
}

SequenceDecimal SequenceDecimal::operator-(const SequenceDecimal& other) const
{
    SequenceDecimal negated = other;
    negated.m_mantissa = -negated.m_mantissa;
    return *this + negated;
}

bool SequenceDecimal::operator<(const SequenceDecimal& other) const
{
    Mantissa a = 0;
    Mantissa b = 0;
    int scale = 0;
    return m_isNumber && other.m_isNumber && aligned(*this, other, a, b, scale) && a < b;
}

qint64 SequenceDecimal::stepCount(const SequenceDecimal& start, const SequenceDecimal& end, const SequenceDecimal& increment)
{
    if (!(start < end) || !increment.isPositive())
        return 0;
    const SequenceDecimal distance = end - start;
    Mantissa span = 0;
    Mantissa step = 0;
    int scale = 0;
    if (!distance.isNumber() || !aligned(distance, increment, span, step, scale))
        return std::numeric_limits<qint64>::max();
    const Mantissa steps = (span + step - 1) / step;
    return steps > Mantissa(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(steps);
}
