/*
 * Builds a number format from a suffix kind and a count of fraction digits and sets it on a
 * formatter, either this object or one passed in. The static functions hold the rules; the object
 * remembers the two values and applies them again after each change. encodeWithCoder() writes
 * those two values, and reading rebuilds the format from them.
 */
#include "Measurement/TRVNumberValueFormatter.h"

#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

namespace {

// The default branch also catches kind 0, which has no suffix, so the caller has to deal with 0
// before asking.
QString suffixForShowType(qint32 showType)
{
    const QString table = QStringLiteral("TRVNumberTextField");
    switch (showType) {
    case 1:
        return Bundle::mainBundle().localizedString(QStringLiteral("TRVNumberTextFieldPercentChar"), table);
    case 2:
        return Bundle::mainBundle().localizedString(QStringLiteral("TRVNumberTextFieldDegreeChar"), table);
    default:
        return Bundle::mainBundle().localizedString(QStringLiteral("TRVNumberTextFieldPDIChar"), table);
    }
}

} // namespace

TRVNumberValueFormatter::TRVNumberValueFormatter()
{
    // Hands the members' initial values to the base class, which knows nothing of them until a
    // format is set.
    setNewFormatString();
}

QString TRVNumberValueFormatter::formatStringForShowTypeDigits(qint32 showType, quint32 numberOfDigitsAfterPoint)
{
    // Without fraction digits the point goes too, giving "#0" and not "#0.".
    const QString fraction =
        numberOfDigitsAfterPoint > 0 ? QStringLiteral(".") + QString(numberOfDigitsAfterPoint, u'0') : QString();
    if (showType == 0)
        return stringWithFormat(QStringLiteral("#0%@"), {fraction});
    // The second placeholder is filled with "%@" itself, which keeps a place open for the suffix.
    // Kind 1 with two digits gives "#0.00%@", then "#0.00" with the percent text behind it.
    const QString pattern = stringWithFormat(QStringLiteral("#0%@%@"), {fraction, QStringLiteral("%@")});
    return stringWithFormat(pattern, {suffixForShowType(showType)});
}

void TRVNumberValueFormatter::applyFormatString(NumberFormatter& formatter, qint32 showType,
                                                quint32 numberOfDigitsAfterPoint)
{
    formatter.setLocalizesFormat(true);
    formatter.setUsesGroupingSeparator(false);
    formatter.setFormat(formatStringForShowTypeDigits(showType, numberOfDigitsAfterPoint));
    formatter.setLocalizesFormat(true);
}

void TRVNumberValueFormatter::setNewFormatString()
{
    applyFormatString(*this, m_showType, m_numberOfDigitsAfterPoint);
}

void TRVNumberValueFormatter::setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint)
{
    m_numberOfDigitsAfterPoint = numberOfDigitsAfterPoint;
    setNewFormatString();
}

void TRVNumberValueFormatter::setShowNumberType(qint32 showType)
{
    m_showType = showType;
    setNewFormatString();
}

void TRVNumberValueFormatter::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32ForKey(m_showType, QStringLiteral("showType"));
    coder.encodeInt32ForKey(qint32(m_numberOfDigitsAfterPoint), QStringLiteral("numberOfDigitsAfterPoint"));
}

KeyedObject TRVNumberValueFormatter::initWithCoder(KeyedUnarchiver& coder)
{
    auto formatter = std::make_shared<TRVNumberValueFormatter>();
    // Sets the members directly, so the format is built once, after both values are in place.
    formatter->m_showType = coder.decodeInt32ForKey(QStringLiteral("showType"));
    formatter->m_numberOfDigitsAfterPoint = quint32(coder.decodeInt32ForKey(QStringLiteral("numberOfDigitsAfterPoint")));
    formatter->setNewFormatString();
    return formatter;
}
