/*
 * Shows twelve sample cards in a cover flow view, with the selected card's name below them and a
 * log of sent actions at the side. The cards publish their title and picture through key-value
 * coding: the view is given the key path of the picture, while the name label and the action look
 * up the title by key. The key strings in the table and at those places must therefore stay the
 * same. The card number decides which form the picture takes, so that images, encoded data, bad
 * data and a missing picture all occur.
 */
#include "CoverFlowPage.h"

#include "CoverFlow/TRVCoverFlowView.h"
#include "Windows/TRVViewController.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// A sample card: a title and its picture, an image or image data.
class Card : public KeyValueCoding
{
public:
    // The class needs a static classKeyValueTable(), which is defined below the unnamed namespace
    // and returns cardTable().
    STV_KEY_VALUE_CODING(Card)
    Card(QString title, QVariant image)
        : m_title(std::move(title))
        , m_image(std::move(image))
    {
    }
    QString title() const { return m_title; }
    QVariant image() const { return m_image; }

private:
    QString m_title;
    // Holds a QImage, a QByteArray or nothing at all; the card passes it on without checking
    // which.
    QVariant m_image;
};

// Built on the first call and shared by all cards from then on. It extends the base class's table
// with two keys that can be read but not set.
const KeyValueTable& cardTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Card>(KeyValueCoding::classKeyValueTable())
                                           .readOnlyKey(QStringLiteral("title"), &Card::title)
                                           .readOnlyKey(QStringLiteral("image"), &Card::image)
                                           .build();
    return table;
}

QImage cardImage(int number, QColor color)
{
    QImage image(280, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 200);
    fill.setColorAt(0, color.lighter(140));
    fill.setColorAt(1, color.darker(160));
    // A new QImage has undefined pixels, so this fill has to cover the whole rectangle before
    // anything else is drawn.
    painter.fillRect(image.rect(), fill);
    painter.setPen(QPen(Qt::white, 6));
    // The pen is 6 wide and centred on the outline, so an inset of 3 puts the frame's outer edge
    // exactly on the image's edge.
    painter.drawRect(image.rect().adjusted(3, 3, -3, -3));
    QFont font = painter.font();
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    // An arrow in the top-left corner shows whether the card is upright.
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(30, 16), QPointF(46, 40), QPointF(14, 40)}));
    return image;
}

QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Names the selected card under the row.
class CardNameController : public TRVViewController
{
protected:
    QWidget* buildView() override
    {
        m_label = new QLabel;
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 13px;"));
        m_label->resize(320, 22);
        return m_label;
    }
    // m_label is null until buildView() has run, so view() is called first to have it built. An
    // invalid object means that no card is selected.
    void representedObjectDidChange() override
    {
        view();
        const QVariant object = representedObject();
        m_label->setText(object.isValid() ? KeyValue::valueForKey(object, QStringLiteral("title")).toString()
                                          : QStringLiteral("No selection"));
    }

private:
    QLabel* m_label = nullptr;
};

} // namespace

const KeyValueTable& Card::classKeyValueTable()
{
    return cardTable();
}

// The returned page has no parent, so the caller has to take ownership.
QWidget* coverFlowPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);

    auto* browser = new TRVCoverFlowView(QRectF(0, 0, 900, 420));
    browser->awakeFromNib();
    browser->setMinimumWidth(900);
    browser->setFixedHeight(420);
    browser->setImageKeyPath(QStringLiteral("image"));
    browser->setShowsScrollbar(true);

    const QColor colors[] = {QColor(200, 60, 50),  QColor(230, 150, 40), QColor(70, 150, 70),
                             QColor(40, 110, 190), QColor(120, 70, 170), QColor(30, 150, 160)};
    QVariantList cards;
    for (int number = 1; number <= 12; ++number) {
        // The remainder runs from 0 to 5 and so stays inside the six colours: card 1 takes index
        // 1, cards 6 and 12 take index 0.
        const QImage image = cardImage(number, colors[number % 6]);
        QVariant picture = image;
        QString title = QStringLiteral("Card %1 (image)").arg(number);
        // Cards 3, 6, 9 and 12 carry PNG bytes. The two special cases below are not multiples of
        // 3, so they replace plain images and leave these four alone.
        if (number % 3 == 0) {
            picture = pngData(image);
            title = QStringLiteral("Card %1 (PNG data)").arg(number);
        }
        if (number == 5) {
            // The same type as the PNG cards, so only an attempt to decode it can tell that it is
            // no picture.
            picture = QByteArray("not an image");
            title = QStringLiteral("Card 5 (undecodable data: placeholder)");
        }
        if (number == 11) {
            picture = QVariant();
            title = QStringLiteral("Card 11 (no image: placeholder)");
        }
        cards.append(kvcVariant(std::make_shared<Card>(title, picture)));
    }
    browser->setContent(cards);

    auto* accessory = new CardNameController;
    accessory->setParent(browser);
    browser->setAccessoryController(accessory);
    // Index 6 of the list is card 7, near the middle, which leaves cards on both sides. The list
    // must be set before this.
    browser->setSelectionIndex(6);

    auto* log = new QPlainTextEdit;
    log->setReadOnly(true);
    log->setMaximumWidth(320);
    log->setPlaceholderText(QStringLiteral("Return or a double click sends the action; arrows, clicks, the wheel and "
                                           "the scroller move the selection (Shift or Caps Lock: slowly)."));
    browser->setTarget(log);
    browser->setAction([](QObject* target, TRVCoverFlowView* sender) {
        // The cast is unchecked and relies on the target being the log set just above; a target of
        // another class needs a change here.
        auto* text = static_cast<QPlainTextEdit*>(target);
        text->appendPlainText(
            QStringLiteral("action: %1")
                .arg(KeyValue::valueForKey(sender->selectedObject(), QStringLiteral("title")).toString()));
    });

    auto* column = new QVBoxLayout;
    column->addWidget(browser);
    // The browser's height is fixed at 420, so the stretch takes the rest and keeps it at the top.
    // The column's own stretch of 1 gives it the spare width, while the log stays within 320.
    column->addStretch(1);
    layout->addLayout(column, 1);
    layout->addWidget(log);
    return page;
}
