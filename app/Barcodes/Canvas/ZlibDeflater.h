#pragma once

#include <QByteArray>

#include <zlib.h>

// The same interface as RunLengthDeflater, done by zlib's deflate: the reference the fast path is
// tested against, and the PNG writer's deflater in a build with STV_PNG_ZLIB_DEFLATER.
class ZlibDeflater
{
public:
    // Appends the stream to `out`, starting with the zlib header.
    explicit ZlibDeflater(QByteArray& out);
    ~ZlibDeflater();
    ZlibDeflater(const ZlibDeflater&) = delete;
    ZlibDeflater& operator=(const ZlibDeflater&) = delete;

    void write(const uchar* bytes, qsizetype size);
    // `count` copies of `value`.
    void writeRun(uchar value, qsizetype count);
    // Ends the stream with the Adler-32 of what was written.
    void finish();

private:
    void deflateInput(const uchar* bytes, qsizetype size, int flush);

    QByteArray& m_out;
    z_stream m_stream{};
};
