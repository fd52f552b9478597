// A window made of the document window's kit views, to look at them on a real display: an
// outline with colour labels in a pane with a glass bar and grip, a slot scroll view keeping a
// small canvas centred with a zoom pop-up beside its horizontal scroller, and a label picker.
#include "LabelColors/TRVColorLabelWidget.h"
#include "Outline/TRVLabeledImageTextCell.h"
#include "Outline/TRVOutlineView.h"
#include "Preferences/TRVNamedImage.h"
#include "ScrollView/TRVCenteringClipView.h"
#include "ScrollView/TRVScrollView.h"
#include "SplitView/TRVSplitSubview.h"
#include "SplitView/TRVSplitView.h"
#include "SplitView/TRVSplitViewController.h"
#include "SplitView/TRVSplitViewToolbar.h"
#include "SplitView/TRVSplitViewToolbarButton.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The outline's integer colour label is stored under this role by main and read back by the cell
// callback, so both ends must use the same constant. Staying above Qt::UserRole keeps it clear of
// the roles Qt's own views interpret.
constexpr int labelRole = Qt::UserRole + 1;

// A stand-in for the barcode canvas: white with a row of bars.
class Canvas : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Each module is 3 pixels wide: a 2-pixel bar and a 1-pixel gap, with a 10-pixel margin
        // around the row. The test leaves some modules blank so the row looks irregular: module 0
        // gives 0 and is skipped, module 1 gives 7 % 3 = 1 and is drawn, module 5 gives 36 % 3 = 0
        // and is skipped.
        for (int x = 10, module = 0; x < width() - 10; x += 3, ++module) {
            if ((module * 7 + module / 3) % 3 != 0)
                painter.fillRect(QRect(x, 10, 2, height() - 20), Qt::black);
        }
    }
};

TRVSplitViewToolbarButton* imageButton(const QImage& image)
{
    auto* button = new TRVSplitViewToolbarButton;
    button->setImage(image);
    return button;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    // The model and the controller are declared before the split view, so they are destroyed after
    // it and the views never outlive what they point to.
    QStandardItemModel entries;
    const std::pair<const char*, int> rows[] = {{"Shipping labels", 2}, {"EAN 4006381333931", 0}, {"Returns", 5}, {"ISBN", 7}};
    for (const auto& [name, label] : rows) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        item->setData(label, labelRole);
        entries.appendRow(item);
    }
    // This child has no labelRole data; the callback's toInt() on the invalid variant gives 0, the
    // same label as the EAN row.
    entries.item(0)->appendRow(new QStandardItem(QStringLiteral("Parcel 1")));

    TRVSplitViewController controller;
    TRVSplitView splitView;
    splitView.setHandleWidth(1);
    splitView.setDelegate(&controller);
    auto* outlinePane = new TRVSplitSubview;
    auto* outlineLayout = new QVBoxLayout(outlinePane);
    outlineLayout->setContentsMargins(0, 0, 0, 0);
    auto* outline = new TRVOutlineView;
    outlineLayout->addWidget(outline);
    outline->setHeaderHidden(true);
    outline->setModel(&entries);
    auto* cell = new TRVLabeledImageTextCell(outline);
    // One cell is the delegate for the whole outline, so the label is set for each item, 0
    // included; otherwise a row could keep the colour of the one before it.
    cell->setWillDisplayCell([](TRVLabeledImageTextCell& rowCell, const QModelIndex& item) {
        rowCell.setColorLabelType(item.data(labelRole).toInt());
    });
    outline->setItemDelegate(cell);
    // Expanding and selecting act on the model's rows, so both have to follow setModel. Row 2 is
    // "Returns", with label 5.
    outline->expandAll();
    outline->setCurrentIndex(entries.index(2, 0));
    outlinePane->setMinSize(150);
    splitView.addWidget(outlinePane);

    auto* previewPane = new TRVSplitSubview;
    auto* previewLayout = new QVBoxLayout(previewPane);
    auto* scrollView = new TRVScrollView;
    // The stretch of 1 gives spare height to the scroll view, while the picker, added with the
    // default stretch of 0, stays near its preferred height.
    previewLayout->addWidget(scrollView, 1);
    scrollView->setContentView(new TRVCenteringClipView);
    auto* canvas = new Canvas;
    canvas->resize(200, 100);
    scrollView->setDocumentView(canvas);
    auto* zoomPopUp = new QComboBox;
    zoomPopUp->addItems({QStringLiteral("25%"), QStringLiteral("100%"), QStringLiteral("400%")});
    zoomPopUp->setCurrentIndex(1);
    zoomPopUp->resize(90, 15);
    scrollView->addView(zoomPopUp, TRVScrollView::HorizontalRight);
    auto* picker = new TRVColorLabelWidget;
    picker->setColorLabelType(2);
    previewLayout->addWidget(picker);
    splitView.addWidget(previewPane);

    // The width is the two panes plus the handle: 240 + 1 + 460 = 701. Change the three together,
    // or the splitter will redistribute the sizes.
    splitView.resize(701, 500);
    splitView.setSizes({240, 460});
    splitView.setWindowTitle(QStringLiteral("Stavelo document views"));
    splitView.show();

    outlinePane->installToolbar();
    // The bar is fetched after installToolbar() has run, and the buttons are then added from left
    // to right in the code's order: add, remove, gear.
    TRVSplitViewToolbar* bar = outlinePane->toolbar();
    bar->setDrawDraggingButtonOnRight(true);
    bar->setDrawDraggingButton(true);
    bar->addItem(imageButton(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarAddAction.pdf"))));
    auto* removeButton = new TRVSplitViewToolbarButton;
    removeButton->setToolbarButtonImage(2);
    bar->addItem(removeButton);
    bar->addItem(imageButton(TRVNamedImage::imageNamed(QStringLiteral("TRVGlassBarGearImage.pdf"))));
    return application.exec();
}
