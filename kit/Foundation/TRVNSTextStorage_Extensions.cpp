/*
 * Two searches hop from run end to run end comparing values, a third steps character by character
 * until the attribute is present, and all of them fall back to the same not-found range.
 */
#include "TRVNSTextStorage_Extensions.h"

namespace TRVNSTextStorageExtensions {

namespace {

constexpr TextRange notFoundRange {TextRange::notFound, 0};

} // namespace

TextRange longestRangeForAttributeWithObjectStartAtIndex(const AttributedString& textStorage, const QString& name,
                                                         const QVariant& object, quint32 startIndex)
{
    // The limit is the whole text rather than the part from startIndex, so the run found can begin
    // before startIndex.
    const TextRange whole {0, textStorage.length()};
    for (qsizetype index = startIndex; index < textStorage.length();) {
        TextRange run;
        const QVariant value = textStorage.attributeAtIndexLongestEffectiveRangeInRange(name, index, &run, whole);
        if (value == object)
            return run;
        // Progress depends on the run containing index: a run {3, 4} moves the search on to 7.
        index = run.end();
    }
    return notFoundRange;
}

TextRange rangeForAttributeWithObjectStartAtIndex(const AttributedString& textStorage, const QString& name,
                                                  const QVariant& object, quint32 startIndex)
{
    for (qsizetype index = startIndex; index < textStorage.length();) {
        TextRange run;
        const QVariant value = textStorage.attributeAtIndex(name, index, &run);
        if (value == object)
            return run;
        index = run.end();
    }
    return notFoundRange;
}

TextRange rangeForAttributeInRange(const AttributedString& textStorage, const QString& name, TextRange range)
{
    // Clamping both ends lets a range overhang the text without an index outside it being queried.
    const qsizetype end = std::min(range.end(), textStorage.length());
    for (qsizetype index = std::max<qsizetype>(range.location, 0); index < end; ++index) {
        TextRange run;
        if (!textStorage.attributeAtIndex(name, index, &run).isValid())
            continue;
        // The stored run may reach beyond the range: run {2, 6} within range {4, 10} gives {4, 4}.
        const TextRange clipped = run.intersected(range);
        return clipped.length > 0 ? clipped : notFoundRange;
    }
    return notFoundRange;
}

} // namespace TRVNSTextStorageExtensions
