#pragma once

#include "Drawing/Shadow.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The action a view sends its target, with the view as the sender.
using TRVAction = std::function<void(QObject* target, QWidget* sender)>;

// An image well: shows one image scaled to fit, centred, with a soft shadow and a thin frame on
// white; without one, a dashed rounded outline and a centred text. A click opens the shared picture
// taker as a sheet on the view's window, with the window dimmed behind it; when the user confirms,
// the chosen picture becomes the image and the view sends its action to its target.
class TRVImageView : public QWidget
{
    Q_OBJECT

public:
    explicit TRVImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    // Redraws, also when the same image is set again.
    void setImage(const QImage& image);
    // Drawn in the empty well instead of the localized text; a null string brings that back.
    void setInfoText(const QString& infoText);

    std::optional<Shadow> shadow() const { return m_shadow; }
    void setShadow(const std::optional<Shadow>& shadow) { m_shadow = shadow; }
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    TRVAction action() const { return m_action; }
    void setAction(const TRVAction& action) { m_action = action; }

    // Where an image of the size is drawn in bounds of the size: fitted into the bounds inset by 8,
    // scaled up or down, centred.
    static QRectF imageRectForImageSizeInBounds(const QSizeF& imageSize, const QSizeF& boundsSize);
    // The text the empty well shows.
    QString displayedInfoText() const;

    // The end of the picture taker's sheet: 1 confirms the picture.
    void pictureTakerDidEnd(int returnCode, const QImage& outputImage);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_infoText;
    QImage m_image;
    std::optional<Shadow> m_shadow;
    QPointer<QObject> m_target;
    TRVAction m_action;
};
