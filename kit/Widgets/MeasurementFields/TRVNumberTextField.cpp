/*
 * Keeps a suffix kind and a digit count and builds the formatter's format from them. A change to
 * either, decoding included, has to end in setNewFormatString, or the field goes on showing the
 * old format. The limits live in the formatter alone, so a formatter set later brings its own.
 */
#include "MeasurementFields/TRVNumberTextField.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/NumberFormatter.h"
#include "Measurement/TRVNumberValueFormatter.h"

TRVNumberTextField::TRVNumberTextField(QWidget* parent)
    : FormattedTextField(parent)
{
    // The formatter has to be in place before setNewFormatString, which returns at once without
    // one. The 0 is set last and is therefore shown in the finished format.
    auto numberFormatter = std::make_shared<NumberFormatter>();
    numberFormatter->setLocalizesFormat(true);
    setFormatter(numberFormatter);
    m_showType = 1;
    m_numberOfDigitsAfterPoint = 4;
    setNewFormatString();
    setObjectValue(0);
}

void TRVNumberTextField::initWithCoder(KeyedUnarchiver& coder)
{
    m_showType = coder.decodeInt32ForKey(QStringLiteral("showType"));
    m_numberOfDigitsAfterPoint = quint32(coder.decodeInt32ForKey(QStringLiteral("numberOfDigitsAfterPoint")));
    setNewFormatString();
}

void TRVNumberTextField::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeInt32ForKey(m_showType, QStringLiteral("showType"));
    // The cast to a signed number is undone by the one in initWithCoder, so the count comes back
    // as it was.
    coder.encodeInt32ForKey(qint32(m_numberOfDigitsAfterPoint), QStringLiteral("numberOfDigitsAfterPoint"));
}

void TRVNumberTextField::setNewFormatString()
{
    if (!formatter())
        return;
    TRVNumberValueFormatter::applyFormatString(*formatter(), m_showType, m_numberOfDigitsAfterPoint);
    updateDisplayedText();
}

void TRVNumberTextField::setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint)
{
    m_numberOfDigitsAfterPoint = numberOfDigitsAfterPoint;
    setNewFormatString();
}

void TRVNumberTextField::setShowNumberType(qint32 showType)
{
    m_showType = showType;
    setNewFormatString();
}

QVariant TRVNumberTextField::maximum() const
{
    return formatter() ? formatter()->maximum() : QVariant();
}

void TRVNumberTextField::setMaximum(const QVariant& maximum)
{
    // The value held and the text on show stay as they are.
    if (formatter())
        formatter()->setMaximum(maximum);
}

QVariant TRVNumberTextField::minimum() const
{
    return formatter() ? formatter()->minimum() : QVariant();
}

void TRVNumberTextField::setMinimum(const QVariant& minimum)
{
    if (formatter())
        formatter()->setMinimum(minimum);
}
