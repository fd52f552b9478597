/*
 * Encodes byte strings into QR symbols and has a barcode reader decode the finished matrix, so
 * that most tests judge the encoder by what comes back. Content, level and options go into a
 * bridge record, the encoder fills its modules, and encodeAndRead returns status, size and reading
 * together. Other tests look past the reader: at the segment letters define_mode gives, at the
 * mask chosen on a tie, and at whole symbols compared row by row with a data file. The random
 * contents come from seeded generators, so a failing case repeats on the next run.
 */
#include "Barcodes/Matrix/QREncoder.h"

#include "MatrixTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>

#include <map>
#include <string>
#include <vector>

namespace {

using ZXing::BarcodeFormat;

struct Symbol
{
    // The reading stays default-constructed when the content was refused, so a test that expects a
    // refusal should look at the status and size.
    MatrixEncodeStatus status;
    int size;
    TestDecode::Reading reading;
};

// Passes the content through a new record, so no modules or options carry over between calls. An
// eccLevel of -1 leaves the level to the encoder, which may then raise it; a named level is
// expected back unchanged.
Symbol encodeAndRead(const QByteArray& input, int eccLevel = -1)
{
    auto record = makeRecord();
    record->eccLevel = eccLevel;
    const MatrixEncodeStatus status = QREncoder::encode(input, *record);
    // A refused content leaves no matrix to read, so the reader is not called.
    if (status == MatrixEncodeStatus::DataTooLong)
        return {status, record->rows, {}};
    // A QR symbol is square with one record row to a module row. These checks do not end the
    // function, so the reading is still returned when one fails.
    EXPECT_EQ(record->width, record->rows);
    EXPECT_EQ(record->height, record->rows);
    return {status, record->rows, readRecord(*record, BarcodeFormat::QRCode)};
}

// count bytes from first to first + range − 1, the same for a seed on every machine.
QByteArray randomBytes(int count, std::uint32_t seed, char first, int range)
{
    SeededRandom random(seed);
    QByteArray result;
    for (int index = 0; index < count; ++index)
        result += char(first + random.below(range));
    return result;
}

QByteArray lowercaseLetters(int count, std::uint32_t seed)
{
    return randomBytes(count, seed, 'a', 26);
}

QByteArray printable(int count, std::uint32_t seed)
{
    return randomBytes(count, seed, ' ', 95);
}

// The mask a decoder reads from the format information beside the top-left finder
// (ISO/IEC 18004, 7.9.1): bits 10-12 of the word once 0x5412 is taken off.
int maskInFormatInformation(const ZBridge& record)
{
    // The row comes first and the column second, as in the record's own accessor. Swapping them
    // would read the copy of the bits along the wrong arm.
    const auto bitAt = [&record](int row, int column) { return record.isModuleSetWithYAndX(row, column) ? 1 : 0; };
    int word = 0;
    // Bits 0 to 5 run down column 8 from row 0. Row 6 belongs to the timing pattern, so bit 6
    // continues at row 7.
    for (int bit = 0; bit <= 5; ++bit)
        word |= bitAt(bit, 8) << bit;
    // Bits 6, 7 and 8 turn the corner at (7, 8), (8, 8) and (8, 7), stepping over the timing
    // pattern in column 6.
    word |= bitAt(7, 8) << 6 | bitAt(8, 8) << 7 | bitAt(8, 7) << 8;
    // Bits 9 to 14 run along row 8 towards the left edge: bit 9 is at column 5 and bit 14 at
    // column 0.
    for (int bit = 9; bit < 15; ++bit)
        word |= bitAt(8, 14 - bit) << bit;
    // The shift drops the ten error correction bits and the 7 drops the two level bits above the
    // mask. A word of 0, for example, gives 0x5412 >> 10 = 21, and 21 & 7 = mask 5.
    return ((word ^ 0x5412) >> 10) & 7;
}

// One expected symbol: its side in modules, its mask, and one string of hexadecimal digits for
// each row, top row first.
struct PinnedSymbol
{
    int size = 0;
    // A mask read from a symbol lies between 0 and 7, so an entry whose mask was not loaded cannot
    // match by chance.
    int mask = -1;
    std::vector<std::string> rows;
};

// The symbols of tests/data/app/qr/pinned-symbols.txt by name (the file says its format).
std::map<std::string, PinnedSymbol> loadPinnedSymbols()
{
    // A file that does not open gives an empty map rather than an error; the test that uses it
    // stops when it compares the number of entries.
    QFile file(TestSupport::dataPath(QStringLiteral("app/qr/pinned-symbols.txt")));
    std::map<std::string, PinnedSymbol> symbols;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return symbols;
    // Points into the map at the symbol whose rows are being read. This stays valid while more
    // symbols are added, because inserting into a std::map does not move its elements.
    PinnedSymbol* current = nullptr;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith("symbol ")) {
            // The name is the second field, the size the third and the mask the fourth. The first
            // five characters of size and mask are skipped before the number, and a missing field
            // reads as 0.
            const QList<QByteArray> fields = line.split(' ');
            current = &symbols[fields.value(1).toStdString()];
            current->size = fields.value(2).mid(5).toInt();
            current->mask = fields.value(3).mid(5).toInt();
        } else if (current) {
            current->rows.push_back(line.toStdString());
        }
    }
    return symbols;
}

// Writes four modules to a digit, the leftmost as the highest bit. Columns past the edge count as
// light: a row of 21 modules gives six digits, and the last one is 8 or 0 because it holds column
// 20 alone.
std::string hexRow(const ZBridge& record, int row)
{
    std::string hex;
    for (int column = 0; column < record.width; column += 4) {
        int digit = 0;
        for (int bit = 0; bit < 4; ++bit)
            digit = digit << 1 | (column + bit < record.width && record.isModuleSetWithYAndX(row, column + bit) ? 1 : 0);
        hex += "0123456789abcdef"[digit];
    }
    return hex;
}

// ISO/IEC 18004, Table 7: byte-mode capacity at level L of versions 1-40.
constexpr int byteCapacityL[41] = {
    0, 17, 32, 53, 78, 106, 134, 154, 192, 230, 271, 321, 367, 425, 458, 520, 586, 644, 718, 792,
    858, 929, 1003, 1091, 1171, 1273, 1367, 1465, 1528, 1628, 1732, 1840, 1952, 2068, 2188, 2303,
    2431, 2563, 2699, 2809, 2953,
};

} // namespace

TEST(QREncoder, SegmentsPublishedExamples)
{
    // A numeric run shorter than six becomes alphanumeric, and that run, shorter than six, bytes.
    EXPECT_EQ(QREncoder::define_mode("12345", false), "BBBBB");
    // Six digits are just enough for a numeric segment.
    EXPECT_EQ(QREncoder::define_mode("123456", false), "NNNNNN");
    EXPECT_EQ(QREncoder::define_mode("HELLO WORLD", false), "AAAAAAAAAAA");
    // The three capitals at the end are too short a run for an alphanumeric segment, so they go
    // back to bytes like the small letters at the start.
    EXPECT_EQ(QREncoder::define_mode("abc123456DEF", false), "BBBNNNNNNBBB");
}

TEST(QREncoder, ReadsBackInTheSegmentsItChose)
{
    const char* const inputs[] = {"12345", "123456", "HELLO WORLD", "abc123456DEF",
                                  "https://EXAMPLE.COM/0123456789012/ABCDEFGH?q=\xC3\xA9t\xC3\xA9"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const Symbol symbol = encodeAndRead(input);
        EXPECT_TRUE(symbol.reading.isValid) << symbol.reading.error;
        EXPECT_EQ(symbol.reading.bytes, input);
    }
}

TEST(QREncoder, RaisesTheLevelOfAShortContentToH)
{
    // At most 72 bits fit version 1-H: five bytes take 20 + 40, six alphanumerics 17 + 33.
    for (const char* input : {"Stave", "ABC123"}) {
        SCOPED_TRACE(input);
        const Symbol symbol = encodeAndRead(input);
        // Side 21 is version 1, so the higher level has to come from spare room and not from a
        // larger symbol.
        EXPECT_EQ(symbol.size, 21);
        EXPECT_EQ(symbol.reading.ecLevel, "H");
        EXPECT_EQ(symbol.reading.bytes, input);
    }
    // Seven bytes take 76 bits: version 1 at level Q.
    EXPECT_EQ(encodeAndRead("Stavelo").reading.ecLevel, "Q");
}

TEST(QREncoder, SendsUtf8InByteModeWithoutECI)
{
    // The literal is broken after \x9F because the letter e is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    const Symbol symbol = encodeAndRead("Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
    ASSERT_TRUE(symbol.reading.isValid) << symbol.reading.error;
    EXPECT_EQ(symbol.reading.bytes, "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(symbol.reading.hasECI);
}

TEST(QREncoder, EncodesEmptyContentAsVersionOneH)
{
    const Symbol symbol = encodeAndRead("");
    EXPECT_EQ(symbol.status, MatrixEncodeStatus::Encoded);
    // Nothing to encode still gives a complete version 1 symbol, and the spare room takes it to
    // the highest level.
    EXPECT_EQ(symbol.size, 21);
    EXPECT_TRUE(symbol.reading.isValid) << symbol.reading.error;
    EXPECT_EQ(symbol.reading.ecLevel, "H");
    EXPECT_EQ(symbol.reading.bytes, "");
}

TEST(QREncoder, EveryVersionReadsBackByteExact)
{
    // Each length is the most the encoder takes at level L of that version, so an error in block
    // sizes or capacity shows as a larger symbol. For version 1 that is 16 bytes: 20 + 128 = 148
    // of 152 bits, where 17 bytes would be estimated at 156.
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE(version);
        // The estimate counts the 16-bit count field of versions 10 and above, so below version 10
        // one byte of the published capacity goes to the estimate.
        const int length = byteCapacityL[version] - (version < 10 ? 1 : 0);
        // Small letters keep the whole content in one byte segment, which is what the capacity
        // table counts.
        const QByteArray input = lowercaseLetters(length, std::uint32_t(version));
        const Symbol symbol = encodeAndRead(input);
        EXPECT_EQ(symbol.size, 17 + 4 * version);
        EXPECT_TRUE(symbol.reading.isValid) << symbol.reading.error;
        // Contents this close to the capacity at L do not fit level M of the same version, so the
        // level must not be raised.
        EXPECT_EQ(symbol.reading.ecLevel, "L");
        EXPECT_EQ(symbol.reading.bytes, input.toStdString());
    }
}

TEST(QREncoder, EveryLevelReadsBack)
{
    const QByteArray input = "MIXED 0123456789012345 content \xC3\xA9 with SEGMENTS OF EVERY KIND 42";
    const char* const names[] = {"L", "M", "Q", "H"};
    // The names are looked up with level - 1, so the loop relies on the level constants running
    // from 1 for L to 4 for H.
    for (int level = QREncoder::levelL; level <= QREncoder::levelH; ++level) {
        SCOPED_TRACE(level);
        // The seed is the same in both calls, so the letters built again for the comparison below
        // are the ones that were encoded.
        const Symbol symbol = encodeAndRead(input + lowercaseLetters(200, 7), level);
        EXPECT_TRUE(symbol.reading.isValid) << symbol.reading.error;
        EXPECT_EQ(symbol.reading.ecLevel, names[level - 1]);
        EXPECT_EQ(symbol.reading.bytes, (input + lowercaseLetters(200, 7)).toStdString());
    }
}

TEST(QREncoder, RefusesMoreThanVersion40LHolds)
{
    // With 4 mode bits and a 16-bit count, 2953 bytes take 23644 of the 23648 data bits of version
    // 40-L. One byte more needs 23652.
    const QByteArray fits = QByteArray(2953, 'a');
    const Symbol largest = encodeAndRead(fits);
    EXPECT_EQ(largest.status, MatrixEncodeStatus::Encoded);
    EXPECT_EQ(largest.size, 177);
    EXPECT_EQ(largest.reading.ecLevel, "L");
    EXPECT_EQ(largest.reading.bytes, fits.toStdString());

    // Encodes into a record of its own, since encodeAndRead does not hand its record back. After a
    // refusal the record must still describe an empty matrix.
    auto record = makeRecord();
    EXPECT_EQ(QREncoder::encode(QByteArray(2954, 'a'), *record), MatrixEncodeStatus::DataTooLong);
    EXPECT_EQ(record->rows, 0);
    EXPECT_EQ(record->width, 0);
    EXPECT_FALSE(record->isModuleSetWithYAndX(0, 0));
}

TEST(QREncoder, KeepsEveryModuleOfPinnedSymbols)
{
    // Symbols of every mask, from version 1 to 40, with and without version information: the
    // choice of version, level and mask and every module must stay as they were pinned.
    struct Case
    {
        // The name is also the key of the expected symbol in the data file, so a case added here
        // needs an entry there.
        const char* name;
        QByteArray input;
        int eccLevel;
        int inputMode;
        int version;
    };
    const Case cases[] = {
        {"url", "https://www.example.com/catalogue/item/4006381333931?lot=ABC123&expiry=2026-12-31&src=label-56781234", -1, 0, 0},
        {"empty", "", -1, 0, 0},
        {"word", "Stavelo", -1, 0, 0},
        {"requested-version", "Stavelo", QREncoder::levelL, 0, 10},
        {"digits", QByteArray("0123456789").repeated(30), QREncoder::levelM, 0, 0},
        {"gs1", "[01]04006381333931[17]261231[10]ABC123%", -1, ZBridge::gs1InputMode, 0},
        {"mixed-h", "MIXED 0123456789012345 content \xC3\xA9 with SEGMENTS OF EVERY KIND 42 and lowercase letters to "
                    "reach version seven", QREncoder::levelH, 0, 0},
        {"printable-150-21", printable(150, 21), QREncoder::levelL, 0, 0},
        {"printable-150-11", printable(150, 11), QREncoder::levelL, 0, 0},
        {"printable-400-32", printable(400, 32), QREncoder::levelL, 0, 0},
        {"printable-1400-1", printable(1400, 1), QREncoder::levelL, 0, 0},
        {"printable-2900-2", printable(2900, 2), QREncoder::levelL, 0, 0},
    };
    const std::map<std::string, PinnedSymbol> pinned = loadPinnedSymbols();
    // Stops here when the file is missing or has another number of symbols. A name that is absent
    // from the map would make at() throw.
    ASSERT_EQ(pinned.size(), std::size(cases));
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const PinnedSymbol& expected = pinned.at(testCase.name);
        auto record = makeRecord();
        record->eccLevel = testCase.eccLevel;
        record->inputMode = testCase.inputMode;
        record->sizeOption = testCase.version;
        ASSERT_EQ(QREncoder::encode(testCase.input, *record), MatrixEncodeStatus::Encoded);
        // Size and number of rows must agree before the loop below, which uses the record's row
        // numbers as indexes into the expected rows.
        ASSERT_EQ(record->rows, expected.size);
        ASSERT_EQ(int(expected.rows.size()), expected.size);
        // Compared apart from the modules, so that a changed mask choice is named as such before
        // the rows start to differ.
        EXPECT_EQ(maskInFormatInformation(*record), expected.mask);
        for (int row = 0; row < record->rows; ++row)
            ASSERT_EQ(hexRow(*record, row), expected.rows[std::size_t(row)]) << "row " << row;

        const TestDecode::Reading reading = readRecord(*record, BarcodeFormat::QRCode);
        ASSERT_TRUE(reading.isValid) << reading.error;
        // The brackets of the GS1 input are notation and not data, so the bytes cannot equal the
        // input. The identifier ]Q3 shows that the reader saw a GS1 symbol.
        if (testCase.inputMode == ZBridge::gs1InputMode) {
            EXPECT_EQ(reading.symbologyIdentifier, "]Q3");
        } else {
            EXPECT_EQ(reading.bytes, testCase.input.toStdString());
        }
    }
}

TEST(QREncoder, ResolvesEqualPenaltiesToTheLowerMask)
{
    // No data cells: every mask leaves the same grid.
    const int size = 21;
    // With equal penalties for the eight masks, taking the last of them would give 7 instead of 0.
    std::vector<std::uint8_t> grid(size * size, 0x10);
    EXPECT_EQ(QREncoder::apply_bitmask(grid, size), 0);
}

TEST(QREncoder, RandomSegmentsReadBackByteExact)
{
    // Runs of digits, capitals and other bytes of random lengths, so that every segment change
    // and every short-run rule comes up.
    static const char* const alphabets[] = {"0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", "abcxyz\xC3\xA9\x01\x7F\xFF"};
    SeededRandom random(18004);
    for (int sample = 0; sample < 150; ++sample) {
        QByteArray input;
        const int runs = 1 + random.below(12);
        for (int run = 0; run < runs; ++run) {
            const std::string alphabet = alphabets[random.below(3)];
            // Samples 9, 19, 29 and so on have runs of up to 120 characters, the others of up to
            // 14. Twelve runs of 120 are 1440 bytes, well below the 2953 that version 40-L holds.
            const int length = 1 + random.below(sample % 10 == 9 ? 120 : 14);
            for (int index = 0; index < length; ++index)
                input += alphabet[std::size_t(random.below(int(alphabet.size())))];
        }
        // Percent encoding keeps the trace readable when the content has control characters or
        // bytes that are not UTF-8.
        SCOPED_TRACE(input.toPercentEncoding().toStdString());
        const Symbol symbol = encodeAndRead(input);
        EXPECT_TRUE(symbol.reading.isValid) << symbol.reading.error;
        EXPECT_EQ(symbol.reading.bytes, input.toStdString());
    }
}
