#pragma once

#include "AttributedString/AttributedString.h"

#include <QColor>
#include <QUrl>

#include <functional>
#include <optional>

// Appending plain text, a range-mutation engine driven by a function, and URL detection.
namespace TRVNSMutableAttributedStringExtensions {

// Called for each stretch the engine visits: the receiver, the attributes there, the stretch (the match,
// or the run of attributes), the run of attributes clipped to the window, the engine's mutated flag and
// the caller's context. Answers the replacement for the stretch, or nothing to leave it as it is.
using RangeMutator = std::function<std::optional<AttributedString>(
    AttributedString& receiver, const TextAttributes& attributes, TextRange matchRange, TextRange effectiveRange,
    bool* mutated, void* context)>;

// Appends plain text with the given attributes (none by default).
void appendStringAttributes(AttributedString& string, const QString& text, const TextAttributes& attributes = {});
// Appends plain text with the attributes of the last character, or with none to an empty string.
void appendString(AttributedString& string, const QString& text);

// Walks the range run by run, or from match to match of matchingString when one is given, and replaces
// each stretch by what the mutator answers; answers whether anything was replaced. Replacements happen
// inside one editing batch. An empty matchingString matches nothing.
bool mutateRangesInRangeMatchingStringContext(AttributedString& string, const RangeMutator& mutator,
                                              TextRange range, const std::optional<QString>& matchingString,
                                              void* context);
bool mutateRangesMatchingStringContext(AttributedString& string, const RangeMutator& mutator,
                                       const std::optional<QString>& matchingString, void* context);

// The URL a word stands for: a word containing "://" as it is; "www.", "ftp." and "gopher." words with
// their scheme put in front; "mailto:" words as they are. An invalid URL for any other word, and for
// text that is not a well-formed URL.
QUrl findURL(const QString& word);
// Turns every white-space-separated word that findURL accepts into a link: link, single underline and,
// when given, the colour. Other text keeps its attributes.
void detectURLs(AttributedString& string, const std::optional<QColor>& colour);

} // namespace TRVNSMutableAttributedStringExtensions
