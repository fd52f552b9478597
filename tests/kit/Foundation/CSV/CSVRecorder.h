#pragma once

#include "CSV/TRVCSVParser.h"

#include <QStringList>

#include <functional>

// Writes down every delegate call of a parse, one line each, so two parses compare as lists.
class CSVRecorder : public TRVCSVParserDelegate
{
public:
    QStringList events;
    // Runs after a field has been written down (to cancel, for example).
    std::function<void(TRVCSVParser&, const QString&)> onField;

    void parserDidStartDocument(TRVCSVParser&, const QString& csvFile) override
    {
        events.append(QStringLiteral("start ") + csvFile);
    }
    void parserDidStartLine(TRVCSVParser&, quint64 line) override
    {
        events.append(QStringLiteral("line %1").arg(line));
    }
    void parserDidReadField(TRVCSVParser& parser, QString field) override
    {
        events.append(QStringLiteral("field ") + field);
        if (onField)
            onField(parser, field);
    }
    void parserDidEndLine(TRVCSVParser&, quint64 line) override
    {
        events.append(QStringLiteral("end line %1").arg(line));
    }
    void parserDidEndDocument(TRVCSVParser&, const QString& csvFile) override
    {
        events.append(QStringLiteral("end ") + csvFile);
    }
    void parserDidFailWithError(TRVCSVParser&, const TRVCSVError& error) override
    {
        events.append(QStringLiteral("fail %1 %2").arg(error.code).arg(error.localizedDescription));
    }
};

// The calls a parse of these rows makes, lines numbered from 1, ending with `last`.
inline QStringList expectedEvents(const QList<QStringList>& rows, const QString& last = QStringLiteral("end "))
{
    QStringList events{QStringLiteral("start ")};
    for (qsizetype line = 0; line < rows.size(); ++line) {
        events.append(QStringLiteral("line %1").arg(line + 1));
        for (const QString& field : rows.at(line))
            events.append(QStringLiteral("field ") + field);
        events.append(QStringLiteral("end line %1").arg(line + 1));
    }
    events.append(last);
    return events;
}
