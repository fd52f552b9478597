#pragma once

#include "AttributedString/AttributedString.h"

// Searches of a text storage for runs of an attribute. Each answers TextRange {notFound, 0} when there
// is no such run.
namespace TRVNSTextStorageExtensions {

// From the start index, the first longest run of the attribute whose value is the given object.
TextRange longestRangeForAttributeWithObjectStartAtIndex(const AttributedString& textStorage, const QString& name,
                                                         const QVariant& object, quint32 startIndex);
// The same with the runs of attributes as they are stored.
TextRange rangeForAttributeWithObjectStartAtIndex(const AttributedString& textStorage, const QString& name,
                                                  const QVariant& object, quint32 startIndex);
// The run of the first character in the range that has the attribute at all, clipped to the range.
TextRange rangeForAttributeInRange(const AttributedString& textStorage, const QString& name, TextRange range);

} // namespace TRVNSTextStorageExtensions
