#include "CSV/TRVCSVParser.h"

#include "KeyValueCoding/PlatformException.h"
#include "TRVRange.h"

#include <QBuffer>
#include <QFile>

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype separatorScanBytes = 2048;
// Enough bytes for the longest byte-order mark (UTF-32).
constexpr qsizetype byteOrderMarkBytes = 4;

constexpr char16_t quote = u'"';
constexpr char16_t backslash = u'\\';
constexpr char16_t commentStart = u'#';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t lineFeed = u'\n';

// The platform's newline set: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// The platform's white space and newline set: the Z categories, U+0009 to U+000D and U+0085.
bool isWhitespaceOrNewline(char16_t unit)
{
    if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == u' ')
        return true;
    if (unit < 0xA0)
        return false;
    const auto category = u_charType(unit);
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

template <class Predicate>
QStringView trimmed(QStringView text, Predicate shouldTrim)
{
    while (!text.isEmpty() && shouldTrim(text.front().unicode()))
        text = text.sliced(1);
    while (!text.isEmpty() && shouldTrim(text.back().unicode()))
        text.chop(1);
    return text;
}

// A read that gives nothing ends any stream. A file or buffer also says so when its last byte has
// been read; a sequential device only knows at the next read.
bool isAtEnd(const QIODevice& stream)
{
    return !stream.isSequential() && stream.atEnd();
}

// Every two adjacent double quotes become one, left to right.
QString withDoubledQuotesCollapsed(QStringView text)
{
    const char16_t* const units = text.utf16();
    qsizetype firstPair = 0;
    while (firstPair + 1 < text.size() && !(units[firstPair] == quote && units[firstPair + 1] == quote))
        ++firstPair;
    if (firstPair + 1 >= text.size())
        return text.toString();
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    std::copy_n(units, firstPair, out);
    qsizetype length = firstPair;
    for (qsizetype i = firstPair; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        out[length++] = unit;
        if (unit == quote && i + 1 < text.size() && text.at(i + 1) == QChar(quote))
            ++i;
    }
    result.truncate(length);
    return result;
}

// Whether the character at `at` is that one unit alone, which nothing after it extends, and comes
// before `end`, where a read may be due (never past the last unit).
bool isSingleUnitCharacter(const char16_t* units, qsizetype at, qsizetype end)
{
    return at < end && !QChar::isSurrogate(units[at]) && units[at + 1] < 0x300;
}

// Whether a field's first or last character is one that finishing a field never takes off:
// printable ASCII and the letters and signs up to U+02FF, but for the quote and the delimiter.
bool isPlainEdge(QChar character, char16_t delimiter)
{
    const char16_t unit = character.unicode();
    return ((unit > u' ' && unit < 0x7F) || (unit > 0xA0 && unit < 0x300)) && unit != quote && unit != delimiter;
}

#ifdef __SSE2__
// Moves `at` eight units at a time to the first unit that `isEnd` marks in its eight; false, with
// `at` where fewer than eight are left, when there is none.
template <class IsEnd>
bool findEndByEights(const char16_t* units, qsizetype& at, qsizetype length, IsEnd isEnd)
{
    for (; at + 8 <= length; at += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const uint ends = uint(_mm_movemask_epi8(isEnd(eight)));
        if (ends != 0) {
            at += std::countr_zero(ends) / 2;
            return true;
        }
    }
    return false;
}
#endif

// The first quote or backslash from `at` on, or `length`.
qsizetype quotedRunEnd(const char16_t* units, qsizetype at, qsizetype length)
{
#ifdef __SSE2__
    const __m128i quotes = _mm_set1_epi16(short(quote));
    const __m128i backslashes = _mm_set1_epi16(short(backslash));
    if (findEndByEights(units, at, length, [&](__m128i eight) {
            return _mm_or_si128(_mm_cmpeq_epi16(eight, quotes), _mm_cmpeq_epi16(eight, backslashes));
        }))
        return at;
#endif
    while (at < length && units[at] != quote && units[at] != backslash)
        ++at;
    return at;
}

} // namespace

qsizetype TRVCSVParser::autodetectSeparatorForCSVFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TRVNotFound;
    const QByteArray bytes = file.read(separatorScanBytes);
    // Only the first line counts, quoted or not; the first candidate wins.
    for (const char byte : bytes) {
        switch (byte) {
        case ',':
            return 0;
        case ';':
            return 1;
        case '\t':
            return 2;
        case '\0':
        case '\r':
        case '\n':
            return TRVNotFound;
        default:
            break;
        }
    }
    return TRVNotFound;
}

std::unique_ptr<TRVCSVParser> TRVCSVParser::initWithStream(std::unique_ptr<QIODevice> stream, StringEncoding encoding,
                                                           TRVCSVError* error)
{
    if (stream && !stream->isOpen())
        stream->open(QIODevice::ReadOnly);
    if (!stream || !stream->isReadable()) {
        if (error)
            *error = {TRVCSVError::readError, QStringLiteral("Unable to open file for reading"), {}};
        return nullptr;
    }
    return std::unique_ptr<TRVCSVParser>(new TRVCSVParser(std::move(stream), encoding));
}

std::unique_ptr<TRVCSVParser> TRVCSVParser::initWithContentsOfCSVFile(const QString& path, StringEncoding encoding,
                                                                      TRVCSVError* error)
{
    std::unique_ptr<TRVCSVParser> parser = initWithStream(std::make_unique<QFile>(path), encoding, error);
    if (parser)
        parser->m_csvFile = path;
    return parser;
}

std::unique_ptr<TRVCSVParser> TRVCSVParser::initWithCSVString(const QString& string, StringEncoding encoding,
                                                              TRVCSVError* error)
{
    const std::optional<QByteArray> bytes = TRVStringEncodings::dataUsingEncoding(string, encoding);
    std::unique_ptr<QBuffer> buffer;
    if (bytes) {
        buffer = std::make_unique<QBuffer>();
        buffer->setData(*bytes);
    }
    return initWithStream(std::move(buffer), encoding, error);
}

TRVCSVParser::TRVCSVParser(std::unique_ptr<QIODevice> stream, StringEncoding encoding)
    : m_csvReadStream(std::move(stream)), m_fileEncoding(encoding), m_fileEncodingIntern(encoding),
      m_delimiter(QStringLiteral(",")), m_detectedLineEnd(TRVNotFound)
{
    noteSpecialCharacters();
}

TRVCSVParser::~TRVCSVParser() = default;

void TRVCSVParser::setDelimiter(const QString& delimiter)
{
    if (delimiter == m_delimiter)
        return;
    if (m_hasStarted)
        throw PlatformException(PlatformException::invalidArgumentName,
                                QStringLiteral("You cannot set a delimiter after parsing has started"));
    if (delimiter.size() != 1 || isNewline(delimiter.front().unicode()) || delimiter.front() == commentStart
        || delimiter.front() == quote || delimiter.front() == backslash)
        throw PlatformException(PlatformException::invalidArgumentName,
                                QStringLiteral("%1 cannot be used as a delimiter").arg(delimiter));
    m_delimiter = delimiter;
    m_delimiterCharacter = delimiter.front().unicode();
    noteSpecialCharacters();
}

void TRVCSVParser::noteSpecialCharacters()
{
    m_asciiClasses.fill(CharacterClass::Other);
    for (const char16_t unit : {u'\n', u'\v', u'\f', u'\r'})
        m_asciiClasses[unit] = CharacterClass::FirstNewline;
    m_asciiClasses[quote] = CharacterClass::Quote;
    m_asciiClasses[backslash] = CharacterClass::Backslash;
    if (m_delimiterCharacter < 0x80)
        m_asciiClasses[m_delimiterCharacter] = CharacterClass::Delimiter;
}

void TRVCSVParser::setSeparatorType(qsizetype separatorType)
{
    switch (separatorType) {
    case 0:
        setDelimiter(QStringLiteral(","));
        break;
    case 1:
        setDelimiter(QStringLiteral(";"));
        break;
    case 2:
        setDelimiter(QStringLiteral("\t"));
        break;
    default:
        break;
    }
}

qsizetype TRVCSVParser::separatorType() const
{
    if (m_delimiter == QLatin1String(","))
        return 0;
    if (m_delimiter == QLatin1String(";"))
        return 1;
    if (m_delimiter == QLatin1String("\t"))
        return 2;
    return TRVNotFound;
}

void TRVCSVParser::setEncoding(StringEncoding encoding)
{
    m_fileEncoding = encoding;
    m_fileEncodingIntern = encoding;
}

void TRVCSVParser::setChunkSize(quint64 chunkSize)
{
    Q_ASSERT(chunkSize > 0);
    m_chunkSize = std::clamp<quint64>(chunkSize, 1, maximumChunkSize);
}

void TRVCSVParser::parse()
{
    Q_ASSERT(!m_hasStarted);
    if (m_endOfStreamReached || m_state == Cancelled || m_error)
        startOver();
    if (!m_error)
        readByteOrderMark();
    else
        m_decoder = std::make_unique<TRVStringDecoder>(m_fileEncodingIntern);

    // A delegate may throw (setDelimiter while parsing); the reader is then no longer parsing.
    struct Started
    {
        bool& flag;
        explicit Started(bool& hasStarted) : flag(hasStarted) { flag = true; }
        ~Started() { flag = false; }
    } started(m_hasStarted);

    if (m_parserDelegate)
        m_parserDelegate->parserDidStartDocument(*this, m_csvFile);
    runParseLoop();
    if (!m_parserDelegate)
        return;
    if (m_error)
        m_parserDelegate->parserDidFailWithError(*this, *m_error);
    else
        m_parserDelegate->parserDidEndDocument(*this, m_csvFile);
}

void TRVCSVParser::cancelParsing()
{
    m_state = Cancelled;
    m_error = TRVCSVError{TRVCSVError::cancelled, {}, {}};
}

void TRVCSVParser::startOver()
{
    m_error.reset();
    m_csvReadStream.reset();
    // Only a file can be read again; a stream or a string was used up by the first parse.
    if (!m_csvFile.isEmpty()) {
        auto file = std::make_unique<QFile>(m_csvFile);
        if (file->open(QIODevice::ReadOnly))
            m_csvReadStream = std::move(file);
    }
    if (!m_csvReadStream)
        recordError(TRVCSVError::readError, QStringLiteral("Unable to open file for reading"));
    m_chunkSize = defaultChunkSize;
    m_balancedQuotes = true;
    m_balancedEscapes = true;
    m_encodingError = false;
    clearCurrentField();
    m_text = QString();
    m_detectedLineEnd = TRVNotFound;
    m_currentLine = 0;
    m_stringIndex = 0;
    m_endOfStreamReached = false;
    m_state = LineStart;
}

void TRVCSVParser::readByteOrderMark()
{
    using namespace TRVStringEncodings;
    QByteArray head;
    if (m_fileEncoding == UnicodeStringEncoding || m_fileEncoding == UTF32StringEncoding
        || m_fileEncoding == UTF8StringEncoding) {
        // Read until the longest mark fits, so that a small chunk size sees the same mark.
        while (head.size() < byteOrderMarkBytes && !m_endOfStreamReached && !m_error) {
            m_readBuffer.resize(qsizetype(m_chunkSize));
            const qint64 count = m_csvReadStream->read(m_readBuffer.data(), m_readBuffer.size());
            if (count < 0) {
                recordError(TRVCSVError::readError, QStringLiteral("Unable to read from input stream"),
                            m_csvReadStream->errorString());
                break;
            }
            head += QByteArrayView(m_readBuffer.constData(), count);
            m_endOfStreamReached = count == 0 || isAtEnd(*m_csvReadStream);
        }
    }
    const auto starts = [&head](QByteArrayView mark) { return head.startsWith(mark); };
    qsizetype markLength = 0;
    if (m_fileEncoding == UTF8StringEncoding) {
        if (starts("\xEF\xBB\xBF"))
            markLength = 3;
    } else if (m_fileEncoding == UnicodeStringEncoding || m_fileEncoding == UTF32StringEncoding) {
        if (starts(QByteArrayView("\0\0\xFE\xFF", 4))) {
            m_fileEncodingIntern = UTF32BigEndianStringEncoding;
            markLength = 4;
        } else if (starts("\xFE\xFF")) {
            m_fileEncodingIntern = UTF16BigEndianStringEncoding;
            markLength = 2;
        } else if (starts(QByteArrayView("\xFF\xFE\0\0", 4))) {
            m_fileEncodingIntern = UTF32LittleEndianStringEncoding;
            markLength = 4;
        } else if (starts("\xFF\xFE")) {
            m_fileEncodingIntern = UTF16LittleEndianStringEncoding;
            markLength = 2;
        }
    }
    m_decoder = std::make_unique<TRVStringDecoder>(m_fileEncodingIntern);
    if (head.size() > markLength)
        extractStringFromCurrentChunk(QByteArrayView(head).sliced(markLength));
}

void TRVCSVParser::readNextChunk()
{
    if (!m_csvReadStream) {
        m_endOfStreamReached = true;
        return;
    }
    m_readBuffer.resize(qsizetype(m_chunkSize));
    const qint64 count = m_csvReadStream->read(m_readBuffer.data(), m_readBuffer.size());
    if (count < 0) {
        recordError(TRVCSVError::readError, QStringLiteral("Unable to read from input stream"),
                    m_csvReadStream->errorString());
        m_endOfStreamReached = true;
        return;
    }
    if (count > 0)
        extractStringFromCurrentChunk(QByteArrayView(m_readBuffer.constData(), count));
    if (count == 0 || isAtEnd(*m_csvReadStream))
        m_endOfStreamReached = true;
}

void TRVCSVParser::extractStringFromCurrentChunk(QByteArrayView bytes)
{
    // The text before the next character and the field under way has been handled: drop it, so
    // memory stays flat.
    const qsizetype handled = m_fieldEnd > m_fieldStart ? std::min(m_fieldStart, m_stringIndex) : m_stringIndex;
    if (handled > 0) {
        m_text.remove(0, handled);
        m_stringIndex -= handled;
        m_fieldStart -= handled;
        m_fieldEnd -= handled;
    }
    const qsizetype oldLength = m_text.size();
    m_decoder->decode(bytes, m_text);
    if (m_detectedLineEnd != TRVNotFound)
        return;
    qsizetype found = TRVNotFound;
    for (qsizetype i = oldLength; i < m_text.size(); ++i) {
        const char16_t unit = m_text.at(i).unicode();
        if (unit == carriageReturn && found == TRVNotFound)
            found = 1;
        else if (unit == lineFeed && found == TRVNotFound)
            found = 2;
        else if (unit == lineFeed && found == 1)
            found = 0;
    }
    m_detectedLineEnd = found;
}

qsizetype TRVCSVParser::composedCharacterEnd(qsizetype start, qsizetype scannedEnd) const
{
    const qsizetype length = m_text.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(m_text.constData());
    auto codePointLength = [&](qsizetype at, char32_t& codePoint) -> qsizetype {
        const char16_t unit = units[at];
        if (QChar::isHighSurrogate(unit) && at + 1 < length && QChar::isLowSurrogate(units[at + 1])) {
            codePoint = QChar::surrogateToUcs4(unit, units[at + 1]);
            return 2;
        }
        codePoint = unit;
        return 1;
    };
    char32_t codePoint = 0;
    qsizetype end = scannedEnd > start ? scannedEnd : start + codePointLength(start, codePoint);
    // A code point and the grapheme extenders after it; CR and LF stay two characters.
    while (end < length) {
        // Nothing below U+0300 extends a grapheme.
        if (units[end] < 0x300)
            break;
        const qsizetype extent = codePointLength(end, codePoint);
        if (!u_hasBinaryProperty(UChar32(codePoint), UCHAR_GRAPHEME_EXTEND))
            break;
        end += extent;
    }
    return end;
}

qsizetype TRVCSVParser::singleUnitCharactersEnd() const
{
    // Reading waits while less than half of the decoded text has been taken.
    return m_endOfStreamReached ? m_text.size() - 1 : m_text.size() / 2;
}

bool TRVCSVParser::nextCharacter(qsizetype& start, qsizetype& end)
{
    // Read one chunk ahead: as soon as half of the decoded text has been taken.
    if (!m_endOfStreamReached && m_stringIndex >= m_text.size() / 2)
        readNextChunk();
    // A read may give no text yet (a character cut by the read); wait for the bytes that finish it.
    while (m_stringIndex >= m_text.size() && !m_endOfStreamReached && !m_error && !m_decoder->hasFailed())
        readNextChunk();
    if (m_error)
        return false;
    if (m_stringIndex >= m_text.size()) {
        // Bytes that can never decode fail the parse where they stand, after all text before them.
        // A character only cut off by the end of the stream is dropped.
        if (m_decoder->hasFailed()) {
            m_encodingError = true;
            recordError(TRVCSVError::readError, QStringLiteral("unable to interpret current chunk as a string"));
        }
        return false;
    }
    end = composedCharacterEnd(m_stringIndex, m_stringIndex);
    // A combining mark of this character may still be in the stream. The scan goes on where it
    // stopped, so that a character of millions of marks is read in linear time; a read may drop
    // text before the character, which moves the character but not the part scanned of it.
    while (end == m_text.size() && !m_endOfStreamReached && !m_error && !m_decoder->hasFailed()) {
        const qsizetype scanned = end - m_stringIndex;
        readNextChunk();
        end = composedCharacterEnd(m_stringIndex, m_stringIndex + scanned);
    }
    start = m_stringIndex;
    m_stringIndex = end;
    return !m_error;
}

void TRVCSVParser::runParseLoop()
{
    // The first character counts as following a character that is not a newline.
    bool previousWasNewline = false;
    qsizetype start = 0;
    qsizetype end = 0;
    while (!m_error) {
        if (m_state == InField && m_balancedEscapes) {
            takeFieldText(previousWasNewline);
            if (m_state == Cancelled)
                break;
        }
        start = m_stringIndex;
        if (isSingleUnitCharacter(reinterpret_cast<const char16_t*>(m_text.constData()), start,
                                  singleUnitCharactersEnd()))
            end = m_stringIndex = start + 1;
        else if (!nextCharacter(start, end))
            break;
        const char16_t first = m_text.constData()[start].unicode();
        processComposedCharacter(start, end, first, previousWasNewline);
        previousWasNewline = isNewline(first);
        if (m_state == Cancelled)
            break;
    }
    if (m_state == InField && m_fieldEnd > m_fieldStart)
        finishCurrentField();
    if (m_state == InLine)
        finishCurrentLine();
}

qsizetype TRVCSVParser::plainRunEnd(const char16_t* units, qsizetype at, qsizetype length) const
{
#ifdef __SSE2__
    const __m128i quotes = _mm_set1_epi16(short(quote));
    const __m128i backslashes = _mm_set1_epi16(short(backslash));
    const __m128i delimiters = _mm_set1_epi16(short(m_delimiterCharacter));
    const __m128i lineFeeds = _mm_set1_epi16(short(lineFeed));
    const __m128i three = _mm_set1_epi16(3);
    const __m128i nextLines = _mm_set1_epi16(0x85);
    const __m128i paragraphSeparators = _mm_set1_epi16(0x2029);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    if (findEndByEights(units, at, length, [&](__m128i eight) {
            __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(eight, quotes), _mm_cmpeq_epi16(eight, backslashes));
            ends = _mm_or_si128(ends, _mm_cmpeq_epi16(eight, delimiters));
            // U+000A to U+000D: at most three above the line feed, unsigned.
            const __m128i aboveLineFeed = _mm_subs_epu16(_mm_sub_epi16(eight, lineFeeds), three);
            ends = _mm_or_si128(ends, _mm_cmpeq_epi16(aboveLineFeed, zero));
            ends = _mm_or_si128(ends, _mm_cmpeq_epi16(eight, nextLines));
            // U+2028 and U+2029.
            return _mm_or_si128(ends, _mm_cmpeq_epi16(_mm_or_si128(eight, one), paragraphSeparators));
        }))
        return at;
#endif
    while (at < length) {
        const char16_t unit = units[at];
        if (unit < 0x80 ? m_asciiClasses[unit] != CharacterClass::Other
                        : (isNewline(unit) || unit == m_delimiterCharacter))
            break;
        ++at;
    }
    return at;
}

void TRVCSVParser::takeFieldText(bool& previousWasNewline)
{
    // A delimiter that extends graphemes would join the character before it: no runs then.
    if (m_delimiterCharacter >= 0x300)
        return;
    // Nothing here reads or drops text, so the units stay where they are.
    const char16_t* const units = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype length = m_text.size();
    const qsizetype singleUnitEnd = singleUnitCharactersEnd();
    while (true) {
        qsizetype at = m_stringIndex;
        // Inside quotes delimiters and newlines are text too.
        qsizetype end = m_balancedQuotes ? plainRunEnd(units, at, length) : quotedRunEnd(units, at, length);
        // A lead surrogate at the end waits for its partner.
        if (end == length && end > at && QChar::isHighSurrogate(units[end - 1]))
            --end;
        if (end > at) {
            appendToCurrentField(at, end);
            m_stringIndex = at = end;
            previousWasNewline = isNewline(units[end - 1]);
        }
        // A quote, or a delimiter outside quotes, standing alone: the steps the character loop would
        // take for it. Anything else is left to the loop.
        if (!isSingleUnitCharacter(units, at, singleUnitEnd))
            return;
        const char16_t unit = units[at];
        if (unit == quote) {
            m_balancedQuotes = !m_balancedQuotes;
            appendToCurrentField(at, at + 1);
            ++m_fieldQuotes;
        } else if (unit == m_delimiterCharacter && m_balancedQuotes) {
            // Taken before the delegate hears of the field, as in the loop.
            m_stringIndex = at + 1;
            finishCurrentField();
            appendToCurrentField(at, at + 1);
            ++at;
            previousWasNewline = false;
            if (m_state == Cancelled)
                return;
            // The next field, when it starts with a quote or plain text.
            if (!isSingleUnitCharacter(units, at, singleUnitEnd))
                return;
            const CharacterClass next = classOf(units[at], false);
            if (next != CharacterClass::Other && next != CharacterClass::Quote)
                return;
            beginCurrentField();
            m_balancedQuotes = next != CharacterClass::Quote;
            appendToCurrentField(at, at + 1);
            if (next == CharacterClass::Quote)
                ++m_fieldQuotes;
        } else {
            return;
        }
        m_stringIndex = at + 1;
        previousWasNewline = false;
    }
}

TRVCSVParser::CharacterClass TRVCSVParser::classOf(char16_t first, bool previousWasNewline) const
{
    CharacterClass characterClass = CharacterClass::Other;
    if (first < 0x80)
        characterClass = m_asciiClasses[first];
    else if (first == m_delimiterCharacter)
        characterClass = CharacterClass::Delimiter;
    else if (isNewline(first))
        characterClass = CharacterClass::FirstNewline;
    if (characterClass == CharacterClass::FirstNewline && previousWasNewline)
        characterClass = CharacterClass::FollowingNewline;
    return characterClass;
}

void TRVCSVParser::processComposedCharacter(qsizetype start, qsizetype end, char16_t first, bool previousWasNewline)
{
    if (m_state == LineStart) {
        if (first == commentStart)
            setState(InComment);
        else
            beginCurrentLine();
    }

    const CharacterClass characterClass = classOf(first, previousWasNewline);

    switch (m_state) {
    case InLine:
        switch (characterClass) {
        case CharacterClass::Quote:
            beginCurrentField();
            m_balancedQuotes = false;
            break;
        case CharacterClass::Delimiter:
            beginCurrentField();
            finishCurrentField();
            break;
        case CharacterClass::Backslash:
            beginCurrentField();
            m_balancedEscapes = false;
            break;
        case CharacterClass::FirstNewline:
            finishCurrentField();
            finishCurrentLine();
            break;
        case CharacterClass::FollowingNewline:
        case CharacterClass::Other:
            beginCurrentField();
            break;
        }
        break;
    case InField:
        switch (characterClass) {
        case CharacterClass::Quote:
            if (!m_balancedEscapes)
                m_balancedEscapes = true;
            else
                m_balancedQuotes = !m_balancedQuotes;
            break;
        case CharacterClass::Delimiter:
            if (!m_balancedEscapes)
                m_balancedEscapes = true;
            else if (m_balancedQuotes)
                finishCurrentField();
            break;
        case CharacterClass::Backslash:
            m_balancedEscapes = !m_balancedEscapes;
            break;
        case CharacterClass::FirstNewline:
            if (m_balancedQuotes && m_balancedEscapes) {
                finishCurrentField();
                finishCurrentLine();
            }
            break;
        case CharacterClass::FollowingNewline:
        case CharacterClass::Other:
            m_balancedEscapes = true;
            break;
        }
        break;
    case InComment:
        if (characterClass == CharacterClass::FirstNewline && m_balancedQuotes && m_balancedEscapes)
            setState(LineStart);
        break;
    case LineStart:
    case Cancelled:
        break;
    }

    // The delimiter or newline that ended a field starts the next field's text; beginning that
    // field, or finishing it, removes it again.
    if (m_state != InComment) {
        appendToCurrentField(start, end);
        if (characterClass == CharacterClass::Quote)
            ++m_fieldQuotes;
    }
}

void TRVCSVParser::clearCurrentField()
{
    m_fieldStart = 0;
    m_fieldEnd = 0;
    m_fieldQuotes = 0;
}

void TRVCSVParser::appendToCurrentField(qsizetype start, qsizetype end)
{
    // Characters are appended in the order they are taken, so a field's text is one stretch of the
    // decoded text. Only after a comment line does a character follow text it does not continue;
    // the field is then always begun afresh before its text is read, so the stretch starts over.
    if (m_fieldEnd != start || m_fieldEnd == m_fieldStart)
        m_fieldStart = start;
    m_fieldEnd = end;
}

void TRVCSVParser::beginCurrentLine()
{
    ++m_currentLine;
    if (m_parserDelegate)
        m_parserDelegate->parserDidStartLine(*this, m_currentLine);
    setState(InLine);
}

void TRVCSVParser::beginCurrentField()
{
    clearCurrentField();
    m_balancedQuotes = true;
    m_balancedEscapes = true;
    setState(InField);
}

void TRVCSVParser::finishCurrentField()
{
    QStringView text = QStringView(m_text).sliced(m_fieldStart, m_fieldEnd - m_fieldStart);
    qsizetype quotes = m_fieldQuotes;
    const auto isPlain = [this](QChar edge) { return isPlainEdge(edge, m_delimiterCharacter); };
    if (!text.isEmpty() && isPlain(text.front()) && isPlain(text.back())) {
        // Nothing comes off.
    } else if (text.size() >= 3 && text.front() == QChar(quote) && text.back() == QChar(quote)
               && isPlain(text[1]) && isPlain(text[text.size() - 2])) {
        // Only the quotes come off.
        text = text.sliced(1, text.size() - 2);
        quotes -= 2;
    } else {
        text = trimmed(text, isNewline);
        // The delimiter left from the previous field comes off before the quotes do, so that a
        // quoted field keeps a delimiter of its own at its start.
        if (!text.isEmpty() && text.front() == QChar(m_delimiterCharacter))
            text = text.sliced(1);
        if (text.size() >= 2 && text.front() == QChar(quote) && text.back() == QChar(quote)) {
            text = text.sliced(1, text.size() - 2);
            quotes -= 2;
        }
        if (m_trimSpaces)
            text = trimmed(text, isWhitespaceOrNewline);
    }
    // A doubled quote needs two of the field's quotes besides any that came off. The field is made
    // right where the delegate takes it.
    if (m_parserDelegate)
        m_parserDelegate->parserDidReadField(*this, quotes >= 2 ? withDoubledQuotesCollapsed(text) : text.toString());
    clearCurrentField();
    setState(InLine);
}

void TRVCSVParser::finishCurrentLine()
{
    if (m_parserDelegate)
        m_parserDelegate->parserDidEndLine(*this, m_currentLine);
    setState(LineStart);
}

void TRVCSVParser::setState(State state)
{
    // Once cancelled, the reader stays cancelled for the rest of the parse.
    if (m_state != Cancelled)
        m_state = state;
}

void TRVCSVParser::recordError(int code, const QString& description, const QString& underlying)
{
    if (!m_error)
        m_error = TRVCSVError{code, description, underlying};
}
