#include "Application/LabelsPrefTableCellView.h"

#include "Labels/STVLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Paints its icon at the icon's own size, so an icon drawn on demand shows what it stands for now.
class IconView : public QWidget
{
public:
    explicit IconView(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(STVLabel::imageSide, STVLabel::imageSide);
    }

    void setIcon(const QIcon& icon)
    {
        m_icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_icon.paint(&painter, rect());
    }

private:
    QIcon m_icon;
};

} // namespace

LabelsPrefTableCellView::LabelsPrefTableCellView(QWidget* parent)
    : QWidget(parent)
    , m_imageView(new IconView(this))
    , m_textField(new QLabel(this))
    , m_columnsAndRowsTextField(new QLabel(this))
    , m_papersizeTextField(new QLabel(this))
{
    setObjectName(identifier);
    QFont bold = m_textField->font();
    bold.setBold(true);
    m_textField->setFont(bold);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_imageView, 0, 0, 3, 1);
    layout->addWidget(m_textField, 0, 1);
    layout->addWidget(m_columnsAndRowsTextField, 1, 1);
    layout->addWidget(m_papersizeTextField, 2, 1);
    layout->setColumnStretch(1, 1);
    // The texts take the width the row gives them, however long they are.
    for (QLabel* field : {m_textField, m_columnsAndRowsTextField, m_papersizeTextField})
        field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void LabelsPrefTableCellView::elideTextsToFit()
{
    // A view that is never shown gets no resize events: its layout is placed by hand.
    ensurePolished();
    layout()->setGeometry(rect());
    for (QLabel* field : {m_textField, m_columnsAndRowsTextField, m_papersizeTextField})
        field->setText(field->fontMetrics().elidedText(field->text(), Qt::ElideMiddle, field->contentsRect().width()));
}

void LabelsPrefTableCellView::setImage(const QIcon& image)
{
    static_cast<IconView*>(m_imageView)->setIcon(image);
}
