#pragma once

#include <QLineEdit>

// A read-only text field for a name: a text wider than the field shows its start and an ellipsis,
// and the field's tool tip then gives the whole text.
class ElidingTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ElidingTextField(QWidget* parent = nullptr);

    // What the field shows of its text.
    QString displayedText() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the text goes: the contents less the margins a line edit keeps around its text.
    QRect textArea() const;
};
