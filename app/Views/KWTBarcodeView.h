#pragma once

#include "Barcodes/Canvas/BarcodeRenderer.h"

#include <QByteArray>
#include <QRectF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class KWTGenericBarcode;
class QComboBox;
class QDrag;
class QMimeData;

// The widget that shows one barcode: the preview of the document window and the off-screen view
// of exports. Its size is always the space the barcode needs (the 160 × 160 pt default without a
// barcode or with a message), so after setBarcode() its bounds are the rectangle to render.
// Drawing is done by BarcodeRenderer; one point is one device-independent pixel here.
class KWTBarcodeView : public QWidget
{
public:
    explicit KWTBarcodeView(QWidget* parent = nullptr);
    explicit KWTBarcodeView(std::shared_ptr<KWTGenericBarcode> barcode, QWidget* parent = nullptr);

    std::shared_ptr<KWTGenericBarcode> barcode() const { return m_barcode; }
    // Keeps the barcode (none: placeholder mode) and re-frames the view.
    void setBarcode(std::shared_ptr<KWTGenericBarcode> barcode);
    // Shows the multiple-selection text as placeholder; re-frames only on a change.
    void setMultiplySelection(bool multiplySelection);
    bool placeHolderIsMultiplySelection() const { return m_options.multipleSelection; }
    void setDrawForExport(bool drawForExport) { m_options.drawForExport = drawForExport; }
    bool drawForExport() const { return m_options.drawForExport; }
    void setDrawEPSBasedExport(bool drawEPSBasedExport) { m_options.drawEPSBasedExport = drawEPSBasedExport; }
    void setNoBarcodeText(const QString& text) { m_options.noBarcodeText = text; }
    QString noBarcodeText() const { return m_options.noBarcodeText; }
    // Re-frames the view after a change of the barcode's geometry or drawing attributes, or of the
    // scale of a zooming ancestor: the widget is the frame's points times that scale.
    void setNeedsUpdate();

    // (0, 0, width, height) of the frame.
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }

    // The bounds drawn as a one-page PDF or an EPS file of the rectangle's size (export mode is
    // used whatever the flags say: no focus ring, no checkerboard).
    QByteArray dataWithPDFInsideRect(const QRectF& rect) const;
    QByteArray dataWithEPSInsideRect(const QRectF& rect) const;

    QSize sizeHint() const override;

    // The zoom steps of the preview's context menu and of the zoom pop-ups, in percent.
    static constexpr std::array<int, 10> zoomPercentages = {25, 50, 100, 125, 150, 175, 200, 400, 800, 1600};
    // A zoom step as the context menu and the zoom pop-ups write it: "175%".
    static QString zoomItemTitle(int percent);
    // A new zoom pop-up for the scroll view around a barcode view, with the zoom steps titled as
    // zoomItemTitle writes them, at 100 %; each item's data is its percent.
    static QComboBox* makeZoomPopupButton();
    // Selects the pop-up's item of a percentage. The pop-up once had steps of 75 and 300 %, which
    // documents keep as their zoom: such a step gets its item back, in order. Any other percentage
    // without an item selects nothing.
    static void selectZoomItem(QComboBox* zoomPopup, int percent);

    // Copying and dragging (KWTBarcodeViewEvents.cpp). Both write the same two types, in this
    // order: the PDF of the view and the live-link property list, whose application data is the
    // keyed archive of the barcode.
    static Qt::DropActions draggingSourceOperationMaskForLocal(bool isLocal);
    // Copies the shown barcode to the clipboard, with its 300-dpi PNG after those two types for
    // the desktop's other programs; without a barcode nothing happens.
    void copy();
    // Writes the view's PDF (drawn in export mode) and the live-link data of the barcode into the
    // pasteboard. Answers false, leaving the pasteboard as it was, when either cannot be made.
    bool copyBarcodeToPasteboard(const std::shared_ptr<KWTGenericBarcode>& barcode, QMimeData& pasteboard);
    // The drag of the shown barcode, its image grabbed at the centre; null without a barcode.
    std::unique_ptr<QDrag> dragOfBarcode();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QByteArray vectorData(const QRectF& rect, bool eps) const;
    QImage dragImage() const;

    std::shared_ptr<KWTGenericBarcode> m_barcode;
    BarcodeRenderer::Options m_options;
    QRectF m_frame = BarcodeRenderer::defaultFrame();
    std::optional<QPoint> m_dragStartPosition;
};
