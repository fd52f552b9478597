// The clipboard as other programs see it: run under an X server (xvfb-run), read back with xclip.
#include "Views/KWTBarcodeView.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "CopiedBarcode.h"
#include "Decode.h"

#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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

} // namespace

TEST(ClipboardUnderX11, OtherProgramsReadThePdfAndTheLiveLinkData)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto barcode = CopiedBarcode::makeBarcode();
    KWTBarcodeView view(barcode);
    view.copy();

    // The data types, without the protocol's own targets.
    QStringList offered = QString::fromLatin1(clipboardContent(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
    offered.removeIf([](const QString& target) {
        return QStringList{"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS"}.contains(target);
    });
    EXPECT_EQ(offered, (QStringList{"application/pdf", "LinkBackData"}));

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
