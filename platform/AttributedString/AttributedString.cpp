/*
 * Holds a string beside a list of runs, each a length with its attributes, that together cover the
 * text without gaps. Edits split the runs at both ends of a range, change the whole runs between
 * and then coalesce. Afterwards no run is empty and no two neighbours have equal attributes, which
 * lookups and comparison build on.
 */
#include "AttributedString/AttributedString.h"

#include <algorithm>

// {2, 3} and {4, 6} share {4, 1}. Ranges that do not meet give length 0, never a negative one.
TextRange TextRange::intersected(TextRange other) const
{
    const qsizetype start = std::max(location, other.location);
    const qsizetype stop = std::min(end(), other.end());
    return {start, std::max<qsizetype>(0, stop - start)};
}

AttributedString::AttributedString(const QString& string, const TextAttributes& attributes)
    : m_string(string)
{
    // Empty text gets no run, so its attributes are dropped.
    if (!string.isEmpty())
        m_runs.push_back({string.size(), attributes});
}

// Adds up run lengths until the index falls inside one. With runs of 3 and 4, index 3 is in the
// second run, which starts at 3. For an index past the end the result is the number of runs, which
// callers must test before using it.
size_t AttributedString::runAt(qsizetype index, qsizetype* runStart) const
{
    Q_ASSERT(index >= 0 && index < length());
    qsizetype start = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (index < start + m_runs[i].length) {
            *runStart = start;
            return i;
        }
        start += m_runs[i].length;
    }
    *runStart = start;
    return m_runs.size();
}

// The effective range is the whole run holding the index; it stays untouched when no run is found.
TextAttributes AttributedString::attributesAtIndex(qsizetype index, TextRange* effectiveRange) const
{
    qsizetype start = 0;
    const size_t run = runAt(index, &start);
    if (run >= m_runs.size())
        return {};
    if (effectiveRange)
        *effectiveRange = {start, m_runs[run].length};
    return m_runs[run].attributes;
}

QVariant AttributedString::attributeAtIndex(const QString& name, qsizetype index, TextRange* effectiveRange) const
{
    return attributesAtIndex(index, effectiveRange).value(name);
}

// Looks at one attribute only, so the range can span several runs that differ in others. If runs
// of 3 and 4 share a font but not a colour, the font's range is {0, 7}, and a limit of {1, 4} cuts
// it to {1, 4}.
QVariant AttributedString::attributeAtIndexLongestEffectiveRangeInRange(const QString& name, qsizetype index,
                                                                        TextRange* range, TextRange rangeLimit) const
{
    qsizetype start = 0;
    const size_t run = runAt(index, &start);
    if (run >= m_runs.size())
        return {};
    const QVariant value = m_runs[run].attributes.value(name);
    if (range) {
        qsizetype first = start, stop = start + m_runs[run].length;
        // Both walks stop at the first differing value or once the limit is covered.
        for (size_t i = run; i-- > 0 && first > rangeLimit.location && m_runs[i].attributes.value(name) == value;)
            first -= m_runs[i].length;
        for (size_t i = run + 1; i < m_runs.size() && stop < rangeLimit.end() && m_runs[i].attributes.value(name) == value; ++i)
            stop += m_runs[i].length;
        *range = TextRange {first, stop - first}.intersected(rangeLimit);
    }
    return value;
}

AttributedString AttributedString::attributedSubstringFromRange(TextRange range) const
{
    Q_ASSERT(range.location >= 0 && range.end() <= length());
    AttributedString substring;
    substring.m_string = m_string.mid(range.location, range.length);
    qsizetype start = 0;
    for (const Run& run : m_runs) {
        // Taking {2, 3} out of runs of 3 and 4 gives runs of 1 and 2. Neighbours still differ, so
        // no coalescing is needed.
        const TextRange overlap = TextRange {start, run.length}.intersected(range);
        if (overlap.length > 0)
            substring.m_runs.push_back({overlap.length, run.attributes});
        start += run.length;
    }
    return substring;
}

// Makes a run begin at the index and returns its position. Runs of 3 and 4 split at 5 become 3, 2
// and 2, with result 2. An index already on a boundary changes nothing, and the end of the text
// gives the number of runs.
size_t AttributedString::splitAt(qsizetype index)
{
    qsizetype start = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (index == start)
            return i;
        if (index < start + m_runs[i].length) {
            // The tail is measured before the run is shortened, as it needs the old length.
            Run tail {start + m_runs[i].length - index, m_runs[i].attributes};
            m_runs[i].length = index - start;
            m_runs.insert(m_runs.begin() + qsizetype(i) + 1, std::move(tail));
            return i + 1;
        }
        start += m_runs[i].length;
    }
    return m_runs.size();
}

void AttributedString::coalesce()
{
    std::vector<Run> merged;
    for (Run& run : m_runs) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

// New text takes the attributes of the first replaced character, or for an insertion those of the
// character before it. At the very start it takes those of the first character, and in an empty
// string it has none.
void AttributedString::replaceCharactersInRangeWithString(TextRange range, const QString& string)
{
    TextAttributes attributes;
    if (range.location < length())
        attributes = attributesAtIndex(range.length > 0 ? range.location : std::max<qsizetype>(range.location - 1, 0));
    else if (!isEmpty())
        attributes = attributesAtIndex(length() - 1);
    replaceCharactersInRangeWithAttributedString(range, AttributedString(string, attributes));
}

void AttributedString::replaceCharactersInRangeWithAttributedString(TextRange range, const AttributedString& string)
{
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.end() <= length());
    // The start is split first: a split at the end inserts its run behind this position, whereas
    // the reverse order would shift the end's position.
    const size_t first = splitAt(range.location);
    const size_t last = splitAt(range.end());
    m_runs.erase(m_runs.begin() + qsizetype(first), m_runs.begin() + qsizetype(last));
    m_runs.insert(m_runs.begin() + qsizetype(first), string.m_runs.begin(), string.m_runs.end());
    // Text and runs must change together, or the lengths no longer add up.
    m_string.replace(range.location, range.length, string.m_string);
    coalesce();
}

void AttributedString::appendAttributedString(const AttributedString& string)
{
    replaceCharactersInRangeWithAttributedString({length(), 0}, string);
}

void AttributedString::addAttributeValueRange(const QString& name, const QVariant& value, TextRange range)
{
    Q_ASSERT(range.location >= 0 && range.end() <= length());
    const size_t first = splitAt(range.location);
    const size_t last = splitAt(range.end());
    // Sets one name and keeps the other attributes, unlike setAttributesRange(), which replaces
    // them all.
    for (size_t i = first; i < last; ++i)
        m_runs[i].attributes.insert(name, value);
    coalesce();
}

void AttributedString::setAttributesRange(const TextAttributes& attributes, TextRange range)
{
    Q_ASSERT(range.location >= 0 && range.end() <= length());
    const size_t first = splitAt(range.location);
    const size_t last = splitAt(range.end());
    for (size_t i = first; i < last; ++i)
        m_runs[i].attributes = attributes;
    coalesce();
}

void AttributedString::removeAttributeRange(const QString& name, TextRange range)
{
    Q_ASSERT(range.location >= 0 && range.end() <= length());
    const size_t first = splitAt(range.location);
    const size_t last = splitAt(range.end());
    for (size_t i = first; i < last; ++i)
        m_runs[i].attributes.remove(name);
    // Runs that differed only in the removed attribute become one here.
    coalesce();
}

void AttributedString::endEditing()
{
    Q_ASSERT(m_editingDepth > 0);
    // Where assertions are compiled out, an unmatched call leaves the depth at zero.
    m_editingDepth = std::max(0, m_editingDepth - 1);
}

bool AttributedString::operator==(const AttributedString& other) const
{
    // Comparing run by run is enough because coalesced runs divide equal text with equal
    // attributes in the same way.
    return m_string == other.m_string && m_runs == other.m_runs;
}
