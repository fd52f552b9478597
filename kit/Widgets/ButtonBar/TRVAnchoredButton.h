#pragma once

#include "Controls/Button.h"
#include "KeyedArchiver/KeyedCoding.h"

// A square push button of the anchored button bar. The bar marks it when it touches the bar's left
// or right end; its cell reads the marks. It reports a frame 24 points high whatever its stored
// geometry, and comes to the front of its siblings when pressed.
class TRVAnchoredButton : public Button, public KeyedCoding
{
    Q_OBJECT

public:
    explicit TRVAnchoredButton(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVAnchoredButton"); }
    QString archiveClassName() const override { return archiveName(); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The geometry with the bar's button height.
    QRect frame() const;
    bool isAtLeftEdgeOfBar() const { return m_isAtLeftEdgeOfBar; }
    void setAtLeftEdgeOfBar(bool atEdge) { m_isAtLeftEdgeOfBar = atEdge; }
    bool isAtRightEdgeOfBar() const { return m_isAtRightEdgeOfBar; }
    void setAtRightEdgeOfBar(bool atEdge) { m_isAtRightEdgeOfBar = atEdge; }
    // (0, 0) when decoded after a bordered bar was set up, else (1, 1); nothing draws by it.
    QPointF topAndLeftInset() const { return m_topAndLeftInset; }

    // The archive of a button of the bar: the view's frame and the cell; decoding answers the
    // inset the bar's kind gives.
    static void encodeBarControlWithCoder(const Control& control, KeyedArchiver& coder);
    static QPointF decodeBarControlWithCoder(Control& control, KeyedUnarchiver& coder);

protected:
    std::shared_ptr<Cell> cellClass() const override;
    void mousePressEvent(QMouseEvent* event) override;
    // Reads the frame, the cell and the inset of a decoded button.
    void decodeButtonWithCoder(KeyedUnarchiver& coder);

private:
    bool m_isAtLeftEdgeOfBar = false;
    bool m_isAtRightEdgeOfBar = false;
    QPointF m_topAndLeftInset;
};
