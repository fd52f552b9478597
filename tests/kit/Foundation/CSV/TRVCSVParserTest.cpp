/*
 * Runs CSV bytes through TRVCSVParser and compares what its delegate is told, kept by CSVRecorder
 * as a list of short strings, with the list expected. readerOf() builds a parser over bytes in
 * memory, and parsed() sets delegate, chunk size and trimming before parse(), which delivers the
 * events while it runs. The dialect and bad-byte tables are run at several chunk sizes, because
 * where a read happens to end must not change the events. The other tests cover unreadable
 * streams, cancelling, parsing twice, delimiter rules and the detection of separators and line
 * ends.
 */
#include "CSV/TRVCSVParser.h"

#include "CSVRecorder.h"
#include "TestSupport.h"

#include "KeyValueCoding/PlatformException.h"
#include "TRVRange.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace TRVStringEncodings;

namespace {

// Sizes 1, 2 and 3 cut multi-byte characters, byte order marks and doubled quotes at different
// places; 16384 is more than any table example holds.
constexpr quint64 chunkSizes[] = {1, 2, 3, 7, 16384};

// No mark is added; callers put one in front where the case needs it. For é, U+00E9, the result is
// E9 00 in little-endian and 00 E9 in big-endian order.
QByteArray utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes;
    for (const QChar unit : text) {
        const char high = char(unit.unicode() >> 8);
        const char low = char(unit.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

QByteArray utf32LittleEndian(const QString& text)
{
    QByteArray bytes;
    // toUcs4() joins surrogate pairs first, so 😀, two units in a QString, becomes the one code
    // point 1F600 and the four bytes 00 F6 01 00.
    for (const char32_t codePoint : text.toUcs4()) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((codePoint >> shift) & 0xFF);
    }
    return bytes;
}

std::unique_ptr<TRVCSVParser> readerOf(const QByteArray& bytes, StringEncoding encoding = UTF8StringEncoding)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    TRVCSVError error;
    std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithStream(std::move(buffer), encoding, &error);
    // ASSERT_TRUE works only in functions returning void, so a failure is noted here and the null
    // pointer is still returned.
    EXPECT_TRUE(parser) << error.localizedDescription.toStdString();
    return parser;
}

QStringList parsed(const QByteArray& bytes, quint64 chunkSize, StringEncoding encoding = UTF8StringEncoding,
                   bool trimSpaces = false)
{
    std::unique_ptr<TRVCSVParser> parser = readerOf(bytes, encoding);
    CSVRecorder recorder;
    parser->setParserDelegate(&recorder);
    parser->setChunkSize(chunkSize);
    parser->setTrimSpaces(trimSpaces);
    parser->parse();
    return recorder.events;
}

struct DialectCase {
    const char* name;
    QByteArray bytes;
    QList<QStringList> rows;
    StringEncoding encoding = UTF8StringEncoding;
    bool trimSpaces = false;
};

// Several cases agree with one rule: a line end at the very start of a line is skipped and the
// line goes on. In a\r\n#b\r\n the CR ends the first line and the LF opens the second, so # is no
// longer first and starts no comment. The last LF opens a third line with nothing after it, which
// gives one empty field.
QList<DialectCase> dialectCases()
{
    const QString accented = QStringLiteral("é,€\n😀,e\u0301\n");
    // A comma before a line end leaves an empty field after it, but one before the end of the
    // input does not: a,\n gives two fields and a, just one. Enclosing quotes come off only where
    // the field starts with one; with a blank in front they stay, even if the blank is then
    // trimmed. Bytes of a character cut by the end of the input are dropped without an error.
    return {
        {"a,b and LF", "a,b\n", {{"a", "b"}}},
        {"a,b without LF", "a,b", {{"a", "b"}}},
        {"empty field between", "a,,b\n", {{"a", "", "b"}}},
        {"a lone comma", ",\n", {{"", ""}}},
        {"trailing comma and LF", "a,\n", {{"a", ""}}},
        {"trailing comma at the end", "a,", {{"a"}}},
        {"CR LF lines begin at the LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}, {""}}},
        {"CR lines", "a\rb\r", {{"a"}, {"b"}}},
        {"a blank line adds nothing", "a\n\nb\n", {{"a"}, {"b"}}},
        {"two LFs at the end", "a\n\n", {{"a"}, {""}}},
        {"blanks kept", "   \n", {{"   "}}},
        {"blanks trimmed", "   \n", {{""}}, UTF8StringEncoding, true},
        {"comment line", "#x\na\n", {{"a"}}},
        {"hash inside a field", "a#b,#\n", {{"a#b", "#"}}},
        {"no comment after CR LF", "a\r\n#b\r\n", {{"a"}, {"#b"}, {""}}},
        {"quoted delimiter", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"quoted newline", "\"a\nb\",c\n", {{"a\nb", "c"}}},
        {"doubled quotes, quoted", "\"a\"\"b\"\n", {{"a\"b"}}},
        {"doubled quotes, unquoted", "a\"\"b\n", {{"a\"b"}}},
        {"two quotes are empty", "\"\"\n", {{""}}},
        {"quote in mid-field", "ab\"c,d\"e\n", {{"ab\"c,d\"e"}}},
        {"escaped delimiter keeps the backslash", "a\\,b\n", {{"a\\,b"}}},
        {"escaped quote at a field start", "\\\"a,b\n", {{"\\\"a", "b"}}},
        {"lone quote at the end", "\"", {{"\""}}},
        {"unterminated quote", "\"abc", {{"\"abc"}}},
        {"quoted field keeps its leading delimiter", "x,\",5\",\", Inc.\"\n", {{"x", ",5", ", Inc."}}},
        {"trimmed around fields", "  a  , b \n", {{"a", "b"}}, UTF8StringEncoding, true},
        {"untrimmed around fields", "  a  , b \n", {{"  a  ", " b "}}},
        {"quotes come off before blanks", " \"a\" ,b\n", {{"\"a\"", "b"}}, UTF8StringEncoding, true},
        {"empty input", "", {}},
        {"UTF-8 mark", "\xEF\xBB\xBF" "a,b\n", {{"a", "b"}}},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE") + utf16(QStringLiteral("a,é\n"), true), {{"a", "é"}}, UnicodeStringEncoding},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF") + utf16(QStringLiteral("a,é\n"), false), {{"a", "é"}}, UnicodeStringEncoding},
        {"UTF-32 LE mark", QByteArray("\xFF\xFE\0\0", 4) + utf32LittleEndian(QStringLiteral("a,😀\n")), {{"a", "😀"}},
         UTF32StringEncoding},
        {"UTF-16 without a mark is big-endian", utf16(QStringLiteral("a,b"), false), {{"a", "b"}}, UnicodeStringEncoding},
        {"accents, euro, emoji and a combining mark", accented.toUtf8(), {{"é", "€"}, {"😀", "e\u0301"}}},
        {"the same in UTF-16", QByteArray("\xFF\xFE") + utf16(accented, true), {{"é", "€"}, {"😀", "e\u0301"}},
         UnicodeStringEncoding},
        {"cut last character", "a,b\xE2\x82", {{"a", "b"}}},
        {"fields longer than a search step", "a field of more than sixteen units,\"quoted, \"\"doubled\"\" and\nbroken\",x\n",
         {{"a field of more than sixteen units", "quoted, \"doubled\" and\nbroken", "x"}}},
        {"line and paragraph separators and NEL end lines",
         QStringLiteral("a first line of some length\u2028the second one\u0085third\u2029").toUtf8(),
         {{"a first line of some length"}, {"the second one"}, {"third"}}},
    };
}

// A device that fails on its second read.
class FailingDevice : public QIODevice
{
protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // The first call hands out data and each later one returns -1, which is how a QIODevice
        // reports a read error.
        if (m_reads++ > 0)
            return -1;
        const QByteArray line("a,b\nc");
        const qint64 count = std::min<qint64>(maxSize, line.size());
        std::copy_n(line.constData(), count, data);
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    int m_reads = 0;
};

} // namespace

TEST(TRVCSVParser, ReadsTheDialectAlikeAtEveryChunkSize)
{
    for (const DialectCase& example : dialectCases()) {
        SCOPED_TRACE(example.name);
        for (const quint64 chunkSize : chunkSizes) {
            SCOPED_TRACE(chunkSize);
            EXPECT_EQ(parsed(example.bytes, chunkSize, example.encoding, example.trimSpaces), expectedEvents(example.rows));
        }
    }
}

TEST(TRVCSVParser, ReportsUndecodableBytesWhereTheyStand)
{
    const QString interpretError = QStringLiteral("fail 1 unable to interpret current chunk as a string");
    // Text before the bad byte still counts. In the third case c is decoded before FF, so it is
    // delivered as a complete second line ahead of the failure, and the d after it is lost.
    const struct {
        const char* name;
        QByteArray bytes;
        QList<QStringList> rows;
    } cases[] = {
        {"0xFF first", "\xFF" "a,b\n", {}},
        {"after three lines", "a\nb\nc\n\xFF" "d\n", {{"a"}, {"b"}, {"c"}}},
        {"the line under way is finished", "a,b\nc\xFF" "d", {{"a", "b"}, {"c"}}},
        {"Latin-1 read as UTF-8, last read", "Gr\xF6\xDF" "e,x", {{"Gr"}}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        for (const quint64 chunkSize : chunkSizes) {
            SCOPED_TRACE(chunkSize);
            EXPECT_EQ(parsed(example.bytes, chunkSize), expectedEvents(example.rows, interpretError));
        }
    }
    // No delegate is set this time: the parser itself must keep the failure for its caller.
    std::unique_ptr<TRVCSVParser> parser = readerOf("\xFF");
    parser->parse();
    EXPECT_TRUE(parser->encodingErrorOccured());
    ASSERT_TRUE(parser->error());
    EXPECT_EQ(parser->error()->code, 1);
}

TEST(TRVCSVParser, FailsOnStreamsThatCannotBeRead)
{
    TRVCSVError error;
    EXPECT_EQ(TRVCSVParser::initWithContentsOfCSVFile(QStringLiteral("/nonexistent/data.csv"), UTF8StringEncoding, &error),
              nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, QStringLiteral("Unable to open file for reading"));

    // A string the encoding cannot hold has no bytes to read.
    EXPECT_EQ(TRVCSVParser::initWithCSVString(QStringLiteral("€"), ISOLatin1StringEncoding, &error), nullptr);

    // Making the parser succeeds; the fault shows only once parse() reads on past the first data.
    std::unique_ptr<TRVCSVParser> parser = TRVCSVParser::initWithStream(std::make_unique<FailingDevice>(), UTF8StringEncoding, &error);
    ASSERT_TRUE(parser);
    CSVRecorder recorder;
    parser->setParserDelegate(&recorder);
    parser->setChunkSize(4);
    parser->parse();
    EXPECT_EQ(recorder.events.last(), QStringLiteral("fail 1 Unable to read from input stream"));
}

TEST(TRVCSVParser, ReadsACharacterOfMillionsOfCombiningMarksWhole)
{
    // Every mark is taken as part of one character; rescanning the character after each read made
    // 8 M marks take half a minute. The speed itself is measured in the benchmarks; this guard only
    // tells a linear read from that.
    constexpr qint64 hangGuardMilliseconds = 10'000;
    const QByteArray combiningAcute = QStringLiteral("\u0301").toUtf8();
    // Each mark takes two bytes in UTF-8, so the first case holds one character of 16,000,001
    // bytes with its e; the second asks for 200,000 bytes of marks one at a time.
    const struct {
        qsizetype marks;
        quint64 chunkSize;
    } cases[] = {{8'000'000, TRVCSVParser::defaultChunkSize}, {100'000, 1}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.marks);
        const QByteArray bytes = "x,e" + combiningAcute.repeated(example.marks) + ",y\n";
        QElapsedTimer clock;
        // Started after the input is built, so the time covers making the parser, parsing and
        // recording, but not repeating the marks.
        clock.start();
        const QStringList events = parsed(bytes, example.chunkSize);
        EXPECT_LT(clock.elapsed(), hangGuardMilliseconds);
        EXPECT_EQ(events, expectedEvents({{"x", u'e' + QString(example.marks, QChar(0x0301)), "y"}}));
    }
}

TEST(TRVCSVParser, ClampsTheChunkSizeToItsLimit)
{
    // The last two values have the top bit set and would turn negative in a signed 64-bit number;
    // the one before them does not fit 32 bits. They must be cut to the limit, not wrapped.
    const struct {
        quint64 asked;
        quint64 used;
    } sizes[] = {{1, 1},
                 {TRVCSVParser::maximumChunkSize, TRVCSVParser::maximumChunkSize},
                 {TRVCSVParser::maximumChunkSize + 1, TRVCSVParser::maximumChunkSize},
                 {100'000'000'000, TRVCSVParser::maximumChunkSize},
                 {quint64(1) << 63, TRVCSVParser::maximumChunkSize},
                 {std::numeric_limits<quint64>::max(), TRVCSVParser::maximumChunkSize}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.asked);
        std::unique_ptr<TRVCSVParser> parser = readerOf("a,b\nc\n");
        CSVRecorder recorder;
        parser->setParserDelegate(&recorder);
        parser->setChunkSize(size.asked);
        EXPECT_EQ(parser->chunkSize(), size.used);
        parser->parse();
        EXPECT_EQ(recorder.events, expectedEvents({{"a", "b"}, {"c"}}));
    }
}

TEST(TRVCSVParser, CancelStopsAfterTheCharacterAtHand)
{
    std::unique_ptr<TRVCSVParser> parser = readerOf("a,b\nc,d\n");
    CSVRecorder recorder;
    recorder.onField = [](TRVCSVParser& parser, const QString&) { parser.cancelParsing(); };
    parser->setParserDelegate(&recorder);
    parser->parse();
    // Field b, the end of the line and the end of the document are missing; a failure with code 3
    // and an empty description takes their place. Nothing follows the word start because the input
    // has no file path.
    EXPECT_EQ(recorder.events, QStringList({"start ", "line 1", "field a", "fail 3 "}));
    ASSERT_TRUE(parser->error());
    EXPECT_EQ(parser->error()->code, 3);
}

TEST(TRVCSVParser, StartsOverFromItsFileButNotFromAString)
{
    const QTemporaryDir folder;
    const QString path = TestSupport::writeFile(folder.path(), QStringLiteral("data.csv"), "a,b\n");
    std::unique_ptr<TRVCSVParser> fromFile = TRVCSVParser::initWithContentsOfCSVFile(path, UTF8StringEncoding, nullptr);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->csvFile(), path);
    CSVRecorder recorder;
    fromFile->setParserDelegate(&recorder);
    fromFile->parse();
    fromFile->parse();
    const QStringList once = {"start " + path, "line 1", "field a", "field b", "end line 1", "end " + path};
    // Two full runs in a row: parse() must read the file from its beginning each time.
    EXPECT_EQ(recorder.events, once + once);

    std::unique_ptr<TRVCSVParser> fromString = TRVCSVParser::initWithCSVString(QStringLiteral("a\n"), UTF8StringEncoding, nullptr);
    ASSERT_TRUE(fromString);
    CSVRecorder second;
    fromString->setParserDelegate(&second);
    fromString->parse();
    fromString->parse();
    // The first parse uses up the string's bytes and there is no path to open again, so the second
    // one starts and then fails with the file error.
    EXPECT_EQ(second.events, QStringList({"start ", "line 1", "field a", "end line 1", "end ", "start ",
                                          "fail 1 Unable to open file for reading"}));
}

TEST(TRVCSVParser, DetectsTheSeparatorOnTheFirstLine)
{
    const QTemporaryDir folder;
    // The answers are separator types: 0 comma, 1 semicolon, 2 tab. The first of these characters
    // decides, even within quotes, so a;b,c gives 1. A comma after 3000 other bytes or a semicolon
    // on the second line is not reached. The UTF-16 bytes need an explicit length because they
    // hold zeros.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype expected;
    } cases[] = {
        {"semicolon", "a;b,c\n", 1},
        {"tab", "a\tb;c\n", 2},
        {"comma in quotes comes first", "\"a,b\";c\n", 0},
        {"3000 bytes without one", QByteArray(3000, 'x') + ",", TRVNotFound},
        {"only the first line", "abc\nd;e", TRVNotFound},
        {"UTF-16", QByteArray("a\0,\0b\0", 6), TRVNotFound},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(TRVCSVParser::autodetectSeparatorForCSVFile(TestSupport::writeFile(folder.path(), QStringLiteral("f"), example.bytes)),
                  example.expected);
    }
    EXPECT_EQ(TRVCSVParser::autodetectSeparatorForCSVFile(folder.filePath(QStringLiteral("missing"))), TRVNotFound);
}

TEST(TRVCSVParser, RefusesDelimitersThatTheDialectUses)
{
    std::unique_ptr<TRVCSVParser> parser = readerOf("a;b\n");
    for (const QString& refused : {QString(), QStringLiteral("ab"), QStringLiteral("\n"), QStringLiteral("#"),
                                   QStringLiteral("\""), QStringLiteral("\\")}) {
        SCOPED_TRACE(refused.toStdString());
        try {
            parser->setDelimiter(refused);
            ADD_FAILURE() << "accepted";
        } catch (const PlatformException& exception) {
            EXPECT_EQ(exception.name(), PlatformException::invalidArgumentName);
            EXPECT_EQ(exception.reason(), refused + QStringLiteral(" cannot be used as a delimiter"));
        }
        // A refused delimiter must leave the earlier one in force, here the default comma.
        EXPECT_EQ(parser->delimiter(), QStringLiteral(","));
    }
    parser->setSeparatorType(1);
    EXPECT_EQ(parser->separatorType(), 1);
    // An unknown type is ignored and leaves the semicolon in place; the exporter takes such a type
    // as a comma instead.
    parser->setSeparatorType(7);
    EXPECT_EQ(parser->delimiter(), QStringLiteral(";"));
    parser->setDelimiter(QStringLiteral("|"));
    EXPECT_EQ(parser->separatorType(), TRVNotFound);
    parser->setDelimiter(QStringLiteral(";"));

    // While parsing, the same delimiter is no change; any other is refused.
    CSVRecorder recorder;
    QString refusal;
    // Runs for both fields. The exception is caught inside the callback, so it does not unwind
    // through parse(); its text is kept and checked afterwards.
    recorder.onField = [&refusal](TRVCSVParser& parser, const QString&) {
        parser.setDelimiter(QStringLiteral(";"));
        try {
            parser.setDelimiter(QStringLiteral(","));
        } catch (const PlatformException& exception) {
            refusal = exception.reason();
        }
    };
    parser->setParserDelegate(&recorder);
    parser->parse();
    EXPECT_EQ(refusal, QStringLiteral("You cannot set a delimiter after parsing has started"));
    EXPECT_EQ(recorder.events, expectedEvents({{"a", "b"}}));
    parser->setDelimiter(QStringLiteral(","));   // allowed again once the parse is over
}

TEST(TRVCSVParser, NotesTheFirstLineEnd)
{
    // 0 is CR LF, 1 a lone CR and 2 a lone LF, the same numbers as the exporter's line end types.
    // In a\nb\r\n the later CR LF does not change the answer 2.
    const struct {
        QByteArray bytes;
        qsizetype expected;
    } cases[] = {{"a\r\nb", 0}, {"a\rb", 1}, {"a\nb\r\n", 2}, {"a,b", TRVNotFound}};
    for (const auto& example : cases) {
        std::unique_ptr<TRVCSVParser> parser = readerOf(example.bytes);
        parser->parse();
        EXPECT_EQ(parser->detectedLineEnd(), example.expected) << example.bytes.toStdString();
    }
}
