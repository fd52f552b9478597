#pragma once

#include <cstdint>
#include <vector>

// The module matrix of a 2D symbol together with the options its encoder reads. One record per
// barcode: an encoder reads its options from it and writes only into it, so encodings of different
// barcodes never share state. Rows count from the top of the symbol, columns from the left; a set
// bit is a dark module, seven modules to a byte (module x of a row is bit x mod 7 of byte x div 7).
struct ZBridge
{
    static constexpr int maximumRows = 178;
    static constexpr int bytesPerRow = 143;
    static constexpr int modulesPerByte = 7;
    static constexpr int maximumColumns = bytesPerRow * modulesPerByte; // 1001

    // optionFlags: ask the Data Matrix encoder for a reader-programming codeword.
    static constexpr int readerProgrammingFlag = 0x10;
    // shapeOption: Data Matrix in square sizes only.
    static constexpr int squareShapesOnly = 100;
    // inputMode: FNC1 handling for GS1 element strings.
    static constexpr int gs1InputMode = 2;

    int kind = 0;
    int height = 0; // symbol height in row units; the encoders set it to the number of rows
    int spare = 0;
    int optionFlags = 0;
    int eccLevel = -1; // QR: 1 L, 2 M, 3 Q, 4 H; any other value means L
    int sizeOption = 0; // Data Matrix size number 1-30 or QR version 1-40; 0 = automatic
    int shapeOption = 928;
    int inputMode = 0;
    int rows = 0; // module rows
    int width = 0; // module columns
    int textFlag = 1;
    char text[128] = {};
    // The module rows written so far, bytesPerRow bytes each (fewer once packed, see packRows);
    // rows past the end are light. A symbol keeps only the rows it has, not room for the largest one.
    std::vector<std::uint8_t> modules;
    // The height of each row written, in row units.
    std::vector<int> rowHeights;

    void zSetModuleWithYAndX(int y, int x);
    void zUnsetModuleWithYAndX(int y, int x);
    bool isModuleSetWithYAndX(int y, int x) const;
    // Sets the first count modules of row y from one cell each: dark where bit 0 of the cell is set.
    void setRowFromCells(int y, const std::uint8_t* cells, int count);
    // Clears every module and row height and the matrix size, keeping the options.
    void clearMatrix();
    // Packs a finished symbol: each row keeps the bytes up to its last dark module's column across
    // all rows instead of room for the widest symbol, and the spare room is freed. The modules read
    // the same; setting or clearing one afterwards unpacks the rows first.
    void packRows();
    // Bytes a kept row takes: bytesPerRow until the rows are packed.
    int keptBytesPerRow() const { return m_keptBytesPerRow; }

private:
    // Row y's bytes, adding light rows up to it first.
    std::uint8_t* rowBytes(int y);
    void unpackRows();

    int m_keptBytesPerRow = bytesPerRow;
};

// What an encoder answers; the barcode turns DataTooLong into its "EEDataToLong" message.
enum class MatrixEncodeStatus {
    Encoded,
    // The data does not fit the largest symbol: the record's matrix stays empty.
    DataTooLong,
    // A requested size was too small for the data: the symbol was made in the smallest size that
    // holds it, and the barcode still reports the data as too long for the request.
    EncodedLargerThanRequested,
};
