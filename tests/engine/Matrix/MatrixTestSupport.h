#pragma once

#include "Barcodes/Matrix/ZBridge.h"

#include "Decode.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <string>

// A fresh record on the heap (it holds the full module matrix), as a barcode makes one.
inline std::unique_ptr<ZBridge> makeRecord()
{
    return std::make_unique<ZBridge>();
}

// What zxing-cpp reads from the record's matrix.
inline TestDecode::Reading readRecord(const ZBridge& record, ZXing::BarcodeFormat format)
{
    return readMatrix(record.rows, record.width,
                      [&record](int row, int column) { return record.isModuleSetWithYAndX(row, column); }, format);
}

inline std::string toStd(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// A small deterministic generator (the same sequence with every standard library).
class SeededRandom
{
public:
    explicit SeededRandom(std::uint32_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t next()
    {
        // xorshift32
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int below(int limit) { return int(next() % std::uint32_t(limit)); }

private:
    std::uint32_t m_state;
};
