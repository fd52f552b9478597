#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// LZW compression in the two forms bitmap files use, each exactly as its reference library writes
// it:
// - TIFF (TIFF 6.0, section 13; libtiff): 8-bit symbols, codes of 9 to 12 bits packed high bit
//   first, widths growing one code early, a Clear code when the table is full, one strip at a time.
// - GIF (GIF89a, appendix F; giflib): symbols of 2 to 8 bits, codes packed low bit first, widths
//   growing when a code no longer fits, a Clear code when the table is full, and further Clear
//   codes around symbols handed over as copies (addRepeated), which giflib does not write.
// Each stream starts with a Clear code and ends with End of Information.
//
// Runs of one symbol (differenced TIFF rows, GIF rows of bars and spaces) are taken in one step a
// code: the strings of one repeated symbol are added to the table in order of length, so the code
// of each length is kept apart and a run needs no table look-up per symbol. Other symbols are
// first compared with the first extension of the string so far, kept beside its code, and only
// strings extended in more ways than one look further in a hash table. The differenced samples of
// a grey pixel (three equal ones, then another) of a value that no string holds yet are taken in
// one step: their three codes are known without looking.
class LzwEncoder
{
public:
    enum class Form { Tiff, Gif };

    // `symbolBits`: 8 for TIFF; GIF's minimum code size (2 to 8). One encoder writes any number
    // of streams, one after the other.
    LzwEncoder(Form form, int symbolBits);

    int symbolBits() const { return m_symbolBits; }

    // Appends the compressed stream of these symbols (at least one) to `out`.
    void encode(const uchar* symbols, qsizetype count, QByteArray& out);

    // The same stream from symbols handed over in parts (a row at a time, say): begin, add as
    // often as needed (at least one symbol in all), finish. `out` must outlive the stream.
    void begin(QByteArray& out);
    void add(const uchar* symbols, qsizetype count);
    void finish();

    // `times` copies of the same symbols (a row of a bitmap and the rows below that repeat it),
    // as a stream that decodes like add() called for each copy. A GIF stream of many copies
    // starts them with an empty table (Clear) and clears it again where it would fill, at the
    // start of a copy: then each stretch of copies between two Clears encodes to the same bits,
    // which are encoded once and repeated. Other streams are add() for each copy.
    void addRepeated(const uchar* symbols, qsizetype count, qsizetype times);

private:
    struct Slot
    {
        std::uint32_t key = 0;          // prefix code << 8 | symbol
        std::uint16_t code = 0;
        std::uint16_t generation = 0;   // the slot is empty unless it matches the table's
    };

    // The codes being written: the bits not yet out, the code width, the next free code and
    // where the next bytes go. A copy lives in registers while symbols are taken.
    struct Codes
    {
        std::uint64_t bitBuffer = 0;
        int bufferedBits = 0;
        int codeBits = 0;
        int nextCode = 0;
        uchar* out = nullptr;
        uchar* end = nullptr;
    };

    template <Form form>
    void addSymbols(const uchar* symbols, qsizetype count);
    // Appends the `count` low bits of `bits` (at most 36), high bit first (TIFF) or low bit first
    // (GIF).
    template <Form form>
    void putBits(Codes& codes, std::uint64_t bits, int count);
    template <Form form>
    void put(Codes& codes, int code);
    // TIFF: whether the table takes `strings` more strings with the codes keeping their width and
    // the table short of full. libtiff widens the codes once the next free code no longer fits
    // the width, and clears the table when the next free code reaches its end.
    static bool keepsTiffWidth(const Codes& codes, int strings);
    // TIFF: after a string was added, widens the codes or writes Clear and empties the table
    // where keepsTiffWidth() no longer holds.
    void afterTiffString(Codes& codes);
    // Writes the code of the symbols taken, then Clear: the table starts empty for what follows.
    void writeCurrentAndClear();
    // Adds the prefix extended by the symbol as `code`, a code not in use.
    void addString(int prefix, uchar symbol, int code);
    // Writes the prefix's code and adds the prefix extended by the symbol as a new code.
    template <Form form>
    void emitAndAdd(Codes& codes, int prefix, uchar symbol);
    // Writes the codes of a grey pixel's samples after `prefix`, three equal ones (`fresh`, which
    // no string holds) and `next`, and adds their strings.
    void addGreyPixel(Codes& codes, int prefix, uchar fresh, uchar next);
    // Makes room for more bytes after `out` and answers where they go now.
    uchar* grow(uchar* out);
    uchar* outEnd() const;
    void resetTable(Codes& codes);
    // The code of the prefix extended by the symbol, or -1, for a prefix with more than one
    // extension.
    int findInSlots(int prefix, uchar symbol) const;
    void insertInSlots(int prefix, uchar symbol, int code);
    // Starts the run codes of a symbol with the symbol itself.
    void startRuns(uchar symbol);

    Form m_form;
    int m_symbolBits;
    int m_clearCode;
    // m_first[c]: the first string added that extends code c, its symbol in the low bits (none
    // while it has no symbol) and its code in the high 16, and whether others are in m_slots.
    // One load a symbol while the table is walked.
    std::vector<std::uint32_t> m_first;
    std::vector<Slot> m_slots;
    std::uint16_t m_generation = 0;
    // m_runCodes[s][n] is the code of n symbols s, for n from 1 to the longest in the table;
    // m_longestRun[s] is the last of them (noRun while s has none).
    std::vector<std::vector<std::uint16_t>> m_runCodes;
    std::vector<std::uint16_t> m_longestRun;
    // The symbols whose runs grew past the symbol alone since the table was last reset.
    std::vector<uchar> m_grownRuns;
    // How often the table was reset: tells addRepeated() whether a copy filled it.
    std::uint64_t m_tableResets = 0;

    // The stream under way, written into `m_out`.
    QByteArray* m_out = nullptr;
    Codes m_codes;
    // The code of the symbols taken but not yet written, -1 before the first symbol.
    int m_current = -1;
    // How many of one symbol `m_current` stands for when it is a run, else 0.
    int m_runSymbol = 0;
    int m_runLength = 0;
};
