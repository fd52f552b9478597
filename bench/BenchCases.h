#pragma once

#include <QString>

#include <span>

// The symbols every benchmark measures, each with what a user would type and the settings the
// peer library (libzint) needs to make the same symbol: same data, same check characters, same
// symbol family and size rules.
struct SymbolCase
{
    const char* name;          // short name in benchmark names and ratio lines
    const char* className;     // our barcode class
    int peerSymbology;         // libzint's BARCODE_… number
    int peerOption3;           // libzint option_3 (Data Matrix: square sizes only)
    const char* content;       // plain ASCII, read the same by both
};

// An export file type as the benchmarks name it ("jpeg", as stv-render --export calls it, else
// the type's extension; "tiff-cmyk" for CMYK TIFF), and the extension libzint knows the type by
// where it writes that type too (empty where it does not).
struct ExportKind
{
    const char* name;
    int type; // BarcodeExport::Type
    bool cmyk; // device CMYK instead of RGB with alpha
    const char* peerExtension;
};

namespace BenchCases {

// EAN-13, EAN-8, UPC-A, UPC-E, the EAN-2 and EAN-5 supplements, Code 128 (20 characters), GS1-128,
// Code 39, Interleaved 2 of 5, QR Code and Data Matrix (100 characters each).
std::span<const SymbolCase> symbols();
// The row of symbols() with this name (it must be there).
const SymbolCase& symbol(const char* name);

// Every export type, and the symbols exported in each.
std::span<const ExportKind> exportKinds();
std::span<const char* const> exportSymbols();

// The content with its last four characters (all of a shorter one) replaced by the last as many
// digits of number: the same length and character classes, so every variant is valid wherever
// the content is.
QString variant(const char* content, int number);

} // namespace BenchCases
