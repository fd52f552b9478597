/*
 * Drives the accessory's pop-up and check boxes as a user would and follows the effect into the
 * print view, the panel's preview and its Print button. The sheets come from a store shared by the
 * whole process, which the fixture empties and restores. A test adds its sheets first and then
 * calls updateForPrintOperationWithPrintView(), which fills the pop-up and ties the controller to
 * a view. Item 0 prints without a sheet and the sheets start at item 2, so choose(2) picks the
 * first one added. With a panel open, the tests process pending events before they look at the
 * preview or the button.
 */
#include "Printing/PrintDocumentViewController.h"

#include "Barcodes/DocumentStrings.h"
#include "Labels/STVLabelManager.h"
#include "PrintFixtures.h"
#include "Printing/PrintPanel.h"
#include "Printing/STVBarcodePrintView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace PrintFixtures;

namespace {

// The accessory over the shared store's sheets, emptied for a test and put back after it.
class PrintAccessoryTest : public ::testing::Test
{
protected:
    // Takes the stored sheets out and leaves the store empty in one step. This works on the store
    // itself because labels() gives a reference, which TearDown() assigns through as well.
    void SetUp() override { m_saved = std::exchange(STVLabelManager::sharedLabelManager().labels(), {}); }
    void TearDown() override { STVLabelManager::sharedLabelManager().labels() = m_saved; }

    // Makes a view of barcodes framed 40 × 20 points with no sheet, so the default three barcodes
    // take three pages.
    static std::shared_ptr<STVBarcodePrintView> printView(qsizetype barcodes = 3)
    {
        auto view = std::make_shared<STVBarcodePrintView>(QRectF(0, 0, 10, 10));
        QList<std::shared_ptr<KWTGenericBarcode>> list;
        for (qsizetype index = 0; index < barcodes; ++index)
            list.append(barcodeOfSize(40, 20));
        view->setBarcodes(list);
        view->setLabel(nullptr);
        view->updateView();
        return view;
    }
    // To be called before the controller is updated for a view, as the pop-up is filled then.
    void addSheets(const QList<std::shared_ptr<STVLabel>>& sheets)
    {
        STVLabelManager::sharedLabelManager().addLabels(sheets);
    }
    // What choosing an item of the pop-up does.
    void choose(int index)
    {
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so it is emitted by hand afterwards.
        QComboBox* popup = controller.printLabelPopupButton();
        popup->setCurrentIndex(index);
        Q_EMIT popup->activated(index);
    }
    QComboBox* popup() { return controller.printLabelPopupButton(); }
    QCheckBox* perSheet() { return controller.printOneBarcodePerSheetCheckbox(); }
    QCheckBox* fit() { return controller.adjustSizeToFitCheckbox(); }

    // Constructed with the fixture, before SetUp() empties the store, so a test has to update it
    // before relying on the pop-up.
    PrintDocumentViewController controller;

private:
    QList<std::shared_ptr<STVLabel>> m_saved;
};

} // namespace

TEST_F(PrintAccessoryTest, WithoutSheetsOnlyOnePerPageIsOffered)
{
    controller.updateForPrintOperationWithPrintView(printView());
    // The single item is a notice that there are no sheets, so the pop-up is disabled along with
    // both boxes.
    ASSERT_EQ(popup()->count(), 1);
    EXPECT_EQ(popup()->itemText(0), documentString("NoLabelsAvailable"));
    EXPECT_FALSE(popup()->isEnabled());
    EXPECT_FALSE(perSheet()->isEnabled());
    EXPECT_FALSE(fit()->isEnabled());
}

TEST_F(PrintAccessoryTest, ChoosingASheetEnablesTheBoxesAndNoLabelsPrintsWithoutOneWhateverTheyShow)
{
    const auto a4Sheet = sheet(3, 8, a4, {}, "A4 labels");
    addSheets({sheet(2, 2, a4, {}, "Small"), a4Sheet});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    // Two sheets make four items: item 0 for no sheet, item 1 ahead of the sheets, then "Small" at
    // 2 and "A4 labels" at 3.
    ASSERT_EQ(popup()->count(), 4);
    EXPECT_EQ(popup()->itemText(0), documentString("NoLabels"));
    EXPECT_EQ(popup()->itemText(3), QStringLiteral("A4 labels"));
    EXPECT_TRUE(popup()->isEnabled());
    EXPECT_FALSE(perSheet()->isEnabled());

    choose(3);
    EXPECT_EQ(view->label(), a4Sheet);
    EXPECT_TRUE(perSheet()->isEnabled());
    EXPECT_TRUE(fit()->isEnabled());
    // Three barcodes fit the 24 cells of one page; with one barcode per sheet they need three
    // pages.
    EXPECT_EQ(view->pages(), 1u);
    perSheet()->click();
    EXPECT_TRUE(view->oneBorcodePerSheet());
    EXPECT_EQ(view->pages(), 3u);

    choose(0);
    EXPECT_EQ(view->label(), nullptr);
    EXPECT_FALSE(perSheet()->isEnabled());
    EXPECT_FALSE(fit()->isEnabled());
    // The box is disabled but keeps its tick, while the view goes back to pages of the barcode's
    // own 40 × 20 points.
    EXPECT_TRUE(perSheet()->isChecked());
    EXPECT_FALSE(view->isLabelLayout());
    EXPECT_EQ(view->sizePerSheet(), QSizeF(40, 20));
}

TEST_F(PrintAccessoryTest, ANewPrintStartsWithoutASheetWhileTheBoxesKeepTheirState)
{
    addSheets({sheet(2, 2)});
    controller.updateForPrintOperationWithPrintView(printView());
    choose(2);
    perSheet()->click();
    fit()->click();

    // A second view on the same controller: the ticks remain in the boxes, but the new view must
    // start with both options off.
    const auto next = printView();
    controller.updateForPrintOperationWithPrintView(next);
    EXPECT_EQ(popup()->currentIndex(), 0);
    EXPECT_TRUE(perSheet()->isChecked());
    EXPECT_TRUE(fit()->isChecked());
    EXPECT_FALSE(perSheet()->isEnabled());
    EXPECT_EQ(next->label(), nullptr);
    EXPECT_FALSE(next->oneBorcodePerSheet());
    EXPECT_FALSE(next->shouldAdjustSizeToFit());
    // The kept states apply with the next change.
    choose(2);
    EXPECT_TRUE(next->oneBorcodePerSheet());
    EXPECT_TRUE(next->shouldAdjustSizeToFit());
}

TEST_F(PrintAccessoryTest, ThePreviewFollowsTheSheetAndOneBarcodePerSheet)
{
    addSheets({sheet(2, 2)});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    PrintPanel panel(view, &controller, std::make_shared<QPrinter>());
    panel.show();
    // No sheet is chosen yet, so each of the three barcodes has its own preview page.
    EXPECT_EQ(panel.previewWidget()->pageCount(), 3);
    EXPECT_EQ(controller.view()->window(), &panel);

    choose(2);
    // The preview catches up through the event queue, so pending events are processed before its
    // pages are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.previewWidget()->pageCount(), 1);
    perSheet()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.previewWidget()->pageCount(), 3);
    perSheet()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.previewWidget()->pageCount(), 1);
}

TEST_F(PrintAccessoryTest, ASheetWithoutCellsLeavesNothingToPrint)
{
    // Zero columns leave no cells, whatever the number of rows.
    addSheets({sheet(0, 8)});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    PrintPanel panel(view, &controller, std::make_shared<QPrinter>());
    EXPECT_TRUE(panel.printButton()->isEnabled());
    choose(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->pages(), 0u);
    EXPECT_EQ(panel.previewWidget()->pageCount(), 1);   // a blank sheet
    // The button must follow the view's 0 pages, since the preview still counts one.
    EXPECT_FALSE(panel.printButton()->isEnabled());
    choose(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.printButton()->isEnabled());
}

// A sheet nothing can be printed on is refused with its reason under the pop-up, and Print stays
// off; a good sheet takes the reason away again.
TEST_F(PrintAccessoryTest, ASheetNothingCanBePrintedOnSaysWhyAndLeavesNothingToPrint)
{
    // Paper sizes in points, far too large and far too small, followed by a usable A4 sheet; they
    // become items 2, 3 and 4.
    addSheets({sheet(2, 2, QSizeF(20000, 30000), {}, "Huge"), sheet(2, 2, QSizeF(1e-30, 1e-30), {}, "Tiny"),
               sheet(3, 8, a4, {}, "Good")});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    PrintPanel panel(view, &controller, std::make_shared<QPrinter>());
    panel.show();
    // isHidden() reads the field's own state. The isVisible() checks in the loop also need the
    // panel to be on screen, hence show() above.
    EXPECT_TRUE(controller.unusableSheetReasonField()->isHidden());
    const struct {
        int item;
        const char* reason;   // the key of the reason shown; none for a good sheet
    } choices[] = {{2, "LabelSheetPaperTooLarge"}, {3, "LabelSheetPaperTooSmall"}, {4, nullptr}};
    for (const auto& choice : choices) {
        // The choices share one panel and run in this order, so the good sheet at the end has to
        // clear the reason left by the one before.
        SCOPED_TRACE(choice.item);
        choose(choice.item);
        QCoreApplication::processEvents();
        EXPECT_EQ(controller.unusableSheetReasonField()->isVisible(), choice.reason != nullptr);
        if (choice.reason) {
            EXPECT_EQ(controller.unusableSheetReasonField()->text(), documentString(choice.reason));
        }
        EXPECT_EQ(panel.printButton()->isEnabled(), choice.reason == nullptr);
        EXPECT_EQ(view->pages(), choice.reason ? 0u : 1u);
    }
}

// A name of thousands of characters is shortened in the middle in the pop-up, whole in its tool
// tip, and the panel keeps a size that fits a screen.
TEST_F(PrintAccessoryTest, ALongSheetNameIsShortenedWithTheWholeNameAsToolTip)
{
    // 6 + 5000 + 4 = 5010 characters, with distinct ends so that a cut in the middle can be
    // recognised.
    const QString longName = QStringLiteral("Begin ") + QString(5000, QLatin1Char('W')) + QStringLiteral(" end");
    auto label = sheet(3, 8);
    label->setName(longName);
    addSheets({label});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    const QString shown = popup()->itemText(2);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Begin "))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" end"))) << shown.toStdString();
    EXPECT_LT(shown.size(), 100);
    EXPECT_EQ(popup()->itemData(2, Qt::ToolTipRole).toString(), longName);
    choose(2);
    EXPECT_EQ(popup()->toolTip(), longName);
    // The item's data still leads to the sheet object, so the choice does not depend on the
    // shortened text.
    EXPECT_EQ(keyedObjectCast<STVLabel>(popup()->currentData()), label);

    PrintPanel panel(view, &controller, std::make_shared<QPrinter>());
    EXPECT_LT(panel.sizeHint().width(), 1500);
}

TEST_F(PrintAccessoryTest, ThePanelGivesTheAccessoryBackWhenItEnds)
{
    controller.updateForPrintOperationWithPrintView(printView());
    QWidget* accessory = controller.view();
    {
        PrintPanel panel(printView(), &controller, std::make_shared<QPrinter>());
        panel.show();
        EXPECT_EQ(accessory->window(), &panel);
        panel.reject();
        // The accessory must be without a parent before the panel is destroyed, because a QWidget
        // deletes its children and the controller still uses this one.
        EXPECT_EQ(accessory->parentWidget(), nullptr);
    }
    EXPECT_EQ(controller.view(), accessory);
    // A second panel can take over the same widget and show it again.
    PrintPanel again(printView(), &controller, std::make_shared<QPrinter>());
    again.show();
    EXPECT_TRUE(accessory->isVisible());
}
