#pragma once

#include "Bindings/Binding.h"
#include "LabelColors/TRVColorLabelWidgetCell.h"
#include "TRVNSObject_Extension.h"

#include <QWidget>

// The label picker: a control of 128 x 16 points that shows its cell. It takes the bindings
// "value" and "enabled"; a click or drag writes the chosen label through "value" into the bound
// objects, and each step sends the action (actionSent) as well.
class TRVColorLabelWidget : public QWidget, public TRVBindable
{
    Q_OBJECT

public:
    explicit TRVColorLabelWidget(QWidget* parent = nullptr);

    TRVColorLabelWidgetCell& cell() { return m_cell; }
    const TRVColorLabelWidgetCell& cell() const { return m_cell; }

    qint32 colorLabelType() const { return m_cell.intValue(); }
    void setColorLabelType(qint32 value) { m_cell.setColorLabelType(value); }
    QVariant value() const { return m_cell.objectValue(); }
    void setValue(const QVariant& value) { m_cell.setObjectValue(value); }

    // Binds "value" or "enabled" to the key path of the object; other names are not exposed.
    bool bind(const QString& binding, const QVariant& observedObject, const QString& keyPath);
    void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

    QSize sizeHint() const override;

Q_SIGNALS:
    void actionSent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TRVColorLabelWidgetCell m_cell;
    Binding m_bindings;
    QPointF m_lastTrackingPoint;
    bool m_isTracking = false;
};
