#pragma once

#include <QString>

#include <vector>

// The keys of a barcode's stored attributes, each spelt once. Archives, key-value coding, the
// saved default parameters and the group entry's placeholders all use these names, so none of
// them may change.
namespace BarcodeKeys {

inline const QString content = QStringLiteral("content");
inline const QString addOnContent = QStringLiteral("addOnContent");
inline const QString checksum = QStringLiteral("checksum");
inline const QString calculateChecksum = QStringLiteral("calculateChecksum");
inline const QString barColor = QStringLiteral("barColor");
inline const QString backgroundColor = QStringLiteral("backgroundColor");
inline const QString font = QStringLiteral("font");
inline const QString fontSize = QStringLiteral("fontSize");
inline const QString barWidth = QStringLiteral("barWidth");
inline const QString height = QStringLiteral("height");
inline const QString width = QStringLiteral("width");
inline const QString fontOffset = QStringLiteral("fontOffset");
inline const QString drawCaption = QStringLiteral("drawCaption");
inline const QString calcQuietZone = QStringLiteral("calcQuietZone");
inline const QString autoCalcQuietZone = QStringLiteral("autoCalcQuietZone");
inline const QString quietZone = QStringLiteral("quietZone");
inline const QString quietZoneRect = QStringLiteral("quietZoneRect");
inline const QString quietZoneLeft = QStringLiteral("quietZoneLeft");
inline const QString quietZoneBottom = QStringLiteral("quietZoneBottom");
inline const QString quietZoneRight = QStringLiteral("quietZoneRight");
inline const QString quietZoneTop = QStringLiteral("quietZoneTop");
inline const QString shouldDrawBackground = QStringLiteral("shouldDrawBackground");
inline const QString convertTextToVector = QStringLiteral("convertTextToVector");
inline const QString drawLightMarginIndicators = QStringLiteral("drawLightMarginIndicators");
inline const QString infoString = QStringLiteral("infoString");
inline const QString verticalCaptionPosition = QStringLiteral("verticalCaptionPosition");
inline const QString addOnVerticalCaptionPosition = QStringLiteral("addOnVerticalCaptionPosition");
inline const QString addOnCaptionPosition = QStringLiteral("addOnCaptionPosition");
inline const QString addonOffset = QStringLiteral("addonOffset");

} // namespace BarcodeKeys

// One stored attribute: the key an archive writes it under and the key-value key it is read and
// set by (they differ where the archive keeps an older name).
struct StoredBarcodeKey
{
    const QString& archiveKey;
    const QString& valueKey;
};

// Every attribute a barcode archives and a copy keeps, in archive order.
inline const std::vector<StoredBarcodeKey>& storedBarcodeKeys()
{
    using namespace BarcodeKeys;
    static const std::vector<StoredBarcodeKey> keys = {
        {content, content},
        {addOnContent, addOnContent},
        {checksum, checksum},
        {barColor, barColor},
        {backgroundColor, backgroundColor},
        {font, font},
        {calculateChecksum, calculateChecksum},
        {barWidth, barWidth},
        {height, height},
        {fontOffset, fontOffset},
        {drawCaption, drawCaption},
        {autoCalcQuietZone, calcQuietZone},
        {quietZoneRect, quietZone},
        {shouldDrawBackground, shouldDrawBackground},
        {convertTextToVector, convertTextToVector},
        {drawLightMarginIndicators, drawLightMarginIndicators},
        {infoString, infoString},
        {verticalCaptionPosition, verticalCaptionPosition},
        {addOnCaptionPosition, addOnVerticalCaptionPosition},
        {addonOffset, addonOffset},
    };
    return keys;
}
