/*
 * Sets up a small image-only button cell and switches its border, bezel flag and image by type
 * number. Mouse handling comes from the base class, so a type changes only the look.
 */
#include "Toolbar/TRVContextMenuButtonCell.h"

#include "Preferences/TRVNamedImage.h"

// Starts with the look of type 1, bordered with the add-action image, without going through
// setType().
TRVContextMenuButtonCell::TRVContextMenuButtonCell()
{
    setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVButtonMiniAddAction.png")));
    setTag(0);
    setButtonType(MomentaryChangeButton);
    setTitle(QString());
    setEnabled(true);
    setImagePosition(ImageOnly);
    setBordered(true);
    m_isTransparent = false;
    m_isBezeled = true;
    setBezelStyle(SmallSquareBezelStyle);
    setHighlightsBy(PushInCellMask);
}

void TRVContextMenuButtonCell::setType(qint32 type)
{
    switch (type) {
    case 0:
        setBordered(true);
        m_isTransparent = false;
        m_isBezeled = true;
        setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVButtonMiniAction.png")));
        break;
    case 1:
        setBordered(true);
        setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVButtonMiniAddAction.png")));
        break;
    case 2:
        setBordered(false);
        m_isBezeled = false;
        setImage(TRVNamedImage::imageNamed(QStringLiteral("TRVButtonMiniAddPlusScrollbar.png")));
        break;
    // A null image leaves an image-only cell nothing to draw.
    default: setImage(QImage()); break;
    }
}
