#pragma once

#include "Views/KWTBarcodeView.h"

#include <memory>

class QContextMenuEvent;
class QMenu;

// The canvas of the document window's main preview: a barcode view whose context menu toggles
// the rulers, zooms in ten steps and copies the barcode, aimed at the document that is current.
class STVBarcodeView : public KWTBarcodeView
{
public:
    using KWTBarcodeView::KWTBarcodeView;

    // A new context menu, owned by the caller, when the current document takes the preview's
    // commands; otherwise none.
    std::unique_ptr<QMenu> menuForEvent(const QContextMenuEvent* event);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
