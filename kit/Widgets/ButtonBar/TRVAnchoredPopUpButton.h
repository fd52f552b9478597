#pragma once

#include "ButtonBar/TRVAnchoredPopUpButtonCell.h"
#include "Controls/PopUpButton.h"
#include "KeyedArchiver/KeyedCoding.h"

// A pop-up or pull-down button of the anchored button bar, marked by the bar like an anchored
// button; it reports a frame 24 points high and comes to the front of its siblings when pressed.
class TRVAnchoredPopUpButton : public PopUpButton, public KeyedCoding
{
    Q_OBJECT

public:
    explicit TRVAnchoredPopUpButton(QWidget* parent = nullptr);

    // The bar recognises its pop-ups by this name.
    static QString archiveName() { return QStringLiteral("TRVAnchoredPopUpButton"); }
    QString archiveClassName() const override { return archiveName(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    std::shared_ptr<TRVAnchoredPopUpButtonCell> anchoredCell() const;
    QRect frame() const;
    bool isAtLeftEdgeOfBar() const { return m_isAtLeftEdgeOfBar; }
    void setAtLeftEdgeOfBar(bool atEdge) { m_isAtLeftEdgeOfBar = atEdge; }
    bool isAtRightEdgeOfBar() const { return m_isAtRightEdgeOfBar; }
    void setAtRightEdgeOfBar(bool atEdge) { m_isAtRightEdgeOfBar = atEdge; }
    // (0, 0) when decoded after a bordered bar was set up, else (1, 1); nothing draws by it.
    QPointF topAndLeftInset() const { return m_topAndLeftInset; }

protected:
    std::shared_ptr<Cell> cellClass() const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_isAtLeftEdgeOfBar = false;
    bool m_isAtRightEdgeOfBar = false;
    QPointF m_topAndLeftInset;
};
