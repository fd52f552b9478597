/*
 * Builds the headlines of book, serial and music numbers drawn as EAN-13, and the prefixed content
 * of the last two. Each headline starts from the EAN-13 caption and then cuts digits or adds
 * hyphens. The ISSN and ISMN prefixes are put on during validation and stripped again by fixed
 * position for the headline, so both places must change together.
 */
#include "Barcodes/Symbologies/ISBN13.h"

#include <QList>

#include <algorithm>

namespace {

// The caption, which validates anew: the headline is computed from the current content.
QString captionOf(const EAN13& barcode)
{
    // caption() is not const, so the const headline() methods need this cast to reach it.
    return const_cast<EAN13&>(barcode).caption();
}

} // namespace

QString ISBN13::barcodeName() const
{
    return engineString(QStringLiteral("ISBN13"));
}

QString ISBN13::headline() const
{
    // The hyphens as the user typed them, at their places in the typed number.
    QString typed;
    for (const QChar character : content()) {
        if ((character >= u'0' && character <= u'9') || character == u'X' || character == u'-')
            typed += character;
    }
    // One pass turns four hyphens into two, hence the loop.
    while (typed.contains(QStringLiteral("--")))
        typed.replace(QStringLiteral("--"), QStringLiteral("-"));
    QList<qsizetype> positions;
    for (qsizetype index = 0; index < typed.size(); ++index) {
        if (typed[index] == u'-')
            positions.append(index);
    }
    if (positions.isEmpty())
        positions = {3, 5, 11, 15};

    QString number = captionOf(*this);
    // Positions count the typed hyphens too, so inserting in ascending order puts each one right:
    // 978-3-16-148410-0 gives 3, 5, 8 and 15.
    for (const qsizetype position : positions) {
        if (position == 0)
            continue;
        if (position >= number.size())
            break;
        number.insert(position, u'-');
    }
    return QStringLiteral("ISBN ") + number;
}

QString ISSN::barcodeName() const
{
    return engineString(QStringLiteral("ISSN"));
}

QString ISSN::validatedContentString()
{
    return QStringLiteral("977") + EAN13::validatedContentString();
}

QChar ISSN::ISSNChecksumCharacterForString(const QString& digits)
{
    if (digits.isEmpty())
        return u'0';
    const qsizetype length = digits.size();
    int sum = 0;
    // The weights fall to 2 at the last digit: 0378595 sums to 160, remainder 6, check character
    // 5.
    for (qsizetype index = 0; index < length; ++index) {
        const QChar digit = digits[index];
        if (digit >= u'0' && digit <= u'9')
            sum += (digit.unicode() - u'0') * int(length - index + 1);
    }
    const int remainder = sum % 11;
    if (remainder == 0)
        return u'0';
    if (remainder == 1)
        return u'X';
    return QChar(u'0' + (11 - remainder));
}

QString ISSN::headline() const
{
    QString number = captionOf(*this);
    // The tail goes first, while index 10 still counts from the start of the prefix.
    number.remove(10, 3);   // the issue digits and the EAN check digit
    number.remove(0, 3);    // the prefix 977
    number += ISSNChecksumCharacterForString(number);
    if (number.size() > 4)
        number.insert(4, u'-');
    return QStringLiteral("ISSN ") + number;
}

QString ISMN::barcodeName() const
{
    return engineString(QStringLiteral("ISMN"));
}

QString ISMN::validatedContentString()
{
    return QStringLiteral("9790") + EAN13::validatedContentString();
}

QString ISMN::headline() const
{
    QString number = captionOf(*this);
    number.remove(0, 4);    // the prefix 9790
    // 9790260000438 ends up as M 260-000438.
    if (number.size() > 3)
        number.insert(3, u'-');
    return QStringLiteral("ISMN: M ") + number;
}
