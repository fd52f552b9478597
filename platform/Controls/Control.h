#pragma once

#include <QWidget>

#include <memory>

class Cell;

// A widget that hosts a cell: the cell paints it, hears the pointer enter and leave, and shows the
// press while the pointer stays inside. A click (press and release inside, enabled) sends the action
// once. Subclasses make their cell through cellClass(), asked on first use.
class Control : public QWidget
{
    Q_OBJECT

public:
    explicit Control(QWidget* parent = nullptr);
    ~Control() override;

    std::shared_ptr<Cell> cell() const;
    void setCell(std::shared_ptr<Cell> cell);

    // The cell's flag follows the widget's, and the other way round.
    void setCellEnabled(bool isEnabled);
    // Sends the control's action, as a finished click does; a cell that tracks the mouse itself
    // sends it so.
    void sendAction();

Q_SIGNALS:
    void actionSent();

protected:
    // A new cell of the class this control draws with.
    virtual std::shared_ptr<Cell> cellClass() const = 0;
    // What a click does before the action is sent; false sends nothing.
    virtual bool performClick(QPointF point);
    // The press began: false ignores it (and the release after it).
    virtual bool startTracking(QPointF point);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    mutable std::shared_ptr<Cell> m_cell;
    bool m_isTracking = false;
};
