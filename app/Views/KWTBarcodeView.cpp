#include "Views/KWTBarcodeView.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "PdfDevice/PdfDevice.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

KWTBarcodeView::KWTBarcodeView(QWidget* parent)
    : QWidget(parent)
{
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
    m_frame = BarcodeRenderer::frameForBarcode(m_barcode.get());
    const QSize size(int(std::ceil(m_frame.width())), int(std::ceil(m_frame.height())));
    resize(size);
    updateGeometry();
    if (QWidget* superview = parentWidget())
        superview->update();
    update();
}

QSize KWTBarcodeView::sizeHint() const
{
    return QSize(int(std::ceil(m_frame.width())), int(std::ceil(m_frame.height())));
}

void KWTBarcodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    BarcodeRenderer::draw(painter, m_barcode.get(), m_options);
    if (!m_options.drawForExport && hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight));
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
