#pragma once

// Sizes typed into the size combo boxes of the inspector and of the default-parameter pane, as a
// user types them: with the keyboard focus in the box of an active window, so that whatever the
// box does while typing (completing from its list) happens as it does for the user.

#include "TRVUnitConversion.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace TypedSizes {

struct TypedSize
{
    const char* comboBox;
    const char* key;     // the barcode attribute the box sets
    const char* typed;
    TRVUnitType unit;    // lengths in millimetres, font sizes in points
    double value;        // in that unit
    const char* shown;   // what the box shows after Return
};

// Each typed text begins the text of a preset (in the comment), which must not take its place.
inline const TypedSize typedSizes[] = {
    {"modulWidthComboBox", "barWidth", "0.5", TRVMillimeterUnit, 0.5, "0.5000 mm"},     // 0.5440 mm (SC 7)
    {"modulWidthComboBox", "barWidth", "0.4", TRVMillimeterUnit, 0.4, "0.4000 mm"},     // 0.4450 mm (SC 5)
    {"barcodeHeightComboBox", "height", "25", TRVMillimeterUnit, 25, "25.0000 mm"},     // 25.9700 mm (SC 4 GTIN-8)
    {"fontHeightComboBox", "fontSize", "2", TRVPointUnit, 2, "2.00 pt"},                 // 20.00 pt
    {"fontOffsetComboBox", "fontOffset", "-1", TRVPointUnit, -1, "-1.00 pt"},           // -10.00 pt
};

inline float pointsOf(const TypedSize& size)
{
    return float(TRVConvertFloatUnit(size.unit, TRVPointUnit, size.value));
}

// Clicks into the box, selects its text, types and presses Return.
inline void typeIntoSizeBox(QComboBox* box, const QString& text)
{
    ASSERT_TRUE(box);
    QWidget* window = box->window();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    box->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(box->hasFocus());
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Opens the box's list and chooses the item whose text ends with the label.
inline void chooseSizeItem(QComboBox* box, const QString& label)
{
    ASSERT_TRUE(box);
    const int index = box->findText(label, Qt::MatchEndsWith);
    ASSERT_GE(index, 0) << label.toStdString();
    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    list->setCurrentIndex(list->model()->index(index, box->modelColumn()));   // the pointer over the item
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_FALSE(list->isVisible());
}

} // namespace TypedSizes
