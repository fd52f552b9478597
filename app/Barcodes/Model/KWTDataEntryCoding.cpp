#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "TRVUnitConversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

void KWTDataEntry::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.prefetchStrings({m_itemName, m_description});
    coder.encodeObjectsForKey(m_subObjects, QStringLiteral("subObjects"));
    coder.encodeObjectForKey(m_itemName, QStringLiteral("itemName"));
    coder.encodeObjectForKey(m_description, QStringLiteral("description"));
    coder.encodeInt32ForKey(m_labelColor, QStringLiteral("labelColor"));
    coder.encodeObjectForKey(m_cDate, QStringLiteral("cDate"));
    coder.encodeObjectForKey(m_lDate, QStringLiteral("lDate"));
}

namespace {

thread_local bool repeatedEntriesAllowedOnThisThread = false;

// The nodes that may list an entry another node lists too, while that is allowed: groups and the
// root. A barcode's entries are its add-on, which belongs to that barcode alone.
bool mayShareListedEntries(const KWTDataEntry& node)
{
    return !dynamic_cast<const KWTGenericBarcode*>(&node);
}

} // namespace

KWTDataEntry::RepeatedEntriesAllowed::RepeatedEntriesAllowed()
    : m_wasAllowed(repeatedEntriesAllowedOnThisThread)
{
    repeatedEntriesAllowedOnThisThread = true;
}

KWTDataEntry::RepeatedEntriesAllowed::~RepeatedEntriesAllowed()
{
    repeatedEntriesAllowedOnThisThread = m_wasAllowed;
}

void KWTDataEntry::initWithCoder(KeyedUnarchiver& coder)
{
    completeInit();
    decodeWithCoder(coder);
}

void KWTDataEntry::decodeWithCoder(KeyedUnarchiver& coder)
{
    const QList<KWTDataEntryPtr> children =
        coder.decodeObjectsOfClassForKey<KWTDataEntry>(QStringLiteral("subObjects"));
    // The entries form a tree: moving, removing and undoing entries rely on each having one place.
    // The unarchiver shares an object that is referred to twice, so an entry already claimed by a
    // parent (this one included) is listed a second time. Where that is allowed, the entry stays
    // with the parent that claimed it first, until the reader keeps it at one place.
    for (const KWTDataEntryPtr& child : children) {
        if (const KWTDataEntryPtr claimedBy = child->parent()) {
            if (repeatedEntriesAllowedOnThisThread && mayShareListedEntries(*this) && mayShareListedEntries(*claimedBy))
                continue;
            coder.failWithError(
                QStringLiteral("key \"subObjects\" of %1 holds an entry that appears twice in the entry tree")
                    .arg(coder.currentClassName()));
            return;
        }
        child->m_parentObject = weak_from_this();
    }
    m_subObjects.assign(children.begin(), children.end());
    m_itemName = coder.decodeStringForKey(QStringLiteral("itemName"));
    m_description = coder.decodeStringForKey(QStringLiteral("description"));
    m_labelColor = coder.decodeInt32ForKey(QStringLiteral("labelColor"));
    m_cDate = coder.decodeDateForKey(QStringLiteral("cDate"));
    m_lDate = coder.decodeDateForKey(QStringLiteral("lDate"));
}

void KWTGenericBarcode::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.prefetchStrings({m_content, m_addOnContent, m_infoString});
    KWTDataEntry::encodeWithCoder(coder);
    // A colour or font as it was read while it still describes the barcode's own.
    const auto encodeColor = [&coder](const QColor& color, const std::optional<PlatformColor>& asArchived,
                                      const QString& key) {
        if (asArchived && asArchived->color() == color)
            coder.encodeObjectForKey(*asArchived, key);
        else
            coder.encodeObjectForKey(PlatformColor::fromColor(color), key);
    };
    coder.encodeObjectForKey(m_content, BarcodeKeys::content);
    coder.encodeObjectForKey(m_addOnContent, BarcodeKeys::addOnContent);
    // Check characters are bytes; each byte travels as the character of the same code.
    coder.encodeObjectForKey(QString::fromLatin1(m_checksum), BarcodeKeys::checksum);
    static const AsArchived nothingArchived;
    const AsArchived& asArchived = m_asArchived ? *m_asArchived : nothingArchived;
    encodeColor(m_barColor, asArchived.barColor, BarcodeKeys::barColor);
    encodeColor(m_backgroundColor, asArchived.backgroundColor, BarcodeKeys::backgroundColor);
    if (asArchived.font && asArchived.fontAsRead == m_font)
        coder.encodeObjectForKey(*asArchived.font, BarcodeKeys::font);
    else
        coder.encodeObjectForKey(PlatformFont::fromFont(m_font), BarcodeKeys::font);
    coder.encodeBoolForKey(m_calculateChecksum, BarcodeKeys::calculateChecksum);
    coder.encodeFloatForKey(float(m_barWidth), BarcodeKeys::barWidth);
    coder.encodeFloatForKey(float(m_height), BarcodeKeys::height);
    coder.encodeFloatForKey(float(m_fontOffset), BarcodeKeys::fontOffset);
    coder.encodeBoolForKey(m_drawCaption, BarcodeKeys::drawCaption);
    coder.encodeBoolForKey(m_autoCalcQuietZone, BarcodeKeys::autoCalcQuietZone);
    coder.encodeRectForKey(m_quietZoneRect, BarcodeKeys::quietZoneRect);
    coder.encodeBoolForKey(m_shouldDrawBackground, BarcodeKeys::shouldDrawBackground);
    coder.encodeBoolForKey(m_convertTextToVector, BarcodeKeys::convertTextToVector);
    coder.encodeBoolForKey(m_drawLightMarginIndicators, BarcodeKeys::drawLightMarginIndicators);
    coder.encodeObjectForKey(m_infoString, BarcodeKeys::infoString);
    coder.encodeIntForKey(m_captionPosition, BarcodeKeys::verticalCaptionPosition);
    coder.encodeIntForKey(m_addOnCaptionPosition, BarcodeKeys::addOnCaptionPosition);
    coder.encodeFloatForKey(float(m_addonOffset), BarcodeKeys::addonOffset);
}

void KWTGenericBarcode::initWithCoder(KeyedUnarchiver& coder)
{
    // The initial state would be measured only to be replaced by what was read.
    const LayoutBatch batch(*this);
    KWTDataEntry::initWithCoder(coder);
}

void KWTGenericBarcode::decodeWithCoder(KeyedUnarchiver& coder)
{
    // The add-on's geometry refers to its parent, which the entry's decoding has linked, as each
    // entry below has linked its own children. No walk over the subtree here: it would take every
    // path through it, and where a document file lists groups repeatedly their number grows
    // exponentially with the depth.
    KWTDataEntry::decodeWithCoder(coder);

    m_content = coder.decodeStringForKey(BarcodeKeys::content);
    m_addOnContent = coder.decodeStringForKey(BarcodeKeys::addOnContent);
    m_checksum = coder.decodeStringForKey(BarcodeKeys::checksum).toLatin1();
    // A colour or font missing from the archive keeps the value of a new barcode.
    AsArchived asArchived;
    if (const std::optional<PlatformColor> color = coder.decodeColorForKey(BarcodeKeys::barColor)) {
        m_barColor = color->color();
        asArchived.barColor = color;
    }
    if (const std::optional<PlatformColor> color = coder.decodeColorForKey(BarcodeKeys::backgroundColor)) {
        m_backgroundColor = color->color();
        asArchived.backgroundColor = color;
    }
    if (const std::optional<PlatformFont> font = coder.decodeFontForKey(BarcodeKeys::font); font && !font->isNull()) {
        m_font = font->font();
        asArchived.font = font;
        asArchived.fontAsRead = m_font;
    }
    if (asArchived.barColor || asArchived.backgroundColor || asArchived.font)
        m_asArchived = std::make_shared<const AsArchived>(std::move(asArchived));
    // The remaining keys are applied as their setters apply them (an unusable length ignored, the
    // add-on given the same value), but without the setters' recalculations: the one that ends
    // decoding measures the barcode and its add-on once, with every value in place.
    const auto forBarcodeAndAddOns = [this](const auto& apply) {
        for (KWTGenericBarcode* barcode = this; barcode; barcode = barcode->addOn().get())
            apply(*barcode);
    };
    m_calculateChecksum = coder.decodeBoolForKey(BarcodeKeys::calculateChecksum);
    m_barWidth = coder.decodeFloatForKey(BarcodeKeys::barWidth);
    m_height = coder.decodeFloatForKey(BarcodeKeys::height);
    if (const double fontOffset = coder.decodeFloatForKey(BarcodeKeys::fontOffset); isFiniteAsFloat(fontOffset))
        forBarcodeAndAddOns([fontOffset](KWTGenericBarcode& barcode) { barcode.m_fontOffset = fontOffset; });
    m_drawCaption = coder.decodeBoolForKey(BarcodeKeys::drawCaption);
    m_autoCalcQuietZone = coder.decodeBoolForKey(BarcodeKeys::autoCalcQuietZone);
    m_quietZoneRect = coder.decodeRectForKey(BarcodeKeys::quietZoneRect);
    const QString shouldDrawBackgroundKey = BarcodeKeys::shouldDrawBackground;
    m_shouldDrawBackground =
        !coder.containsValueForKey(shouldDrawBackgroundKey) || coder.decodeBoolForKey(shouldDrawBackgroundKey);
    const bool convertTextToVector = coder.decodeBoolForKey(BarcodeKeys::convertTextToVector);
    forBarcodeAndAddOns(
        [convertTextToVector](KWTGenericBarcode& barcode) { barcode.m_convertTextToVector = convertTextToVector; });
    const bool drawLightMarginIndicators = coder.decodeBoolForKey(BarcodeKeys::drawLightMarginIndicators);
    forBarcodeAndAddOns([drawLightMarginIndicators](KWTGenericBarcode& barcode) {
        barcode.m_drawLightMarginIndicators = drawLightMarginIndicators;
    });
    m_infoString = coder.decodeStringForKey(BarcodeKeys::infoString);
    const QString captionPositionKey = BarcodeKeys::verticalCaptionPosition;
    m_captionPosition = coder.containsValueForKey(captionPositionKey) ? coder.decodeIntForKey(captionPositionKey)
                                                                      : oldVerticalCaptionPosition();
    const QString addOnCaptionPositionKey = BarcodeKeys::addOnCaptionPosition;
    if (coder.containsValueForKey(addOnCaptionPositionKey)) {
        const qint32 position = coder.decodeIntForKey(addOnCaptionPositionKey);
        if (position != m_addOnCaptionPosition) {
            m_addOnCaptionPosition = position;
            if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
                addOn->m_captionPosition = position;
        }
    }
    m_addonOffset = coder.decodeFloatForKey(BarcodeKeys::addonOffset);
    // Stored check characters may be missing or stale: they follow from the content.
    if (calculateChecksum())
        generateChecksum();
    recalculateWorkAreaSize();
}

namespace {

// Bit for bit: 0 and -0 are written differently, so they are not the same archived value.
bool isSameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool isSameArchivedColor(const std::optional<PlatformColor>& a, const std::optional<PlatformColor>& b)
{
    if (!a || !b)
        return !a && !b;
    if (a->colorSpace() == PlatformColor::ColorSpace::Catalog || !(*a == *b) || !isSameNumber(a->alpha(), b->alpha()))
        return false;
    const QList<double> aComponents = a->components();
    const QList<double> bComponents = b->components();
    return std::equal(aComponents.begin(), aComponents.end(), bComponents.begin(), bComponents.end(), isSameNumber);
}

bool isSameArchivedFont(const std::optional<PlatformFont>& a, const std::optional<PlatformFont>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b && isSameNumber(a->pointSize(), b->pointSize());
}

} // namespace

bool KWTGenericBarcode::shareAppearanceOf(const KWTGenericBarcode& other)
{
    int shared = 0;
    // Equal requests that also resolve the same attributes draw the same.
    if (m_font == other.m_font && m_font.resolveMask() == other.m_font.resolveMask()) {
        m_font = other.m_font;
        ++shared;
    }
    const bool isSameAsArchived = m_asArchived == other.m_asArchived
        || (m_asArchived && other.m_asArchived
            && isSameArchivedColor(m_asArchived->barColor, other.m_asArchived->barColor)
            && isSameArchivedColor(m_asArchived->backgroundColor, other.m_asArchived->backgroundColor)
            && isSameArchivedFont(m_asArchived->font, other.m_asArchived->font));
    if (isSameAsArchived) {
        m_asArchived = other.m_asArchived;
        ++shared;
    }
    return shared == 2;
}

void KWTGenericBarcode::shareEqualAppearances(const KWTDataEntry& root)
{
    // A document has a few appearances; past this many, the others keep their own copies.
    constexpr size_t maximumAppearances = 8;
    std::vector<KWTGenericBarcode*> appearances;
    const KWTDataEntryList barcodes =
        root.filteredFlatObjectTreeWithPredicate<KWTGenericBarcode>([](const KWTDataEntry&) { return true; });
    for (const KWTDataEntryPtr& entry : barcodes) {
        auto* barcode = static_cast<KWTGenericBarcode*>(entry.get());
        const bool sharedAll =
            std::any_of(appearances.begin(), appearances.end(),
                        [barcode](const KWTGenericBarcode* each) { return barcode->shareAppearanceOf(*each); });
        if (!sharedAll && appearances.size() < maximumAppearances)
            appearances.push_back(barcode);
    }
}
