#pragma once

#include "Themes/TRVThemeManager.h"

#include <map>

// A theme of plain colours for pixel tests, registered under its own key.
class ThemedTestTheme : public TRVTheme
{
public:
    std::optional<PlatformColor> stroke;
    std::optional<PlatformColor> fill;
    // Solid gradients by state mask (none when absent).
    std::map<unsigned, QColor> gradients;
    Cell::BackgroundStyle style = Cell::BackgroundStyleLight;

    std::optional<PlatformColor> strokeColorForStateMask(unsigned) const override { return stroke; }
    std::optional<PlatformColor> fillColorForStateMask(unsigned) const override { return fill; }
    TRVGradientPtr gradientForStateMask(unsigned mask) const override
    {
        const auto found = gradients.find(mask);
        if (found == gradients.end())
            return nullptr;
        const PlatformColor color = PlatformColor::fromColor(found->second);
        return Gradient::gradientWithStartingColorEndingColor(color, color);
    }
    Cell::BackgroundStyle backgroundStyle() const override { return style; }
    PlatformColor textColorForBackgroundStyle(Cell::BackgroundStyle, unsigned) const override
    {
        return PlatformColor::white(0);
    }

    // Registers a copy under the key and answers the key.
    QString registerAs(const QString& key) const
    {
        TRVThemeManager::sharedThemeManager().setThemeForKey(std::make_shared<ThemedTestTheme>(*this), key);
        return key;
    }
};
