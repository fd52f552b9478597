#pragma once

#include "BezierPath/BezierPath.h"
#include "KeyedArchiver/KeyedCoding.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QWidget>

#include <optional>

// A plain container that paints its bounds with a colour or a two-colour vertical gradient and
// draws lines along any of its edges. It draws in y-up coordinates (the paint event flips once).
// A decoded box is owned by the shared pointer the archive hands out.
class TRVContainerBox : public QWidget, public KeyedCoding
{
    Q_OBJECT

public:
    explicit TRVContainerBox(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVContainerBox"); }
    QString archiveClassName() const override { return archiveName(); }
    // The colours and the line flags; the line widths are not archived (a decoded box has 0).
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Registers the container box, base view and colour background view for archives.
    static void registerArchiveClasses();
    static QStringList archiveClassNames();

    static BezierPath bezierPathWithLineFromTo(QPointF from, QPointF to);

    // The fill, and the gradient's top colour; none paints nothing.
    std::optional<PlatformColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const std::optional<PlatformColor>& color) { m_backgroundColor = color; }
    std::optional<PlatformColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<PlatformColor>& color) { m_borderColor = color; }
    // The gradient's bottom colour.
    std::optional<PlatformColor> secondBackgroundColor() const { return m_secondBackgroundColor; }
    void setSecondBackgroundColor(const std::optional<PlatformColor>& color) { m_secondBackgroundColor = color; }
    bool hasGradient() const { return m_hasGradient; }
    void setHasGradient(bool hasGradient) { m_hasGradient = hasGradient; }
    bool hasTopLine() const { return m_hasTopLine; }
    void setHasTopLine(bool hasLine) { m_hasTopLine = hasLine; }
    bool hasBottomLine() const { return m_hasBottomLine; }
    void setHasBottomLine(bool hasLine) { m_hasBottomLine = hasLine; }
    bool hasLeftLine() const { return m_hasLeftLine; }
    void setHasLeftLine(bool hasLine) { m_hasLeftLine = hasLine; }
    bool hasRightLine() const { return m_hasRightLine; }
    void setHasRightLine(bool hasLine) { m_hasRightLine = hasLine; }
    // Widths in points; 0 is the thinnest line the device draws.
    double topLineWidth() const { return m_topLineWidth; }
    void setTopLineWidth(double width) { m_topLineWidth = width; }
    double bottomLineWidth() const { return m_bottomLineWidth; }
    void setBottomLineWidth(double width) { m_bottomLineWidth = width; }
    double leftLineWidth() const { return m_leftLineWidth; }
    void setLeftLineWidth(double width) { m_leftLineWidth = width; }
    double rightLineWidth() const { return m_rightLineWidth; }
    void setRightLineWidth(double width) { m_rightLineWidth = width; }

    // The box in y-up coordinates: the fill or gradient (from one point in), then a one-point frame
    // inside the bounds when all four lines are on, else each line of its own width on its edge.
    virtual void drawRect(QPainter& painter, const QRectF& dirtyRect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void decodeBoxWithCoder(KeyedUnarchiver& coder);

private:
    std::optional<PlatformColor> m_backgroundColor;
    std::optional<PlatformColor> m_borderColor;
    std::optional<PlatformColor> m_secondBackgroundColor;
    bool m_hasGradient = false;
    bool m_hasTopLine = true;
    bool m_hasBottomLine = true;
    bool m_hasLeftLine = true;
    bool m_hasRightLine = true;
    double m_topLineWidth = 1.0;
    double m_bottomLineWidth = 1.0;
    double m_leftLineWidth = 1.0;
    double m_rightLineWidth = 1.0;
};
