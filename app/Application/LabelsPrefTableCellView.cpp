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
}

void LabelsPrefTableCellView::setImage(const QIcon& image)
{
    static_cast<IconView*>(m_imageView)->setIcon(image);
}
