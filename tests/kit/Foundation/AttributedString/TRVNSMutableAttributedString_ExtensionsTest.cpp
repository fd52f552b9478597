/*
 * Tests the helpers that edit an attributed string in place: appending, replacing matches through
 * a callback, and turning URLs into links. The checks read attributes back by index together with
 * the range they cover, so both the values and the exact run boundaries are tested. A made-up
 * attribute serves as a marker to show what is inherited, replaced or left alone.
 */
#include "TRVNSMutableAttributedString_Extensions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace TRVNSMutableAttributedStringExtensions;

namespace {

const QString mutableBold = QStringLiteral("bold");

} // namespace

TEST(TRVNSMutableAttributedStringExtensions, AppendsPlainTextWithInheritedOrGivenAttributes)
{
    AttributedString text;
    appendString(text, QStringLiteral("plain"));
    EXPECT_TRUE(text.attributesAtIndex(0).isEmpty());
    appendStringAttributes(text, QStringLiteral(" strong"), {{mutableBold, true}});
    appendString(text, QStringLiteral("er"));
    TextRange run;
    EXPECT_EQ(text.attributeAtIndex(mutableBold, 6, &run), QVariant(true));
    // "plain" fills 0 to 4. The 7 characters of " strong" and the 2 of "er" then form one run of 9
    // from index 5, because text appended without attributes takes those of the text before it.
    EXPECT_EQ(run, (TextRange {5, 9}));
    EXPECT_EQ(text.string(), QStringLiteral("plain stronger"));
}

TEST(TRVNSMutableAttributedStringExtensions, MutatesMatchesAndRuns)
{
    AttributedString text(QStringLiteral("cat and cat and cat"));
    int calls = 0;
    // A mutator returns the text to put in place of the match, or nullopt to leave it as it is.
    // The match range has to fit the receiver as it stands at the time of the call: once the first
    // "cat" has become "doggo", the second one lies at 10 instead of 8.
    const RangeMutator toDog = [&](AttributedString& receiver, const TextAttributes&, TextRange match, TextRange effective,
                                   bool*, void* context) -> std::optional<AttributedString> {
        ++calls;
        EXPECT_EQ(receiver.string().mid(match.location, match.length), QStringLiteral("cat"));
        EXPECT_EQ(effective, match);
        EXPECT_EQ(context, &calls);
        return AttributedString(QStringLiteral("doggo"), {{mutableBold, true}});
    };
    // Only the matches inside the window: the first two cats.
    EXPECT_TRUE(mutateRangesInRangeMatchingStringContext(text, toDog, {0, 12}, QStringLiteral("cat"), &calls));
    EXPECT_EQ(text.string(), QStringLiteral("doggo and doggo and cat"));
    EXPECT_EQ(calls, 2);
    // An editing session left open would show here.
    EXPECT_FALSE(text.isEditing());
    // Index 12 lies in the second "doggo", which covers 10 to 14, and index 6 lies in the
    // untouched " and " between the two.
    EXPECT_EQ(text.attributeAtIndex(mutableBold, 12), QVariant(true));
    EXPECT_FALSE(text.attributeAtIndex(mutableBold, 6).isValid());

    // Without a match string the function sees each run of attributes.
    std::vector<TextRange> runs;
    const RangeMutator keep = [&](AttributedString&, const TextAttributes&, TextRange match, TextRange,
                                  bool*, void*) -> std::optional<AttributedString> {
        runs.push_back(match);
        return std::nullopt;
    };
    // The answer is false because the callback replaced nothing, even though it was called for
    // each run.
    EXPECT_FALSE(mutateRangesMatchingStringContext(text, keep, std::nullopt, nullptr));
    // The two replacements split the text into marked and unmarked runs; the last one, " and cat",
    // is 8 characters long.
    EXPECT_EQ(runs, (std::vector<TextRange> {{0, 5}, {5, 5}, {10, 5}, {15, 8}}));

    // An empty match string would match at the same place for ever: nothing is done.
    EXPECT_FALSE(mutateRangesMatchingStringContext(text, toDog, QString(), nullptr));
}

TEST(TRVNSMutableAttributedStringExtensions, FindsURLsByTheirBeginnings)
{
    struct Word {
        const char* word;
        const char* url;   // "" when the word is not a URL
    };
    const Word words[] = {
        {"www.example.com", "http://www.example.com"},
        {"ftp.example.org/pub", "ftp://ftp.example.org/pub"},
        {"gopher.example.net", "gopher://gopher.example.net"},
        {"mailto:info@example.com", "mailto:info@example.com"},
        {"https://example.com/a?b=c", "https://example.com/a?b=c"},
        {"see:https://example.com", "see:https://example.com"},
        {"example.com", ""},
        {"Www.example.com", ""},
        {"www.exa<mple.com", ""},
    };
    for (const Word& row : words) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(findURL(QString::fromUtf8(row.word)).toString(), QString::fromUtf8(row.url));
    }
}

TEST(TRVNSMutableAttributedStringExtensions, DetectsURLsAndLinksExactlyThoseWords)
{
    AttributedString text(QStringLiteral("Visit www.example.com or\nmailto:info@example.com"), {{mutableBold, true}});
    detectURLs(text, QColor(Qt::blue));
    TextRange run;
    const TextAttributes linked = text.attributesAtIndex(6, &run);
    // The link starts after "Visit " and ends before the space at 21. The second one starts at 25,
    // just after the line break, so both kinds of white space end a word.
    EXPECT_EQ(run, (TextRange {6, 15}));
    EXPECT_EQ(linked.value(NSLinkAttributeName).toUrl(), QUrl(QStringLiteral("http://www.example.com")));
    EXPECT_EQ(linked.value(NSUnderlineStyleAttributeName), QVariant(1));
    EXPECT_EQ(linked.value(NSForegroundColorAttributeName).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(linked.value(mutableBold), QVariant(true));   // detection adds, never removes
    const TextAttributes mail = text.attributesAtIndex(25, &run);
    EXPECT_EQ(run, (TextRange {25, 23}));
    EXPECT_EQ(mail.value(NSLinkAttributeName).toUrl(), QUrl(QStringLiteral("mailto:info@example.com")));
    // These indexes fall in "Visit" and "or", which must keep exactly the attributes they had.
    for (qsizetype plain : {0, 4, 22, 23})
        EXPECT_EQ(text.attributesAtIndex(plain), (TextAttributes {{mutableBold, true}})) << plain;

    // The scheme is not a common one and holds a hyphen, yet the whole word of 17 characters is
    // linked. Without a colour the link gets no foreground attribute at all.
    AttributedString noColour(QStringLiteral("get x-files://archive now"));
    detectURLs(noColour, std::nullopt);
    const TextAttributes whole = noColour.attributesAtIndex(4, &run);
    EXPECT_EQ(run, (TextRange {4, 17}));
    EXPECT_EQ(whole.value(NSLinkAttributeName).toUrl(), QUrl(QStringLiteral("x-files://archive")));
    EXPECT_FALSE(whole.contains(NSForegroundColorAttributeName));
}
