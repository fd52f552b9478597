#pragma once

#include "Views/KWTBarcodeView.h"

#include <array>
#include <memory>

class QContextMenuEvent;
class QMenu;

// The canvas of the document window's main preview: a barcode view whose context menu toggles
// the rulers, zooms in ten steps and copies the barcode, aimed at the document that is current.
class STVBarcodeView : public KWTBarcodeView
{
public:
    using KWTBarcodeView::KWTBarcodeView;

    // The zoom steps of the context menu, in percent.
    static constexpr std::array<int, 10> zoomPercentages = {25, 50, 100, 125, 150, 175, 200, 400, 800, 1600};

    // A new context menu, owned by the caller, when the current document takes the preview's
    // commands; otherwise none.
    std::unique_ptr<QMenu> menuForEvent(const QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
