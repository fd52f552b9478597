#pragma once

#include "MeasurementFields/FormattedTextField.h"

class KeyedArchiver;
class KeyedUnarchiver;

// A number field that shows a suffix right behind its number: none (0), percent (1), degree (2)
// or the third suffix of the "TRVNumberTextField" string table. Its formatter is a plain number
// formatter whose format the field builds.
class TRVNumberTextField : public FormattedTextField
{
    Q_OBJECT

public:
    // Percent with four fraction digits, showing 0.
    explicit TRVNumberTextField(QWidget* parent = nullptr);

    // Restores the suffix kind and digits ("showType", "numberOfDigitsAfterPoint") and rebuilds
    // the format of whatever formatter the field has.
    void initWithCoder(KeyedUnarchiver& coder);
    void encodeWithCoder(KeyedArchiver& coder) const;

    void setNewFormatString();

    quint32 numberOfDigitsAfterPoint() const { return m_numberOfDigitsAfterPoint; }
    void setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint);
    qint32 showNumberType() const { return m_showType; }
    void setShowNumberType(qint32 showType);
    // The limits of the field's formatter; invalid without a formatter.
    QVariant maximum() const;
    void setMaximum(const QVariant& maximum);
    QVariant minimum() const;
    void setMinimum(const QVariant& minimum);

    // The name of an interface-builder inspector for this control (none ships with the product).
    QString inspectorClassName() const { return QStringLiteral("TRVNumberTextFieldInspector"); }

private:
    qint32 m_showType = 1;
    quint32 m_numberOfDigitsAfterPoint = 4;
};
