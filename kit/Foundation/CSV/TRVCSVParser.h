#pragma once

#include "Foundation/Encodings/TRVStringDecoder.h"
#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QIODevice>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class TRVCSVParser;

// A failure of a parse: the reader's domain, a code (1 reading or decoding, 3 cancelled), a fixed
// English description (none for a cancel) and the text of an underlying error, if any.
struct TRVCSVError
{
    static inline const QString domain = QStringLiteral("com.stavelo.TRVCSVParser");
    static constexpr int readError = 1;
    static constexpr int cancelled = 3;

    int code = 0;
    QString localizedDescription;
    QString underlyingError;
};

// What a reader tells while it parses, all on the thread that called parse().
class TRVCSVParserDelegate
{
public:
    virtual ~TRVCSVParserDelegate() = default;
    // csvFile is the reader's path; null for a stream or string source.
    virtual void parserDidStartDocument(TRVCSVParser& parser, const QString& csvFile) = 0;
    virtual void parserDidStartLine(TRVCSVParser& parser, quint64 line) = 0;
    // The field is the delegate's own: it may keep it by moving it.
    virtual void parserDidReadField(TRVCSVParser& parser, QString field) = 0;
    virtual void parserDidEndLine(TRVCSVParser& parser, quint64 line) = 0;
    virtual void parserDidEndDocument(TRVCSVParser& parser, const QString& csvFile) = 0;
    // Sent in place of parserDidEndDocument when the parse failed or was cancelled.
    virtual void parserDidFailWithError(TRVCSVParser& parser, const TRVCSVError& error) = 0;
};

// A streaming reader of delimiter-separated text. It reads bytes in chunks, decodes them in the
// caller's encoding and splits the text into lines and fields:
// - one delimiter character, the comma unless set;
// - a double quote switches quoting on or off wherever it stands; inside quotes delimiters and
//   newlines are field text;
// - a backslash escapes the next quote, delimiter, newline or backslash, and stays in the text;
// - two adjacent double quotes in a finished field become one;
// - a line that starts with "#" is a comment;
// - a line ends at a newline outside quotes and escapes, unless a newline came just before
//   (so CR LF lines begin at the LF, which finishing a field trims off).
// Decoded text that has been taken is dropped as the parse goes on, so memory stays flat.
class TRVCSVParser
{
public:
    using StringEncoding = TRVStringEncodings::StringEncoding;

    static constexpr quint64 defaultChunkSize = 16384;
    // The most bytes asked for per read: larger reads are no faster, and a chunk this size and its
    // text must be allocated whatever the caller asks for.
    static constexpr quint64 maximumChunkSize = 4 * 1024 * 1024;

    // 0 comma, 1 semicolon, 2 tab: the first of them (or of NUL, CR, LF) within the first 2048
    // bytes of the file; TRVNotFound when the scan ends on none of the three.
    static qsizetype autodetectSeparatorForCSVFile(const QString& path);

    // Opens the stream (unless it is open for reading already). None, with error code 1 "Unable to
    // open file for reading", when it cannot be read.
    static std::unique_ptr<TRVCSVParser> initWithStream(std::unique_ptr<QIODevice> stream, StringEncoding encoding,
                                                        TRVCSVError* error);
    static std::unique_ptr<TRVCSVParser> initWithContentsOfCSVFile(const QString& path, StringEncoding encoding,
                                                                   TRVCSVError* error);
    // The string encoded in the encoding; a string the encoding cannot represent cannot be read.
    static std::unique_ptr<TRVCSVParser> initWithCSVString(const QString& string, StringEncoding encoding,
                                                           TRVCSVError* error);
    ~TRVCSVParser();
    TRVCSVParser(const TRVCSVParser&) = delete;
    TRVCSVParser& operator=(const TRVCSVParser&) = delete;

    // Throws PlatformException "NSInvalidArgumentException" while parsing, and for anything but one
    // UTF-16 unit that is not a newline, "#", a double quote or a backslash.
    void setDelimiter(const QString& delimiter);
    QString delimiter() const { return m_delimiter; }
    // 0 ",", 1 ";", 2 tab; other values change nothing.
    void setSeparatorType(qsizetype separatorType);
    // TRVNotFound for any other delimiter.
    qsizetype separatorType() const;

    void setEncoding(StringEncoding encoding);
    StringEncoding encoding() const { return m_fileEncoding; }
    void setTrimSpaces(bool trimSpaces) { m_trimSpaces = trimSpaces; }
    bool trimSpaces() const { return m_trimSpaces; }
    void setParserDelegate(TRVCSVParserDelegate* delegate) { m_parserDelegate = delegate; }
    TRVCSVParserDelegate* parserDelegate() const { return m_parserDelegate; }
    // Bytes asked for per read, clamped to 1 … maximumChunkSize.
    void setChunkSize(quint64 chunkSize);
    quint64 chunkSize() const { return m_chunkSize; }
    const std::optional<TRVCSVError>& error() const { return m_error; }
    QString csvFile() const { return m_csvFile; }
    bool encodingErrorOccured() const { return m_encodingError; }
    // The first line end seen: 0 CR LF, 1 CR, 2 LF, TRVNotFound before any.
    qsizetype detectedLineEnd() const { return m_detectedLineEnd; }

    // Runs the whole parse; every delegate call arrives before it returns. A later parse starts
    // over from the file the reader was made from; a reader made from a stream or a string has
    // none, and a second parse fails with code 1.
    void parse();
    // Stops a running parse after the character at hand (meant for a delegate method); the parse
    // ends with error code 3.
    void cancelParsing();

private:
    enum State : quint8 { LineStart = 0, InLine = 1, InField = 2, InComment = 3, Cancelled = 4 };
    enum class CharacterClass : quint8 { Other, Quote, Delimiter, Backslash, FirstNewline, FollowingNewline };

    TRVCSVParser(std::unique_ptr<QIODevice> stream, StringEncoding encoding);
    void startOver();
    void readByteOrderMark();
    void runParseLoop();
    // The next composed character as [start, end) in m_text, or false at the end of the input.
    bool nextCharacter(qsizetype& start, qsizetype& end);
    // Where the composed character at `start` ends; the part up to `scannedEnd` (when past `start`)
    // is known to belong to it.
    qsizetype composedCharacterEnd(qsizetype start, qsizetype scannedEnd) const;
    void readNextChunk();
    void extractStringFromCurrentChunk(QByteArrayView bytes);
    // In a field, with no escape pending, every character up to the next quote, backslash,
    // delimiter or newline (inside quotes: quote or backslash) is plain text: appends them in one
    // step and notes whether the last of them was a newline. Goes on past a quote, and past a
    // delimiter into the next field, while they stand alone in text read ahead.
    void takeFieldText(bool& previousWasNewline);
    // Where the characters that are one unit each end: the last unit, or half the text while a
    // read is still due.
    qsizetype singleUnitCharactersEnd() const;
    // The first unit from `at` on that ends a run outside quotes, or `length`.
    qsizetype plainRunEnd(const char16_t* units, qsizetype at, qsizetype length) const;
    CharacterClass classOf(char16_t first, bool previousWasNewline) const;
    void processComposedCharacter(qsizetype start, qsizetype end, char16_t first, bool previousWasNewline);
    void noteSpecialCharacters();
    void clearCurrentField();
    void appendToCurrentField(qsizetype start, qsizetype end);
    void beginCurrentLine();
    void beginCurrentField();
    void finishCurrentField();
    void finishCurrentLine();
    void setState(State state);
    void recordError(int code, const QString& description, const QString& underlying = {});

    TRVCSVParserDelegate* m_parserDelegate = nullptr;
    std::unique_ptr<QIODevice> m_csvReadStream;
    bool m_endOfStreamReached = false;
    StringEncoding m_fileEncoding = 0;
    StringEncoding m_fileEncodingIntern = 0;
    QString m_csvFile;
    bool m_hasStarted = false;
    QString m_delimiter;
    char16_t m_delimiterCharacter = u',';
    std::unique_ptr<TRVStringDecoder> m_decoder;
    QByteArray m_readBuffer;
    QString m_text;   // decoded text from the start of the field under way (or the next character) on
    qsizetype m_stringIndex = 0;
    bool m_balancedQuotes = true;
    bool m_balancedEscapes = true;
    bool m_encodingError = false;
    bool m_trimSpaces = false;
    // The text of the field being read: [m_fieldStart, m_fieldEnd) of m_text.
    qsizetype m_fieldStart = 0;
    qsizetype m_fieldEnd = 0;
    // The double quotes appended to the field; at least as many as its text holds.
    qsizetype m_fieldQuotes = 0;
    // The class of each ASCII character; a newline counts as the first of its kind.
    std::array<CharacterClass, 0x80> m_asciiClasses{};
    quint64 m_currentLine = 0;
    quint64 m_chunkSize = defaultChunkSize;
    State m_state = LineStart;
    std::optional<TRVCSVError> m_error;
    qsizetype m_detectedLineEnd = 0;
};
