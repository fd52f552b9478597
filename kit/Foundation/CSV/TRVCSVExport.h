#pragma once

#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Writes rows of fields as delimiter-separated text, one line per row, quoting the fields that
// hold a separator, a double quote, a line feed or a space. Until writeRows() chooses them from the
// two type properties, rows are written with the comma and a lone CR.
class TRVCSVExport
{
public:
    using StringEncoding = TRVStringEncodings::StringEncoding;

    TRVCSVExport();
    explicit TRVCSVExport(std::shared_ptr<QIODevice> filehandle);

    std::shared_ptr<QIODevice> filehandle() const { return m_filehandle; }
    void setFilehandle(std::shared_ptr<QIODevice> filehandle) { m_filehandle = std::move(filehandle); }
    // 0 means not set: nothing can be written until it is.
    StringEncoding encoding() const { return m_encoding; }
    void setEncoding(StringEncoding encoding) { m_encoding = encoding; }
    // 0 comma, 1 semicolon, 2 tab; any other value means comma.
    qint64 separatorType() const { return m_separatorType; }
    void setSeparatorType(qint64 separatorType) { m_separatorType = separatorType; }
    // 0 CR LF, 1 CR, 2 LF; any other value means CR LF.
    qint64 lineEndType() const { return m_lineEndType; }
    void setLineEndType(qint64 lineEndType) { m_lineEndType = lineEndType; }
    bool forceQuotes() const { return m_forceQuotes; }
    void setForceQuotes(bool forceQuotes) { m_forceQuotes = forceQuotes; }

    // Takes the separator and line end from the type properties, then writes the rows in order.
    // False at the first row that could not be written; the rows before it stay written.
    bool writeRows(const QList<QVariantList>& rows);
    // Writes one line in a single write. Strings go out as they are, other values as their text.
    // False, with nothing of the line written, without a file handle or an encoding, when a
    // character cannot be represented in the encoding, or when the write fails.
    bool writeRow(const QVariantList& fields);
    QString escapeString(const QString& string) const;
    std::optional<QByteArray> encodeString(const QString& string) const;

private:
    std::shared_ptr<QIODevice> m_filehandle;
    StringEncoding m_encoding = 0;
    qint64 m_separatorType = 0;
    qint64 m_lineEndType = 0;
    bool m_forceQuotes = false;
    QString m_delimiterString = QStringLiteral(",");
    QString m_lineEndString = QStringLiteral("\r");
};
