#include "Documents/MyDocument.h"

#include "../Documents/EntryFixtures.h"
#include "../Views/CopiedBarcode.h"
#include "Barcodes/Canvas/BarcodeRenderer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace EntryFixtures;

// The Clipboard command of a document window: the previewed barcode, or nothing.
class ClipboardCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DocumentModel::registerClass();
        document.documentModel()->realDataRoot()->addObject(barcode);
        document.documentModel()->realDataRoot()->addObject(folder);
        document.makeWindowControllers();
        document.showWindows();
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    bool copy()
    {
        QAction item;
        item.setObjectName(MyDocument::exportToPasteboardAction);
        const bool isEnabled = document.validateMenuItem(&item);
        document.performAction(&item);
        return isEnabled;
    }

    MyDocument document;
    std::shared_ptr<KWTGenericBarcode> barcode = CopiedBarcode::makeBarcode();
    std::shared_ptr<KWTDataGroupEntry> folder = group(QStringLiteral("Group"));
};

TEST_F(ClipboardCopyTest, CopiesTheSelectedBarcodeAsAPdfOfItsSizeWithItsLiveLinkData)
{
    document.selectEntrys({barcode});
    EXPECT_TRUE(copy());
    const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(pasteboard);
    const QByteArray pdf = pasteboard->data(QStringLiteral("application/pdf"));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("copy.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
    file.close();
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    const QSizeF size = BarcodeRenderer::frameForBarcode(barcode.get()).size();
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+%1 x %2 pts").arg(size.width()).arg(size.height()))))
        << info.toStdString();
    CopiedBarcode::expectLinkBackDataOf(pasteboard->data(QStringLiteral("LinkBackData")), *barcode);
}

// A new barcode's default colours, device CMYK black on device CMYK white, reach the clipboard's
// PDF as DeviceCMYK (the k operator, ISO 32000-1, 8.6.8), without an RGB colour operator.
TEST_F(ClipboardCopyTest, CopiesTheDefaultColoursAsDeviceCmyk)
{
    const std::shared_ptr<KWTGenericBarcode> added = document.addNewBarcode(QStringLiteral("EAN13"));
    ASSERT_TRUE(added);
    added->setContent(QStringLiteral("400638133393"));
    ASSERT_EQ(added->barColor(), QColor::fromCmykF(0, 0, 0, 1));
    document.selectEntrys({added});
    EXPECT_TRUE(copy());
    const QList<QByteArray> pages =
        TestSupport::pdfPageContents(QApplication::clipboard()->mimeData()->data(QStringLiteral("application/pdf")));
    ASSERT_EQ(pages.size(), 1);
    const QString content = QString::fromLatin1(pages.first());
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 1 k\s)"))))
        << pages.first().toStdString();
    EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)0 0 0 0 k\s)"))));
    EXPECT_FALSE(content.contains(QRegularExpression(QStringLiteral(R"((?:^|\s)(?:rg|RG)\s)"))));
}

TEST_F(ClipboardCopyTest, LeavesTheClipboardAloneWithoutOneBarcodeInThePreview)
{
    document.selectEntrys({folder});
    EXPECT_FALSE(copy());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/pdf")));
}
