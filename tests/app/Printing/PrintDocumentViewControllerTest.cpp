#include "Printing/PrintDocumentViewController.h"

#include "Barcodes/DocumentStrings.h"
#include "Labels/STVLabelManager.h"
#include "PrintFixtures.h"
#include "Printing/PrintPanel.h"
#include "Printing/STVBarcodePrintView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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
    void SetUp() override { m_saved = std::exchange(STVLabelManager::sharedLabelManager().labels(), {}); }
    void TearDown() override { STVLabelManager::sharedLabelManager().labels() = m_saved; }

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
    void addSheets(const QList<std::shared_ptr<STVLabel>>& sheets)
    {
        STVLabelManager::sharedLabelManager().addLabels(sheets);
    }
    // What choosing an item of the pop-up does.
    void choose(int index)
    {
        QComboBox* popup = controller.printLabelPopupButton();
        popup->setCurrentIndex(index);
        Q_EMIT popup->activated(index);
    }
    QComboBox* popup() { return controller.printLabelPopupButton(); }
    QCheckBox* perSheet() { return controller.printOneBarcodePerSheetCheckbox(); }
    QCheckBox* fit() { return controller.adjustSizeToFitCheckbox(); }

    PrintDocumentViewController controller;

private:
    QList<std::shared_ptr<STVLabel>> m_saved;
};

} // namespace

TEST_F(PrintAccessoryTest, WithoutSheetsOnlyOnePerPageIsOffered)
{
    controller.updateForPrintOperationWithPrintView(printView());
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
    ASSERT_EQ(popup()->count(), 4);
    EXPECT_EQ(popup()->itemText(0), documentString("NoLabels"));
    EXPECT_EQ(popup()->itemText(3), QStringLiteral("A4 labels"));
    EXPECT_TRUE(popup()->isEnabled());
    EXPECT_FALSE(perSheet()->isEnabled());

    choose(3);
    EXPECT_EQ(view->label(), a4Sheet);
    EXPECT_TRUE(perSheet()->isEnabled());
    EXPECT_TRUE(fit()->isEnabled());
    EXPECT_EQ(view->pages(), 1u);
    perSheet()->click();
    EXPECT_TRUE(view->oneBorcodePerSheet());
    EXPECT_EQ(view->pages(), 3u);

    choose(0);
    EXPECT_EQ(view->label(), nullptr);
    EXPECT_FALSE(perSheet()->isEnabled());
    EXPECT_FALSE(fit()->isEnabled());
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
    EXPECT_EQ(panel.previewWidget()->pageCount(), 3);
    EXPECT_EQ(controller.view()->window(), &panel);

    choose(2);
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
    addSheets({sheet(0, 8)});
    const auto view = printView();
    controller.updateForPrintOperationWithPrintView(view);
    PrintPanel panel(view, &controller, std::make_shared<QPrinter>());
    EXPECT_TRUE(panel.printButton()->isEnabled());
    choose(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->pages(), 0u);
    EXPECT_EQ(panel.previewWidget()->pageCount(), 1);   // a blank sheet
    EXPECT_FALSE(panel.printButton()->isEnabled());
    choose(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.printButton()->isEnabled());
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
        EXPECT_EQ(accessory->parentWidget(), nullptr);
    }
    EXPECT_EQ(controller.view(), accessory);
    PrintPanel again(printView(), &controller, std::make_shared<QPrinter>());
    again.show();
    EXPECT_TRUE(accessory->isVisible());
}
