#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;
class STVLabel;

// A row of the label-sheet list: the thumbnail, the name, the cell counts and the paper name.
class LabelsPrefTableCellView : public QWidget
{
    Q_OBJECT

public:
    static inline const QString identifier = QStringLiteral("LabelsPrefTableCellView");

    explicit LabelsPrefTableCellView(QWidget* parent = nullptr);

    QWidget* imageView() const { return m_imageView; }
    QLabel* textField() const { return m_textField; }
    QLabel* columnsAndRowsTextField() const { return m_columnsAndRowsTextField; }
    QLabel* papersizeTextField() const { return m_papersizeTextField; }

    // The icon the image view paints, drawn anew whenever the row is painted.
    void setImage(const QIcon& image);
    // Shortens each text in the middle to the width its field has now, so that a long name
    // never widens the row; the texts set afterwards are shown whole again.
    void elideTextsToFit();

private:
    QWidget* m_imageView = nullptr;
    QLabel* m_textField = nullptr;
    QLabel* m_columnsAndRowsTextField = nullptr;
    QLabel* m_papersizeTextField = nullptr;
};
