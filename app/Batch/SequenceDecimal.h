#pragma once

#include <QString>

// An exact base-10 number for numbered series: sign, up to 38 significant digits and a point.
// Sums and comparisons are exact, so 0.1 + 0.2 is 0.3 and a series never drifts. A text that is
// no number, or a result beyond 38 digits (also where two values only fit at a common scale with
// more), gives a value that is not a number (isNumber() NO); every comparison with it answers NO.
class SequenceDecimal
{
public:
    static constexpr int maximumDigits = 38;

    // Zero.
    SequenceDecimal() = default;
    // Optional blanks, optional sign, digits with at most one point, optional blanks. An empty
    // text is zero.
    static SequenceDecimal fromString(const QString& text);

    bool isNumber() const { return m_isNumber; }
    // Plain decimal text: no grouping, a leading minus for negatives, a point before any fraction
    // digits and no trailing zeros after it. Empty when the value is not a number.
    QString toString() const;

    SequenceDecimal operator+(const SequenceDecimal& other) const;
    SequenceDecimal operator-(const SequenceDecimal& other) const;
    bool operator<(const SequenceDecimal& other) const;
    bool isPositive() const { return m_isNumber && m_mantissa > 0; }

    // The smallest whole k with start + k × increment not less than end; 0 when start is not less
    // than end, the increment is not positive, any value is not a number or the three do not fit
    // 38 digits at one scale (a series that exact sums cannot make). Saturates at the largest qint64.
    static qint64 stepCount(const SequenceDecimal& start, const SequenceDecimal& end, const SequenceDecimal& increment);
    // Whether the three are numbers that fit 38 digits at the scale of the most precise of them.
    static bool fitOneScale(const SequenceDecimal& a, const SequenceDecimal& b, const SequenceDecimal& c);

private:
    using Mantissa = __int128;
    static SequenceDecimal notANumber();
    // The three mantissas at the scale of the most precise value; false when one does not fit.
    static bool atOneScale(const SequenceDecimal& a, const SequenceDecimal& b, const SequenceDecimal& c, Mantissa& ma,
                           Mantissa& mb, Mantissa& mc);
    // Both mantissas at the larger scale; false when one does not fit.
    static bool aligned(const SequenceDecimal& a, const SequenceDecimal& b, Mantissa& ma, Mantissa& mb, int& scale);
    static SequenceDecimal normalized(Mantissa mantissa, int scale);

    bool m_isNumber = true;
    // value = m_mantissa / 10^m_scale, |m_mantissa| < 10^38, 0 <= m_scale <= 38.
    Mantissa m_mantissa = 0;
    int m_scale = 0;
};
