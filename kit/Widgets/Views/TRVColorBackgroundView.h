#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QWidget>

// A container that fills its bounds with one colour or, blended, with a light ramp of that colour:
// one-point rows from the bottom up, each a little whiter than the one below. It draws in y-up
// coordinates (the paint event flips once) and answers the design tool's questions with constants.
class TRVColorBackgroundView : public QWidget, public KeyedCoding
{
    Q_OBJECT

public:
    // The version this class writes; archives that report 1 or lower predate the blended flag.
    static constexpr qint64 classVersion = 1;

    explicit TRVColorBackgroundView(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVColorBackgroundView"); }
    // The class name whose version archives report, also read as this class.
    static QString versionedClassName() { return QStringLiteral("KWTColorBackgroundView"); }
    QString archiveClassName() const override { return archiveName(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Reads "_blended" only when the reported class version is above 1.
    static KeyedObject initWithCoderReportingClassVersion(KeyedUnarchiver& coder, qint64 version);

    PlatformColor backgroundColor() const { return m_bgColor; }
    void setBackgroundColor(const PlatformColor& color);
    bool blended() const { return m_blended; }
    void setBlended(bool blended);

    static QString inspectorClassName() { return QStringLiteral("KWTColorBackgroundViewInspector"); }
    static constexpr bool ibIsContainer() { return true; }
    static constexpr bool ibSupportsInsideOutSelection() { return true; }
    static constexpr bool ibShouldShowContainerGuides() { return true; }
    static constexpr bool ibDrawFrameWhileResizing() { return true; }
    static constexpr bool canEditSelf() { return true; }
    static constexpr bool editorHandlesCaches() { return true; }
    TRVColorBackgroundView* ibNearestTargetForDrag() { return this; }

    // y-up drawing: the flat colour, or the ramp from 1 % to 60 % towards white.
    void drawRect(QPainter& painter, const QRectF& dirtyRect);
    // One-point rows from the start colour upward, one step short of the end colour at the top; a
    // fraction of a point at the top stays unpainted.
    static void drawRectWithGradientFromTo(QPainter& painter, const QRectF& rect, const QColor& startColor,
                                           const QColor& endColor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlatformColor m_bgColor = PlatformColor::rgb(0.8, 0.8, 0.8, 1.0);
    bool m_blended = false;
};
