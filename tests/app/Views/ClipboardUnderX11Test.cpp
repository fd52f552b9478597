// The clipboard as other programs see it: run under an X server (xvfb-run), read back with xclip.
#include "Views/KWTBarcodeView.h"

#include "../Documents/EntryFixtures.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "CopiedBarcode.h"
#include "Decode.h"
#include "Documents/DocumentModel.h"
#include "Documents/MyDocument.h"

#include <QAction>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs a program while this process keeps serving the clipboard it owns (a blocking wait would
// leave xclip waiting for an answer that never comes).
QByteArray runServingTheClipboard(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);   // a hung tool fails the test instead of hanging it
    process.start(program, arguments);
    loop.exec();
    EXPECT_EQ(process.state(), QProcess::NotRunning) << program.toStdString() << " did not finish";
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    process.kill();
    process.waitForFinished();
    return process.readAllStandardOutput();
}

QByteArray clipboardContent(const QString& target)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) {
        ADD_FAILURE() << "xclip is missing (scripts/setup installs it)";
        return {};
    }
    return runServingTheClipboard(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          target, QStringLiteral("-o")});
}

// The data types on the clipboard, without the protocol's own targets.
QStringList offeredTypes()
{
    QStringList offered =
        QString::fromLatin1(clipboardContent(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
    offered.removeIf([](const QString& target) {
        return QStringList{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}.contains(target);
    });
    return offered;
}

} // namespace

TEST(ClipboardUnderX11, OtherProgramsReadThePdfThePngAndTheLiveLinkData)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto barcode = CopiedBarcode::makeBarcode();
    KWTBarcodeView view(barcode);
    view.copy();

    EXPECT_EQ(offeredTypes(), (QStringList{"application/pdf", "LinkBackData", "image/png"}));

    // The PNG as a picture program pastes it: 300 dots per inch, read by a scanner.
    const QImage png = QImage::fromData(clipboardContent(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 300, 0.5);
    QImage onWhite(png.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, png);
    const QImage gray = onWhite.convertToFormat(QImage::Format_Grayscale8);
    const TestDecode::Reading pngReading =
        TestDecode::readGrayImage(gray.constBits(), gray.width(), gray.height(), ZXing::BarcodeFormat::EAN13, int(gray.bytesPerLine()));
    ASSERT_TRUE(pngReading.isValid) << pngReading.error;
    EXPECT_EQ(pngReading.text, "5901234123457");

    CopiedBarcode::expectLinkBackDataOf(clipboardContent(QStringLiteral("LinkBackData")), *barcode);

    // The PDF as a reader renders it, read by a scanner.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "poppler-utils is missing";
    QTemporaryDir folder;
    QFile pdf(folder.filePath(QStringLiteral("copied.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(clipboardContent(QStringLiteral("application/pdf")));
    pdf.close();
    runServingTheClipboard(pdftoppm, {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), pdf.fileName(), folder.filePath(QStringLiteral("copied"))});
    const QImage page = QImage(folder.filePath(QStringLiteral("copied.png"))).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    const TestDecode::Reading reading =
        TestDecode::readGrayImage(page.constBits(), page.width(), page.height(), ZXing::BarcodeFormat::EAN13, int(page.bytesPerLine()));
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(reading.text, "5901234123457");
}

// The document's Clipboard command as other programs see it: with a group selected the clipboard
// another program owns stays its own; with one barcode, the PDF of its size and its live-link data.
TEST(ClipboardUnderX11, TheDocumentCommandCopiesOneBarcodeAndLeavesAGroupAlone)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    ASSERT_FALSE(xclip.isEmpty()) << "xclip is missing (scripts/setup installs it)";
    // xclip keeps serving the text in the background until another program takes the clipboard.
    QProcess owner;
    owner.setStandardOutputFile(QProcess::nullDevice());
    owner.setStandardErrorFile(QProcess::nullDevice());
    owner.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    owner.write("owned by another program");
    owner.closeWriteChannel();
    ASSERT_TRUE(owner.waitForFinished(60000));
    // The copy left in the background may not have taken the clipboard yet when the first one ends.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == QStringLiteral("owned by another program"); }));
    ASSERT_EQ(clipboardContent(QStringLiteral("UTF8_STRING")), QByteArray("owned by another program"));

    DocumentModel::registerClass();
    MyDocument document;
    const auto barcode = CopiedBarcode::makeBarcode();
    const auto folder = EntryFixtures::group(QStringLiteral("Group"));
    document.documentModel()->realDataRoot()->addObject(barcode);
    document.documentModel()->realDataRoot()->addObject(folder);
    document.makeWindowControllers();
    document.showWindows();
    const auto copy = [&document] {
        QAction item;
        item.setObjectName(MyDocument::exportToPasteboardAction);
        const bool isEnabled = document.validateMenuItem(&item);
        document.performAction(&item);
        return isEnabled;
    };

    document.selectEntrys({folder});
    EXPECT_FALSE(copy());
    EXPECT_EQ(clipboardContent(QStringLiteral("UTF8_STRING")), QByteArray("owned by another program"));

    document.selectEntrys({barcode});
    EXPECT_TRUE(copy());
    EXPECT_EQ(offeredTypes(), (QStringList{"application/pdf", "LinkBackData", "image/png"}));
    CopiedBarcode::expectLinkBackDataOf(clipboardContent(QStringLiteral("LinkBackData")), *barcode);
    QTemporaryDir scratch;
    QFile pdf(scratch.filePath(QStringLiteral("copied.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(clipboardContent(QStringLiteral("application/pdf")));
    pdf.close();
    const QString info = QString::fromUtf8(runServingTheClipboard(QStringLiteral("pdfinfo"), {pdf.fileName()}));
    const QSizeF size = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))))
        << info.toStdString();
}
