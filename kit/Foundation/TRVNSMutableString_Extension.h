#pragma once

#include <QString>

// Entity conversion of a string in place, for HTML and XML text.
namespace TRVNSMutableStringExtension {

// Line feeds become "<br>"; '"', '&', '<' and '>' their named entities; U+00A0 to U+00FF their
// HTML 4 names; every other code point from U+0100 up a decimal reference ("&#8364;"), one per
// code point; U+FFF0 to U+FFFF stay as they are.
void HTMLEntities(QString& string);
// '"', '&', '\'', '<' and '>' become their XML entities.
void XMLEntities(QString& string);
// The five XML entities become their characters again ("&amp;" is decoded second, so "&amp;lt;"
// ends as '<').
void XMLEntitiesToChars(QString& string);

} // namespace TRVNSMutableStringExtension
