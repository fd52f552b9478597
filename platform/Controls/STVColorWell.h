#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QToolButton>

class QColorDialog;

// A colour well: a button that shows its colour. A click makes it the active well and brings the
// shared colour panel to front; each colour chosen there goes to the active well, which reports
// it. It keeps the colour with its colour space, so a device-CMYK colour stays one until the user
// changes it; a colour from the panel is calibrated RGB. A well may show no colour (a selection
// that mixes colours).
class STVColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit STVColorWell(QWidget* parent = nullptr);
    ~STVColorWell() override;

    PlatformColor color() const { return m_color; }
    bool hasColor() const { return m_hasColor; }
    // Shows the colour; sends no signal.
    void setColor(const PlatformColor& color);
    void setNoColor();

    // Makes this the well the colour panel acts on, and shows the panel with its colour.
    void activate();
    bool isActive() const;
    void deactivate();

    // The one non-modal colour panel of the application, with alpha; made on first use.
    static QColorDialog* sharedColorPanel();
    // Puts another panel in the shared one's place (a test's own); the wells take its colours from
    // then on. The panel is not owned; null goes back to making the default panel on next use.
    static void setSharedColorPanel(QColorDialog* panel);
    static void orderFrontColorPanel();

Q_SIGNALS:
    // The user picked a colour.
    void colorChanged();

private:
    void takeColorFromPanel(const QColor& color);
    void updateSwatch();

    PlatformColor m_color;
    bool m_hasColor = true;
};
