/*
 * Turns a tool button into a colour picker: a click opens the dialog, and an accepted colour is
 * stored, drawn as the icon and then announced.
 */
#include "Application/PreferencePanels/STVColorWell.h"

#include <QColorDialog>
#include <QPixmap>

STVColorWell::STVColorWell(QWidget* parent)
    : QToolButton(parent)
{
    setIconSize(QSize(32, 14));
    connect(this, &QToolButton::clicked, this, &STVColorWell::onClicked);
    updateSwatch();
}

void STVColorWell::setColor(const PlatformColor& color)
{
    m_color = color;
    updateSwatch();
}

void STVColorWell::onClicked()
{
    const QColor picked = QColorDialog::getColor(m_color.color(), this, {}, QColorDialog::ShowAlphaChannel);
    // A cancelled dialog returns an invalid colour; leaving here keeps the old one and sends no
    // signal.
    if (!picked.isValid())
        return;
    // A colour picked from CMYK values stays device CMYK; every other one is RGB.
    setColor(PlatformColor::fromColor(picked));
    Q_EMIT colorChanged();
}

void STVColorWell::updateSwatch()
{
    QPixmap swatch(iconSize());
    swatch.fill(m_color.color());
    setIcon(QIcon(swatch));
}
