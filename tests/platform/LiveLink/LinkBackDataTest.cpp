/*
 * Checks both directions of the link data: linkBackDataWithServerName() builds a dictionary around
 * an archive, and appDataOfLinkBackData() takes the archive out again. The keys are spelled out as
 * literal strings, so a renamed key fails here. Bad input is covered too: an empty server name
 * gives an empty dictionary, and a value without byte data gives a false result and an error text.
 */
#include "LiveLink/LinkBackData.h"

#include "Bundle/Bundle.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(LinkBackData, CarriesTheKeysThatClientApplicationsRead)
{
    const QByteArray appData("archive");
    const QVariantMap data = LinkBackData::linkBackDataWithServerName(QStringLiteral("Stavelo"), appData);
    EXPECT_EQ(data.value(QStringLiteral("bundleId")),
              Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")));
    // The comparison above would also hold if both sides were missing, so the identifier must be
    // non-empty as well.
    EXPECT_FALSE(data.value(QStringLiteral("bundleId")).toString().isEmpty());
    EXPECT_EQ(data.value(QStringLiteral("serverName")).toString(), QStringLiteral("Stavelo"));
    EXPECT_EQ(data.value(QStringLiteral("version")).toString(), QStringLiteral("A"));
    EXPECT_EQ(data.value(QStringLiteral("serverAppName")).toString(), QCoreApplication::applicationName());
    EXPECT_EQ(data.value(QStringLiteral("appData")).toByteArray(), appData);
    // No link URL is configured in our Info dictionary, so the key is left out.
    EXPECT_FALSE(data.contains(QStringLiteral("ApplicationURL")));
    // A missing key would also read as 0.0, so the type check is what proves that the entry
    // exists.
    EXPECT_EQ(data.value(QStringLiteral("refresh")).metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(data.value(QStringLiteral("refresh")).toDouble(), 0.0);
}

TEST(LinkBackData, AnEmptyServerNameIsRefused)
{
    EXPECT_TRUE(LinkBackData::linkBackDataWithServerName({}, QByteArray("archive")).isEmpty());
}

TEST(LinkBackData, ApplicationDataIsReadOnlyFromADictionaryWithData)
{
    EXPECT_EQ(LinkBackData::appDataOfLinkBackData(QVariantMap{{QStringLiteral("appData"), QByteArray("a")}}), QByteArray("a"));
    const QVariant refused[] = {QVariant(QStringLiteral("appData")),
                                QVariant(QVariantMap{{QStringLiteral("appData"), QStringLiteral("text")}}),
                                QVariant(QVariantMap{})};
    for (const QVariant& value : refused) {
        QString error;
        EXPECT_FALSE(LinkBackData::appDataOfLinkBackData(value, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
