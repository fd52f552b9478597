// The application as a user sees it on an X server (run under xvfb-run): it starts with an
// untitled document, and a barcode made from the New Barcode menu is on the screen.
#include "AppControllerFixture.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Decode.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Documents/MyDocument.h"
#include "TRVNSScreen_Extension.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace {

using LaunchUnderX11 = AppControllerFixture;

TEST_F(LaunchUnderX11, ShowsAnUntitledDocumentAndABarcodeMadeFromTheNewBarcodeMenu)
{
    launch(WithUntitledDocument);
    ASSERT_EQ(m_controller->documents().size(), 1);
    auto* document = qobject_cast<MyDocument*>(m_controller->documents().first());
    ASSERT_TRUE(document);
    ASSERT_FALSE(document->windows().isEmpty());
    QWidget* window = document->windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Untitled")));
    window->setGeometry(0, 0, 1260, 800);
    m_controller->setCurrentDocument(document);

    // New EAN-13 barcodes get modules three pixels wide on this screen: the preview shows real size,
    // so a point covers the screen's dots per inch / 72 pixels.
    const double pixelsPerPoint = TRVNSScreenExtension::effectiveScreenResolutionScaleFactor(QGuiApplication::primaryScreen()).width();
    DefaultBarcode::setObjectToDefaultsForKeyWithBarcodeClassName(QVariant(float(3.0 / pixelsPerPoint)), DefaultBarcode::barWidthKey,
                                                                  QStringLiteral("EAN13"));

    // Choose EAN-13 in the New Barcode menu.
    QMenu* menu = m_controller->newBarcodeMenuItem()->menu();
    ASSERT_TRUE(menu);
    Q_EMIT menu->aboutToShow();
    QAction* ean13 = menu->actions().first();
    ASSERT_EQ(ean13->data().toString(), QStringLiteral("EAN13"));
    ASSERT_TRUE(ean13->isEnabled());
    ean13->trigger();
    const std::shared_ptr<KWTGenericBarcode> barcode = document->previewBarcode();
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->archiveClassName(), QStringLiteral("EAN13"));

    // The whole screen as the X server shows it, read by a scanner.
    QTest::qWait(300);
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(screen.isNull());
    const TestDecode::Reading reading = TestDecode::readGrayImage(screen.constBits(), screen.width(), screen.height(),
                                                                  ZXing::BarcodeFormat::EAN13, int(screen.bytesPerLine()));
    ASSERT_TRUE(reading.isValid) << reading.error;
    EXPECT_EQ(QString::fromStdString(reading.text).left(barcode->content().size()), barcode->content());
}

} // namespace
