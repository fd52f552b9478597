#pragma once

#include "Controls/Cell.h"

#include <QImage>

// A button's cell: its type, bezel, the masks saying how it shows highlighting and state, its
// images and alternate title. Without a theme it draws as the desktop's push button, check box or
// radio button through QStyle, bezel and interior as separate steps.
class ButtonCell : public Cell
{
public:
    enum ButtonType { MomentaryLightButton = 0, PushOnPushOffButton = 1, ToggleButton = 2, SwitchButton = 3,
                      RadioButton = 4, MomentaryChangeButton = 5, OnOffButton = 6, MomentaryPushInButton = 7 };
    enum BezelStyle { RoundedBezelStyle = 1, RegularSquareBezelStyle = 2, ThickSquareBezelStyle = 3,
                      ThickerSquareBezelStyle = 4, DisclosureBezelStyle = 5, ShadowlessSquareBezelStyle = 6,
                      CircularBezelStyle = 7, TexturedSquareBezelStyle = 8, HelpButtonBezelStyle = 9,
                      SmallSquareBezelStyle = 10, TexturedRoundedBezelStyle = 11, RoundRectBezelStyle = 12,
                      RecessedBezelStyle = 13, RoundedDisclosureBezelStyle = 14 };
    // Bits of highlightsBy and showsStateBy.
    enum CellMask { NoCellMask = 0, ContentsCellMask = 1, PushInCellMask = 2, ChangeGrayCellMask = 4,
                    ChangeBackgroundCellMask = 8 };
    enum CellImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4,
                             ImageAbove = 5, ImageOverlaps = 6 };

    static constexpr double imageTitleSpacing = 4;

    // A bordered momentary push-in button with a rounded bezel.
    ButtonCell();

    static QString archiveName() { return QStringLiteral("NSButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<ButtonCell>(*this); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // Sets the masks (and for switches and radios the image position and border) of the type.
    virtual void setButtonType(ButtonType type);
    ButtonType buttonType() const { return m_buttonType; }
    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style) { m_bezelStyle = style; }
    int highlightsBy() const { return m_highlightsBy; }
    void setHighlightsBy(int mask) { m_highlightsBy = mask; }
    int showsStateBy() const { return m_showsStateBy; }
    void setShowsStateBy(int mask) { m_showsStateBy = mask; }
    CellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(CellImagePosition position) { m_imagePosition = position; }
    bool imageDimsWhenDisabled() const { return m_imageDimsWhenDisabled; }
    void setImageDimsWhenDisabled(bool dims) { m_imageDimsWhenDisabled = dims; }

    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString& title) { m_alternateTitle = title; }

    // Whether a click moves the state on (the type shows state), and whether the alternate title and
    // image show now (shown as contents while on or highlighted by contents).
    bool changesStateOnClick() const;
    bool showsAlternateContents() const;
    QString displayedTitle() const;
    QImage displayedImage() const;

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    virtual void drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    // Returns the rectangle the title took.
    virtual QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const;
    virtual void drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const;

    QRectF drawingRectForBounds(const QRectF& bounds) const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    QRectF imageRectForBounds(const QRectF& bounds) const override;
    // A bordered push button writes its title on its own bezel.
    BackgroundStyle interiorBackgroundStyle() const override;

protected:
    bool isCheckBoxOrRadio() const { return m_buttonType == SwitchButton || m_buttonType == RadioButton; }
    void decodeButtonState(KeyedUnarchiver& coder);

private:
    ButtonType m_buttonType = MomentaryPushInButton;
    BezelStyle m_bezelStyle = RoundedBezelStyle;
    int m_highlightsBy = PushInCellMask | ChangeGrayCellMask;
    int m_showsStateBy = NoCellMask;
    CellImagePosition m_imagePosition = NoImage;
    bool m_imageDimsWhenDisabled = true;
    QImage m_image;
    QImage m_alternateImage;
    QString m_alternateTitle;
};
