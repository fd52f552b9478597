/*
 * Writes a property-list value as indented XML text. writeXmlPropertyList() puts down the header,
 * lets XmlWriter::write() append the value, calling itself for container elements, and closes the
 * plist element. Output collects in the writer's text member, one line() call at a time. A failure
 * stores the first message and answers false up through the calls, and the half-written text is
 * then thrown away.
 */
#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace {

// After write() has answered false, text holds an unfinished document and error holds the reason.
class XmlWriter
{
public:
    bool write(const QVariant& value, int depth);
    QByteArray text;
    QString error;

private:
    void line(int depth, const QByteArray& content);
    bool fail(const QString& message);
    bool writeString(const char* element, const QString& string, int depth);
};

void XmlWriter::line(int depth, const QByteArray& content)
{
    text.append(QByteArray(depth, '\t'));
    text.append(content);
    text.append('\n');
}

bool XmlWriter::fail(const QString& message)
{
    if (error.isEmpty())
        error = message;
    return false;
}

// Serves both string values and dictionary keys, so keys are escaped and checked by the same
// rules.
bool XmlWriter::writeString(const char* element, const QString& string, int depth)
{
    QString escaped;
    escaped.reserve(string.size());
    for (const QChar character : string) {
        // These are UTF-16 units: the halves of a surrogate pair pass through one by one and
        // toUtf8() joins them again below.
        const char16_t code = character.unicode();
        // XML 1.0 has no way to carry the other control characters, not even as references.
        if (code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r')
            return fail(QStringLiteral("a string holds the control character U+%1, which XML cannot carry")
                            .arg(int(code), 4, 16, QLatin1Char('0')));
        // The ampersand and angle brackets would be taken for markup. A bare carriage return would
        // be turned into a line feed by an XML parser, so it goes out as a character reference.
        if (code == u'&')
            escaped += QLatin1String("&amp;");
        else if (code == u'<')
            escaped += QLatin1String("&lt;");
        else if (code == u'>')
            escaped += QLatin1String("&gt;");
        else if (code == u'\r')
            escaped += QLatin1String("&#13;");
        else
            escaped += character;
    }
    // Both tags stand directly against the text, because added white space would become part of
    // the string.
    line(depth, "<" + QByteArray(element) + ">" + escaped.toUtf8() + "</" + QByteArray(element) + ">");
    return true;
}

QByteArray realText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    // 17 significant digits bring every double back unchanged.
    QByteArray digits = QByteArray::number(value, 'g', 17);
    // A whole number prints without a point, so 3 becomes 3.0 and still looks like a real. 1e+20
    // has an exponent and stays as it is.
    if (!digits.contains('.') && !digits.contains('e') && !digits.contains('n'))
        digits.append(".0");
    return digits;
}

bool XmlWriter::write(const QVariant& value, int depth)
{
    // Stops the recursion before very deep nesting can exhaust the stack.
    if (depth > PropertyList::maximumNestingDepth)
        return fail(QStringLiteral("the property list nests deeper than %1 levels").arg(PropertyList::maximumNestingDepth));
    // Tested ahead of the switch because a declared metatype gets its id at run time and cannot be
    // a case label.
    if (PropertyList::isPlistUID(value)) {
        // XML has no reference type; keyed archives write it as a one-key dictionary.
        line(depth, "<dict>");
        line(depth + 1, "<key>CF$UID</key>");
        line(depth + 1, "<integer>" + QByteArray::number(PropertyList::toPlistUID(value).value) + "</integer>");
        line(depth, "</dict>");
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return writeString("string", value.toString(), depth);
    case QMetaType::QByteArray: {
        line(depth, "<data>");
        const QByteArray base64 = value.toByteArray().toBase64();
        // 68 is a multiple of 4, so a full line holds 51 whole bytes: 100 bytes encode to 136
        // characters and fill two lines. Empty data leaves just the two tags.
        for (qsizetype start = 0; start < base64.size(); start += 68)
            line(depth, base64.mid(start, 68));
        line(depth, "</data>");
        return true;
    }
    case QMetaType::Bool:
        line(depth, value.toBool() ? "<true/>" : "<false/>");
        return true;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        line(depth, "<integer>" + QByteArray::number(value.toLongLong()) + "</integer>");
        return true;
    // Kept apart from the signed types, since a value above the qint64 range would come out
    // negative through toLongLong().
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        line(depth, "<integer>" + QByteArray::number(value.toULongLong()) + "</integer>");
        return true;
    // 0.1f is written as 0.10000000149011612.
    case QMetaType::Float:   // XML has one real type; the float's exact value is kept
    case QMetaType::Double:
        line(depth, "<real>" + realText(value.toDouble()) + "</real>");
        return true;
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return fail(QStringLiteral("an invalid date cannot be written"));
        // A UTC date in this format ends in Z and has whole seconds; milliseconds are dropped.
        line(depth, "<date>" + date.toUTC().toString(Qt::ISODate).toLatin1() + "</date>");
        return true;
    }
    case QMetaType::QVariantList:
    // toList() turns a QStringList into variants, so both types share the loop.
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        if (list.isEmpty()) {
            line(depth, "<array/>");
            return true;
        }
        line(depth, "<array>");
        for (const QVariant& element : list) {
            if (!write(element, depth + 1))
                return false;
        }
        line(depth, "</array>");
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        if (map.isEmpty()) {
            line(depth, "<dict/>");
            return true;
        }
        line(depth, "<dict>");
        // QMap iterates in ascending key order, so equal maps give equal text.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!writeString("key", it.key(), depth + 1) || !write(it.value(), depth + 1))
                return false;
        }
        line(depth, "</dict>");
        return true;
    }
    // An invalid QVariant also ends up here, at the top or inside a container; its type may have
    // no name, hence the fallback text.
    default:
        return fail(QStringLiteral("a value of type %1 has no property-list form")
                        .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "(invalid)")));
    }
}

} // namespace

QByteArray writeXmlPropertyList(const QVariant& value, QString* errorMessage)
{
    XmlWriter writer;
    writer.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                  "<plist version=\"1.0\">\n";
    // Depth 0 puts the top value at the same indentation as the plist tag.
    if (!writer.write(value, 0)) {
        if (errorMessage)
            *errorMessage = writer.error;
        return {};
    }
    writer.text.append("</plist>\n");
    return writer.text;
}
