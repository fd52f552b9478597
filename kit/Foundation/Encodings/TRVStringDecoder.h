#pragma once

#include "Foundation/Encodings/TRVStringEncodings.h"

#include <QByteArrayView>
#include <QString>

struct UConverter;

// Decodes a byte stream piece by piece in one pass. A character cut between two pieces is held
// until the next piece completes it; at a byte sequence the encoding can never decode the
// decoder stops for good, having appended the text before it.
class TRVStringDecoder
{
public:
    explicit TRVStringDecoder(TRVStringEncodings::StringEncoding encoding);
    ~TRVStringDecoder();
    TRVStringDecoder(const TRVStringDecoder&) = delete;
    TRVStringDecoder& operator=(const TRVStringDecoder&) = delete;

    // False when this system has no converter for the encoding; such a decoder has failed.
    bool isValid() const { return m_converter != nullptr; }
    bool hasFailed() const { return m_failed; }
    // Whether the bytes of an unfinished character are held.
    bool hasHeldBytes() const;

    // Appends the text of `bytes`, after any held bytes, to `text`. Nothing after a failure.
    void decode(QByteArrayView bytes, QString& text);

private:
    UConverter* m_converter = nullptr;
    bool m_failed = false;
    bool m_isUTF8 = false;
};
