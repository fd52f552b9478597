#pragma once

#include <QByteArrayView>

// Reads PDF syntax one token at a time (ISO 32000-1, 7.2 and 7.3): the objects of a file and the
// operands and operators of a content stream. Comments and white space are skipped; a string is
// one token whatever it holds, so text never passes for an operator.
class PdfLexer
{
public:
    enum class Kind {
        End,
        Number, // a token that starts with a digit, sign or point
        Name,
        String, // (literal) or <hexadecimal>
        Keyword, // obj, R, stream, true, an operator of a content stream, …
        ArrayStart, // [
        ArrayEnd, // ]
        DictionaryStart, // <<
        DictionaryEnd, // >>
        Other, // { } or a stray delimiter
    };

    struct Token
    {
        Kind kind = Kind::End;
        qsizetype start = 0;
        qsizetype end = 0;
        QByteArrayView text;

        bool is(Kind expected, QByteArrayView expectedText) const { return kind == expected && text == expectedText; }
    };

    explicit PdfLexer(QByteArrayView data, qsizetype position = 0);

    Token next();
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }

    // Moves past one whole value (a dictionary or array with everything in it, or a single
    // token) and answers false at the end of the data or at a closing delimiter.
    bool skipValue();

    // A token of digits alone (an object number, offset or length) as an integer; -1 for any
    // other text.
    static qint64 integerValue(QByteArrayView text);

private:
    void skipWhiteSpaceAndComments();
    void skipLiteralString();

    QByteArrayView m_data;
    qsizetype m_position = 0;
};
