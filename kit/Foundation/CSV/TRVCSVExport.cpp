/*
 * Turns rows of variants into encoded text on a shared device. Each field passes through text
 * conversion, then quoting, and the joined line is encoded and written in one piece. The separator
 * strings live in the object, so a writeRow() call made after writeRows() keeps the ones chosen
 * there, even if the type properties have changed since.
 */
#include "CSV/TRVCSVExport.h"

#include "KeyValueCoding/KeyValueCoding.h"

namespace {

// Strings are tested first, so they skip the object lookup; a type with no text conversion ends as
// an empty field.
QString fieldText(const QVariant& field)
{
    if (field.typeId() == QMetaType::QString)
        return field.toString();
    if (const KeyValueCoding* object = kvcObject(field))
        return object->description();
    return field.toString();
}

} // namespace

TRVCSVExport::TRVCSVExport() = default;

TRVCSVExport::TRVCSVExport(std::shared_ptr<QIODevice> filehandle)
    : m_filehandle(std::move(filehandle))
{
}

bool TRVCSVExport::writeRows(const QList<QVariantList>& rows)
{
    switch (m_separatorType) {
    case 1:
        m_delimiterString = QStringLiteral(";");
        break;
    case 2:
        m_delimiterString = QStringLiteral("\t");
        break;
    default:
        m_delimiterString = QStringLiteral(",");
        break;
    }
    switch (m_lineEndType) {
    case 1:
        m_lineEndString = QStringLiteral("\r");
        break;
    case 2:
        m_lineEndString = QStringLiteral("\n");
        break;
    default:
        m_lineEndString = QStringLiteral("\r\n");
        break;
    }
    for (const QVariantList& row : rows) {
        if (!writeRow(row))
            return false;
    }
    return true;
}

bool TRVCSVExport::writeRow(const QVariantList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // An empty row still yields a line holding just the line end.
        if (i > 0)
            line += m_delimiterString;
        line += escapeString(fieldText(fields.at(i)));
    }
    line += m_lineEndString;
    // Encoding the whole line before writing keeps a bad character in a late field from leaving
    // half a row.
    const std::optional<QByteArray> bytes = encodeString(line);
    if (!bytes || !m_filehandle)
        return false;
    return m_filehandle->write(*bytes) == bytes->size();
}

QString TRVCSVExport::escapeString(const QString& string) const
{
    // All three separators are looked for, whichever is in use; a lone CR is not.
    bool needsQuotes = m_forceQuotes;
    for (const QChar character : string) {
        const char16_t unit = character.unicode();
        if (unit == u',' || unit == u';' || unit == u'\t' || unit == u'"' || unit == u'\n' || unit == u' ') {
            needsQuotes = true;
            break;
        }
    }
    QString escaped = string;
    // Doubling comes before wrapping, so the outer quotes stay single: a"b becomes "a""b".
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return needsQuotes ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

std::optional<QByteArray> TRVCSVExport::encodeString(const QString& string) const
{
    return TRVStringEncodings::dataUsingEncoding(string, m_encoding);
}
