/*
 * Tests the credits window and the shared licence window through the text their views hold and the
 * keys that close them. The credits are checked at two levels: the attributed string gives the
 * links, their colours and their ranges, and the text document laid out from it gives the lines
 * those ranges fall on. Character positions are used interchangeably between the two, so both must
 * number the text alike.
 */
#include "Application/About/LicenseWindowController.h"
#include "Application/About/URLTextView.h"

#include "Bundle/Bundle.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeySequence>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(LicenseWindowController, ShowsTheCreditsWithLiveLinks)
{
    LicenseWindowController credits;
    // Called for its effect, as the result is dropped; the text view is asked for only afterwards.
    credits.window();
    const AttributedString& text = credits.textView()->textStorage();
    EXPECT_TRUE(text.string().contains(QStringLiteral("Stavelo")));
    const qsizetype index = text.string().indexOf(QStringLiteral("www.qt.io"));
    // Stops the test when the address is missing, since indexOf() then gives -1, which is no
    // position to read attributes at.
    ASSERT_GE(index, 0);
    // The text shows the address without a scheme, while the link behind it carries http.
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

TEST(LicenseWindowController, TheCreditsWindowIsTitledCreditsAndEscapeAndTheCloseCommandCloseIt)
{
    LicenseWindowController credits;
    QWidget* window = credits.window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Credits"));
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        credits.showWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key.key(),
                        key.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
    }
}

// The credits send the user to the feedback command where the application's menu has it, and
// show each web address whole on one line.
TEST(LicenseWindowController, TheCreditsPointToTheFeedbackCommandAndKeepEachAddressOnOneLine)
{
    LicenseWindowController credits;
    QWidget* window = credits.window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const AttributedString& text = credits.textView()->textStorage();
    const Bundle& bundle = Bundle::mainBundle();
    const QString feedback = bundle.localizedString(QStringLiteral("MenuSendFeedback"), QStringLiteral("Localizable"));
    const QString menu = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
    // The two-argument arg() fills both places in one pass, so a percent sign in the command's
    // title cannot be taken for a placeholder.
    EXPECT_TRUE(text.string().contains(QStringLiteral("%1 in the %2 menu").arg(feedback, menu)))
        << text.string().toStdString();
    EXPECT_EQ(credits.textView()->verticalScrollBar()->value(), 0) << "the credits open at their start";

    QTextDocument* document = credits.textView()->document();
    // A text document is laid out lazily, and a block not yet reached has no lines for the loop
    // below to compare.
    document->documentLayout()->documentSize(); // lays out the whole text
    int addresses = 0;
    for (qsizetype index = 0; index < text.length();) {
        TextRange link;
        const QVariant url = text.attributeAtIndexLongestEffectiveRangeInRange(NSLinkAttributeName, index, &link,
                                                                               TextRange{0, text.length()});
        // Jumps to the end of the run just read, linked or not: a run at 10 of length 9 continues
        // at 19. The index + 1 keeps the loop moving even if the range comes back empty.
        index = std::max(link.end(), index + 1);
        if (!url.isValid())
            continue;
        ++addresses;
        SCOPED_TRACE(text.string().mid(link.location, link.length).toStdString());
        const QTextBlock block = document->findBlock(int(link.location));
        // The end is exclusive, so the last character sits one before it. Both ends must share a
        // paragraph, because the layout used next covers a single block.
        ASSERT_EQ(document->findBlock(int(link.end() - 1)), block);
        const QTextLayout* layout = block.layout();
        // A block's layout counts from the block's own start, hence the subtraction of its
        // position.
        EXPECT_EQ(layout->lineForTextPosition(int(link.location) - block.position()).lineNumber(),
                  layout->lineForTextPosition(int(link.end() - 1) - block.position()).lineNumber());
    }
    // Without a link the loop would check nothing and still pass.
    EXPECT_GT(addresses, 0);
}

} // namespace
