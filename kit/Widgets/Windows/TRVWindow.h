#pragma once

#include <QMainWindow>

class QSizeGrip;

// A window whose resize indicator and zoom button can be switched; the preference window switches
// zooming off while it shows all panes.
class TRVWindow : public QMainWindow
{
public:
    explicit TRVWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Both answer what was last set, false until then, whatever the window shows.
    bool canResize() const { return m_pp_canResize; }
    void setCanResize(bool canResize);
    bool canZoom() const { return m_pp_canZoom; }
    void setCanZoom(bool canZoom);

    // The resize indicator in the bottom-right corner.
    QSizeGrip* resizeIndicator() const { return m_resizeIndicator; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeResizeIndicator();

    QSizeGrip* m_resizeIndicator = nullptr;
    bool m_pp_canResize = false;
    bool m_pp_canZoom = false;
};
