/*
 * Appends text, rewrites stretches of an attributed string through a callback, and marks URLs as
 * links. The rewriting engine moves an index forward through a range whose end shifts with each
 * replacement, and hands the callback one stretch at a time. Link detection works separately: it
 * splits the text at white space, lets findURL judge each word, and only sets attributes, so no
 * character moves.
 */
#include "TRVNSMutableAttributedString_Extensions.h"

#include "Bundle/StringFormat.h"

namespace TRVNSMutableAttributedStringExtensions {

void appendStringAttributes(AttributedString& string, const QString& text, const TextAttributes& attributes)
{
    string.appendAttributedString(AttributedString(text, attributes));
}

void appendString(AttributedString& string, const QString& text)
{
    // The last character is read before the append. An empty string has none, so the text then
    // gets no attributes.
    const TextAttributes attributes = string.isEmpty() ? TextAttributes() : string.attributesAtIndex(string.length() - 1);
    appendStringAttributes(string, text, attributes);
}

bool mutateRangesInRangeMatchingStringContext(AttributedString& string, const RangeMutator& mutator,
                                              TextRange range, const std::optional<QString>& matchingString,
                                              void* context)
{
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.end() <= string.length());
    // An empty match would be found again at the same place for ever.
    if (matchingString && matchingString->isEmpty())
        return false;
    qsizetype index = range.location;
    // The end is kept as a position in the string as it currently stands, so it must follow every
    // change in length.
    qsizetype end = range.end();
    bool mutated = false;
    while (index < end) {
        const TextRange window {index, end - index};
        TextRange match;
        if (matchingString) {
            // The text is fetched anew on each round, since an earlier replacement may have
            // changed it.
            const qsizetype found = string.string().indexOf(*matchingString, index);
            // A match must lie wholly inside the range. Once one runs past the end, every later
            // one would too, so the search stops.
            if (found < 0 || found + matchingString->size() > end)
                break;
            match = {found, matchingString->size()};
            index = found;
        }
        TextRange effective;
        // Gives the attributes at the first character of the stretch. A match can span several
        // runs; the callback then gets the first run's part as the effective range, but its answer
        // replaces the whole match.
        const TextAttributes attributes = string.attributesAtIndex(index, &effective);
        // The run may begin before the index or reach past the end, so it is clipped to what is
        // still to be visited.
        effective = effective.intersected({index, end - index});
        if (matchingString)
            effective = effective.intersected(match);
        else
            match = effective;
        Q_ASSERT_X(effective.length > 0 && window.contains(match.location), "TRVNSMutableAttributedStringExtensions",
                   "cannot not mutate ranges");
        std::optional<AttributedString> replacement = mutator(string, attributes, match, effective, &mutated, context);
        if (replacement) {
            if (!mutated) {
                mutated = true;
                string.beginEditing();
            }
            const qsizetype lengthBefore = string.length();
            string.replaceCharactersInRangeWithAttributedString(match, *replacement);
            // Replacing 3 characters at position 2 with 5 in a range ending at 10 moves the end to
            // 12, and the walk goes on at 7.
            end += string.length() - lengthBefore;
            // Continues behind the new text, so a replacement that contains the searched string is
            // not matched again.
            index = match.location + replacement->length();
        } else {
            index = match.end();
        }
    }
    if (mutated)
        string.endEditing();
    return mutated;
}

bool mutateRangesMatchingStringContext(AttributedString& string, const RangeMutator& mutator,
                                       const std::optional<QString>& matchingString, void* context)
{
    return mutateRangesInRangeMatchingStringContext(string, mutator, {0, string.length()}, matchingString, context);
}

QUrl findURL(const QString& word)
{
    QString text;
    if (word.contains(QLatin1String("://")))
        text = word;
    else if (word.startsWith(QLatin1String("www.")))
        text = stringWithFormat(QStringLiteral("http://%@"), {word});
    else if (word.startsWith(QLatin1String("ftp.")))
        text = stringWithFormat(QStringLiteral("ftp://%@"), {word});
    else if (word.startsWith(QLatin1String("gopher.")))
        text = stringWithFormat(QStringLiteral("gopher://%@"), {word});
    else if (word.startsWith(QLatin1String("mailto:")))
        text = word;
    else
        return {};
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void detectURLs(AttributedString& string, const std::optional<QColor>& colour)
{
    // Setting attributes leaves the characters alone, so positions in this copy stay valid for the
    // string throughout the loop.
    const QString text = string.string();
    qsizetype index = 0;
    while (index < text.size()) {
        while (index < text.size() && text.at(index).isSpace())
            ++index;
        const qsizetype start = index;
        while (index < text.size() && !text.at(index).isSpace())
            ++index;
        // No word follows the last white space, so the text is finished.
        if (index == start)
            break;
        const QUrl url = findURL(text.mid(start, index - start));
        if (!url.isValid())
            continue;
        // In "see mailto:x now" the word starts at 4 and ends before 12, which gives the range {4,
        // 8}.
        const TextRange word {start, index - start};
        string.addAttributeValueRange(NSLinkAttributeName, url, word);
        string.addAttributeValueRange(NSUnderlineStyleAttributeName, 1, word);
        if (colour)
            string.addAttributeValueRange(NSForegroundColorAttributeName, *colour, word);
    }
}

} // namespace TRVNSMutableAttributedStringExtensions
