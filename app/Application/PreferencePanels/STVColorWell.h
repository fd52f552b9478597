#pragma once

#include "KeyedArchiver/PlatformColor.h"

#include <QToolButton>

// A colour well: a button that shows its colour and lets the user pick another. It keeps the
// colour with its colour space, so a device-CMYK colour stays one until the user changes it.
class STVColorWell : public QToolButton
{
    Q_OBJECT

public:
    explicit STVColorWell(QWidget* parent = nullptr);

    PlatformColor color() const { return m_color; }
    // Shows the colour; sends no signal.
    void setColor(const PlatformColor& color);

Q_SIGNALS:
    // The user picked a colour.
    void colorChanged();

private:
    void onClicked();
    void updateSwatch();

    PlatformColor m_color;
};
