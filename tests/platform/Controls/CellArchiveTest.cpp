/*
 * Checks that cells keep their settings through a keyed archive and through copy(). The helpers
 * build configured cells, send them through the archiver and unarchiver, and turn a cell into
 * bytes so that two cells can be compared by their archives. The same comparison serves for
 * archives with missing keys, where the decoded cell has to match a newly made one. The archive
 * classes have to be registered before anything is decoded, so the decoding tests begin with that
 * call.
 */
#include "Controls/ButtonCell.h"
#include "Controls/ImageCell.h"
#include "Controls/PopUpButtonCell.h"
#include "Controls/SegmentedCell.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// An archived cell of the class with none of its keys.
class BareCell : public KeyedCoding
{
public:
    explicit BareCell(QString className) : m_className(std::move(className)) {}
    // The archive carries this name, so decoding builds the real cell class of that name and not a
    // BareCell.
    QString archiveClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver&) const override {}

private:
    QString m_className;
};

// The picture is the same on each call, so results can be compared with a new one. The partly
// transparent fill and the one odd pixel in the lower row make lost alpha or an upside-down image
// show.
QImage smallImage()
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 200));
    image.setPixel(1, 1, qRgba(255, 0, 0, 255));
    return image;
}

// Takes any KeyedCoding, so that a BareCell can go in and a real cell come out. A failure is
// recorded here with its error text but does not stop the test; the result may then be null, and
// callers assert on it before use.
std::shared_ptr<Cell> roundTrip(const std::shared_ptr<KeyedCoding>& cell)
{
    QString error;
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(cell, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    auto copy = KeyedUnarchiver::unarchivedObjectOfClass<Cell>(bytes, Cell::archiveClassNames(), &error);
    EXPECT_TRUE(copy) << error.toStdString();
    return copy;
}

// Gives the bytes that stand for a cell in comparisons. A null cell gives an empty array.
QByteArray archived(const std::shared_ptr<Cell>& cell)
{
    return cell ? KeyedArchiver::archivedDataWithRootObject(cell) : QByteArray();
}

// Makes new cells on each call, so a test can change one and compare it with another from a second
// call. The order is button, pop-up, segmented, image, and the tests below rely on indexes 0 and
// 1.
std::vector<std::shared_ptr<Cell>> configuredCells()
{
    auto button = std::make_shared<ButtonCell>();
    button->setButtonType(ButtonCell::ToggleButton);
    button->setBezelStyle(ButtonCell::TexturedRoundedBezelStyle);
    button->setAttributedTitle(AttributedString(QStringLiteral("Bold"), {{NSForegroundColorAttributeName, QColor(Qt::red)}}));
    button->setAlternateTitle(QStringLiteral("Alternate"));
    button->setImage(smallImage());
    button->setImagePosition(ButtonCell::ImageAbove);
    button->setState(Cell::OnState);
    button->setTag(7);
    button->setRepresentedObject(QStringLiteral("object"));
    button->setControlSize(Cell::SmallControlSize);
    button->setEnabled(false);

    auto popUp = std::make_shared<PopUpButtonCell>();
    popUp->addItemWithTitle(QStringLiteral("One"), 1);
    popUp->addItem({QStringLiteral("Two"), smallImage(), QStringLiteral("two"), 2, false, false});
    popUp->selectItemAtIndex(1);
    popUp->setPreferredEdge(PopUpButtonCell::MinXEdge);

    auto segmented = std::make_shared<SegmentedCell>();
    segmented->setTrackingMode(SegmentedCell::SegmentSwitchTrackingSelectAny);
    segmented->setSegmentCount(2);
    segmented->segment(0) = {QStringLiteral("Left"), smallImage(), 30, 4, QStringLiteral("tip"), true, false};
    segmented->setSelectedForSegment(true, 1);

    auto image = std::make_shared<ImageCell>();
    image->setImage(smallImage());
    image->setImageAlignment(ImageCell::ImageAlignBottomRight);
    image->setImageScaling(ImageCell::ImageScaleNone);
    image->setImageFrameStyle(ImageCell::ImageFrameGroove);
    return {button, popUp, segmented, image};
}

} // namespace

TEST(CellArchive, EachCellTypeSurvivesARoundTrip)
{
    // Repeated in each test that decodes, so that the tests can run alone or in another order.
    Cell::registerArchiveClasses();
    for (const std::shared_ptr<Cell>& cell : configuredCells()) {
        SCOPED_TRACE(cell->archiveClassName().toStdString());
        const std::shared_ptr<Cell> copy = roundTrip(cell);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->archiveClassName(), cell->archiveClassName());
        // Equal bytes show that decoding kept what was encoded. A value that is never encoded
        // would be absent from both sides and go unnoticed, which is why some getters are compared
        // directly below.
        EXPECT_EQ(archived(copy), archived(cell));
    }
    const auto button = std::dynamic_pointer_cast<ButtonCell>(roundTrip(configuredCells()[0]));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->attributedTitle(), configuredCells()[0]->attributedTitle());
    EXPECT_EQ(button->image(), smallImage());
    EXPECT_EQ(button->representedObject(), QVariant(QStringLiteral("object")));
    const auto popUp = std::dynamic_pointer_cast<PopUpButtonCell>(roundTrip(configuredCells()[1]));
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->itemArray(), std::dynamic_pointer_cast<PopUpButtonCell>(configuredCells()[1])->itemArray());
}

TEST(CellArchive, MissingKeysReadTheirDefaults)
{
    Cell::registerArchiveClasses();
    const std::vector<std::shared_ptr<Cell>> defaults = {std::make_shared<ButtonCell>(), std::make_shared<PopUpButtonCell>(),
                                                         std::make_shared<SegmentedCell>(), std::make_shared<ImageCell>()};
    for (const std::shared_ptr<Cell>& cell : defaults) {
        SCOPED_TRACE(cell->archiveClassName().toStdString());
        // The archive holds the class name and none of the cell's values, so what the decoded cell
        // contains comes from the defaults used while reading. They have to agree with those of
        // the constructor.
        const std::shared_ptr<Cell> decoded = roundTrip(std::make_shared<BareCell>(cell->archiveClassName()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(archived(decoded), archived(cell));
    }
}

TEST(CellArchive, CopiesShareNoState)
{
    const auto original = std::dynamic_pointer_cast<PopUpButtonCell>(configuredCells()[1]);
    const auto copy = std::dynamic_pointer_cast<PopUpButtonCell>(original->copy());
    ASSERT_TRUE(copy);
    // Clearing the items and changing the title would reach the original if the two shared their
    // item list or other data.
    copy->removeAllItems();
    copy->setTitle(QStringLiteral("changed"));
    EXPECT_EQ(original->numberOfItems(), 2);
    // The original is compared with a newly built cell, as it has to look as if the copy had never
    // been changed.
    EXPECT_EQ(archived(original), archived(configuredCells()[1]));
}
