// stv-csv FILE [--encoding IANA-NAME] [--separator auto|comma|semicolon|tab] [--trim] [--chunk-size N]
// stv-csv --help
//
// Reads a data file with the kit's CSV reader and prints what it reports:
//   encoding: <IANA name used>       (detected from the file's bytes unless given)
//   separator: <0|1|2|none>          (detected from the first line unless given; none reads commas)
// then one line per row, its fields as a JSON array of strings. A failed parse prints
// "error: <code> <message>" after the rows read so far and exits 1; so does a path that is not a
// regular file. Bad arguments exit 2.

#include "CSV/TRVCSVParser.h"
#include "Foundation/Encodings/TRVStringEncodings.h"
#include "TRVRange.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr int usageExitCode = 2;
constexpr int fileExitCode = 1;

const char* const usageText =
    "usage: stv-csv FILE [--encoding IANA-NAME] [--separator auto|comma|semicolon|tab] [--trim] [--chunk-size N]\n"
    "  --encoding NAME   reads the file in this encoding instead of the one its bytes suggest\n"
    "  --separator SEP   the field separator instead of the one the first line suggests\n"
    "  --trim            trims white space around every field\n"
    "  --chunk-size N    bytes read at a time (at most 4 MiB are)\n"
    "  --help            prints this text\n";

int usage(const char* message)
{
    std::cerr << "stv-csv: " << message << '\n' << usageText;
    return usageExitCode;
}

// The field as a JSON string: UTF-8, with the escapes JSON requires and nothing else escaped.
void appendJSONString(std::string& out, const QString& text)
{
    out += '"';
    for (const char byte : text.toUtf8()) {
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(byte) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(byte));
                out += escaped;
            } else {
                out += byte;
            }
        }
    }
    out += '"';
}

class RowPrinter : public TRVCSVParserDelegate
{
public:
    void parserDidStartDocument(TRVCSVParser&, const QString&) override {}
    void parserDidStartLine(TRVCSVParser&, quint64) override { m_row.clear(); }
    void parserDidReadField(TRVCSVParser&, QString field) override { m_row.append(std::move(field)); }
    void parserDidEndLine(TRVCSVParser&, quint64) override
    {
        std::string line = "[";
        for (qsizetype i = 0; i < m_row.size(); ++i) {
            if (i > 0)
                line += ", ";
            appendJSONString(line, m_row.at(i));
        }
        line += "]\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    void parserDidEndDocument(TRVCSVParser&, const QString&) override {}
    void parserDidFailWithError(TRVCSVParser&, const TRVCSVError& error) override
    {
        std::printf("error: %d %s\n", error.code, qUtf8Printable(error.localizedDescription));
        failed = true;
    }

    bool failed = false;

private:
    QStringList m_row;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();

    QString path;
    QString encodingName;
    QString separator = QStringLiteral("auto");
    bool trimSpaces = false;
    quint64 chunkSize = TRVCSVParser::defaultChunkSize;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--encoding") && hasValue) {
            encodingName = arguments.at(++i);
        } else if (argument == QLatin1String("--separator") && hasValue) {
            separator = arguments.at(++i);
        } else if (argument == QLatin1String("--chunk-size") && hasValue) {
            bool ok = false;
            chunkSize = arguments.at(++i).toULongLong(&ok);
            if (!ok || chunkSize == 0)
                return usage("--chunk-size needs a whole number of bytes above 0");
        } else if (argument == QLatin1String("--trim")) {
            trimSpaces = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::fputs(usageText, stdout);
            return 0;
        } else if (argument.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            return usage("unknown or incomplete argument");
        } else {
            path = argument;
        }
    }
    if (path.isEmpty())
        return usage("no file given");
    // The file is read three times (encoding, separator, rows): a pipe would give its data to the
    // first read only, and a device may never end. Checked before opening, which waits on a pipe.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        std::cerr << "stv-csv: " << qUtf8Printable(path) << ": not a regular file\n";
        return fileExitCode;
    }

    using namespace TRVStringEncodings;
    StringEncoding encoding = encodingForFile(path);
    if (!encodingName.isEmpty()) {
        encoding = stringEncodingForMIMEEncoding(encodingName);
        if (encoding == 0)
            return usage("unknown encoding");
    }

    qsizetype separatorType = 0;
    if (separator == QLatin1String("auto"))
        separatorType = TRVCSVParser::autodetectSeparatorForCSVFile(path);
    else if (separator == QLatin1String("comma"))
        separatorType = 0;
    else if (separator == QLatin1String("semicolon"))
        separatorType = 1;
    else if (separator == QLatin1String("tab"))
        separatorType = 2;
    else
        return usage("--separator takes auto, comma, semicolon or tab");

    std::printf("encoding: %s\n", qUtf8Printable(MIMEEncodingForStringEncoding(encoding)));
    if (separatorType == TRVNotFound)
        std::printf("separator: none\n");
    else
        std::printf("separator: %lld\n", static_cast<long long>(separatorType));

    TRVCSVError error;
    std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithContentsOfCSVFile(path, encoding, &error);
    if (!parser) {
        std::printf("error: %d %s\n", error.code, qUtf8Printable(error.localizedDescription));
        return fileExitCode;
    }
    RowPrinter printer;
    // No separator found reads commas, as the bulk-data window does.
    parser->setSeparatorType(separatorType == TRVNotFound ? 0 : separatorType);
    parser->setTrimSpaces(trimSpaces);
    parser->setChunkSize(chunkSize);
    parser->setParserDelegate(&printer);
    parser->parse();
    std::fflush(stdout);
    return printer.failed ? fileExitCode : 0;
}
