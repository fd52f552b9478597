#include "Barcodes/Model/KWTGenericBarcode.h"

#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Model/GS1ElementString.h"
#include "Barcodes/Model/TRVLayoutManager.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "TRVUnitConversion.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>

namespace {

constexpr double defaultModuleWidthMillimeters = 0.33;
constexpr double defaultBarHeightMillimeters = 26.26;
constexpr double defaultFontPoints = 10;
// 2.5 mm, the least quiet zone beside the symbol.
constexpr double minimumQuietZonePoints = 7.0866142;
constexpr int quietZoneModules = 11;
// Between the parent's last bar and the add-on's first (GS1 General Specifications 5.2.3.4).
constexpr int addOnGapModules = 9;
// Every caption of one font gets the height of this sample: digits and a descender.
const QString captionHeightSample = QStringLiteral("123g");

// Monaco where the machine has it, else the system font; 10 pt either way.
QFont defaultCaptionFont()
{
    static const bool hasMonaco = QFontDatabase::families().contains(QStringLiteral("Monaco"));
    QFont font = hasMonaco ? QFont(QStringLiteral("Monaco")) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(defaultFontPoints);
    return font;
}

// Lengths are kept only when they are finite, also as the 32-bit floats that archives hold them
// in: NaN or an infinity leaves nothing to draw, and a document that does not read back.
bool isUsableLength(double points)
{
    return isFiniteAsFloat(points);
}

// Keys whose nil value (an empty number field bound to them) is ignored.
const QStringList& nilIgnoringKeys()
{
    static const QStringList keys = {BarcodeKeys::barWidth, BarcodeKeys::height, BarcodeKeys::fontSize,
                                     BarcodeKeys::fontOffset};
    return keys;
}

} // namespace

KWTGenericBarcode::KWTGenericBarcode()
    : m_barColor(QColor::fromRgbF(0, 0, 0, 1))
    , m_backgroundColor(QColor::fromRgbF(1, 1, 1, 1))
    , m_font(defaultCaptionFont())
    , m_barWidth(TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, defaultModuleWidthMillimeters))
    , m_height(TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, defaultBarHeightMillimeters))
{
}

void KWTGenericBarcode::completeInit()
{
    KWTDataEntry::completeInit();
    m_captionPosition = oldVerticalCaptionPosition();
    generateChecksum();
    recalculateWorkAreaSize();
}

const KeyValueTable& KWTGenericBarcode::classKeyValueTable()
{
    using B = KWTGenericBarcode;
    static const KeyValueTable table =
        KeyValueTable::Builder<B>(KWTDataEntry::classKeyValueTable())
            .key(BarcodeKeys::content, &B::content, &B::setContent)
            .key(BarcodeKeys::addOnContent, &B::addOnContent, &B::setAddOnContent)
            .key(BarcodeKeys::addOnVerticalCaptionPosition, &B::addOnVerticalCaptionPosition,
                 &B::setAddOnVerticalCaptionPosition)
            .key(BarcodeKeys::infoString, &B::infoString, &B::setInfoString)
            .key(BarcodeKeys::checksum, &B::checksum, &B::setChecksum)
            .key(BarcodeKeys::calculateChecksum, &B::calculateChecksum, &B::setCalculateChecksum)
            .key(BarcodeKeys::barColor, &B::barColor, &B::setBarColor)
            .key(BarcodeKeys::backgroundColor, &B::backgroundColor, &B::setBackgroundColor)
            .key(BarcodeKeys::shouldDrawBackground, &B::shouldDrawBackground, &B::setShouldDrawBackground)
            .key(BarcodeKeys::convertTextToVector, &B::convertTextToVector, &B::setConvertTextToVector)
            .key(BarcodeKeys::font, &B::font, &B::setFont)
            .key(BarcodeKeys::fontSize, &B::fontSize, &B::setFontSize)
            .key(BarcodeKeys::fontOffset, &B::fontOffset, &B::setFontOffset)
            .key(BarcodeKeys::drawCaption, &B::drawCaption, &B::setDrawCaption)
            .key(BarcodeKeys::drawLightMarginIndicators, &B::drawLightMarginIndicators,
                 &B::setDrawLightMarginIndicators)
            .key(BarcodeKeys::verticalCaptionPosition, &B::verticalCaptionPosition, &B::setVerticalCaptionPosition)
            .key(BarcodeKeys::barWidth, &B::barWidth, &B::setBarWidth)
            .key(BarcodeKeys::height, &B::height, &B::setHeight)
            .key(BarcodeKeys::width, &B::width, &B::setWidth)
            .key(BarcodeKeys::addonOffset, &B::addonOffset, &B::setAddonOffset)
            .key(BarcodeKeys::quietZone, &B::quietZone, &B::setQuietZone)
            .key(BarcodeKeys::calcQuietZone, &B::calcQuietZone, &B::setCalcQuietZone)
            .key(BarcodeKeys::quietZoneLeft, &B::quietZoneLeft, &B::setQuietZoneLeft)
            .key(BarcodeKeys::quietZoneBottom, &B::quietZoneBottom, &B::setQuietZoneBottom)
            .key(BarcodeKeys::quietZoneRight, &B::quietZoneRight, &B::setQuietZoneRight)
            .key(BarcodeKeys::quietZoneTop, &B::quietZoneTop, &B::setQuietZoneTop)
            .readOnlyKey(QStringLiteral("workAreaSize"), &B::workAreaSize)
            .readOnlyKey(QStringLiteral("validatedErrorString"), &B::validatedErrorString)
            .readOnlyKey(QStringLiteral("encodingErrorString"), &B::encodingErrorString)
            .readOnlyKey(QStringLiteral("barcodeName"), &B::barcodeName)
            .readOnlyKey(QStringLiteral("supportAddOn"), &B::supportAddOn)
            .readOnlyKey(QStringLiteral("hadAddOn"), &B::hadAddOn)
            .readOnlyKey(QStringLiteral("autoGenerateChecksum"), &B::autoGenerateChecksum)
            .readOnlyKey(QStringLiteral("generateChecksumIsPossible"), &B::generateChecksumIsPossible)
            .readOnlyKey(QStringLiteral("humanReadableAllowedCharacterSet"), &B::humanReadableAllowedCharacterSet)
            .readOnlyKey(QStringLiteral("maximumOfAllowedCharacters"), &B::maximumOfAllowedCharacters)
            .readOnlyKey(QStringLiteral("numberOfValidateContentCharacters"), &B::numberOfValidateContentCharacters)
            .build();
    return table;
}

QString KWTGenericBarcode::engineString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QString::fromLatin1(stringTable));
}

std::shared_ptr<KWTDataEntry> KWTGenericBarcode::copy() const
{
    const auto copy = std::static_pointer_cast<KWTGenericBarcode>(KWTDataEntry::copy());
    copy->m_content = m_content;
    copy->m_addOnContent = m_addOnContent;
    copy->m_checksum = m_checksum;
    copy->m_calculateChecksum = m_calculateChecksum;
    copy->m_barColor = m_barColor;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_font = m_font;
    copy->m_barWidth = m_barWidth;
    copy->m_height = m_height;
    copy->m_drawCaption = m_drawCaption;
    copy->m_quietZoneRect = m_quietZoneRect;
    copy->m_autoCalcQuietZone = m_autoCalcQuietZone;
    copy->m_shouldDrawBackground = m_shouldDrawBackground;
    copy->m_convertTextToVector = m_convertTextToVector;
    copy->m_fontOffset = m_fontOffset;
    copy->m_drawLightMarginIndicators = m_drawLightMarginIndicators;
    copy->m_infoString = m_infoString;
    copy->m_asArchived = m_asArchived;
    // A duplicate, a sequence member or an imported barcode is the user's template, placement of
    // caption and add-on included.
    copy->m_captionPosition = m_captionPosition;
    copy->m_addOnCaptionPosition = m_addOnCaptionPosition;
    copy->m_addonOffset = m_addonOffset;
    copy->recalculateWorkAreaSize();
    return copy;
}

icu::UnicodeSet KWTGenericBarcode::allowedCharacterSet() const
{
    return icu::UnicodeSet(u'0', u'9');
}

const AllowedCharacters& KWTGenericBarcode::allowedCharacters() const
{
    if (const AllowedCharacters* known = m_allowedCharacters.load(std::memory_order_acquire))
        return *known;
    const AllowedCharacters& shared =
        AllowedCharacters::forClass(typeid(*this), [this] { return allowedCharacterSet(); });
    m_allowedCharacters.store(&shared, std::memory_order_release);
    return shared;
}

QString KWTGenericBarcode::filteredContent(QString content) const
{
    const AllowedCharacters& allowed = allowedCharacters();
    // Typed content is mostly valid already and is then taken as it is, without a copy (taken by
    // value and moved on, so that it costs no reference counting either).
    QString filtered = std::move(content);
    if (!allowed.keepsAsTyped(filtered))
        filtered = allowed.withoutRefusedCharacters(allowed.keepsLowerCase() ? filtered : filtered.toUpper());
    const qint64 maximum = maximumOfAllowedCharacters();
    if (maximum > 0 && filtered.size() > maximum)
        filtered.truncate(maximum);
    if (minimumOfAllowedCharacters() > 0 && filtered.size() < maximum) {
        // Padding fills up to the maximum length, the fixed length of such symbologies.
        const QString padding(maximum - filtered.size(), paddingCharacter());
        if (paddingRight())
            filtered.append(padding);
        else
            filtered.prepend(padding);
    }
    return filtered;
}

QString KWTGenericBarcode::validatedContentString()
{
    clearValidatedError();
    if (validateGS1())
        return validateGS1ContentString();
    QString content = contentForValidation();
    if (contentForValidationIsPreValidated())
        return content;
    return filteredContent(std::move(content));
}

QString KWTGenericBarcode::validateGS1ContentString()
{
    return QString::fromUtf8(validatedGS1Bytes());
}

QByteArray KWTGenericBarcode::validatedGS1Bytes()
{
    clearValidatedError();
    QString content = contentForValidation();
    if (!contentForValidationIsPreValidated()) {
        content = filteredContent(std::move(content));
        // AIs may be written in either bracket style.
        if (!content.contains(u'[')) {
            content.replace(u'(', u'[');
            content.replace(u')', u']');
        }
    }
    const CharacterFunctions::Utf8Bytes bytes = CharacterFunctions::utf8(content);
    GS1ElementString::Result result = GS1ElementString::reduce(QByteArrayView(bytes.constData(), bytes.size()));
    if (!result.errorKey.isEmpty()) {
        QVariantList arguments;
        if (!result.aiText.isEmpty())
            arguments.append(QString::fromLatin1(result.aiText));
        setValidatedErrorKey(result.errorKey, arguments);
        return {};
    }
    return std::move(result.reduced);
}

qint64 KWTGenericBarcode::numberOfValidateContentCharacters() const
{
    if (m_content.isEmpty())
        return 0;
    return allowedCharacters().withoutRefusedCharacters(m_content).size();
}

void KWTGenericBarcode::setValidatedErrorString(const QString& message)
{
    m_validateErrorString = message;
    m_validateErrorKey.clear();
}

void KWTGenericBarcode::clearValidatedError()
{
    // Validation runs for every keystroke and drawing and mostly finds nothing to clear.
    if (!m_validateErrorString.isNull() || !m_validateErrorKey.isNull())
        setValidatedErrorString(QString());
}

void KWTGenericBarcode::setValidatedErrorKey(const QString& key, const QVariantList& arguments)
{
    m_validateErrorString = stringWithFormat(engineString(key), arguments);
    m_validateErrorKey = key;
}

QString KWTGenericBarcode::caption()
{
    QString caption = validatedContentString();
    if (appendChecksumToCaption())
        caption += QString::fromLatin1(m_checksum);
    return caption;
}

bool KWTGenericBarcode::calculateChecksum() const
{
    if (!generateChecksumIsPossible())
        return false;
    return autoGenerateChecksum() || m_calculateChecksum;
}

void KWTGenericBarcode::setCalculateChecksum(bool calculateChecksum)
{
    // The stored switch follows the user; the effective one depends on it and on the class only.
    if (calculateChecksum == m_calculateChecksum)
        return;
    m_calculateChecksum = calculateChecksum;
    // A symbology that always carries check characters keeps them when the user's switch goes off.
    if (this->calculateChecksum())
        generateChecksum();
    else
        m_checksum.clear();
    recalculateWorkAreaSize();
}

double KWTGenericBarcode::xPositionForCaptionStringWithIndex(qint64 index) const
{
    return firstBarPosition();
}

bool KWTGenericBarcode::hasCaptionFont() const
{
    return m_font.pointSizeF() > 0 || m_font.pixelSize() > 0;
}

void KWTGenericBarcode::ensureCaptionFont()
{
    // Set directly, not through setFont(), which would recalculate inside the recalculation.
    if (!hasCaptionFont()) {
        m_font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        m_font.setPointSizeF(defaultFontPoints);
    }
}

double KWTGenericBarcode::areaWidthForLeftLightMarginIndicator() const
{
    return hasCaptionFont() ? TRVLayoutManager::boundingRectForFont(m_font).width() : 0.0;
}

double KWTGenericBarcode::areaWidthForRightLightMarginIndicator() const
{
    return hasCaptionFont() ? TRVLayoutManager::boundingRectForFont(m_font).width() : 0.0;
}

double KWTGenericBarcode::xPositionForLeftLightMarginIndicator() const
{
    return firstBarPosition() - areaWidthForLeftLightMarginIndicator();
}

double KWTGenericBarcode::xPositionForRightLightMarginIndicator() const
{
    return lastBarPosition();
}

bool KWTGenericBarcode::showsLeftLightMarginIndicator() const
{
    return m_drawCaption && m_drawLightMarginIndicators && supportLeftLightMarginIndicators() && !isAddOn();
}

bool KWTGenericBarcode::showsRightLightMarginIndicator() const
{
    return m_drawCaption && m_drawLightMarginIndicators && supportRightLightMarginIndicators() && !hadAddOn();
}

void KWTGenericBarcode::setWidth(double width)
{
    if (width == 0)
        return;
    const qsizetype modules = completeEncodedBarcode().size();
    if (modules == 0)
        return;
    setBarWidth(width / double(modules));
}

QRectF KWTGenericBarcode::autoCalcedQuietZone() const
{
    const double side = std::max(quietZoneModules * m_barWidth, minimumQuietZonePoints);
    return QRectF(side, side / 2, side, side / 2);
}

QRectF KWTGenericBarcode::automaticQuietZone() const
{
    QRectF zone = autoCalcedQuietZone();
    if (isAddOn())
        zone.moveLeft(0);
    return zone;
}

QStringList KWTGenericBarcode::keyPathsForValuesAffectingQuietZone()
{
    return {BarcodeKeys::quietZoneTop, BarcodeKeys::quietZoneBottom, BarcodeKeys::quietZoneRight,
            BarcodeKeys::quietZoneLeft};
}

double KWTGenericBarcode::leftAreaWidth() const
{
    if (numberOfCaptionsStringsLeft() > 0 && m_drawCaption)
        return areaWidthForCaptionStringWithIndex(0);
    if (m_drawLightMarginIndicators && supportLeftLightMarginIndicators() && !isAddOn())
        return areaWidthForLeftLightMarginIndicator();
    return 0;
}

double KWTGenericBarcode::rightAreaWidth() const
{
    if (numberOfCaptionsStringsRight() > 0 && m_drawCaption)
        return areaWidthForCaptionStringWithIndex(numberOfCaptionStrings() - 1);
    if (m_drawLightMarginIndicators && supportRightLightMarginIndicators() && !hadAddOn())
        return areaWidthForRightLightMarginIndicator();
    return 0;
}

KWTGenericBarcode::LayoutBatch::LayoutBatch(KWTGenericBarcode& barcode)
    : m_barcode(barcode)
{
    ++m_barcode.m_layoutBatchDepth;
}

KWTGenericBarcode::LayoutBatch::~LayoutBatch()
{
    if (--m_barcode.m_layoutBatchDepth > 0 || !m_barcode.m_layoutBatchPending)
        return;
    m_barcode.m_layoutBatchPending = false;
    m_barcode.recalculateWorkAreaSize();
}

bool KWTGenericBarcode::deferWorkAreaRecalculation()
{
    if (m_layoutBatchDepth == 0)
        return false;
    m_layoutBatchPending = true;
    return true;
}

void KWTGenericBarcode::recalculateWorkAreaSize()
{
    if (deferWorkAreaRecalculation())
        return;
    m_captionHeight = 0;
    m_headlineHeight = 0;
    if (!m_validateErrorString.isEmpty()) {
        // The previous validation failed: the canvas shows the message in a fixed area until the
        // computation below replaces it.
        m_workAreaSize = QSizeF(300, 300);
        reportWorkAreaChanged();
    }
    if (m_autoCalcQuietZone)
        m_quietZoneRect = automaticQuietZone();
    const QRectF zone = m_quietZoneRect;
    const double bottomZone = zone.y();
    const double h = m_height;

    double ascender = 0;
    double descender = 0;
    const bool needsFont = m_drawCaption || drawInfoText();
    if (needsFont) {
        ensureCaptionFont();
        ascender = TRVLayoutManager::ascenderForFont(m_font);
        descender = TRVLayoutManager::descenderForFont(m_font);
    }

    if (m_drawCaption) {
        m_captionHeight = TRVLayoutManager::usedSizeForString(captionHeightSample, m_font).height();
        if (m_captionPosition != 0)
            m_captionBaselinePosition = std::max(bottomZone, m_captionHeight) - ascender;
        else
            m_captionBaselinePosition = h + bottomZone - descender;
    }

    if (m_drawCaption && drawHeadline()) {
        m_headlineHeight = TRVLayoutManager::lineHeightForFont(m_font);
        m_headlineBaselinePosition =
            (std::max(bottomZone, m_captionHeight) - descender) + (h - descender) + m_fontOffset;
    } else {
        m_headlineHeight = 0;
        m_headlineBaselinePosition = 0;
    }

    // Building the module string validates the content again.
    m_width = double(completeEncodedBarcode().size()) * m_barWidth;

    if (drawInfoText()) {
        const QSizeF used = TRVLayoutManager::usedSizeForString(infoString(), m_font);
        const double lineHeight = 1.1 * used.height();
        // A text wider than the symbol is scaled down to its width.
        const double scale = used.width() > m_width ? m_width / used.width() : 1.0;
        const double fontHeight = ascender - descender;
        const double ratio = fontHeight > 0 ? lineHeight / fontHeight : 0.0;
        m_infoTextHeight = lineHeight * scale;
        m_infoTextBaselinePosition = -1.3 * descender * ratio;
        m_headlineBaselinePosition += m_infoTextHeight;
    } else {
        m_infoTextHeight = 0;
        m_infoTextBaselinePosition = 0;
    }

    // The caption above the bars shares its room with the bottom quiet zone.
    m_workAreaSize =
        QSizeF(m_width + std::max(zone.x(), leftAreaWidth()) + std::max(zone.width(), rightAreaWidth()),
               h + std::max(bottomZone, m_captionHeight) + zone.height() + m_headlineHeight + m_infoTextHeight);
    reportWorkAreaChanged();

    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn()) {
        // The add-on's zones are its own automatic ones, whatever its switch says.
        addOn->setQuietZone(addOn->automaticQuietZone());
        addOn->recalculateWorkAreaSize();
    }
}

double KWTGenericBarcode::topPositionForBarIndex(qint64 index) const
{
    if (const std::shared_ptr<KWTGenericBarcode> parent = addOnParent()) {
        // Level with the parent's bars, or lower by the add-on's caption when that stands above
        // and no headline of the parent takes the room.
        const double top = parent->topPositionForBarIndex(0);
        if (parent->drawCaption() && m_captionPosition == 0 && !parent->drawHeadline())
            return top - m_captionHeight;
        return top;
    }
    // Every bar ends at the same top edge: guard bars that reach lower (EAN/UPC) only move their
    // bottom, so the band's own bottom is used here, not the bar's.
    return KWTGenericBarcode::bottomPositionForBarIndex(index) + m_height;
}

double KWTGenericBarcode::bottomPositionForBarIndex(qint64 index) const
{
    if (const std::shared_ptr<KWTGenericBarcode> parent = addOnParent()) {
        if (!parent->drawCaption())
            return parent->minBottomPositionForBarIndex();
        return m_captionPosition == 0 ? parent->captionBaselinePosition() : parent->maxBottomPositionForBarIndex();
    }
    // With the caption below, the bars stand on the caption band.
    return std::max(m_quietZoneRect.y(), m_captionPosition != 0 ? m_captionHeight : 0.0);
}

double KWTGenericBarcode::captionBaselinePosition() const
{
    if (const std::shared_ptr<KWTGenericBarcode> parent = addOnParent()) {
        if (m_captionPosition != 0)
            return parent->captionBaselinePosition();
        return topPositionForBarIndex(0) - (hasCaptionFont() ? TRVLayoutManager::descenderForFont(m_font) : 0.0);
    }
    return m_captionBaselinePosition;
}

double KWTGenericBarcode::firstBarPosition() const
{
    const double leftZone = m_quietZoneRect.x();
    if (numberOfCaptionsStringsLeft() > 0 && m_drawCaption)
        return std::max(leftZone, areaWidthForCaptionStringWithIndex(0));
    if (supportLeftLightMarginIndicators() && m_drawLightMarginIndicators && !isAddOn())
        return std::max(leftZone, areaWidthForLeftLightMarginIndicator());
    return leftZone;
}

double KWTGenericBarcode::lastBarPosition() const
{
    return firstBarPosition() + m_width - m_barWidth;
}

double KWTGenericBarcode::xPositionForAddOn() const
{
    const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn();
    if (!addOn)
        return m_workAreaSize.width() + m_addonOffset;
    double firstAddOnBar = lastBarPosition() + m_barWidth + addOnGapModules * m_barWidth;
    // A caption string right of the bars (UPC-A's check digit) stands in the gap: the add-on
    // starts after it.
    if (numberOfCaptionsStringsRight() > 0 && m_drawCaption) {
        const qint64 last = numberOfCaptionStrings() - 1;
        firstAddOnBar = std::max(firstAddOnBar,
                                 xPositionForCaptionStringWithIndex(last) + areaWidthForCaptionStringWithIndex(last));
    }
    return firstAddOnBar + m_addonOffset - addOn->firstBarPosition();
}

QSizeF KWTGenericBarcode::workAreaSizeWithAddOn() const
{
    const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn();
    if (!addOn)
        return m_workAreaSize;
    const QSizeF addOnArea = addOn->workAreaSize();
    return QSizeF(std::max(m_workAreaSize.width(), xPositionForAddOn() + addOnArea.width()),
                  std::max(m_workAreaSize.height(), addOnArea.height()));
}

void KWTGenericBarcode::writeCharacters(ModuleWriter& writer)
{
    const QString content = contentForEncoding();
    const ModuleString separator = encodedInterCharacterSequence();
    bool first = true;
    auto write = [&](char byte) {
        if (!first)
            writer.append(separator);
        first = false;
        writer.append(encodeChar(byte));
    };
    for (const char byte : CharacterFunctions::utf8(content))
        write(byte);
    if (calculateChecksum() && !m_checksum.isEmpty()) {
        writer.append(separator);
        first = true;
        for (const char byte : std::as_const(m_checksum))
            write(byte);
    }
}

ModuleString KWTGenericBarcode::encodedContent()
{
    // A first guess of the length: symbologies of this kind mostly give every character the same
    // number of modules. The writer grows when the guess is short.
    const qsizetype characters = m_content.size() + m_checksum.size();
    ModuleWriter writer(characters * (encodeChar('0').size() + encodedInterCharacterSequence().size()));
    writeCharacters(writer);
    return writer.take();
}

ModuleString KWTGenericBarcode::completeEncodedBarcode()
{
    // One allocation for the symbol: this runs for every keystroke and every drawing.
    const ModuleString content = encodedContent();
    return framedModules(content.size(), [&content](ModuleWriter& writer) { writer.append(content); });
}

void KWTGenericBarcode::setContent(const QString& content)
{
    if (content == m_content)
        return;
    m_content = content;
    textDidChange();
    if (calculateChecksum())
        generateChecksum();
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setAddOnVerticalCaptionPosition(qint32 position)
{
    if (position == m_addOnCaptionPosition)
        return;
    m_addOnCaptionPosition = position;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setVerticalCaptionPosition(position);
}

void KWTGenericBarcode::setInfoString(const QString& infoString)
{
    if (infoString == m_infoString)
        return;
    m_infoString = infoString;
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setBarColor(const QColor& color)
{
    m_barColor = color;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setBarColor(color);
    reportDrawingAttributeChanged();
}

void KWTGenericBarcode::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setBackgroundColor(color);
    reportDrawingAttributeChanged();
}

void KWTGenericBarcode::setShouldDrawBackground(bool shouldDrawBackground)
{
    m_shouldDrawBackground = shouldDrawBackground;
    reportDrawingAttributeChanged();
}

void KWTGenericBarcode::setConvertTextToVector(bool convertTextToVector)
{
    m_convertTextToVector = convertTextToVector;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setConvertTextToVector(convertTextToVector);
    reportDrawingAttributeChanged();
}

void KWTGenericBarcode::setFont(const QFont& font)
{
    m_font = font;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setFont(font);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setFontSize(double size)
{
    if (!(size > 0) || !isUsableLength(size))
        return;
    QFont font = m_font;
    font.setPointSizeF(size);
    setFont(font);
}

void KWTGenericBarcode::setFontOffset(double fontOffset)
{
    if (!isUsableLength(fontOffset))
        return;
    m_fontOffset = fontOffset;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setFontOffset(fontOffset);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setDrawCaption(bool drawCaption)
{
    m_drawCaption = drawCaption;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setDrawCaption(drawCaption);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setDrawLightMarginIndicators(bool draw)
{
    m_drawLightMarginIndicators = draw;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setDrawLightMarginIndicators(draw);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setVerticalCaptionPosition(qint32 position)
{
    if (position == m_captionPosition)
        return;
    m_captionPosition = position;
    recalculateWorkAreaSize();
    if (const std::shared_ptr<KWTGenericBarcode> parent = addOnParent())
        parent->recalculateWorkAreaSize();
}

void KWTGenericBarcode::setBarWidth(double barWidth)
{
    if (!isUsableLength(barWidth))
        return;
    m_barWidth = barWidth;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setBarWidth(barWidth);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setHeight(double height)
{
    if (!isUsableLength(height))
        return;
    m_height = height;
    if (const std::shared_ptr<KWTGenericBarcode> addOn = this->addOn())
        addOn->setHeight(height);
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setAddonOffset(double addonOffset)
{
    if (addonOffset == m_addonOffset || !isUsableLength(addonOffset))
        return;
    m_addonOffset = addonOffset;
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setQuietZone(const QRectF& quietZone)
{
    if (!isUsableLength(quietZone.x()) || !isUsableLength(quietZone.y()) || !isUsableLength(quietZone.width())
        || !isUsableLength(quietZone.height()))
        return;
    m_quietZoneRect = quietZone;
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setCalcQuietZone(bool autoCalcQuietZone)
{
    m_autoCalcQuietZone = autoCalcQuietZone;
    recalculateWorkAreaSize();
}

void KWTGenericBarcode::setQuietZoneLeft(double left)
{
    QRectF zone = m_quietZoneRect;
    zone.moveLeft(left);
    setQuietZone(zone);
}

void KWTGenericBarcode::setQuietZoneBottom(double bottom)
{
    QRectF zone = m_quietZoneRect;
    zone.moveTop(bottom);
    setQuietZone(zone);
}

void KWTGenericBarcode::setQuietZoneRight(double right)
{
    QRectF zone = m_quietZoneRect;
    zone.setWidth(right);
    setQuietZone(zone);
}

void KWTGenericBarcode::setQuietZoneTop(double top)
{
    QRectF zone = m_quietZoneRect;
    zone.setHeight(top);
    setQuietZone(zone);
}

std::shared_ptr<KWTGenericBarcode> KWTGenericBarcode::addOn() const
{
    if (subObjects().empty())
        return {};
    return std::dynamic_pointer_cast<KWTGenericBarcode>(subObjects().front());
}

void KWTGenericBarcode::setAddOn(const std::shared_ptr<KWTGenericBarcode>& addOn)
{
    if (const std::shared_ptr<KWTGenericBarcode> current = this->addOn())
        removeObject(current);
    if (addOn)
        insertObjectAtIndex(addOn, 0);
}

std::shared_ptr<KWTGenericBarcode> KWTGenericBarcode::addOnParent() const
{
    return std::dynamic_pointer_cast<KWTGenericBarcode>(parent());
}

void KWTGenericBarcode::copyAttributesToBarcode(KWTGenericBarcode& other) const
{
    other.setBarColor(m_barColor);
    other.setBackgroundColor(m_backgroundColor);
    other.setFont(m_font);
    other.setBarWidth(m_barWidth);
    other.setHeight(m_height);
    other.setDrawCaption(m_drawCaption);
    other.setQuietZone(m_quietZoneRect);
    other.setCalcQuietZone(m_autoCalcQuietZone);
    other.setShouldDrawBackground(m_shouldDrawBackground);
    other.setConvertTextToVector(m_convertTextToVector);
    other.setFontOffset(m_fontOffset);
    other.setDrawLightMarginIndicators(m_drawLightMarginIndicators);
}

void KWTGenericBarcode::setNilValueForKey(const QString& key)
{
    if (nilIgnoringKeys().contains(key))
        return;
    KWTDataEntry::setNilValueForKey(key);
}

void KWTGenericBarcode::reportDrawingAttributeChanged()
{
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(KWTDataEntryDelegate::Message::DrawingAttributeChanged))
        delegate->drawingAttributeChanged(this);
}

void KWTGenericBarcode::reportWorkAreaChanged()
{
    updateModficationDate();
    if (KWTDataEntryDelegate* delegate = delegateFor(KWTDataEntryDelegate::Message::BarcodeWorkAreaChanged))
        delegate->barcodeWorkAreaChanged(this);
}
