/*
 * Turns the bytes of an XML property list into one QVariant in a single forward pass over a
 * QXmlStreamReader. read() enters the plist element and hands its first child to readValue(),
 * which calls itself for the contents of arrays and dictionaries. Each successful readValue() call
 * starts on a start tag and ends with the matching end tag consumed, which is what lets the
 * container loops find the next sibling. The first error is kept in m_error and false travels up
 * through the calls, so the caller gets a complete value or none.
 */
#include "PropertyList/PropertyList.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <limits>

namespace {

// Good for one read: the stream moves forward and m_error is not reset.
class XmlReader
{
public:
    explicit XmlReader(QByteArrayView bytes)
        : m_xml(bytes.toByteArray())
    {
    }

    std::optional<QVariant> read(QString* errorMessage);

private:
    // Keeps the first message, the one nearest the cause, and answers false so that a caller can
    // return the call itself.
    bool fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }
    bool readValue(int depth, QVariant* result);
    bool readText(QString* text);

    QXmlStreamReader m_xml;
    QString m_error;
};

// Consumes everything up to the element's end tag. A child element inside the text raises an error
// in the stream, caught by the check below.
bool XmlReader::readText(QString* text)
{
    *text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        return fail(m_xml.errorString());
    return true;
}

bool XmlReader::readValue(int depth, QVariant* result)
{
    // Bounds the recursion, and with it the stack. The top value has depth 0, so a value at depth
    // 512 is still read.
    if (depth > PropertyList::maximumNestingDepth)
        return fail(QStringLiteral("containers nested deeper than %1 levels").arg(PropertyList::maximumNestingDepth));
    const QStringView name = m_xml.name();
    QString text;
    if (name == u"string") {
        if (!readText(&text))
            return false;
        *result = QVariant(text);
    } else if (name == u"integer") {
        if (!readText(&text))
            return false;
        text = text.trimmed();
        bool ok = false;
        // Signed is tried first, so ordinary numbers become qint64. 9223372036854775808 is one too
        // large for that and is read as quint64 instead.
        const qint64 value = text.toLongLong(&ok, 10);
        if (ok) {
            *result = QVariant(value);
        } else {
            const quint64 unsignedValue = text.toULongLong(&ok, 10);
            if (!ok)
                return fail(QStringLiteral("bad integer \"%1\"").arg(text.left(40)));
            *result = QVariant(unsignedValue);
        }
    } else if (name == u"real") {
        if (!readText(&text))
            return false;
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("bad real \"%1\"").arg(text.left(40)));
        *result = QVariant(value);
    } else if (name == u"true" || name == u"false") {
        // Taken before readText moves the stream on, because name is a view of text the stream
        // holds.
        const bool value = name == u"true";
        if (!readText(&text))
            return false;
        *result = QVariant(value);
    } else if (name == u"date") {
        if (!readText(&text))
            return false;
        QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid())
            return fail(QStringLiteral("bad date \"%1\"").arg(text.left(40)));
        *result = QVariant(date.toUTC());
    } else if (name == u"data") {
        if (!readText(&text))
            return false;
        QByteArray base64 = text.toLatin1();
        // Line breaks and indentation are dropped first, since the strict decoding below refuses
        // characters outside the base64 alphabet.
        base64.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("bad base64 data"));
        *result = QVariant(decoded.decoded);
    } else if (name == u"array") {
        QVariantList list;
        // False means the array's end tag or a stream error, so the error is checked after the
        // loop.
        while (m_xml.readNextStartElement()) {
            QVariant element;
            if (!readValue(depth + 1, &element))
                return false;
            list.append(element);
        }
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        *result = QVariant(list);
    } else if (name == u"dict") {
        QVariantMap map;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"key")
                return fail(QStringLiteral("dictionary entry without a key"));
            QString key;
            if (!readText(&key))
                return false;
            // False without a stream error means that the dictionary ended right after the key.
            if (!m_xml.readNextStartElement())
                return fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("key \"%1\" without a value").arg(key));
            QVariant value;
            if (!readValue(depth + 1, &value))
                return false;
            // A repeated key replaces the earlier value.
            map.insert(key, value);
        }
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        // A missing key gives an invalid QVariant, whose type matches neither integer type below.
        // 4294967295 becomes a PlistUID, while 4294967296 or a negative number leaves an ordinary
        // dictionary.
        const QVariant uid = map.value(QStringLiteral("CF$UID"));
        const int uidType = uid.metaType().id();
        if (map.size() == 1 && (uidType == QMetaType::LongLong || uidType == QMetaType::ULongLong)
            && uid.toULongLong() <= std::numeric_limits<quint32>::max() && uid.toLongLong() >= 0) {
            *result = QVariant::fromValue(PlistUID{quint32(uid.toULongLong())});
        } else {
            *result = QVariant(map);
        }
    } else {
        return fail(QStringLiteral("unknown element <%1>").arg(name.toString().left(40)));
    }
    return true;
}

std::optional<QVariant> XmlReader::read(QString* errorMessage)
{
    QVariant top;
    bool ok = m_xml.readNextStartElement();
    if (!ok || m_xml.name() != u"plist") {
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("not an XML property list"));
    } else if (!m_xml.readNextStartElement()) {
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("empty property list"));
    } else if (readValue(0, &top)) {
        // Nothing but the closing tag may follow the value.
        if (m_xml.readNextStartElement())
            fail(QStringLiteral("more than one value in a property list"));
        else if (m_xml.hasError())
            fail(m_xml.errorString());
    }
    // m_error decides, not top: when a second value follows, top is already filled but must not be
    // answered.
    if (!m_error.isEmpty()) {
        if (errorMessage)
            *errorMessage = m_error;
        return std::nullopt;
    }
    return top;
}

} // namespace

std::optional<QVariant> readXmlPropertyList(QByteArrayView bytes, QString* errorMessage)
{
    XmlReader reader(bytes);
    return reader.read(errorMessage);
}
