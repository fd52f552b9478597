/*
 * Feeds one shared colour dialog's choices to whichever well was activated last. Two
 * function-local statics hold that state for the whole application: the active well and the panel.
 * A click runs activate(), which records the well, loads its colour into the panel and shows it;
 * from then on each currentColorChanged goes through takeColorFromPanel() to setColor() and
 * colorChanged(). Both statics are guarded pointers, so a deleted well or panel reads as null
 * rather than dangling.
 */
#include "Controls/STVColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>

namespace {

QPointer<STVColorWell>& activeWell()
{
    static QPointer<STVColorWell> well;
    return well;
}

QPointer<QColorDialog>& sharedPanel()
{
    static QPointer<QColorDialog> panel;
    return panel;
}

} // namespace

STVColorWell::STVColorWell(QWidget* parent)
    : QToolButton(parent)
{
    setIconSize(QSize(32, 14));
    connect(this, &QToolButton::clicked, this, &STVColorWell::activate);
    updateSwatch();
}

STVColorWell::~STVColorWell()
{
    deactivate();
}

void STVColorWell::setColor(const PlatformColor& color)
{
    m_color = color;
    m_hasColor = true;
    updateSwatch();
}

void STVColorWell::setNoColor()
{
    m_hasColor = false;
    updateSwatch();
}

QColorDialog* STVColorWell::sharedColorPanel()
{
    if (!sharedPanel()) {
        // The desktop's own dialog would report a colour only when it closes.
        auto* panel = new QColorDialog;
        panel->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
        panel->setAttribute(Qt::WA_QuitOnClose, false);
        setSharedColorPanel(panel);
    }
    return sharedPanel();
}

void STVColorWell::setSharedColorPanel(QColorDialog* panel)
{
    if (sharedPanel() == panel)
        return;
    // Kept across calls so that the previous panel stops feeding the wells once another takes its
    // place. The early return above keeps the same panel from being connected twice.
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    sharedPanel() = panel;
    if (!panel)
        return;
    connection = QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [](const QColor& color) {
        if (STVColorWell* well = activeWell())
            well->takeColorFromPanel(color);
    });
}

void STVColorWell::orderFrontColorPanel()
{
    QColorDialog* panel = sharedColorPanel();
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void STVColorWell::activate()
{
    // Set before the panel is touched, since the panel's connection looks up the active well at
    // the time of each signal.
    activeWell() = this;
    QColorDialog* panel = sharedColorPanel();
    {
        // Showing the well's colour is no choice of the user's.
        const QSignalBlocker blocker(panel);
        panel->setCurrentColor(m_color.color());
    }
    orderFrontColorPanel();
}

bool STVColorWell::isActive() const
{
    return activeWell() == this;
}

void STVColorWell::deactivate()
{
    if (isActive())
        activeWell() = nullptr;
}

void STVColorWell::takeColorFromPanel(const QColor& color)
{
    // An equal colour is dropped so that the stored one keeps its colour space. A well without a
    // colour accepts even an equal one, because m_color still holds the value from before
    // setNoColor().
    if (!color.isValid() || (m_hasColor && color == m_color.color()))
        return;
    setColor(PlatformColor::fromColor(color.toRgb()));
    Q_EMIT colorChanged();
}

void STVColorWell::updateSwatch()
{
    QPixmap swatch(iconSize());
    if (m_hasColor) {
        swatch.fill(m_color.color());
    } else {
        // No colour: an empty swatch with a frame.
        swatch.fill(Qt::transparent);
        QPainter painter(&swatch);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so 32 by 14
        // is drawn as 31 by 13 to keep the right and bottom lines inside the pixmap.
        painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    }
    setIcon(QIcon(swatch));
}
