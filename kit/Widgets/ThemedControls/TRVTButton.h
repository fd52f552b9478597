#pragma once

#include "Controls/Button.h"
#include "ThemedControls/TRVTButtonCell.h"

// A button drawn by a themed button cell; its setters hand their values to the cell.
class TRVTButton : public Button
{
    Q_OBJECT

public:
    explicit TRVTButton(QWidget* parent = nullptr);

    std::shared_ptr<TRVTButtonCell> themedCell() const;
    void setThemeKey(const QString& key);
    void setHighlightBackgroundMode(unsigned mode);
    void setStateBackgroundMode(unsigned mode);
    void setBorderSideMask(unsigned mask);

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
