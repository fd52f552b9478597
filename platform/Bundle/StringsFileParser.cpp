/*
 * Parses in one forward pass: parseStringsFile asks the Reader for a key, an optional '=' with a
 * value, and a ';', and stores the pair only after the ';' is found. The Reader's methods share
 * one position and step over space and comments before a token, so the parsing loop never deals
 * with them. The first thing out of place ends the parse and returns the pairs gathered so far.
 */
#include "Bundle/StringsFileParser.h"

namespace {

// Holds a reference to the text, so that string must outlive the reader. A failed accept()
// consumes nothing but space and comments, which lets the caller probe for optional characters.
class Reader
{
public:
    explicit Reader(const QString& text) : m_text(text) {}

    bool atEnd() { skipSpaceAndComments(); return m_position >= m_text.size(); }

    bool accept(QChar c)
    {
        skipSpaceAndComments();
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    bool readString(QString* out)
    {
        skipSpaceAndComments();
        if (m_position >= m_text.size())
            return false;
        if (m_text[m_position] == u'"')
            return readQuoted(out);
        const qsizetype start = m_position;
        // A slash is a word character, so a comment that follows a word with no space between is
        // not recognised: its first slash joins the word.
        while (m_position < m_text.size() && isWordCharacter(m_text[m_position]))
            ++m_position;
        *out = m_text.mid(start, m_position - start);
        // No progress means a character that cannot begin a word, such as the ';' in "name = ;".
        return m_position > start;
    }

    qsizetype position() const { return m_position; }

private:
    static bool isWordCharacter(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'/' || c == u':' || c == u'-';
    }

    void skipSpaceAndComments()
    {
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position];
            if (c.isSpace()) {
                ++m_position;
            } else if (m_text.mid(m_position, 2) == u"/*") {
                // The search starts past both opening characters, so the opening star cannot also
                // close the comment. An unclosed comment takes in the rest of the text.
                const qsizetype end = m_text.indexOf(u"*/", m_position + 2);
                m_position = end < 0 ? m_text.size() : end + 2;
            } else if (m_text.mid(m_position, 2) == u"//") {
                const qsizetype end = m_text.indexOf(u'\n', m_position);
                m_position = end < 0 ? m_text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    bool readQuoted(QString* out)
    {
        ++m_position;   // opening quote
        // Collected apart and handed over only at the closing quote, so a string that is cut off
        // leaves *out untouched.
        QString value;
        while (m_position < m_text.size()) {
            const QChar c = m_text[m_position++];
            if (c == u'"') {
                *out = value;
                return true;
            }
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (m_position >= m_text.size())
                return false;
            const QChar escaped = m_text[m_position++];
            switch (escaped.unicode()) {
            case 'n': value += u'\n'; break;
            case 't': value += u'\t'; break;
            case 'r': value += u'\r'; break;
            case 'a': value += QChar(7); break;
            case 'b': value += QChar(8); break;
            case 'f': value += QChar(12); break;
            case 'v': value += QChar(11); break;
            case 'U':
            case 'u': {
                bool ok = false;
                // Four hex digits give one UTF-16 unit: \U00e9 is é, and a character above U+FFFF
                // takes two escapes, one for each surrogate.
                const uint code = m_text.mid(m_position, 4).toUInt(&ok, 16);
                if (!ok)
                    return false;
                m_position += 4;
                value += QChar(char16_t(code));
                break;
            }
            default:
                if (escaped >= u'0' && escaped <= u'7') {   // octal byte, up to three digits
                    uint code = escaped.unicode() - '0';
                    // Counts from 1 because the first digit is already in code: \101 runs 1, 8, 65
                    // and gives 'A', while \18 stops at the 8, which then stands for itself.
                    for (int digits = 1; digits < 3 && m_position < m_text.size(); ++digits) {
                        const QChar next = m_text[m_position];
                        if (next < u'0' || next > u'7')
                            break;
                        code = code * 8 + (next.unicode() - '0');
                        ++m_position;
                    }
                    value += QChar(char16_t(code));
                } else {
                    value += escaped;   // \" \\ \' and anything else stand for themselves
                }
            }
        }
        return false;
    }

    const QString& m_text;
    qsizetype m_position = 0;
};

} // namespace

QHash<QString, QString> parseStringsFile(const QString& text, QString* errorMessage)
{
    QHash<QString, QString> entries;
    Reader reader(text);
    // Remembered because a '}' ends the entries only if a '{' opened them; text after it is not
    // read.
    const bool braced = reader.accept(u'{');
    auto fail = [&](const char* what) {
        if (errorMessage)
            *errorMessage = QStringLiteral("%1 at character %2").arg(QLatin1String(what)).arg(reader.position());
        return entries;
    };
    // atEnd() first passes trailing space and comments, so a final newline is not taken for a
    // missing key.
    while (!reader.atEnd()) {
        if (braced && reader.accept(u'}'))
            break;
        QString key;
        if (!reader.readString(&key))
            return fail("expected a key");
        QString value = key;   // a bare `"key";` maps the key to itself
        if (reader.accept(u'=')) {
            if (!reader.readString(&value))
                return fail("expected a value");
        }
        if (!reader.accept(u';'))
            return fail("expected ';'");
        // A repeated key keeps its last value.
        entries.insert(key, value);
    }
    return entries;
}
