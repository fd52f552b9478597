#include "Barcodes/Canvas/RunLengthDeflater.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// What one call hands the deflater: bytes, or a run of one value.
struct Piece
{
    std::vector<uchar> bytes;
    uchar runValue = 0;
    qsizetype runCount = 0;
};

Piece bytes(std::vector<uchar> data)
{
    return Piece{std::move(data), 0, 0};
}

Piece run(uchar value, qsizetype count)
{
    return Piece{{}, value, count};
}

std::vector<uchar> repeated(uchar value, size_t count)
{
    return std::vector<uchar>(count, value);
}

std::vector<uchar> noise(size_t count)
{
    std::mt19937 random{unsigned(count)};
    std::vector<uchar> data(count);
    for (uchar& byte : data)
        byte = uchar(random() % 7 == 0 ? 0 : random());
    return data;
}

// 255, 254, 255, 254, …: the largest sums of bytes that never repeat the byte before.
std::vector<uchar> highBytes(size_t count)
{
    std::vector<uchar> data(count);
    for (size_t index = 0; index < count; ++index)
        data[index] = uchar(255 - index % 2);
    return data;
}

struct DeflateCase
{
    const char* name;
    std::vector<Piece> pieces;
};

std::vector<uchar> everyByteValue()
{
    std::vector<uchar> data;
    for (int value = 0; value < 256; ++value)
        data.insert(data.end(), size_t(1 + value % 3), uchar(value));
    return data;
}

// Byte `i` occurs Fibonacci(i + 3) times (2, 3, 5, 8, …), each spread evenly over the data so
// that none repeats into a run. Each count exceeds the sum of all smaller ones (the end-of-block
// code's 1 included) by less than the next one, so Huffman's tree is a chain: `symbolCount` bits
// for the rarest codes, where deflate allows 15.
std::vector<uchar> fibonacciCounts(int symbolCount)
{
    std::vector<std::pair<double, uchar>> places;   // where in the data, which byte
    size_t count = 1;
    for (size_t previous = 1, symbol = 0; symbol < size_t(symbolCount); ++symbol) {
        count += std::exchange(previous, count);
        for (size_t copy = 0; copy < count; ++copy)
            places.emplace_back((double(copy) + 0.5) / double(count), uchar(symbol));
    }
    std::sort(places.begin(), places.end());
    std::vector<uchar> data;
    for (const auto& place : places)
        data.push_back(place.second);
    return data;
}

std::vector<Piece> runsOfEverySize()
{
    std::vector<Piece> pieces;
    for (qsizetype count = 1; count <= 2 * 258 + 3; ++count)
        pieces.push_back(run(uchar(count), count));
    return pieces;
}

const DeflateCase deflateCases[] = {
    {"nothing", {}},
    {"one byte", {bytes({0x42})}},
    {"noise", {bytes(noise(5000))}},
    // Runs around the shortest (3) and longest (258) match and their multiples.
    {"runs of every awkward length",
     {bytes(repeated(1, 2)), bytes(repeated(2, 3)), bytes(repeated(3, 4)), bytes(repeated(200, 258)),
      bytes(repeated(201, 259)), bytes(repeated(202, 260)), bytes(repeated(203, 261)), bytes(repeated(4, 516)),
      bytes(repeated(5, 517)), bytes(repeated(6, 518))}},
    {"every byte value", {bytes(everyByteValue())}},
    {"one value only", {run(7, 100'000)}},
    // 121,390 bytes: few enough for one block.
    {"counts that need codes shortened", {bytes(fibonacciCounts(22))}},
    {"more steps than one block holds", {bytes(noise(300'000))}},
    {"a run continued across calls", {bytes({9, 9}), bytes(repeated(9, 300)), run(9, 2), run(9, 1000)}},
    {"filtered rows", {bytes({2}), run(0, 531), bytes({2}), run(0, 531), bytes({0}), bytes(noise(531))}},
    {"runs of every size up to two longest matches and then some", runsOfEverySize()},
    // The highest bytes without runs, over many times the bytes that the Adler-32 sums take
    // before they must be reduced, and a length that leaves bytes over.
    {"high bytes without runs", {bytes(highBytes(3 * 5552 + 37))}},
    // Long enough that the Adler-32 sums wrap many times.
    {"a long run", {bytes({255}), run(255, 3'000'000), run(254, 70'000)}},
};

std::vector<uchar> expectedBytes(const std::vector<Piece>& pieces)
{
    std::vector<uchar> all;
    for (const Piece& piece : pieces) {
        all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
        all.insert(all.end(), size_t(piece.runCount), piece.runValue);
    }
    return all;
}

// The size of a zlib stream of `data` made with zlib's Z_RLE strategy, which likewise matches
// only the byte before but chooses its codes itself.
size_t zlibRunLengthSize(const std::vector<uchar>& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return 0;
    std::vector<uchar> out(deflateBound(&stream, uLong(data.size())));
    stream.next_in = const_cast<uchar*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const size_t size = stream.total_out;
    deflateEnd(&stream);
    return result == Z_STREAM_END ? size : 0;
}

} // namespace

// zlib inflates the stream to the very bytes, and checks its Adler-32 on the way. The stream is
// about as small as zlib's own with the same kind of matches.
TEST(RunLengthDeflater, InflatesToTheBytesWritten)
{
    for (const DeflateCase& row : deflateCases) {
        SCOPED_TRACE(row.name);
        const std::vector<Piece>& pieces = row.pieces;
        QByteArray stream;
        RunLengthDeflater deflater(stream);
        for (const Piece& piece : pieces) {
            deflater.write(piece.bytes.data(), qsizetype(piece.bytes.size()));
            deflater.writeRun(piece.runValue, piece.runCount);
        }
        deflater.finish();

        const std::vector<uchar> expected = expectedBytes(pieces);
        std::vector<uchar> inflated(expected.size() + 16);
        uLongf inflatedSize = uLongf(inflated.size());
        ASSERT_EQ(uncompress(inflated.data(), &inflatedSize, reinterpret_cast<const Bytef*>(stream.constData()),
                             uLong(stream.size())),
                  Z_OK);
        inflated.resize(inflatedSize);
        EXPECT_EQ(inflated, expected);
        // As small, give or take a little, as zlib's own runs-only strategy makes the bytes.
        const size_t zlibSize = zlibRunLengthSize(expected);
        EXPECT_LE(size_t(stream.size()), zlibSize + zlibSize / 20 + 8);
    }
}
