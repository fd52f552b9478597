/*
 * Turns RTF bytes into attributed text in one forward pass. Parser::run splits the input into
 * braces, control words, escapes and plain bytes, while a stack of GroupState holds the formatting
 * in force. controlWord changes the top state or produces characters, and every character goes
 * through appendText, which drops it, uses it for the colour table or adds it to the pending run.
 * flush moves that run to the result when the attributes change and once more at the end.
 */
#include "Application/About/RTFReader.h"

#include <QColor>
#include <QFont>

#include <QHash>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Code page 1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Byte 0x93 reads entry 0x13 of the table, which holds 0x201C; a byte outside the range, such as
// 0xE9, keeps its value as the code point.
QChar fromCodePage1252(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(byte);
}

// 12 points, used until the first \fs and again after \plain.
constexpr int defaultFontSizeHalfPoints = 24;

// The formatting of one brace group. An opening brace pushes a copy of the enclosing state and a
// closing brace drops it, so changes made inside a group end with it. The skipped flag is
// inherited the same way, which hides groups nested in a hidden destination too.
struct GroupState
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontSizeHalfPoints = defaultFontSizeHalfPoints;
    int colorIndex = 0;
    int unicodeSkip = 1;
    bool skipped = false;      // inside a destination whose text is not shown
    bool colorTable = false;   // inside the colour table
};

// Parses one document and is then used up: the position, the colours and the result are not reset.
// It holds a view of the bytes, so the caller's data must outlive the call to run.
class Parser
{
public:
    explicit Parser(QByteArrayView rtf) : m_rtf(rtf) {}

    std::optional<AttributedString> run(QString* errorMessage);

private:
    bool fail(QString* errorMessage, const QString& message)
    {
        if (errorMessage)
            *errorMessage = message;
        return false;
    }
    // Needs at least one open group. run guarantees this: the data must start with a brace, and
    // the loop stops as soon as the outermost group closes.
    GroupState& state() { return m_groups.back(); }
    void controlWord(const QByteArray& word, bool hasParameter, int parameter);
    void appendText(QChar character);
    void flush();
    TextAttributes attributes() const;

    QByteArrayView m_rtf;
    qsizetype m_position = 0;
    std::vector<GroupState> m_groups;
    int m_pendingSkip = 0;         // fallback characters of a \u still to drop
    // Text gathered so far that shares m_pendingAttributes and is not yet in m_result.
    QString m_pending;
    TextAttributes m_pendingAttributes;
    AttributedString m_result;
    // Indexed by the \cf number; an invalid QColor marks an entry given without components.
    std::vector<QColor> m_colors;
    // Components of the colour table entry being read, kept until its semicolon.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;
};

TextAttributes Parser::attributes() const
{
    const GroupState& current = m_groups.back();
    QFont font;
    font.setBold(current.bold);
    font.setItalic(current.italic);
    // \fs28 gives 14 points, and an odd value such as \fs21 gives 10.5, hence the floating-point
    // division.
    font.setPointSizeF(current.fontSizeHalfPoints / 2.0);
    TextAttributes attributes{{NSFontAttributeName, font}};
    if (current.underline)
        attributes.insert(NSUnderlineStyleAttributeName, 1);
    // Index 0, and any index beyond the table, is the reader's automatic colour.
    if (current.colorIndex > 0 && std::size_t(current.colorIndex) < m_colors.size() && m_colors[current.colorIndex].isValid())
        attributes.insert(NSForegroundColorAttributeName, m_colors[current.colorIndex]);
    return attributes;
}

void Parser::flush()
{
    if (m_pending.isEmpty())
        return;
    m_result.appendAttributedString(AttributedString(m_pending, m_pendingAttributes));
    m_pending.clear();
}

void Parser::appendText(QChar character)
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    GroupState& current = state();
    if (current.colorTable) {
        // In "\colortbl;\red255\green0\blue0;" the first semicolon stores an invalid colour at
        // index 0 and the second stores red at index 1, which \cf1 then selects.
        if (character == u';') {
            m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorGiven = false;
        }
        return;
    }
    if (current.skipped)
        return;
    const TextAttributes now = attributes();
    // A change of attributes ends the run. Comparing values, not control words, keeps text
    // together when a word such as a repeated \b changes nothing.
    if (!m_pending.isEmpty() && now != m_pendingAttributes)
        flush();
    m_pendingAttributes = now;
    m_pending.append(character);
}

void Parser::controlWord(const QByteArray& word, bool hasParameter, int parameter)
{
    GroupState& current = state();
    // A switch without a number turns on, as in \b; \b0 turns it off.
    const bool on = !hasParameter || parameter != 0;
    if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict" || word == "header"
        || word == "footer" || word == "object" || word == "filetbl" || word == "listtable"
        || word == "listoverridetable" || word == "revtbl" || word == "generator") {
        // No control word clears this flag; it ends when the closing brace restores the enclosing
        // state.
        current.skipped = true;
    } else if (word == "colortbl") {
        current.colorTable = true;
        current.skipped = true;
        // A later table replaces the earlier one, so its indexes start at 0 again.
        m_colors.clear();
    } else if (word == "red" || word == "green" || word == "blue") {
        const int value = std::clamp(parameter, 0, 255);
        (word == "red" ? m_red : word == "green" ? m_green : m_blue) = value;
        m_colorGiven = true;
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
        // Sent through appendText like ordinary text, so breaks inside hidden destinations are
        // dropped as well.
        appendText(u'\n');
    } else if (word == "tab") {
        appendText(u'\t');
    } else if (word == "b") {
        current.bold = on;
    } else if (word == "i") {
        current.italic = on;
    } else if (word == "ul") {
        current.underline = on;
    } else if (word == "ulnone") {
        current.underline = false;
    } else if (word == "plain") {
        current.bold = current.italic = current.underline = false;
        current.fontSizeHalfPoints = defaultFontSizeHalfPoints;
    } else if (word == "fs" && hasParameter && parameter > 0) {
        // \fs0 and negative sizes leave the current size in place; large ones are capped at 1638
        // points.
        current.fontSizeHalfPoints = std::min(parameter, 3276);
    } else if (word == "cf" && hasParameter) {
        // Stored unchecked, since attributes() tests the index against the table when it is used.
        current.colorIndex = parameter;
    } else if (word == "uc" && hasParameter && parameter >= 0) {
        current.unicodeSkip = std::min(parameter, 8);
    } else if (word == "u" && hasParameter) {
        // Values above 32767 are written as negative numbers.
        const int codeUnit = parameter < 0 ? parameter + 65536 : parameter;
        appendText(QChar(char16_t(codeUnit & 0xFFFF)));
        // Set after the character is appended; set earlier, it would make appendText drop the
        // character itself.
        m_pendingSkip = current.unicodeSkip;
    } else {
        static const QHash<QByteArray, char16_t> symbols{
            {"emdash", 0x2014}, {"endash", 0x2013}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
        // Words without a match, including \fs or \cf without a number, have no effect.
        const auto symbol = symbols.constFind(word);
        if (symbol != symbols.constEnd()) {
                appendText(QChar(*symbol));
        }
    }
}

std::optional<AttributedString> Parser::run(QString* errorMessage)
{
    // Besides rejecting other data, this ensures that the first byte opens a group before anything
    // needs state().
    if (!m_rtf.startsWith("{\\rtf")) {
        fail(errorMessage, QStringLiteral("the data is no RTF document"));
        return std::nullopt;
    }
    bool ended = false;
    while (m_position < m_rtf.size() && !ended) {
        const char c = m_rtf[m_position++];
        if (c == '{') {
            // 128 groups may be open at once; the next opening brace fails, which bounds the stack
            // for any input.
            if (int(m_groups.size()) >= RTFReader::maximumGroupDepth) {
                fail(errorMessage, QStringLiteral("the RTF groups nest too deeply"));
                return std::nullopt;
            }
            m_groups.push_back(m_groups.empty() ? GroupState() : m_groups.back());
            // Fallback skipping does not cross a brace in either direction, so a missing fallback
            // cannot swallow text of another group.
            m_pendingSkip = 0;
        } else if (c == '}') {
            if (m_groups.empty()) {
                fail(errorMessage, QStringLiteral("the RTF groups do not balance"));
                return std::nullopt;
            }
            m_groups.pop_back();
            m_pendingSkip = 0;
            // Closing the outermost group ends the document, and bytes after it are ignored.
            ended = m_groups.empty();
        } else if (c == '\\') {
            // A lone backslash at the end leaves the groups open, so the check after the loop
            // reports the failure.
            if (m_position >= m_rtf.size())
                break;
            const char next = m_rtf[m_position];
            if (std::isalpha(static_cast<unsigned char>(next))) {
                QByteArray word;
                while (m_position < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_position])) && word.size() < 32)
                    word.append(m_rtf[m_position++]);
                bool hasParameter = false;
                bool negative = false;
                long long parameter = 0;
                if (m_position < m_rtf.size() && m_rtf[m_position] == '-') {
                    negative = true;
                    ++m_position;
                }
                while (m_position < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_position]))) {
                    hasParameter = true;
                    // Capped at every digit, so a long row of digits cannot overflow the 64-bit
                    // value.
                    parameter = std::min(parameter * 10 + (m_rtf[m_position++] - '0'), 1LL << 31);
                }
                // "\b bold" therefore yields "bold"; a second space would be text.
                if (m_position < m_rtf.size() && m_rtf[m_position] == ' ')
                    ++m_position;   // the delimiting space belongs to the control word
                // Both limits are multiples of 65536 that fit a 32-bit int: -2147483648 and
                // 2147418112.
                const int value = int(std::clamp(negative ? -parameter : parameter, -32768LL * 65536, 32767LL * 65536));
                controlWord(word, hasParameter, value);
            } else if (next == '\'') {
                ++m_position;
                // Near the end of the data fewer than two digits may be left. Whatever was taken
                // is consumed, but a character results only from two valid digits, as in \'e9.
                const QByteArrayView hex = m_rtf.sliced(m_position, std::min<qsizetype>(2, m_rtf.size() - m_position));
                m_position += hex.size();
                bool ok = false;
                const uint byte = QByteArray(hex.data(), hex.size()).toUInt(&ok, 16);
                if (ok && hex.size() == 2)
                    appendText(fromCodePage1252(static_cast<unsigned char>(byte)));
            } else {
                ++m_position;
                if (next == '*') {
                    // Hides the rest of the group, whichever destination word follows.
                    state().skipped = true;
                } else if (next == '\\' || next == '{' || next == '}') {
                    appendText(QChar(next));
                } else if (next == '~') {
                    appendText(QChar(0x00A0));
                } else if (next == '_') {
                    appendText(QChar(0x2011));
                } else if (next == '\n' || next == '\r') {
                                appendText(u'\n');   // "\" before a line end is an old spelling of \par
                }
                // "\-" (optional hyphen) and others show nothing.
            }
        } else if (c == '\n' || c == '\r') {
            // Skipping appendText also means that a line end does not count as a fallback
            // character.
            continue;   // line ends in RTF source are not text
        } else if (m_groups.empty()) {
            continue;
        } else {
            appendText(fromCodePage1252(static_cast<unsigned char>(c)));
        }
    }
    // Reached with groups still open when the data was cut short; no partial text is returned.
    if (!ended) {
        fail(errorMessage, QStringLiteral("the RTF groups do not balance"));
        return std::nullopt;
    }
    // The last run is still pending, as no change of attributes followed it.
    flush();
    return m_result;
}

} // namespace

std::optional<AttributedString> RTFReader::attributedStringFromRTF(QByteArrayView rtf, QString* errorMessage)
{
    return Parser(rtf).run(errorMessage);
}
