#pragma once

#include "Controls/PopUpButton.h"
#include "ThemedControls/TRVTPopUpButtonCell.h"

// A pop-up button drawn by a themed pop-up button cell; its setters hand their values to the cell.
class TRVTPopUpButton : public PopUpButton
{
    Q_OBJECT

public:
    explicit TRVTPopUpButton(QWidget* parent = nullptr);

    std::shared_ptr<TRVTPopUpButtonCell> themedCell() const;
    void setThemeKey(const QString& key);
    void setHighlightBackgroundMode(unsigned mode);
    void setBorderSideMask(unsigned mask);

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
