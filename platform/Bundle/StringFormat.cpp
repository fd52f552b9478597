/*
 * Expands printf-like formats in one scan from left to right: ordinary characters are copied, and
 * a directive is parsed into position, flags, width and precision, then handed with its argument
 * to formatDirective, which converts by the letter and pads. describeValue supplies the text for
 * %@ and the string conversions and calls itself for the elements of a list. An unknown letter, a
 * cut-off directive or a missing argument leaves the directive in the result as written. Length
 * modifiers are skipped, since a QVariant knows its own type.
 */
#include "Bundle/StringFormat.h"

#include <QDateTime>

#include <cmath>

namespace {

bool isLengthModifier(QChar c)
{
    return c == u'l' || c == u'h' || c == u'q' || c == u'L' || c == u'z' || c == u't' || c == u'j';
}

// Widens the text to a minimum width and never cuts it. A '-' flag wins over '0', and zeros go
// between the sign and the digits: "-42" at width 6 sets "-" aside, pads "42" to 5 characters and
// gives "-00042".
QString padded(QString text, const QString& flags, int width)
{
    if (width <= 0 || text.size() >= width)
        return text;
    if (flags.contains(u'-'))
        return text.leftJustified(width, u' ');
    if (flags.contains(u'0') && !text.isEmpty()) {
        const bool hasSign = text.front() == u'-' || text.front() == u'+';
        const QString sign = hasSign ? text.left(1) : QString();
        const QString digits = hasSign ? text.mid(1) : text;
        return sign + digits.rightJustified(width - sign.size(), u'0');
    }
    return text.rightJustified(width, u' ');
}

QString formatDirective(QChar conversion, const QString& flags, int width, int precision, const QVariant& argument)
{
    QString text;
    switch (conversion.unicode()) {
    case '@':
    case 's':
    case 'S':
        text = describeValue(argument);
        // Precision caps a string's length in UTF-16 units, so %.3s turns "abcdef" into "abc"; %@
        // ignores it.
        if (precision >= 0 && conversion != u'@')
            text.truncate(precision);
        break;
    case 'd':
    case 'i': {
        const qlonglong value = argument.toLongLong();
        text = QString::number(value);
        if (value >= 0 && flags.contains(u'+'))
            text.prepend(u'+');
        break;
    }
    case 'u':
        text = QString::number(argument.toULongLong());
        break;
    case 'x':
        text = QString::number(argument.toULongLong(), 16);
        break;
    case 'X':
        text = QString::number(argument.toULongLong(), 16).toUpper();
        break;
    case 'o':
        text = QString::number(argument.toULongLong(), 8);
        break;
    case 'c':
        text = QChar(char16_t(argument.toUInt()));
        break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        const double value = argument.toDouble();
        const char format = char(conversion.unicode());
        // A negative precision means none was written and becomes 6, as in C: 1.5 under %f gives
        // "1.500000", while an explicit 0 is kept.
        text = QString::number(value, format == 'F' ? 'f' : format, precision < 0 ? 6 : precision);
        if (format == 'g' || format == 'G') {
            if (precision < 0)
                text = QString::number(value, format, 6);
        }
        if (std::isfinite(value) && value >= 0 && flags.contains(u'+'))
            text.prepend(u'+');
        break;
    }
    default:
        break;
    }
    return padded(text, flags, width);
}

} // namespace

QString describeValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("(null)");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
        // 17 significant digits are enough to tell any two doubles apart, at the price of 0.1
        // showing as "0.10000000000000001"; a float needs 9.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::Float:
        return QString::number(double(value.toFloat()), 'g', 9);
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts.append(describeValue(element));
        return u'(' + parts.join(QStringLiteral(", ")) + u')';
    }
    case QMetaType::QStringList:
        return u'(' + value.toStringList().join(QStringLiteral(", ")) + u')';
    case QMetaType::QDateTime:
        // The offset is literal text, true only because the time is turned to UTC first.
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    default:
        return value.toString();
    }
}

QString stringWithFormat(const QString& format, const QVariantList& arguments)
{
    QString result;
    result.reserve(format.size() + 16);
    qsizetype nextArgument = 0;
    const qsizetype length = format.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = format[i];
        if (c != u'%') {
            result += c;
            ++i;
            continue;
        }
        // Kept so that a directive that cannot be filled is copied whole, from its '%' on.
        const qsizetype start = i++;
        if (i < length && format[i] == u'%') {
            result += u'%';
            ++i;
            continue;
        }
        // %[position$][flags][width][.precision][length]conversion
        qsizetype position = -1;
        // Leading digits may be a position or a width, and only a '$' after them decides, so they
        // are read ahead without moving i. In "%2$@" the position becomes 1, counted from 0. In
        // "%05d" the look-ahead is dropped, and the 0 is read again as a flag and the 5 as the
        // width.
        qsizetype scan = i;
        int number = 0;
        bool sawDigits = false;
        while (scan < length && format[scan].isDigit()) {
            number = number * 10 + format[scan].digitValue();
            sawDigits = true;
            ++scan;
        }
        if (sawDigits && scan < length && format[scan] == u'$') {
            position = number - 1;
            i = scan + 1;
        }
        QString flags;
        while (i < length && QStringView(u"-+ #0").contains(format[i]))
            flags += format[i++];
        int width = 0;
        while (i < length && format[i].isDigit())
            width = width * 10 + format[i++].digitValue();
        // -1 stands for no precision at all; a dot without digits means 0.
        int precision = -1;
        if (i < length && format[i] == u'.') {
            ++i;
            precision = 0;
            while (i < length && format[i].isDigit())
                precision = precision * 10 + format[i++].digitValue();
        }
        while (i < length && isLengthModifier(format[i]))
            ++i;
        // The format ended inside a directive, so the rest is kept: "50%" stays "50%".
        if (i >= length) {
            result += format.mid(start);
            break;
        }
        const QChar conversion = format[i++];
        if (!QStringView(u"@sSdiuxXocfFeEgG").contains(conversion)) {
            result += format.mid(start, i - start);
            continue;
        }
        // A positional directive leaves the running counter alone: "%2$@ %@" shows the second
        // argument and then the first.
        const qsizetype index = position >= 0 ? position : nextArgument++;
        if (index < 0 || index >= arguments.size()) {
            result += format.mid(start, i - start);
            continue;
        }
        result += formatDirective(conversion, flags, width, precision, arguments[index]);
    }
    return result;
}

QString stringWithFormat(const QString& format, std::initializer_list<QVariant> arguments)
{
    return stringWithFormat(format, QVariantList(arguments));
}
