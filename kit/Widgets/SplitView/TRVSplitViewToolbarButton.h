#pragma once

#include "SplitView/TRVSplitViewToolbarButtonCell.h"

#include <QAbstractButton>
#include <QImage>

// The small square button of a glass bar. It shows one of the built-in template images, chosen
// by number (1 add, 2 remove, 3 quick look, 4 action, 5 share, 6 icon view, 7 list view, 8 locked,
// 9 unlocked, 10 go right, 11 go left, 12 stop, 13 refresh), or an image of its own, and an
// optional title. Owners usually act on pressed(), the mouse-down.
class TRVSplitViewToolbarButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double defaultButtonWidth = 28;
    enum ImagePosition { ImageLeft, ImageRight };

    explicit TRVSplitViewToolbarButton(QWidget* parent = nullptr);

    // 0 left, any other value right.
    int toolbarButtonAlign() const { return m_toolbarButtonAlign; }
    void setToolbarButtonAlign(int align);
    double toolbarButtonWidth() const { return m_toolbarButtonWidth; }
    void setToolbarButtonWidth(double width) { m_toolbarButtonWidth = width; }
    int toolbarButtonImage() const { return m_toolbarButtonImage; }
    // Stores the number; 1 to 13 also set that image, other numbers leave the image alone.
    void setToolbarButtonImage(int number);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position);
    bool imageDimsWhenDisabled() const { return m_imageDimsWhenDisabled; }
    void setImageDimsWhenDisabled(bool dims) { m_imageDimsWhenDisabled = dims; }
    void setTitle(const QString& title);
    // The width of the title in the button's font; 0 without a title.
    double titleWidth() const;

    const TRVSplitViewToolbarButtonCell& cell() const { return m_cell; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TRVSplitViewToolbarButtonCell m_cell;
    int m_toolbarButtonAlign = 0;
    double m_toolbarButtonWidth = defaultButtonWidth;
    int m_toolbarButtonImage = 0;
    QImage m_image;
    ImagePosition m_imagePosition = ImageLeft;
    bool m_imageDimsWhenDisabled = true;
};
