#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

// The label editor's picture of a sheet: the paper centred on light gray with its cell grid and,
// in green, the outline of the margins. It keeps copies of the values it draws; each setter
// redraws. Margins are packed as in STVLabel (left, bottom, right, top).
class LabelPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit LabelPreviewView(QWidget* parent = nullptr);

    void setColumns(quint64 columns);
    void setRows(quint64 rows);
    void setBorderRect(const QRectF& borderRect);
    void setPageFormat(QSizeF pageFormat);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quint64 m_columns = 0;
    quint64 m_rows = 0;
    QRectF m_borderRect;
    QSizeF m_pageFormat;
};
