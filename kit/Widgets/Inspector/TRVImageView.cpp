/*
 * Shows an image scaled to fit with a shadow and a thin frame, or a dashed outline with a text
 * when there is none. A left click opens the shared picture taker on the view's window. Its result
 * comes back through a callback to pictureTakerDidEnd, which stores the picture and notifies the
 * target.
 */
#include "Inspector/TRVImageView.h"

#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVNSBezierPath_Extension.h"
#include "TRVNSObject_Extension.h"

#include "BezierPath/BezierPath.h"
#include "Controls/Cell.h"
#include "Controls/PictureTaker.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr double imageInset = 8;
const QColor lightGray = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);

} // namespace

TRVImageView::TRVImageView(QWidget* parent)
    : QWidget(parent)
{
}

void TRVImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void TRVImageView::setInfoText(const QString& infoText)
{
    m_infoText = infoText;
    update();
}

QString TRVImageView::displayedInfoText() const
{
    // Tests for null, not for empty: an empty text that was set is shown as no text, and a null
    // one falls back to the localized default.
    if (!m_infoText.isNull())
        return m_infoText;
    return TRVNSObjectExtension::bundle().localizedString(QStringLiteral("NoImageAvailable"),
                                                          QStringLiteral("TRVImageView"));
}

QRectF TRVImageView::imageRectForImageSizeInBounds(const QSizeF& imageSize, const QSizeF& boundsSize)
{
    // A width or height of zero would make the divisions below meaningless.
    if (imageSize.isEmpty())
        return {};
    const QRectF fit = QRectF(QPointF(0, 0), boundsSize).adjusted(imageInset, imageInset, -imageInset, -imageInset);
    // The smaller ratio keeps the proportions and fits both sides. A 200 x 100 image in 116 x 116
    // bounds has 100 x 100 to fill, so the scale is 0.5 and the result is 100 x 50 at (8, 33).
    // Small images are enlarged in the same way.
    const double scale = std::min(fit.width() / imageSize.width(), fit.height() / imageSize.height());
    const QSizeF scaled = imageSize * scale;
    return QRectF(QPointF((boundsSize.width() - scaled.width()) / 2, (boundsSize.height() - scaled.height()) / 2),
                  scaled);
}

void TRVImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, Qt::white);
    if (!m_image.isNull()) {
        const QRectF imageRect = imageRectForImageSizeInBounds(m_image.size(), bounds.size());
        // Made at the first painting of an image and reused afterwards.
        if (!m_shadow) {
            Shadow shadow;
            shadow.shadowOffset = QSizeF(0, -4.479167);
            shadow.shadowBlurRadius = 5.520833;
            m_shadow = shadow;
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawWithShadow(painter, *m_shadow, [&](QPainter& content) { content.drawImage(imageRect, m_image); });
        // Stroked after the image so that the line lies on top of its edge.
        BezierPath frame;
        frame.appendBezierPathWithRect(imageRect);
        painter.setPen(lightGray);
        TRVNSBezierPathExtension::strokeAsHelpPath(frame, painter);
        return;
    }
    // The stroke is centred on the path, so at width 5 it reaches 2.5 beyond it; the inset of 5
    // keeps it inside the widget.
    BezierPath outline =
        TRVNSBezierPathExtension::bezierPathWithRoundedRectangleWithRadius(bounds.adjusted(5, 5, -5, -5), 15);
    outline.setLineWidth(5);
    outline.setLineDash({10, 10}, 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(lightGray);
    outline.stroke(painter);

    QFont font = Cell::systemFontForControlSize(Cell::RegularControlSize);
    font.setPixelSize(18);
    const QRectF textBounds = bounds.adjusted(10, 10, -10, -10);
    const QString text = displayedInfoText();
    const QFontMetricsF metrics(font);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    // Measured with the same font, width and flags as the drawing below, so the wrapped lines
    // match. A text 40 high in bounds 100 high starts 30 below their top.
    const double textHeight = metrics.boundingRect(textBounds, flags, text).height();
    const QRectF textRect(textBounds.x(), textBounds.y() + (textBounds.height() - textHeight) / 2, textBounds.width(),
                          textHeight);
    painter.setFont(font);
    painter.setPen(lightGray);
    painter.drawText(textRect, flags, text);
}

void TRVImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWidget* sheetWindow = window();
    TRVSheetPresentation::sharedSheetPresentation().prepareSheetPresentationForWindow(sheetWindow);
    // The callback can run after the view or its window is gone, so both are held by guarded
    // pointers rather than by a captured this.
    const QPointer<TRVImageView> guard(this);
    const QPointer<QWidget> windowGuard(sheetWindow);
    PictureTaker::sharedPictureTaker()->begin(
        sheetWindow, m_image,
        PictureTaker::AllowsVideoCapture | PictureTaker::ShowsEffects | PictureTaker::AllowsEditing,
        [guard, windowGuard](int returnCode, const QImage& outputImage) {
            // Undoes the preparation made before the picture taker began; it depends on the window
            // alone and so happens even when the view no longer exists.
            if (windowGuard)
                TRVSheetPresentation::sharedSheetPresentation().cleanUpSheetPresentationForWindow(windowGuard);
            if (guard)
                guard->pictureTakerDidEnd(returnCode, outputImage);
        });
}

void TRVImageView::pictureTakerDidEnd(int returnCode, const QImage& outputImage)
{
    // Any other code leaves the image as it was and sends no action.
    if (returnCode != 1)
        return;
    // Stored before the action runs, so the target can read the new picture from the view it is
    // passed. Calling setImage directly sends no action.
    setImage(outputImage);
    if (m_target && m_action)
        m_action(m_target, this);
}
