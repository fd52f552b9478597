#pragma once

#include "AttributedString/AttributedString.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads the part of the Rich Text Format (Microsoft RTF Specification 1.9.1) that our credits and
// licence texts use into styled text: paragraphs and line breaks, tabs, bold, italic, underline,
// font sizes (\fs, half points), colours from the colour table (\cf), escaped and Unicode
// characters (\'hh in code page 1252, \uN with its \ucN fallback skipped) and the common symbol
// words. Font tables, style sheets, document information, pictures and every "\*" destination are
// skipped; other control words are ignored, as readers are required to do. Document attributes are
// not kept.
class RTFReader
{
public:
    static constexpr int maximumGroupDepth = 128;

    // The text, or nothing with *errorMessage set when the data is no RTF document or its groups
    // do not balance.
    static std::optional<AttributedString> attributedStringFromRTF(QByteArrayView rtf, QString* errorMessage = nullptr);
};
