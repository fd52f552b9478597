#pragma once

#include <QByteArray>

#include <array>
#include <memory>

// Writes a zlib stream (RFC 1950) whose deflate data (RFC 1951) holds literals and matches only
// of the byte before: runs. That is all the rows of a barcode bitmap need once filtered for PNG
// (a row repeating the one above is a run of zeros), and a run is taken in a few steps whatever
// its length, without looking at its bytes. The steps wait in a buffer until a block is full or
// the stream ends, so that the block can use Huffman codes built from their own counts (RFC 1951,
// 3.2.7), or the fixed codes where those come out smaller.
//
// Why our own deflater: on barcode bitmaps zlib spends its time searching for matches in rows that
// are mostly one long run, while this one takes a run in a few steps; it is several times faster
// than zlib's deflate at about the same file size, which is what keeps PNG export level with
// libzint (scripts/bench). The price is a second deflate implementation, so it is fenced: it
// handles nothing but runs and literals, ZlibDeflater offers the same interface on zlib, the
// randomized tests compare the two, and a build with STV_PNG_ZLIB_DEFLATER writes PNG files
// through zlib alone.
class RunLengthDeflater
{
public:
    // Appends the stream to `out`, starting with the zlib header.
    explicit RunLengthDeflater(QByteArray& out);

    void write(const uchar* bytes, qsizetype size);
    // `count` copies of `value`.
    void writeRun(uchar value, qsizetype count);
    // Ends the last block, then the stream with the Adler-32 of what was written.
    void finish();

private:
    // One step of the stream: a literal byte (0-255), the end of a block (256) or a match of
    // length `token - matchOffset` (3-258) at distance 1.
    using Token = quint16;
    static constexpr int matchOffset = 256;
    static constexpr int tokenCount = matchOffset + 258 + 1;

    void putBits(quint32 bits, int count);
    // 32 bits, low byte first.
    void putWord(quint32 word);
    void flushPending();
    void addToken(Token token);
    // Makes room in a full buffer: a larger one, or a block written.
    void makeRoomForTokens();
    void literal(uchar value);
    // `count` more copies of the byte written last.
    void repeatLast(qsizetype count);
    // Adds a run of equal bytes to the Adler-32 without looking at each.
    void sumRun(uchar value, qsizetype count);
    // Writes the buffered steps as one block and empties the buffer.
    void writeBlock(bool isLast);

    QByteArray& m_out;
    // Whole bytes wait here and go to `m_out` in blocks.
    std::array<char, 4096> m_pending;
    int m_pendingSize = 0;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    int m_last = -1;   // the byte written last; -1 before the first
    // Adler-32 (RFC 1950, 8.2): sum B in the high half, sum A in the low.
    quint32 m_adler = 1;
    // The steps of the current block, up to `m_tokenEnd`, and how often each occurs in it.
    std::unique_ptr<Token[]> m_tokens;
    Token* m_tokenEnd = nullptr;
    Token* m_tokenLimit = nullptr;   // the end of the buffer
    std::array<quint32, tokenCount> m_tokenCounts{};
};
