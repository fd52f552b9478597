#pragma once

#include "BezierPath/BezierPath.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QFont>
#include <QWidget>

// A box drawn as a filled rectangle with corners of radius 4 and a border, its title in a tab at
// the top-left corner or in a bar across the whole top; border and tab take the system's selection
// colour while the box is selected. It draws y-up (the paint event flips once).
class TRVRoundedBox : public QWidget
{
    Q_OBJECT

public:
    static constexpr double cornerRadius = 4;

    explicit TRVRoundedBox(QWidget* parent = nullptr);

    // Gives the box its defaults again, whatever was set before (as a box loaded from a file does).
    void awakeFromNib();
    void setDefaults();

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    bool drawsTitle() const { return m_drawsTitle; }
    // 0 or less draws no border.
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    PlatformColor borderColor() const { return m_borderColor; }
    void setBorderColor(const PlatformColor& color);
    PlatformColor titleColor() const { return m_titleColor; }
    void setTitleColor(const PlatformColor& color);
    PlatformColor backgroundColor() const { return m_backgroundColor; }
    // Shows at the next redraw.
    void setBackgroundColor(const PlatformColor& color) { m_backgroundColor = color; }
    bool drawsFullTitleBar() const { return m_drawsFullTitleBar; }
    void setDrawsFullTitleBar(bool drawsFullTitleBar);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Kept; no drawing reads it.
    bool drawsGradientBackground() const { return m_drawsGradientBackground; }
    void setDrawsGradientBackground(bool draws) { m_drawsGradientBackground = draws; }
    // The bounds of the last title path drawn.
    QRectF titlePathRect() const { return m_titlePathRect; }

    // The tab (or, when the frame leaves less than 20 beside the title, the title bar asks for it
    // or no title is drawn, the bar) of the frame rectangle around the title rectangle, y-up.
    BezierPath titlePathWithinRect(const QRectF& frame, double radius, const QRectF& titleRect) const;
    // The rectangle the title is drawn in, y-up.
    QRectF titleRect() const;
    void drawRect(QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawsTitle = true;
    double m_borderWidth = 2.0;
    PlatformColor m_borderColor;
    PlatformColor m_titleColor;
    PlatformColor m_backgroundColor;
    bool m_drawsFullTitleBar = false;
    bool m_selected = false;
    bool m_drawsGradientBackground = false;
    QRectF m_titlePathRect;
    QString m_title;
    QFont m_titleFont;
};
