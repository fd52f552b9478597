/*
 * Compresses bytes and runs with zlib into an array owned by the caller, which must outlive the
 * object. Both write methods and finish() go through deflateInput, which grows the array as output
 * arrives. finish() ends the stream, so it comes last.
 */
#include "Barcodes/Canvas/ZlibDeflater.h"

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype outputStep = 16384;

} // namespace

ZlibDeflater::ZlibDeflater(QByteArray& out)
    : m_out(out)
{
    const int status = deflateInit(&m_stream, Z_DEFAULT_COMPRESSION);
    Q_ASSERT(status == Z_OK);
    Q_UNUSED(status);
}

ZlibDeflater::~ZlibDeflater()
{
    deflateEnd(&m_stream);
}

void ZlibDeflater::write(const uchar* bytes, qsizetype size)
{
    deflateInput(bytes, size, Z_NO_FLUSH);
}

void ZlibDeflater::writeRun(uchar value, qsizetype count)
{
    std::array<uchar, 4096> run;
    run.fill(value);
    while (count > 0) {
        const qsizetype step = std::min<qsizetype>(count, qsizetype(run.size()));
        deflateInput(run.data(), step, Z_NO_FLUSH);
        count -= step;
    }
}

void ZlibDeflater::finish()
{
    deflateInput(nullptr, 0, Z_FINISH);
}

void ZlibDeflater::deflateInput(const uchar* bytes, qsizetype size, int flush)
{
    // zlib counts in uInt: feed large inputs in pieces.
    do {
        const qsizetype piece = std::min<qsizetype>(size, qsizetype(1) << 30);
        m_stream.next_in = const_cast<Bytef*>(bytes);
        m_stream.avail_in = uInt(piece);
        // Only the last piece carries the caller's flush: Z_FINISH on an earlier one would end the
        // stream before the rest of the input.
        const int pieceFlush = piece == size ? flush : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            const qsizetype at = m_out.size();
            // Grown by a full step, then cut back to what deflate filled. A completely filled step
            // may mean more output is waiting, so the loop runs again.
            m_out.resize(at + outputStep);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + at);
            m_stream.avail_out = uInt(outputStep);
            status = deflate(&m_stream, pieceFlush);
            m_out.resize(at + outputStep - qsizetype(m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (pieceFlush == Z_FINISH && status == Z_OK));
        bytes += piece;
        size -= piece;
    } while (size > 0);
}
