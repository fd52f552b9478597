/*
 * Redraws the picture it is given into a fixed transparent square, passes a click on to a callback
 * while its target lives, and orders icons by title. Both constructors end in setImage(), so
 * image() gives a square even when no picture was supplied.
 */
#include "Preferences/TRVPrefPaneIcon.h"

#include <QPainter>

namespace {

// Pictures are drawn at twice their size in points so they stay sharp on high-density screens.
constexpr qreal pictureScale = 2;

// QString::compare() may return numbers other than -1, 0 and 1, so only the sign counts: -7
// becomes OrderedAscending.
TRVPrefPaneIcon::ComparisonResult ordering(int comparison)
{
    if (comparison < 0)
        return TRVPrefPaneIcon::OrderedAscending;
    return comparison > 0 ? TRVPrefPaneIcon::OrderedDescending : TRVPrefPaneIcon::OrderedSame;
}

} // namespace

TRVPrefPaneIcon::TRVPrefPaneIcon()
    : TRVPrefPaneIcon(QString(), QImage(), QString())
{
}

TRVPrefPaneIcon::TRVPrefPaneIcon(const QString& identifier, const QImage& image, const QString& title)
    : m_itemIdentifier(identifier)
    , m_title(title)
{
    setImage(image);
}

void TRVPrefPaneIcon::setImage(const QImage& image)
{
    const int pixels = int(pictureSizePoints * pictureScale);
    QImage picture(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Must precede painting: at ratio 2 the 64 × 64 pixels span the 32 × 32 points in which
    // drawImage() is given its rectangle.
    picture.setDevicePixelRatio(pictureScale);
    if (!image.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, pictureSizePoints, pictureSizePoints), image, QRectF(image.rect()));
    }
    m_image = picture;
}

bool TRVPrefPaneIcon::sendAction() const
{
    // m_target becomes null by itself when the target is destroyed, so the callback does not run
    // after that.
    if (!m_target || !m_selector)
        return false;
    m_selector(*this);
    return true;
}

TRVPrefPaneIcon::ComparisonResult TRVPrefPaneIcon::compare(const TRVPrefPaneIcon& other) const
{
    return ordering(m_title.compare(other.m_title, Qt::CaseSensitive));
}

TRVPrefPaneIcon::ComparisonResult TRVPrefPaneIcon::caseInsensitiveCompare(const TRVPrefPaneIcon& other) const
{
    return ordering(m_title.compare(other.m_title, Qt::CaseInsensitive));
}
