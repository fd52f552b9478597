/*
 * Exercises the ways a barcode leaves its view: writing to given mime data, copying to the system
 * clipboard, the Ctrl+C key and a drag. The tests compare the offered formats, their order and
 * their content, using CopiedBarcode for the barcode and the live-link check. Refusals are tested
 * by putting the text "kept" on the clipboard first and finding it unchanged afterwards.
 */
#include "Views/KWTBarcodeView.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "CopiedBarcode.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The order matters, because the tests compare this list with the formats as a whole.
const QStringList bothTypes = {QStringLiteral("application/pdf"), QStringLiteral("LinkBackData")};

} // namespace

TEST(KWTBarcodeViewEvents, CopyWritesThePdfFirstThenTheLiveLinkDataAndLeavesExportMode)
{
    for (const bool wasInExportMode : {false, true}) {
        SCOPED_TRACE(wasInExportMode ? "view in export mode before" : "view on screen");
        const auto barcode = CopiedBarcode::makeBarcode();
        KWTBarcodeView view(barcode);
        // Starts once in each mode, as copying has to end with export mode off even when it was on
        // before.
        view.setDrawForExport(wasInExportMode);
        QMimeData pasteboard;
        // Text already present must be gone after the copy; otherwise the format list would
        // contain an extra entry.
        pasteboard.setText(QStringLiteral("what was there before"));

        ASSERT_TRUE(view.copyBarcodeToPasteboard(barcode, pasteboard));
        EXPECT_FALSE(view.drawForExport());
        EXPECT_EQ(pasteboard.formats(), bothTypes);

        const QByteArray pdf = pasteboard.data(QStringLiteral("application/pdf"));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        // Finds the page size in the raw file. Latin-1 maps each byte to one character, so the
        // binary parts of the PDF cannot upset the conversion.
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]")).match(QString::fromLatin1(pdf));
        ASSERT_TRUE(page.hasMatch());
        EXPECT_NEAR(page.captured(1).toDouble(), view.bounds().width(), 0.01);
        EXPECT_NEAR(page.captured(2).toDouble(), view.bounds().height(), 0.01);
        CopiedBarcode::expectLinkBackDataOf(pasteboard.data(QStringLiteral("LinkBackData")), *barcode);
    }
}

TEST(KWTBarcodeViewEvents, CopyFillsTheClipboardOnlyWhenABarcodeIsShown)
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("kept"));
    KWTBarcodeView empty;
    // A view without a barcode must leave the clipboard alone instead of clearing it.
    empty.copy();
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

    KWTBarcodeView view(CopiedBarcode::makeBarcode());
    view.copy();
    ASSERT_NE(clipboard->mimeData(), nullptr);
    // The clipboard copy adds a PNG after the two types that copyBarcodeToPasteboard writes.
    EXPECT_EQ(clipboard->mimeData()->formats(), bothTypes + QStringList{QStringLiteral("image/png")});
}

TEST(KWTBarcodeViewEvents, DragCarriesTheSameDataWithAHalfTransparentImageHeldAtItsCentre)
{
    KWTBarcodeView empty;
    // With no barcode there is nothing to drag, so the caller gets a null pointer and has to check
    // for it.
    EXPECT_EQ(empty.dragOfBarcode(), nullptr);

    const auto barcode = CopiedBarcode::makeBarcode();
    KWTBarcodeView view(barcode);
    const std::unique_ptr<QDrag> drag = view.dragOfBarcode();
    ASSERT_NE(drag, nullptr);
    ASSERT_NE(drag->mimeData(), nullptr);
    EXPECT_EQ(drag->mimeData()->formats(), bothTypes);
    CopiedBarcode::expectLinkBackDataOf(drag->mimeData()->data(QStringLiteral("LinkBackData")), *barcode);

    const QImage image = drag->pixmap().toImage();
    // The pixmap may hold several pixels per point, so its size is taken independently of the
    // pixel ratio. The tolerance of 1 allows for rounding to whole pixels.
    const QSizeF logical = image.deviceIndependentSize();
    EXPECT_NEAR(logical.width(), view.bounds().width(), 1.0);
    EXPECT_NEAR(logical.height(), view.bounds().height(), 1.0);
    // Half the size is cut to whole points, so a width of 95 would give 47.
    EXPECT_EQ(drag->hotSpot(), QPoint(int(logical.width() / 2), int(logical.height() / 2)));
    // The barcode's white background, drawn at half opacity.
    EXPECT_NEAR(qAlpha(image.pixel(1, 1)), 128, 1);
}

// Beyond 14,400 pt, the largest PDF page, Ctrl+C and a drag do nothing: the clipboard keeps what it
// had. 16.5 million pt is a Code 128 of 3,000,000 digits at the default module width.
TEST(KWTBarcodeViewEvents, CopyAndDragOfABarcodeTooLargeForAPageDoNothing)
{
    // The first width is moderately above the limit, with 19000 / 95 = 200 points per module; the
    // second is more than a thousand times the limit.
    for (const double width : {19000.0, 16.5e6}) {
        SCOPED_TRACE(width);
        const auto barcode = CopiedBarcode::makeBarcode();
        barcode->setBarWidth(width / 95);   // EAN-13: 95 modules
        KWTBarcodeView view(barcode);
        // Confirms that the view really exceeds the page limit; otherwise the refusals below would
        // prove nothing.
        ASSERT_GT(view.bounds().width(), 14400);
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("kept"));
        // Goes through the view's key handling instead of calling copy directly, so the shortcut
        // is covered too.
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
        EXPECT_EQ(view.dragOfBarcode(), nullptr);
    }
}
