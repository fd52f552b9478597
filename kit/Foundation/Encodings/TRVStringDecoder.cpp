#include "Encodings/TRVStringDecoder.h"

#include <unicode/ucnv.h>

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
    const char* source = bytes.data();
    const char* const sourceLimit = source + bytes.size();
    qsizetype written = text.size();
    // Most encodings give at most one UTF-16 unit per byte; the loop grows the room for the rest.
    text.resize(written + bytes.size() + 16);
    while (true) {
        UChar* target = reinterpret_cast<UChar*>(text.data()) + written;
        UChar* const targetStart = target;
        UChar* const targetLimit = reinterpret_cast<UChar*>(text.data()) + text.size();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, targetLimit, &source, sourceLimit, nullptr, false, &status);
        written += target - targetStart;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() + (sourceLimit - source) + 16);
            continue;
        }
        if (U_FAILURE(status))
            m_failed = true;
        break;
    }
    text.resize(written);
}
