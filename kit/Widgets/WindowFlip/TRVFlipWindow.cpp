#include "WindowFlip/TRVFlipWindow.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

namespace {

// The shadow of the turning pictures: black at 40 %, blurred by 14 points and dropped 22.5 points.
constexpr double shadowRadius = 14.0;
constexpr double shadowDrop = 22.5;
constexpr double shadowOpacity = 0.4;

// A turn about the vertical axis seen from perspectiveDistance, as a projective 2D transform
// (the form QTransform::rotate(angle, Qt::YAxis) uses, with our own eye distance).
QTransform rotationAboutVerticalAxis(double angle)
{
    return QTransform(std::cos(angle), 0, -std::sin(angle) / TRVFlipWindow::perspectiveDistance, 0, 1, 0, 0, 0, 1);
}

} // namespace

TRVFlipWindow::TRVFlipWindow(const QPixmap& snapshot, const QRect& windowFrame, bool shadowed)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_snapshot(snapshot)
{
    setObjectName(QStringLiteral("TRVFlipWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing is the end of a flip window, as the flip's end closes both.
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(windowFrame.adjusted(-margin, -margin, margin, margin));
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, float(shadowOpacity)));
        shadow->setBlurRadius(shadowRadius);
        shadow->setOffset(0, shadowDrop);
        setGraphicsEffect(shadow);
    }
}

void TRVFlipWindow::setAngle(double angle)
{
    m_angle = angle;
    update();
}

bool TRVFlipWindow::isFacingViewer() const
{
    return std::cos(m_angle) > 0;
}

void TRVFlipWindow::paintEvent(QPaintEvent*)
{
    if (!isFacingViewer())
        return;
    const QSizeF pictureSize = m_snapshot.deviceIndependentSize();
    const QTransform transform = QTransform::fromTranslate(-pictureSize.width() / 2, -pictureSize.height() / 2)
                                 * rotationAboutVerticalAxis(m_angle)
                                 * QTransform::fromTranslate(width() / 2.0, height() / 2.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawPixmap(QPointF(0, 0), m_snapshot);
}
