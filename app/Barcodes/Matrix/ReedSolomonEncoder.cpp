#include "Barcodes/Matrix/ReedSolomonEncoder.h"

#include <QtGlobal>

void ReedSolomonEncoder::initWithPoly(int fieldPolynomial)
{
    Q_ASSERT(fieldPolynomial > 1 && fieldPolynomial < (1 << 16));
    m_gfpoly = fieldPolynomial;
    int topBit = 1;
    m_symsize = 0;
    while ((topBit << 1) <= fieldPolynomial) {
        topBit <<= 1;
        ++m_symsize;
    }
    m_logmod = topBit - 1;
    // Zero has no logarithm; it gets one past any sum of two real logarithms, where the antilog
    // table holds zeros, so that a product with zero needs no test.
    m_zeroLog = 2 * m_logmod;
    m_logt.assign(m_logmod + 1, m_zeroLog);
    m_alog.assign(2 * m_zeroLog + 1, 0);
    int power = 1;
    for (int exponent = 0; exponent < m_logmod; ++exponent) {
        m_alog[exponent] = power;
        m_alog[exponent + m_logmod] = power;
        m_logt[power] = exponent;
        power <<= 1;
        if (power & topBit)
            power ^= fieldPolynomial;
    }
    m_rlen = 0;
    m_rspoly.clear();
    m_rspolyLog.clear();
}

void ReedSolomonEncoder::setNumberOfSymbolsWithIndex(int numberOfSymbols, int firstRootIndex)
{
    Q_ASSERT(m_logmod > 0 && numberOfSymbols >= 0);
    m_rlen = numberOfSymbols;
    // Setting the generator again replaces the previous one.
    m_rspoly.assign(numberOfSymbols + 1, 0);
    m_rspoly[0] = 1;
    int root = firstRootIndex;
    for (int degree = 1; degree <= numberOfSymbols; ++degree) {
        // Multiply the polynomial so far by (x + α^root).
        m_rspoly[degree] = 1;
        for (int k = degree - 1; k > 0; --k) {
            if (m_rspoly[k] != 0)
                m_rspoly[k] = m_alog[(m_logt[m_rspoly[k]] + root) % m_logmod];
            m_rspoly[k] ^= m_rspoly[k - 1];
        }
        m_rspoly[0] = m_alog[(m_logt[m_rspoly[0]] + root) % m_logmod];
        ++root;
    }
    m_rspolyLog.resize(m_rspoly.size());
    for (std::size_t k = 0; k < m_rspoly.size(); ++k)
        m_rspolyLog[k] = m_logt[m_rspoly[k]];
}

void ReedSolomonEncoder::encodeDataWithLengthTo(const std::uint8_t* data, int length, std::uint8_t* checkSymbols) const
{
    const int count = m_rlen;
    for (int k = 0; k < count; ++k)
        checkSymbols[k] = 0;
    if (count == 0)
        return;
    // Division by the generator in a shift register; the remainder are the check symbols. Products
    // are sums of logarithms: the generator's are computed once, the feedback's once per symbol.
    const int* antilog = m_alog.data();
    const int* generatorLog = m_rspolyLog.data();
    for (int index = 0; index < length; ++index) {
        Q_ASSERT((checkSymbols[count - 1] ^ data[index]) <= m_logmod);
        const int feedbackLog = m_logt[checkSymbols[count - 1] ^ data[index]];
        for (int k = count - 1; k > 0; --k)
            checkSymbols[k] = std::uint8_t(checkSymbols[k - 1] ^ antilog[feedbackLog + generatorLog[k]]);
        checkSymbols[0] = std::uint8_t(antilog[feedbackLog + generatorLog[0]]);
    }
}

void ReedSolomonEncoder::encodeLongDataWithLengthTo(const std::uint8_t* data, int length, std::uint8_t* checkSymbols) const
{
    encodeDataWithLengthTo(data, length, checkSymbols);
}
