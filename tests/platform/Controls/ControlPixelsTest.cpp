/*
 * Compares the pixels of cell-drawn controls with those of the Qt widgets they stand beside. For
 * each row of a table, one function builds the Qt widget and another builds the host with its
 * cell, both in the same look. Both are then given one size, grabbed and compared as images under
 * the Fusion style. Size, title and font have to agree on both sides, or the images differ for
 * reasons that have nothing to do with the drawing.
 */
#include "Controls/Button.h"
#include "Controls/PopUpButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

enum class Kind { PushButton, CheckBox, RadioButton, ComboBox };
enum class Look { Enabled, Disabled, Pressed, On };

struct PixelCase {
    const char* name;
    Kind kind;
    Look look;
};

// The combo box has no pressed or on rows, as both builders ignore those looks for it. The names
// have to stay distinct, because they become test names and file names.
constexpr PixelCase pixelCases[] = {
    {"push button", Kind::PushButton, Look::Enabled},
    {"push button disabled", Kind::PushButton, Look::Disabled},
    {"push button pressed", Kind::PushButton, Look::Pressed},
    {"push button on", Kind::PushButton, Look::On},
    {"check box", Kind::CheckBox, Look::Enabled},
    {"check box disabled", Kind::CheckBox, Look::Disabled},
    {"check box pressed", Kind::CheckBox, Look::Pressed},
    {"check box on", Kind::CheckBox, Look::On},
    {"radio button", Kind::RadioButton, Look::Enabled},
    {"radio button disabled", Kind::RadioButton, Look::Disabled},
    {"radio button pressed", Kind::RadioButton, Look::Pressed},
    {"radio button on", Kind::RadioButton, Look::On},
    {"combo box", Kind::ComboBox, Look::Enabled},
    {"combo box disabled", Kind::ComboBox, Look::Disabled},
};

const QSize controlSize(120, 30);
const QString title = QStringLiteral("Title");

std::unique_ptr<QWidget> qtWidget(const PixelCase& example)
{
    std::unique_ptr<QWidget> widget;
    if (example.kind == Kind::ComboBox) {
        auto combo = std::make_unique<QComboBox>();
        combo->addItems({QStringLiteral("First"), QStringLiteral("Second")});
        combo->setCurrentIndex(1);
        widget = std::move(combo);
    } else {
        // The three button kinds share this base, so the pressed and on looks are set in one
        // place.
        std::unique_ptr<QAbstractButton> button;
        if (example.kind == Kind::PushButton)
            button = std::make_unique<QPushButton>(title);
        else if (example.kind == Kind::CheckBox)
            button = std::make_unique<QCheckBox>(title);
        else
            button = std::make_unique<QRadioButton>(title);
        if (example.look == Look::Pressed)
            button->setDown(true);
        if (example.look == Look::On) {
            // A push button is not checkable by default, and setChecked does nothing on a button
            // that is not checkable.
            button->setCheckable(true);
            button->setChecked(true);
        }
        widget = std::move(button);
    }
    // Gives the Qt widget the font a regular-sized cell uses. With the application's font the text
    // would not match.
    widget->setFont(Cell::systemFontForControlSize(Cell::RegularControlSize));
    return widget;
}

std::unique_ptr<Control> hostWidget(const PixelCase& example)
{
    if (example.kind == Kind::ComboBox) {
        auto popUp = std::make_unique<PopUpButton>();
        popUp->popUpButtonCell()->addItemWithTitle(QStringLiteral("First"));
        popUp->popUpButtonCell()->addItemWithTitle(QStringLiteral("Second"));
        popUp->popUpButtonCell()->selectItemAtIndex(1);
        return popUp;
    }
    auto button = std::make_unique<Button>();
    const std::shared_ptr<ButtonCell> cell = button->buttonCell();
    cell->setTitle(title);
    // A push button gets the push-on push-off type just for the on look and otherwise keeps the
    // type it was made with.
    if (example.kind == Kind::CheckBox)
        cell->setButtonType(ButtonCell::SwitchButton);
    else if (example.kind == Kind::RadioButton)
        cell->setButtonType(ButtonCell::RadioButton);
    else if (example.look == Look::On)
        cell->setButtonType(ButtonCell::PushOnPushOffButton);
    // The cell's counterpart to setDown(true) on the Qt button.
    if (example.look == Look::Pressed)
        cell->setHighlighted(true);
    if (example.look == Look::On)
        cell->setState(Cell::OnState);
    return button;
}

// The fixed size overrides the differing size hints of the two widgets. Converting to one format
// matters because images in different formats do not compare equal.
QImage rendering(QWidget& widget)
{
    widget.setFixedSize(controlSize);
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

class ControlPixels : public ::testing::TestWithParam<PixelCase>
{
protected:
    // Runs once before the suite's first case. The application takes ownership of the style and
    // keeps it after the suite, until another one is set.
    static void SetUpTestSuite() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
};

} // namespace

TEST_P(ControlPixels, PlainCellDrawsLikeTheQtWidget)
{
    const PixelCase& example = GetParam();
    const std::unique_ptr<QWidget> expected = qtWidget(example);
    const std::unique_ptr<Control> host = hostWidget(example);
    // Disabling works the same for each kind, so it is done here and not in the two builders.
    if (example.look == Look::Disabled) {
        expected->setEnabled(false);
        host->setEnabled(false);
    }
    const QImage qtImage = rendering(*expected);
    const QImage hostImage = rendering(*host);
    // Stops before the comparison, so that a difference in size is reported as such and not as
    // differing pixels.
    ASSERT_EQ(qtImage.size(), hostImage.size());
    // Held as a bool so that a failure prints the hint and not the images, and so that the saving
    // below can use the result.
    const bool isEqual = qtImage == hostImage;
    EXPECT_TRUE(isEqual) << "renderings differ; set STV_SAVE_CONTROL_RENDERINGS to keep them in /tmp";
    if (!isEqual && qEnvironmentVariableIsSet("STV_SAVE_CONTROL_RENDERINGS")) {
        // The row "push button on" gives /tmp/stv-control-push-button-on-qt.png for the widget and
        // the same name ending in -cell.png for the cell.
        const QString base = QStringLiteral("/tmp/stv-control-%1").arg(QString::fromLatin1(example.name).replace(' ', '-'));
        qtImage.save(base + QStringLiteral("-qt.png"));
        hostImage.save(base + QStringLiteral("-cell.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Fusion, ControlPixels, ::testing::ValuesIn(pixelCases),
                         [](const ::testing::TestParamInfo<PixelCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "check box on" becomes check_box_on. The cast is needed because
                             // isalnum is undefined for negative char values.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
