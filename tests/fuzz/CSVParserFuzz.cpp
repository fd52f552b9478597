// Feeds arbitrary bytes to the CSV reader: it must never crash, hang or read outside the input, and
// reading in small chunks must report exactly what reading in one chunk reports. The first three
// bytes choose the chunk size, the encoding, trimming and the delimiter.
#include "CSV/TRVCSVParser.h"
#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QBuffer>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Transcript : public TRVCSVParserDelegate
{
public:
    QStringList events;
    void parserDidStartDocument(TRVCSVParser&, const QString&) override { events.append(QStringLiteral("start")); }
    void parserDidStartLine(TRVCSVParser&, quint64 line) override { events.append(QString::number(line)); }
    void parserDidReadField(TRVCSVParser&, QString field) override { events.append(QLatin1Char('=') + field); }
    void parserDidEndLine(TRVCSVParser&, quint64 line) override { events.append(QLatin1Char('/') + QString::number(line)); }
    void parserDidEndDocument(TRVCSVParser&, const QString&) override { events.append(QStringLiteral("end")); }
    void parserDidFailWithError(TRVCSVParser&, const TRVCSVError& error) override
    {
        events.append(QStringLiteral("fail %1").arg(error.code));
    }
};

QStringList read(const QByteArray& bytes, TRVStringEncodings::StringEncoding encoding, quint64 chunkSize, bool trim,
                 const QString& delimiter)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithStream(std::move(buffer), encoding, nullptr);
    // A parser that cannot be created counts as a finding, so each encoding in the table below
    // must be accepted.
    if (!parser)
        std::abort();
    Transcript transcript;
    parser->setParserDelegate(&transcript);
    parser->setChunkSize(chunkSize);
    parser->setTrimSpaces(trim);
    parser->setDelimiter(delimiter);
    parser->parse();
    return transcript.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The three option bytes must be present; an input of exactly three bytes parses an empty
    // document.
    if (size < 3)
        return 0;
    using namespace TRVStringEncodings;
    constexpr StringEncoding encodings[] = {UTF8StringEncoding, UnicodeStringEncoding, UTF32StringEncoding,
                                            ISOLatin1StringEncoding, 0x80000A01, 0x80000632};
    // Gives 1 to 16 and never 0: a byte of 31 gives 1 + 15 = 16. Sizes this small let a multi-byte
    // character fall across two reads.
    const quint64 chunkSize = 1 + data[0] % 16;
    const StringEncoding encoding = encodings[data[1] % std::size(encodings)];
    // Bit 0 switches trimming and bit 1 picks the delimiter, so a byte of 3 trims and splits at
    // semicolons.
    const bool trim = data[2] & 1;
    const QString delimiter = (data[2] & 2) ? QStringLiteral(";") : QStringLiteral(",");
    const QByteArray bytes(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    if (read(bytes, encoding, chunkSize, trim, delimiter) != read(bytes, encoding, 16384, trim, delimiter))
        std::abort();
    // The answer is ignored; the call is made so that encoding detection meets the same bytes.
    encodingForData(bytes);
    return 0;
}
