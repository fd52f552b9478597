#include "Foundation/Encodings/TRVStringDecoder.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && !defined(__AVX__)
#include <immintrin.h>
#endif

namespace {

#if defined(__x86_64__) && !defined(__AVX__)
[[gnu::target("avx")]] void zeroUpperVectorHalves()
{
    _mm256_zeroupper();
}
#endif

// Code built for SSE alone (this file, the reader's scans, Qt's string copies) runs at a fraction
// of its speed while the upper halves of the AVX registers hold data: each vector instruction then
// waits on them. Starting a Qt GUI application leaves them in that state for good, so every piece
// of text is decoded, and the reader goes over it, with them cleared. (Code built for AVX clears
// them itself.)
void clearUpperVectorHalves()
{
#if defined(__x86_64__) && !defined(__AVX__)
    if (__builtin_cpu_supports("avx"))
        zeroUpperVectorHalves();
#endif
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the well-formed UTF-8 at the start of [source, limit) that is plainly a character of the
// Basic Multilingual Plane (ASCII, two-byte sequences, three-byte sequences from U+0800 to U+EFFF
// outside the surrogates) into `out`; stops at the first byte of anything else, and before a
// sequence the bytes end within. Returns the bytes taken; `written` counts the units.
qsizetype decodePlainUTF8(const unsigned char* source, const unsigned char* limit, char16_t* out, qsizetype& written)
{
    const unsigned char* const start = source;
    qsizetype count = 0;
    while (source < limit) {
#ifdef __SSE2__
        // Sixteen bytes at a time: all of them are widened, and the ASCII ones before any other
        // byte count. `out` has room for a unit per byte left, so the sixteen fit.
        if (limit - source >= 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count), _mm_unpacklo_epi8(sixteen, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count + 8), _mm_unpackhi_epi8(sixteen, zero));
            const uint others = uint(_mm_movemask_epi8(sixteen));
            const int ascii = others == 0 ? 16 : std::countr_zero(others);
            count += ascii;
            source += ascii;
            if (ascii == 16)
                continue;
        }
#endif
        // Eight ASCII bytes at a time where they come in a row.
        if (limit - source >= 8) {
            quint64 word;
            std::memcpy(&word, source, sizeof word);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int i = 0; i < 8; ++i)
                    out[count + i] = source[i];
                count += 8;
                source += 8;
                continue;
            }
        }
        const unsigned char lead = *source;
        if (lead < 0x80) {
            out[count++] = lead;
            ++source;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            if (limit - source < 2 || !isContinuation(source[1]))
                break;
            out[count++] = char16_t(((lead & 0x1F) << 6) | (source[1] & 0x3F));
            source += 2;
        } else if (lead >= 0xE0 && lead <= 0xEE && lead != 0xED) {
            if (limit - source < 3 || !isContinuation(source[1]) || !isContinuation(source[2])
                || (lead == 0xE0 && source[1] < 0xA0))
                break;
            out[count++] = char16_t(((lead & 0x0F) << 12) | ((source[1] & 0x3F) << 6) | (source[2] & 0x3F));
            source += 3;
        } else {
            break;
        }
    }
    written += count;
    return source - start;
}

} // namespace

TRVStringDecoder::TRVStringDecoder(TRVStringEncodings::StringEncoding encoding)
{
    const TRVStringEncodings::EncodingInfo* row = TRVStringEncodings::info(encoding);
    UErrorCode status = U_ZERO_ERROR;
    if (row)
        m_converter = ucnv_open(row->icuName, &status);
    if (U_FAILURE(status) && m_converter) {
        ucnv_close(m_converter);
        m_converter = nullptr;
    }
    if (m_converter)
        // Stop at the first sequence the encoding does not define instead of substituting.
        ucnv_setToUCallBack(m_converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    m_failed = m_converter == nullptr;
    m_isUTF8 = encoding == TRVStringEncodings::UTF8StringEncoding;
}

TRVStringDecoder::~TRVStringDecoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

bool TRVStringDecoder::hasHeldBytes() const
{
    if (!m_converter)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    return ucnv_toUCountPending(m_converter, &status) > 0;
}

void TRVStringDecoder::decode(QByteArrayView bytes, QString& text)
{
    if (m_failed)
        return;
    clearUpperVectorHalves();
    const char* source = bytes.data();
    const char* const sourceLimit = source + bytes.size();
    qsizetype written = text.size();
    // Most encodings give at most one UTF-16 unit per byte; the loop grows the room for the rest.
    text.resize(written + bytes.size() + 16);
    // The converter decodes up to `limit`, growing the room as it needs.
    const auto convert = [&](const char* const limit) {
        while (true) {
            UChar* target = reinterpret_cast<UChar*>(text.data()) + written;
            UChar* const targetStart = target;
            UChar* const targetLimit = reinterpret_cast<UChar*>(text.data()) + text.size();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(m_converter, &target, targetLimit, &source, limit, nullptr, false, &status);
            written += target - targetStart;
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                text.resize(text.size() + (limit - source) + 16);
                continue;
            }
            if (U_FAILURE(status))
                m_failed = true;
            break;
        }
    };
    // Plain UTF-8 decodes here without the converter, which goes on from the first byte it must
    // judge itself. Bytes held from a cut character go to the converter first, with the few bytes
    // that can finish it.
    if (m_isUTF8) {
        if (hasHeldBytes())
            convert(std::min(source + 3, sourceLimit));
        if (!m_failed && !hasHeldBytes())
            source += decodePlainUTF8(reinterpret_cast<const unsigned char*>(source),
                                      reinterpret_cast<const unsigned char*>(sourceLimit),
                                      reinterpret_cast<char16_t*>(text.data()) + written, written);
    }
    if (!m_failed && source < sourceLimit)
        convert(sourceLimit);
    text.resize(written);
}
