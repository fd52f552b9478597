#pragma once

#include <cstdint>
#include <vector>

// Reed-Solomon check symbols over GF(2^m) for the 2D symbologies: Data Matrix uses the field
// polynomial 301 with first root 1 (ISO/IEC 16022), QR Code 285 with first root 0 (ISO/IEC 18004).
// One object per symbol or block; nothing is shared between objects.
class ReedSolomonEncoder
{
public:
    // A field without tables; only initWithPoly makes the encoder usable.
    ReedSolomonEncoder() = default;
    explicit ReedSolomonEncoder(int fieldPolynomial) { initWithPoly(fieldPolynomial); }

    void initWithPoly(int fieldPolynomial);
    // The generator polynomial of degree numberOfSymbols with the roots α^firstRootIndex, … .
    void setNumberOfSymbolsWithIndex(int numberOfSymbols, int firstRootIndex);
    // Writes the check symbols to checkSymbols[0 … numberOfSymbols − 1], the one sent first last.
    void encodeDataWithLengthTo(const std::uint8_t* data, int length, std::uint8_t* checkSymbols) const;
    void encodeLongDataWithLengthTo(const std::uint8_t* data, int length, std::uint8_t* checkSymbols) const;

    int symsize() const { return m_symsize; }
    int logmod() const { return m_logmod; }
    int alog(int exponent) const { return m_alog[exponent]; }

private:
    int m_gfpoly = 0;
    int m_symsize = 0;
    int m_logmod = 0;
    int m_zeroLog = 0;
    int m_rlen = 0;
    std::vector<int> m_logt;
    std::vector<int> m_alog;   // α^e for e < 2 · logmod, then zeros up to 4 · logmod
    std::vector<int> m_rspoly;
    std::vector<int> m_rspolyLog;
};
