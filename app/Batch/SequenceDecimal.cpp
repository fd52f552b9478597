/*
 * Holds a decimal as a 128-bit integer and a count of fraction digits, so no step ever rounds.
 * Parsed texts and sums go through normalized(), which checks the range and drops trailing zeros.
 * Sums, comparisons and step counts first bring their operands to one scale. Whatever does not fit
 * becomes the not-a-number value, which later operations pass on or answer with false or 0.
 */
#include "Batch/SequenceDecimal.h"

#include <algorithm>
#include <limits>

namespace {
using Mantissa = __int128;

// Exponents up to 38 are in range: 10^38 is below 2^127, about 1.7 × 10^38.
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
    // The range is symmetric, so a mantissa can be negated without overflow.
    return value < mantissaLimit && value > -mantissaLimit;
}

// value × 10^exponent, false when that leaves 38 digits (never overflowing on the way).
bool scaledUp(Mantissa value, int exponent, Mantissa& result)
{
    // The overflow test must come first, since the result has wrapped when it fails.
    return !__builtin_mul_overflow(value, powerOfTen(exponent), &result) && fits(result);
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
    // 1.50 arrives as 150 at scale 2 and leaves as 15 at scale 1. Zero ends at scale 0, and whole
    // numbers such as 100 keep their zeros.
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
        // A second point falls through to the digit test and is refused there.
        if (character == u'.' && !hasPoint) {
            hasPoint = true;
            continue;
        }
        if (character < u'0' || character > u'9')
            return notANumber();
        hasDigit = true;
        const int digit = character.unicode() - u'0';
        // Leading zeros of the whole part use up no digits. Zeros after the point do count, which
        // keeps the scale within 38: 0.001 is mantissa 1, scale 3, three digits.
        if (mantissa == 0 && digit == 0 && !hasPoint)
            continue;
        // Checked before the multiplication, so the mantissa cannot pass 10^38.
        if (++significantDigits > maximumDigits)
            return notANumber();
        mantissa = mantissa * 10 + digit;
        if (hasPoint)
            ++scale;
    }
    // Refuses a lone sign or point; "5." and ".5" pass.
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
    // The loop body runs at least once, so zero gives "0".
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    if (m_scale > 0) {
        // Pads until one digit stands before the point: 5 at scale 3 becomes "0005", then "0.005".
        if (digits.size() <= m_scale)
            digits.prepend(QString(m_scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - m_scale, u'.');
    }
    if (m_mantissa < 0)
        digits.prepend(u'-');
    return digits;
}

// Scales only upwards, as going down could lose digits: 1.5 and 0.25 become 150 and 25 at scale 2.
// Callers test isNumber() themselves.
bool SequenceDecimal::aligned(const SequenceDecimal& a, const SequenceDecimal& b, Mantissa& ma, Mantissa& mb, int& scale)
{
    scale = std::max(a.m_scale, b.m_scale);
    return scaledUp(a.m_mantissa, scale - a.m_scale, ma) && scaledUp(b.m_mantissa, scale - b.m_scale, mb);
}

SequenceDecimal SequenceDecimal::operator+(const SequenceDecimal& other) const
{
    Mantissa a = 0;
    Mantissa b = 0;
    int scale = 0;
    Mantissa sum = 0;
    // Two mantissas just below 10^38 can add up to more than 128 signed bits hold, hence the
    // checked addition. Smaller excesses are caught by normalized().
    if (!m_isNumber || !other.m_isNumber || !aligned(*this, other, a, b, scale) || __builtin_add_overflow(a, b, &sum))
        return notANumber();
    return normalized(sum, scale);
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
    // False also means "not comparable", so it does not prove that the other value is less or
    // equal.
    return m_isNumber && other.m_isNumber && aligned(*this, other, a, b, scale) && a < b;
}

bool SequenceDecimal::atOneScale(const SequenceDecimal& a, const SequenceDecimal& b, const SequenceDecimal& c,
                                 Mantissa& ma, Mantissa& mb, Mantissa& mc)
{
    const int scale = std::max({a.m_scale, b.m_scale, c.m_scale});
    return a.m_isNumber && b.m_isNumber && c.m_isNumber && scaledUp(a.m_mantissa, scale - a.m_scale, ma)
        && scaledUp(b.m_mantissa, scale - b.m_scale, mb) && scaledUp(c.m_mantissa, scale - c.m_scale, mc);
}

bool SequenceDecimal::fitOneScale(const SequenceDecimal& a, const SequenceDecimal& b, const SequenceDecimal& c)
{
    Mantissa ma = 0;
    Mantissa mb = 0;
    Mantissa mc = 0;
    return atOneScale(a, b, c, ma, mb, mc);
}

qint64 SequenceDecimal::stepCount(const SequenceDecimal& start, const SequenceDecimal& end, const SequenceDecimal& increment)
{
    if (!(start < end) || !increment.isPositive())
        return 0;
    // The series is exact only where start, end and increment hold at one scale; otherwise it is
    // not counted (nor made).
    Mantissa first = 0;
    Mantissa last = 0;
    Mantissa step = 0;
    // The comparison above aligned only start and end; a finer increment can still push them
    // beyond 38 digits.
    if (!atOneScale(start, end, increment, first, last, step))
        return 0;
    // Below 2 × 10^38: exact in 128 unsigned bits.
    const auto span = static_cast<unsigned __int128>(last) - static_cast<unsigned __int128>(first);
    // Division rounded up; span is at least 1 here, so span - 1 cannot wrap. From 0 to 1 by 0.3
    // gives (10 - 1) / 3 + 1 = 4, and to 0.9 gives (9 - 1) / 3 + 1 = 3.
    const auto steps = (span - 1) / static_cast<unsigned __int128>(step) + 1;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    return steps > static_cast<unsigned __int128>(largest) ? largest : qint64(steps);
}
