/*
 * Holds the fixed inputs of the benchmarks as constant tables: the symbols with their content, the
 * export types, and the symbols that get exported. Callers receive spans or references straight
 * into these tables, so nothing is copied and the data stays valid for the whole run. variant()
 * derives further contents from a row's text.
 */
#include "BenchCases.h"

#include "Barcodes/Canvas/BarcodeExport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// libzint's numbers from zint.h, repeated here so that the table does not need the peer's header.
constexpr int peerEAN = 13;
constexpr int peerUPCA = 34;
constexpr int peerUPCE = 37;
constexpr int peerCode128 = 20;
constexpr int peerGS1128 = 16;
constexpr int peerCode39 = 8;
constexpr int peerInterleaved2of5 = 3;
constexpr int peerQRCode = 58;
constexpr int peerDataMatrix = 71;
constexpr int peerDataMatrixSquareOnly = 100;

// The EAN-13, EAN-8, UPC-A and UPC-E contents leave out the check digit, hence 12, 7, 11 and 7
// digits. The interleaved content has an even number of digits because that code encodes them in
// pairs.
constexpr SymbolCase symbolCases[] = {
    {"EAN-13", "EAN13", peerEAN, 0, "400638133393"},
    {"EAN-8", "EAN8", peerEAN, 0, "9638507"},
    {"UPC-A", "UPC_A", peerUPCA, 0, "03600029145"},
    {"UPC-E", "UPC_E", peerUPCE, 0, "0425261"},
    // libzint makes a supplement alone of two or five digits given as EAN.
    {"EAN-2", "EAN2", peerEAN, 0, "53"},
    {"EAN-5", "EAN5", peerEAN, 0, "52495"},
    {"Code128", "Code128", peerCode128, 0, "Order 4711/0815-2026"},
    {"GS1-128", "EAN128", peerGS1128, 0, "[01]04006381333931[17]261231[10]ABC123"},
    {"Code39", "Code39", peerCode39, 0, "STAVELO-2026 BENCH"},
    {"ITF", "CodeTwoOfFiveInterleaved", peerInterleaved2of5, 0, "40063813339312"},
    {"QR", "QR", peerQRCode, 0,
     "https://www.example.com/catalogue/item/4006381333931?lot=ABC123&expiry=2026-12-31&src=label-56781234"},
    {"DataMatrix", "DataMatrix", peerDataMatrix, peerDataMatrixSquareOnly,
     "LOT ABC123 EXP 2026-12-31 SN 00012345 GTIN 04006381333931 MADE BY STAVELO FOR THE BENCHMARK 56781234"},
};

// TIFF has two rows with the same type, so the type alone does not identify a row; the name or the
// cmyk flag tells them apart.
constexpr ExportKind exportKindTable[] = {
    {"png", BarcodeExport::PNG, false, "png"},       {"pdf", BarcodeExport::PDF, false, ""},
    {"eps", BarcodeExport::EPS, false, ""},          {"tiff", BarcodeExport::TIFF, false, "tif"},
    {"tiff-cmyk", BarcodeExport::TIFF, true, "tif"}, {"gif", BarcodeExport::GIF, false, "gif"},
    {"jpeg", BarcodeExport::JPEG, false, ""},        {"jp2", BarcodeExport::JPEG2000, false, ""},
};

// Spelled exactly as in symbolCases, since symbol() compares names case by case.
constexpr const char* exportSymbolNames[] = {"EAN-13", "Code128"};

} // namespace

std::span<const ExportKind> BenchCases::exportKinds()
{
    return exportKindTable;
}

std::span<const char* const> BenchCases::exportSymbols()
{
    return exportSymbolNames;
}

std::span<const SymbolCase> BenchCases::symbols()
{
    return symbolCases;
}

const SymbolCase& BenchCases::symbol(const char* name)
{
    for (const SymbolCase& symbol : symbolCases) {
        if (std::strcmp(symbol.name, name) == 0)
            return symbol;
    }
    // Q_ASSERT compiles to nothing in release builds, where an unknown name therefore yields the
    // EAN-13 row.
    Q_ASSERT(false);
    return symbolCases[0];
}

// Expects content that is not empty and a number that is not negative. With "52495" and 123, width
// is 4, modulus 10000 and digits "0123", which gives "50123"; with "53" and 4711, modulus is 100
// and the result "11".
QString BenchCases::variant(const char* content, int number)
{
    QString text = QString::fromLatin1(content);
    const qsizetype width = std::min<qsizetype>(4, text.size());
    int modulus = 1;
    for (qsizetype digit = 0; digit < width; ++digit)
        modulus *= 10;
    // The remainder drops leading digits that do not fit, so variants repeat after 10,000 numbers;
    // the zero padding keeps the length when the number is short.
    const QString digits = QString::number(number % modulus).rightJustified(width, u'0');
    text.replace(text.size() - width, width, digits);
    return text;
}
