/*
 * Sizes a widget to the frame of its barcode, paints it through BarcodeRenderer and renders the
 * same drawing to PDF or EPS. Changes of the barcode or the selection mode go through
 * setNeedsUpdate, which takes a new frame in points; the widget size, the size hint and bounds()
 * derive from that frame. Painting and vector export share m_options, but export works on a copy
 * with export mode switched on. The static zoom helpers build and select pop-up items by their
 * percent data and touch no view.
 */
#include "Views/KWTBarcodeView.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "PdfDevice/PdfDevice.h"
#include "Widgets/Views/TRVNSView_Extension.h"

#include <QComboBox>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The frame at the view's scale in whole pixels, at most as large as a widget can be: the frame of
// an absurdly large barcode still gives a defined size.
QSize widgetSizeForFrame(const QRectF& frame, QSizeF scale)
{
    const auto side = [](double pixels) {
        // Rounding up keeps a partly covered last pixel: 160.5 points at scale 1.5 are 240.75
        // pixels and give 241. The cap precedes the conversion, since a double beyond int's range
        // has no defined int value.
        return pixels > 0 ? int(std::min(std::ceil(pixels), double(QWIDGETSIZE_MAX))) : 0;
    };
    return QSize(side(frame.width() * scale.width()), side(frame.height() * scale.height()));
}

// Steps of earlier zoom pop-ups that documents may still hold as their zoom.
constexpr int formerZoomPercentages[] = {75, 300};

} // namespace

QString KWTBarcodeView::zoomItemTitle(int percent)
{
    return stringWithFormat(QStringLiteral("%ld%%"), {percent});
}

KWTBarcodeView::KWTBarcodeView(QWidget* parent)
    : QWidget(parent)
{
    // Key presses, and with them the copy shortcut, arrive only while the view has the focus.
    setFocusPolicy(Qt::StrongFocus);
    m_options.noBarcodeText =
        Bundle::mainBundle().localizedString(QStringLiteral("PleaseSelectABarcode"), QStringLiteral("DocumentStrings"));
    setNeedsUpdate();
}

KWTBarcodeView::KWTBarcodeView(std::shared_ptr<KWTGenericBarcode> barcode, QWidget* parent)
    : KWTBarcodeView(parent)
{
    setBarcode(std::move(barcode));
}

void KWTBarcodeView::setBarcode(std::shared_ptr<KWTGenericBarcode> barcode)
{
    m_barcode = std::move(barcode);
    setNeedsUpdate();
}

void KWTBarcodeView::setMultiplySelection(bool multiplySelection)
{
    if (m_options.multipleSelection == multiplySelection)
        return;
    m_options.multipleSelection = multiplySelection;
    setNeedsUpdate();
}

void KWTBarcodeView::setNeedsUpdate()
{
    // The frame is renewed first because the size, the size hint and the painting read it.
    m_frame = BarcodeRenderer::frameForBarcode(m_barcode.get());
    resize(widgetSizeForFrame(m_frame, TRVNSViewExtension::scale(this)));
    updateGeometry();
    if (QWidget* superview = parentWidget())
        superview->update();
    update();
}

QSize KWTBarcodeView::sizeHint() const
{
    return widgetSizeForFrame(m_frame, TRVNSViewExtension::scale(this));
}

QComboBox* KWTBarcodeView::makeZoomPopupButton()
{
    // The pop-up has no parent, so the caller has to give it one or delete it.
    auto* zoomPopup = new QComboBox;
    for (const int percent : zoomPercentages)
        zoomPopup->addItem(zoomItemTitle(percent), percent);
    zoomPopup->setCurrentIndex(zoomPopup->findData(100));
    return zoomPopup;
}

void KWTBarcodeView::selectZoomItem(QComboBox* zoomPopup, int percent)
{
    int index = zoomPopup->findData(percent);
    if (index < 0 && std::ranges::find(formerZoomPercentages, percent) != std::end(formerZoomPercentages)) {
        // The step goes before the first larger one, so 300 lands between 200 and 400. A later
        // call finds it by its data and adds no second item.
        index = 0;
        while (index < zoomPopup->count() && zoomPopup->itemData(index).toInt() < percent)
            ++index;
        zoomPopup->insertItem(index, zoomItemTitle(percent), percent);
    }
    if (index >= 0)
        zoomPopup->setCurrentIndex(index);
}

void KWTBarcodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A zooming ancestor (the preview's clip view) scales the points of the frame.
    const QSizeF scale = TRVNSViewExtension::scale(this);
    painter.scale(scale.width(), scale.height());
    BarcodeRenderer::draw(painter, m_barcode.get(), m_options);
    if (!m_options.drawForExport && hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
        // The pen is centred on the edge of the bounds, so about half of its 4 points falls
        // outside the widget and is clipped.
        pen.setWidthF(4.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bounds());
    }
}

void KWTBarcodeView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void KWTBarcodeView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

QByteArray KWTBarcodeView::vectorData(const QRectF& rect, bool eps) const
{
    BarcodeRenderer::Options options = m_options;
    options.drawForExport = true;
    const auto draw = [&](QPainter& painter) {
        // Moves the rectangle's top left corner to the page's origin: a rectangle at (10, 20)
        // shifts the drawing by (-10, -20).
        painter.translate(-rect.topLeft());
        BarcodeRenderer::draw(painter, m_barcode.get(), options);
    };
    return PdfDevice::render(rect.size(), eps ? PdfDevice::Format::Eps : PdfDevice::Format::Pdf, draw);
}

QByteArray KWTBarcodeView::dataWithPDFInsideRect(const QRectF& rect) const
{
    return vectorData(rect, false);
}

QByteArray KWTBarcodeView::dataWithEPSInsideRect(const QRectF& rect) const
{
    return vectorData(rect, true);
}
