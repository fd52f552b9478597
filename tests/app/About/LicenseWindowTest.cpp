#include "Application/About/LicenseWindowController.h"
#include "Application/About/URLTextView.h"

#include "TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(LicenseWindowController, ShowsTheCreditsWithLiveLinks)
{
    LicenseWindowController credits;
    credits.window();
    const AttributedString& text = credits.textView()->textStorage();
    EXPECT_TRUE(text.string().contains(QStringLiteral("Stavelo")));
    const qsizetype index = text.string().indexOf(QStringLiteral("www.qt.io"));
    ASSERT_GE(index, 0);
    EXPECT_EQ(text.attributeAtIndex(NSLinkAttributeName, index).toUrl(), QUrl(QStringLiteral("http://www.qt.io")));
    EXPECT_EQ(text.attributeAtIndex(NSForegroundColorAttributeName, index).value<QColor>(), QColor(Qt::blue));
}

TEST(TRVLicenseWindowController, IsSharedAndTitledWithTheApplicationsName)
{
    TRVLicenseWindowController* shared = TRVLicenseWindowController::sharedLicenseWindow();
    EXPECT_EQ(TRVLicenseWindowController::sharedLicenseWindow(), shared);
    EXPECT_EQ(shared->window()->windowTitle(), QStringLiteral("Stavelo Licence"));
    EXPECT_FALSE(shared->textView()->textStorage().string().isEmpty());
}

} // namespace
