#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// The text cell of an outline column: an optional image, an info text, the editable title, right
// and status images, and the row's colour label. An unselected row shows the label as a capsule
// behind the title; a selected one as a dot at its right end, so the selection stays readable.
// The in-place editor covers exactly the title's area.
class TRVLabeledImageTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // What the outline's delegate does before each row is drawn: set the row's image and label.
    using WillDisplayCell = std::function<void(TRVLabeledImageTextCell& cell, const QModelIndex& item)>;

    // A text field cell draws its text inside its bounds by this much on the left and right.
    static constexpr double drawingRectInsetPoints = 2;
    static QRectF drawingRectForBounds(const QRectF& bounds);

    explicit TRVLabeledImageTextCell(QObject* parent = nullptr);

    void setWillDisplayCell(WillDisplayCell willDisplayCell) { m_willDisplayCell = std::move(willDisplayCell); }

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    QString infoText() const { return m_infoText; }
    void setInfoText(const QString& infoText) { m_infoText = infoText; }
    QImage rightImage() const { return m_rightImage; }
    void setRightImage(const QImage& image) { m_rightImage = image; }
    QImage statusImage() const { return m_statusImage; }
    void setStatusImage(const QImage& image) { m_statusImage = image; }
    qint32 colorLabelType() const { return m_colorLabelType; }
    // Labels 1 to 7 have a colour; every other value draws no label.
    void setColorLabelType(qint32 colorLabelType);
    std::optional<QColor> labelColor() const { return m_labelColor; }
    double minImageWidth() const { return m_minImageWidth; }
    void setMinImageWidth(double width) { m_minImageWidth = width; }
    double leftInset() const { return m_leftInset; }
    void setLeftInset(double inset) { m_leftInset = inset; }
    double rightInset() const { return m_rightInset; }
    void setRightInset(double inset) { m_rightInset = inset; }
    bool middleAlignedText() const { return m_middleAlignedText; }
    void setMiddleAlignedText(bool middleAligned) { m_middleAlignedText = middleAligned; }
    // As a text field cell: off by default; when on, the images' and the label's areas are filled
    // with the background colour before they are drawn.
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool drawsBackground) { m_drawsBackground = drawsBackground; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    // The layout pass for a cell rectangle; the option gives the font and the selected state.
    void calcDrawInfo(const QRectF& rect, const QStyleOptionViewItem& option) const;
    double capRadius() const { return m_capRadius; }
    QRectF imageRect() const { return m_imageRect; }
    QRectF infoTextRect() const { return m_infoTextRect; }
    QRectF rightImageRect() const { return m_rightImageRect; }
    QRectF statusImageRect() const { return m_statusImageRect; }
    QRectF textRect() const { return m_textRect; }
    QRectF labelRect() const { return m_labelRect; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws the capsule or dot in the label rectangle; the frame decides its corner radius. With a
    // background, an unselected row's frame is filled first; a selected row's label area only, so that
    // the title and images drawn before the dot stay.
    void drawLabelColorWithFrame(QPainter& painter, const QRectF& frame, bool isHighlighted = false) const;

private:
    WillDisplayCell m_willDisplayCell;
    QImage m_image;
    QString m_infoText;
    QImage m_rightImage;
    QImage m_statusImage;
    qint32 m_colorLabelType = 0;
    std::optional<QColor> m_labelColor;
    double m_minImageWidth = 0;
    double m_leftInset = 0;
    double m_rightInset = 0;
    bool m_middleAlignedText = false;
    bool m_drawsBackground = false;
    QColor m_backgroundColor = Qt::white;

    // Scratch results of the last layout pass.
    mutable double m_capRadius = 0;
    mutable QRectF m_imageRect;
    mutable QRectF m_infoTextRect;
    mutable QRectF m_rightImageRect;
    mutable QRectF m_statusImageRect;
    mutable QRectF m_textRect;
    mutable QRectF m_labelRect;
};
