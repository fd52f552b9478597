/*
 * Holds the state of one drag and applies it to the enclosing pane. The pane is looked up when
 * tracking begins and forgotten when it ends, so the pointer is used only between those two calls.
 */
#include "Widgets/Controls/TRVSplitSubviewResizeButtonCell.h"

#include "Bundle/Bundle.h"
#include "Controls/SplitPane.h"

#include <QWidget>

namespace {

QImage resizeImage()
{
    static const QImage image(Bundle::mainBundle().pathForResource(
        QStringLiteral("TRVSplitSubviewResizeButtonResizeImage"), QStringLiteral("png")));
    return image;
}

} // namespace

TRVSplitSubviewResizeButtonCell::TRVSplitSubviewResizeButtonCell()
{
    setTag(0);
    setImage(resizeImage());
    setButtonType(MomentaryChangeButton);
    setTitle(QString());
    setEnabled(true);
    setImagePosition(ImageRight);
    setBordered(true);
    setBezelStyle(SmallSquareBezelStyle);
    setHighlightsBy(ContentsCellMask);
}

SplitPane* TRVSplitSubviewResizeButtonCell::enclosingPane(const QWidget* view)
{
    for (QWidget* ancestor = view ? view->parentWidget() : nullptr; ancestor; ancestor = ancestor->parentWidget()) {
        // The class must match exactly, so an ancestor of a derived pane class is passed over.
        if (ancestor->metaObject() == &SplitPane::staticMetaObject)
            return static_cast<SplitPane*>(ancestor);
    }
    return nullptr;
}

void TRVSplitSubviewResizeButtonCell::beginTracking(QWidget* controlView)
{
    m_pane = enclosingPane(controlView);
    m_isTracking = true;
}

bool TRVSplitSubviewResizeButtonCell::continueTracking(double deltaX)
{
    if (!m_isTracking)
        return false;
    if (!m_pane)
        return true;
    float size = float(m_pane->paneSize());
    // From 200, a step of 5 gives 205 for a right-hand grip and 195 otherwise.
    size = float(imagePosition() == ImageRight ? size + deltaX : size - deltaX);
    // Both limits are exclusive, and a step that reaches or passes one is dropped, not clamped.
    // With a minimum of 100, a result of 100 changes nothing, while 98 collapses a pane that
    // allows it.
    if (size > m_pane->minimumPaneSize() && size < m_pane->maximumPaneSize()) {
        m_pane->setPaneSize(size);
    } else if (size < m_pane->minimumPaneSize() && m_pane->canCollapse()) {
        m_pane->collapse();
        // This clears the pane pointer, so it has to follow the collapse.
        endTracking();
        return false;
    }
    return true;
}

void TRVSplitSubviewResizeButtonCell::endTracking()
{
    m_isTracking = false;
    m_pane = nullptr;
}
