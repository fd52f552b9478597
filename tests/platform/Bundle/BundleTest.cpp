/*
 * Checks string-table lookup, info dictionary access and damaged-input parsing. The Bundle tests
 * each build a fresh bundle over the same on-disk test data, so their expected strings must match
 * those files. The parser test instead passes its text inline and needs no data files.
 */
#include "Bundle/Bundle.h"
#include "Bundle/StringsFileParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

Bundle sampleBundle()
{
    return Bundle(TestSupport::dataPath(QStringLiteral("platform/bundle")));
}

} // namespace

TEST(Bundle, LooksUpKeysInNamedTables)
{
    const Bundle bundle = sampleBundle();
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Plain"), QStringLiteral("Sample")), QStringLiteral("Plain text"));
    // The expected value holds real quote and newline characters, so escapes must already be
    // decoded in the result.
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Quoted"), QStringLiteral("Sample")), QStringLiteral("Say \"hi\"\n"));
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Unicode"), QStringLiteral("Sample")), QStringLiteral("été"));
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Bare"), QStringLiteral("Sample")), QStringLiteral("Word"));
}

TEST(Bundle, MissingKeyOrTableAnswersTheKeyUnlessADefaultIsGiven)
{
    const Bundle bundle = sampleBundle();
    EXPECT_EQ(bundle.localizedString(QStringLiteral("NoSuchKey"), QStringLiteral("Sample")), QStringLiteral("NoSuchKey"));
    // The key exists in Sample, but a missing table still yields the key itself, not an empty
    // string.
    EXPECT_EQ(bundle.localizedString(QStringLiteral("Plain"), QStringLiteral("NoSuchTable")), QStringLiteral("Plain"));
    EXPECT_EQ(bundle.localizedString(QStringLiteral("NoSuchKey"), QStringLiteral("Sample"), QStringLiteral("Fallback")),
              QStringLiteral("Fallback"));
}

TEST(Bundle, ReadsTheInfoDictionary)
{
    const Bundle bundle = sampleBundle();
    EXPECT_EQ(bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Sample"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey(QStringLiteral("TRVUpdateCheckerCGIURL")).toString().isEmpty());
    // Absence is checked through isValid(), because a present entry may also convert to empty
    // text.
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey(QStringLiteral("Missing")).isValid());
    EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString(), QStringLiteral("Stavelo"));
}

TEST(Bundle, LookupsFromManyThreadsAgree)
{
    const Bundle bundle = sampleBundle();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    // Eight threads make 200 lookups each, so 1600 calls share one const Bundle by reference.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (bundle.localizedString(QStringLiteral("Plain"), QStringLiteral("Sample")) != QStringLiteral("Plain text"))
                    ++mismatches;
            }
        });
    }
    // Joining must come before the count is read and before the captured locals go out of scope;
    // destroying a joinable std::thread would terminate the process.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(StringsFileParser, ReportsDamageAndKeepsWhatCameBefore)
{
    QString error;
    // The second value's quote never closes: entry a must survive, b must be left out entirely,
    // and error must be filled.
    const auto entries = parseStringsFile(QStringLiteral("\"a\" = \"1\";\n\"b\" = \"unterminated"), &error);
    EXPECT_EQ(entries.value(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_FALSE(entries.contains(QStringLiteral("b")));
    EXPECT_FALSE(error.isEmpty());
}
