/*
 * Checks the about box's text, layout and closing keys. The version line is tested against small
 * bundles that writeAboutFile fills in a temporary folder, so that a missing key can be tried too;
 * the other tests build an AboutBox and compare its labels with the main bundle, measure them, or
 * send it keys. Where a test measures or types, it first waits for the window system to expose or
 * activate the window.
 */
#include "Application/About/AboutBox.h"

#include "Bundle/Bundle.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An ASSERT in a helper returns from the helper only: a file that cannot be opened is recorded as
// a failure, yet the calling test goes on.
void writeAboutFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(AboutBox, VersionLineReadsWordShortVersionAndBuild)
{
    const struct {
        const char* info;
        const char* line;
    } cases[] = {
        {R"("CFBundleShortVersionString" = "2.1"; "CFBundleVersion" = "215";)", "Version 2.1 (215)"},
        // A missing key shows the platform's text for a missing object.
        {R"("CFBundleShortVersionString" = "2.1";)", "Version 2.1 ((null))"},
    };
    for (const auto& example : cases) {
        QTemporaryDir folder;
        // Opening a QFile for writing creates no missing parent folder, so this one has to exist
        // first.
        QDir().mkpath(folder.filePath(QStringLiteral("strings")));
        writeAboutFile(folder.filePath(QStringLiteral("Info.plist")), example.info);
        writeAboutFile(folder.filePath(QStringLiteral("strings/Localizable.strings")), R"("VSversion" = "Version";)");
        EXPECT_EQ(AboutBox::versionLine(Bundle(folder.path())), QString::fromUtf8(example.line));
    }
}

TEST(AboutBox, FillsItsFieldsFromTheMainBundleAndIsReused)
{
    AboutBox box;
    QWidget* window = box.window();
    EXPECT_EQ(box.window(), window);
    EXPECT_EQ(box.versionString()->text(), AboutBox::versionLine(Bundle::mainBundle()));
    EXPECT_FALSE(box.versionString()->text().contains(QStringLiteral("(null)")));
    EXPECT_EQ(box.copyrightString()->text(),
              Bundle::mainBundle().localizedString(QStringLiteral("VScopyright"), QStringLiteral("Localizable")));
    // The comparison above would hold even if both sides were the bare key; this rules that out.
    EXPECT_NE(box.copyrightString()->text(), QStringLiteral("VScopyright"));
}

// The name, the version and the credit line each show whole, on one line of their own.
TEST(AboutBox, ShowsEachOfItsLinesWholeOnOneLine)
{
    AboutBox box;
    QWidget* window = box.window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        const QFontMetrics metrics(label->font());
        // A label at least as wide as its text's advance cuts nothing off, and a height below two
        // line spacings leaves no room for a wrapped second line.
        EXPECT_GE(label->contentsRect().width(), metrics.horizontalAdvance(label->text()));
        EXPECT_LT(label->height(), 2 * metrics.lineSpacing());
    }
    window->close();
}

// The keys that close the application's other windows close it; Return and Enter press OK.
TEST(AboutBox, EscapeTheCloseCommandReturnAndEnterCloseIt)
{
    AboutBox box;
    QWidget* window = box.window();
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W),
          QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // The previous key closed the window, so each round shows it again.
        box.showWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key.key(),
                        key.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
    }
}

} // namespace
