/*
 * Feeds the same pseudo-random rows to RunLengthDeflater and to ZlibDeflater and expects both
 * streams to inflate to exactly the bytes that went in. The seed alone decides the rows, so
 * writeRows can be run once per deflater and still describe one input. The two compressed streams
 * are never compared with each other, since different encodings of the same bytes are both valid.
 */
#include "Barcodes/Canvas/RunLengthDeflater.h"
#include "Barcodes/Canvas/ZlibDeflater.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// What PNG rows of a barcode look like once filtered: a filter byte, then runs and a little noise.
template <class Deflater>
std::vector<uchar> writeRows(Deflater& deflater, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uchar> written;
    const int rows = 1 + int(random() % 40);
    const qsizetype rowBytes = 1 + qsizetype(random() % 1500);
    for (int row = 0; row < rows; ++row) {
        const uchar filter = random() % 2 ? 2 : 0;
        deflater.write(&filter, 1);
        written.push_back(filter);
        for (qsizetype done = 0; done < rowBytes;) {
            // At least 1, so the loop ends, and capped at the rest of the row: with 700 bytes to a
            // row and a first piece of 600, the next is at most 100.
            const qsizetype length = std::min<qsizetype>(rowBytes - done, 1 + qsizetype(random() % 600));
            if (random() % 3) {
                const uchar value = uchar(random() % 4 == 0 ? random() : 0);
                deflater.writeRun(value, length);
                written.insert(written.end(), size_t(length), value);
            } else {
                std::vector<uchar> bytes(static_cast<size_t>(length));
                for (uchar& byte : bytes)
                    byte = uchar(random());
                deflater.write(bytes.data(), length);
                written.insert(written.end(), bytes.begin(), bytes.end());
            }
            done += length;
        }
    }
    // The caller reads the stream while the deflater still exists, so the stream has to be
    // completed here and not left to a destructor.
    deflater.finish();
    return written;
}

std::vector<uchar> inflated(const QByteArray& stream, size_t expectedSize)
{
    // The spare byte lets a stream that inflates to one byte too many show up as a longer vector;
    // anything beyond that makes uncompress fail for lack of room.
    std::vector<uchar> out(expectedSize + 1);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(stream.constData()), uLong(stream.size())),
              Z_OK);
    out.resize(size);
    return out;
}

} // namespace

// zlib's own deflate, behind the same interface, is the reference for the fast run-length path.
TEST(DeflaterOracle, RandomRowsInflateAlikeFromBothDeflaters)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        QByteArray fastStream;
        RunLengthDeflater fast(fastStream);
        const std::vector<uchar> written = writeRows(fast, seed);
        QByteArray referenceStream;
        ZlibDeflater reference(referenceStream);
        // Also fills referenceStream, so it has to come before the stream is inflated below.
        EXPECT_EQ(writeRows(reference, seed), written);
        EXPECT_EQ(inflated(referenceStream, written.size()), written);
        EXPECT_EQ(inflated(fastStream, written.size()), written);
    }
}
