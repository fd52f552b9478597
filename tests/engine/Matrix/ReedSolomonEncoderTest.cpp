/*
 * Checks the Reed-Solomon encoder against check codewords printed in the Data Matrix and QR
 * standards. The field polynomial is given on construction, then the number of check symbols and
 * the first root are set, and after that data can be encoded. The result is stored in reverse
 * order of sending, which checkSymbols undoes.
 */
#include "Barcodes/Matrix/ReedSolomonEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The check symbols in the order they are sent: the encoder leaves the first one last.
std::vector<int> checkSymbols(int fieldPolynomial, int firstRoot, const std::vector<std::uint8_t>& data, int count)
{
    ReedSolomonEncoder encoder(fieldPolynomial);
    encoder.setNumberOfSymbolsWithIndex(count, firstRoot);
    // Filled with 0xFF so that a symbol the encoder fails to write does not pass for a computed
    // zero.
    std::vector<std::uint8_t> result(std::size_t(count), 0xFF);
    encoder.encodeDataWithLengthTo(data.data(), int(data.size()), result.data());
    return {result.rbegin(), result.rend()};
}

} // namespace

TEST(ReedSolomonEncoder, BuildsTheFieldFromItsPolynomial)
{
    const ReedSolomonEncoder dataMatrixField(301);
    EXPECT_EQ(dataMatrixField.symsize(), 8);
    // The field has 2^8 elements, and its 255 non-zero ones are the powers of the generator
    // element.
    EXPECT_EQ(dataMatrixField.logmod(), 255);
    EXPECT_EQ(dataMatrixField.alog(8), 45);   // 256 ^ 301
    const ReedSolomonEncoder qrField(285);
    EXPECT_EQ(qrField.alog(8), 29);           // 256 ^ 285
}

TEST(ReedSolomonEncoder, ReproducesPublishedCheckCodewords)
{
    // ISO/IEC 16022, Annex O: the 10 × 10 symbol of "123456".
    EXPECT_EQ(checkSymbols(301, 1, {142, 164, 186}, 5), (std::vector<int>{114, 25, 5, 88, 102}));
    // ISO/IEC 18004, Annex I: "01234567" in version 1-M.
    EXPECT_EQ(checkSymbols(285, 0, {16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17}, 10),
              (std::vector<int>{165, 36, 212, 193, 237, 54, 199, 135, 44, 85}));
}

TEST(ReedSolomonEncoder, GivesZeroCheckSymbolsForZeroData)
{
    EXPECT_EQ(checkSymbols(301, 1, std::vector<std::uint8_t>(20, 0), 7), std::vector<int>(7, 0));
}

TEST(ReedSolomonEncoder, ReplacesTheGeneratorWhenSetAgain)
{
    ReedSolomonEncoder encoder(301);
    encoder.setNumberOfSymbolsWithIndex(12, 1);
    // Five symbols after twelve: anything left of the longer generator would change the result or
    // write past the five bytes.
    encoder.setNumberOfSymbolsWithIndex(5, 1);
    const std::uint8_t data[] = {142, 164, 186};
    std::uint8_t result[5] = {};
    encoder.encodeDataWithLengthTo(data, 3, result);
    // The first check symbol sent, 114, is in the last place, and the last one sent, 102, in the
    // first.
    EXPECT_EQ(result[4], 114);
    EXPECT_EQ(result[0], 102);
}
