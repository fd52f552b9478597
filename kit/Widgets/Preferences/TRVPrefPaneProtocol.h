#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

class QWidget;

// The contract between a preference pane and the preference window. The required members every pane
// answers; the optional hooks the window calls only when respondsTo() says the pane implements them,
// so a pane that leaves a hook out is never sent it.
class TRVPrefPaneProtocol
{
public:
    enum class Hook {
        loadMainView,
        willSelect,
        didSelect,
        willUnselect,
        didUnselect,
        shouldResize,
        minSize,
        maxSize,
        standardSize,
        panelDidBecomeMain,
        categoryDisplayName,
    };

    virtual ~TRVPrefPaneProtocol() = default;

    // The key the window stores the pane under, also its toolbar item's identifier.
    virtual QString identifier() const = 0;
    // The view the window shows for the pane; none when the pane has no view.
    virtual QWidget* mainView() const = 0;
    // Toolbar label, window title while the pane is shown, and icon title.
    virtual QString label() const = 0;
    // Toolbar image and icon picture; a null image when the pane has none.
    virtual QImage icon() const = 0;
    // The group of the pane in the Show-All grid.
    virtual QString category() const = 0;
    // The pane's place among the toolbar items.
    virtual quint64 sortOrder() const = 0;
    virtual void setSortOrder(quint64 sortOrder) = 0;

    // Whether the pane implements an optional hook; none does unless the pane says so.
    virtual bool respondsTo(Hook hook) const { return false; }

    virtual void loadMainView() {}
    virtual void willSelect() {}
    virtual void didSelect() {}
    virtual void willUnselect() {}
    virtual void didUnselect() {}
    virtual bool shouldResize() const { return false; }
    // Sizes of the window's frame, in points.
    virtual QSizeF minSize() const { return {}; }
    virtual QSizeF maxSize() const { return {}; }
    // Size of the content when the window is zoomed, in points.
    virtual QSizeF standardSize() const { return {}; }
    virtual void panelDidBecomeMain() {}
    virtual QString categoryDisplayName() const { return category(); }
};
