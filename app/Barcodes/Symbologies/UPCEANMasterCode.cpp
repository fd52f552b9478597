#include "Barcodes/Symbologies/UPCEANMasterCode.h"

#include "Barcodes/Model/TRVLayoutManager.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Barcodes/Symbologies/EAN8.h"
#include "Barcodes/Symbologies/EANAddOn.h"
#include "Barcodes/Symbologies/ISBN13.h"
#include "Barcodes/Symbologies/UPC.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

#include <algorithm>

namespace {

bool hasFont(const QFont& font)
{
    return font.pointSizeF() > 0 || font.pixelSize() > 0;
}

} // namespace

ModuleString UPCEANMasterCode::encodedContent()
{
    ModuleWriter writer(contentModules());
    writeContent(writer);
    return writer.take();
}

ModuleString UPCEANMasterCode::completeEncodedBarcode()
{
    // One buffer for the whole symbol: it is built for every keystroke and every drawing.
    return framedModules(contentModules(), [this](ModuleWriter& writer) { writeContent(writer); });
}

ModuleString UPCEANMasterCode::encodeChar(char character) const
{
    return UPCEANPatterns::setAPattern(character);
}

double UPCEANMasterCode::halfAscender() const
{
    return hasFont(m_font) ? TRVLayoutManager::ascenderForFont(m_font) / 2 : 0.0;
}

double UPCEANMasterCode::captionFontWidth() const
{
    return hasFont(m_font) ? TRVLayoutManager::boundingRectForFont(m_font).width() : 0.0;
}

double UPCEANMasterCode::checkDigitAreaWidth() const
{
    // With an add-on the check digit stands in the gap before it, which GS1 limits to 9-12
    // modules (General Specifications, add-on symbols). The font's whole glyph box is far wider
    // than a digit, and an area that wide would push the add-on out of scanners' reach, so the
    // area ends one module before a 9-module gap does.
    const double fontWidth = captionFontWidth();
    return addOn() ? std::min(fontWidth, 8 * barWidth()) : fontWidth;
}

void UPCEANMasterCode::updateAddOnForContent(const QString& addOnContent)
{
    KWTGenericBarcode::setAddOnContent(addOnContent);
    if (addOnContent.isEmpty()) {
        setAddOn(nullptr);
        recalculateWorkAreaSize();
        return;
    }
    // Two characters make an EAN-2, more an EAN-5; a supplement of the other length goes.
    const bool wantsEAN5 = addOnContent.size() > 2;
    if (const std::shared_ptr<KWTGenericBarcode> current = addOn()) {
        const QString className = current->className();
        if ((className == QLatin1String("EAN2") && wantsEAN5)
            || (className == QLatin1String("EAN5") && !wantsEAN5))
            setAddOn(nullptr);
    }
    if (!addOn()) {
        std::shared_ptr<KWTGenericBarcode> supplement;
        if (wantsEAN5)
            supplement = KWTDataEntry::create<EAN5>();
        else
            supplement = KWTDataEntry::create<EAN2>();
        copyAttributesToBarcode(*supplement);
        supplement->setVerticalCaptionPosition(addOnVerticalCaptionPosition());
        setAddOn(supplement);
    }
    addOn()->setContent(addOnContent);
}
