#pragma once

#include <QByteArray>

#include <array>

// Writes a zlib stream (RFC 1950) whose deflate data (RFC 1951) is one block with the fixed
// Huffman codes and matches only of the byte before: runs. That is all the rows of a barcode
// bitmap need once filtered for PNG (a row repeating the one above is a run of zeros), and a run
// is written in a few steps whatever its length, without looking at its bytes.
class RunLengthDeflater
{
public:
    // Appends the stream to `out`, starting with the zlib header.
    explicit RunLengthDeflater(QByteArray& out);

    void write(const uchar* bytes, qsizetype size);
    // `count` copies of `value`.
    void writeRun(uchar value, qsizetype count);
    // Ends the block, then the stream with the Adler-32 of what was written.
    void finish();

private:
    void putBits(quint32 bits, int count);
    void flushPending();
    void literal(uchar value);
    // `count` more copies of the byte written last.
    void repeatLast(qsizetype count);
    // Adds a run of equal bytes to the Adler-32 without looking at each.
    void sumRun(uchar value, qsizetype count);

    QByteArray& m_out;
    // Whole bytes wait here and go to `m_out` in blocks.
    std::array<char, 4096> m_pending;
    int m_pendingSize = 0;
    quint64 m_bits = 0;
    int m_bitCount = 0;
    int m_last = -1;   // the byte written last; -1 before the first
    // Adler-32 (RFC 1950, 8.2): sum B in the high half, sum A in the low.
    quint32 m_adler = 1;
};
