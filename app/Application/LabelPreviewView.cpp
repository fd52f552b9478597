/*
 * Draws a scaled sheet of paper from four stored values, all of them in paper units until
 * painting. The setters only store a value and ask for a repaint, so several calls in a row can
 * end in a single paintEvent. That method derives scale, page and content rectangle afresh each
 * time, so nothing has to be updated on a resize.
 */
#include "Application/LabelPreviewView.h"

#include "Labels/STVLabel.h"
#include "TRVNSBezierPath_Extension.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double previewPageShare = 0.9;
// The platform's light and dark gray: two thirds and one third of white.
const QColor previewLightGray = QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3);
const QColor previewDarkGray = QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);

} // namespace

LabelPreviewView::LabelPreviewView(QWidget* parent)
    : QWidget(parent)
{
}

void LabelPreviewView::setColumns(quint64 columns)
{
    m_columns = columns;
    update();
}

void LabelPreviewView::setRows(quint64 rows)
{
    m_rows = rows;
    update();
}

void LabelPreviewView::setBorderRect(const QRectF& borderRect)
{
    m_borderRect = borderRect;
    update();
}

void LabelPreviewView::setPageFormat(QSizeF pageFormat)
{
    m_pageFormat = pageFormat;
    update();
}

void LabelPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), previewLightGray);
    const double paperWidth = m_pageFormat.width();
    const double paperHeight = m_pageFormat.height();
    if (paperWidth == 0 && paperHeight == 0)
        return;
    // The drawing is y-up.
    painter.translate(0, height());
    // Moving first and flipping second maps y to height minus y, so y = 0 is the bottom edge of
    // the widget.
    painter.scale(1, -1);

    const QRectF border = STVLabel::effectiveBorderRect(m_borderRect, m_pageFormat);
    // The tighter direction decides: a 220 x 260 view with 595 x 842 paper gives min(198 / 595,
    // 234 / 842), about 0.278, so the page is about 165 x 234 and starts at (27, 13).
    const double scale = std::min(previewPageShare * width() / paperWidth, previewPageShare * height() / paperHeight);
    const QSizeF pageSize(paperWidth * scale, paperHeight * scale);
    const QRectF page(QPointF((width() - pageSize.width()) / 2, (height() - pageSize.height()) / 2), pageSize);
    const BezierPath pagePath = BezierPath::bezierPathWithRect(page);
    painter.setBrush(Qt::white);
    TRVNSBezierPathExtension::fillAsHelpPath(pagePath, painter);
    painter.setPen(Qt::black);
    TRVNSBezierPathExtension::strokeAsHelpPath(pagePath, painter);

    const QRectF content = STVLabel::contentRect(page, border, scale);
    painter.setPen(previewDarkGray);
    TRVNSBezierPathExtension::strokeAsHelpPath(STVLabel::cellGridPath(content, m_columns, m_rows), painter);
    painter.setPen(Qt::green);
    TRVNSBezierPathExtension::strokeAsHelpPath(BezierPath::bezierPathWithRect(content), painter);
}
