/*
 * Registers the defaults of the size lists and of the export, mail, sequence and data settings,
 * then serves and extends the size lists. The font lists are stored as plain float arrays, the
 * module widths and bar heights as an archive of number containers, so each kind has its own
 * reading and adding path. Both adding paths register the defaults, read the list, return if an
 * equal number is there, and otherwise append, sort and store the whole list. No list is cached
 * here: the user defaults are the state the functions share.
 */
#include "Application/PreferencePanels/Preferences.h"

#include "Bundle/Bundle.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/TRVNumberContainer.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QDebug>

#include <algorithm>
#include <mutex>

namespace {

using ContainerList = QList<std::shared_ptr<TRVNumberContainer>>;

// Sizes stay in millimetres in the tables and become points only when a list is built.
struct Preset
{
    double millimetres;
    const char* infoString;
};

// Module widths of the EAN/UPC magnification steps SC 0 to SC 9 (nominal 0.330 mm at SC 2).
constexpr Preset modulWidthPresets[] = {
    {0.27, "(SC 0)"}, {0.297, "(SC 1)"}, {0.33, "(SC 2)"}, {0.363, "(SC 3)"}, {0.396, "(SC 4)"},
    {0.445, "(SC 5)"}, {0.495, "(SC 6)"}, {0.544, "(SC 7)"}, {0.61, "(SC 8)"}, {0.66, "(SC 9)"},
};

// Bar heights of GTIN-13 and GTIN-8 symbols at the same steps.
constexpr Preset barcodeHeightPresets[] = {
    {21.48, "(SC 0 GTIN-13)"}, {23.63, "(SC 1 GTIN-13)"}, {26.26, "(SC 2 GTIN-13)"}, {28.89, "(SC 3 GTIN-13)"},
    {31.51, "(SC 4 GTIN-13)"}, {35.45, "(SC 5 GTIN-13)"}, {39.39, "(SC 6 GTIN-13)"}, {43.33, "(SC 7 GTIN-13)"},
    {48.58, "(SC 8 GTIN-13)"}, {52.52, "(SC 9 GTIN-13)"},
    {17.7, "(SC 0 GTIN-8)"}, {19.48, "(SC 1 GTIN-8)"}, {21.64, "(SC 2 GTIN-8)"}, {23.8, "(SC 3 GTIN-8)"},
    {25.97, "(SC 4 GTIN-8)"}, {29.21, "(SC 5 GTIN-8)"}, {32.46, "(SC 6 GTIN-8)"}, {35.71, "(SC 7 GTIN-8)"},
    {40.03, "(SC 8 GTIN-8)"}, {43.28, "(SC 9 GTIN-8)"},
};

// The result is narrowed to float because typed lengths arrive as floats and are matched by
// equality; a preset kept in double precision would seldom equal the same length typed by the
// user.
float pointsFromMillimetres(double millimetres)
{
    return float(TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, millimetres));
}

// Only OrderedAscending counts as "less", so equal containers give false both ways, as
// std::stable_sort requires, and keep their relative order.
void sortContainers(ContainerList& containers)
{
    std::stable_sort(containers.begin(), containers.end(), [](const auto& left, const auto& right) {
        return left->compare(keyedObjectVariant(right)) == TRVNumberContainer::OrderedAscending;
    });
}

// Taking the table by reference lets the compiler deduce Count, so a table can gain or lose rows
// without a length to update.
template <std::size_t Count>
ContainerList presetContainers(const Preset (&presets)[Count])
{
    ContainerList containers;
    for (const Preset& preset : presets) {
        containers.append(TRVNumberContainer::numberContainerWithNumberAndInfoString(
            pointsFromMillimetres(preset.millimetres), QString::fromLatin1(preset.infoString)));
    }
    // Needed for the bar heights, whose table lists all GTIN-13 rows before the GTIN-8 rows:
    // sorted, the list starts 17.7, 19.48, 21.48, 21.64 mm, mixing both kinds.
    sortContainers(containers);
    return containers;
}

// Empty data is the failure result, with the reason logged; addContainer() tests for it before
// storing.
QByteArray archivedContainers(const ContainerList& containers)
{
    QVariantList elements;
    for (const std::shared_ptr<TRVNumberContainer>& container : containers)
        elements.append(keyedObjectVariant(container));
    QString error;
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(QVariant(elements), &error);
    if (data.isEmpty())
        qWarning() << "Preset list not archived:" << error;
    return data;
}

// Reads all or nothing: data that does not unarchive to a list, or a single element that is no
// container, gives an empty list. Callers run registerDefaults() first, which also registers the
// archive class.
ContainerList containersForKey(const QString& key)
{
    const QByteArray data = UserDefaults::standardUserDefaults().dataForKey(key);
    QString error;
    const std::optional<QVariant> root =
        KeyedUnarchiver::unarchivedObject(data, {QStringLiteral("TRVNumberContainer")}, &error);
    if (!root || root->typeId() != QMetaType::QVariantList)
        return {};
    ContainerList containers;
    for (const QVariant& element : root->toList()) {
        std::shared_ptr<TRVNumberContainer> container = keyedObjectCast<TRVNumberContainer>(element);
        if (!container)
            return {};
        containers.append(container);
    }
    return containers;
}

// The float parameter turns literals such as 7 into float variants, the same type addNumber()
// appends.
QVariantList floatList(std::initializer_list<float> values)
{
    QVariantList list;
    for (float value : values)
        list.append(value);
    return list;
}

void addNumber(const QString& key, float value)
{
    // Without this first, a list read before registration would lack the presets, and storing it
    // would leave the new value without them.
    Preferences::registerDefaults();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    QVariantList list = defaults.arrayForKey(key);
    const bool isPresent = std::any_of(list.cbegin(), list.cend(), [value](const QVariant& element) {
        // Widening a float to double is exact, so two equal floats still compare equal here.
        return element.toDouble() == double(value);
    });
    if (isPresent)
        return;
    // For example, 15 is appended behind 20 and sorted in between 14 and 16, while 14 has already
    // returned above without a write.
    list.append(value);
    std::stable_sort(list.begin(), list.end(),
                     [](const QVariant& left, const QVariant& right) { return left.toDouble() < right.toDouble(); });
    defaults.setObjectForKey(list, key);
}

// The counterpart of addNumber() for archived lists. Containers are compared with the bare number,
// so an entry that has a label counts as present and is left untouched.
void addContainer(const QString& key, float value)
{
    Preferences::registerDefaults();
    ContainerList containers = containersForKey(key);
    const QVariant number(value);
    const bool isPresent = std::any_of(containers.cbegin(), containers.cend(), [&number](const auto& container) {
        return container->isEqual(number);
    });
    if (isPresent)
        return;
    containers.append(TRVNumberContainer::numberContainerWithNumberAndInfoString(number, QStringLiteral("")));
    sortContainers(containers);
    const QByteArray data = archivedContainers(containers);
    // A failed archive is not written, so the list stored before stays in place.
    if (!data.isEmpty())
        UserDefaults::standardUserDefaults().setObjectForKey(data, key);
}

} // namespace

QString Preferences::localizedString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("Preferences"));
}

void Preferences::registerDefaults()
{
    static std::once_flag once;
    // Threads arriving during the first call wait until it has finished, so none goes on with half
    // the defaults. Nothing called inside may call registerDefaults() itself: entering call_once
    // again on the same flag from within would deadlock.
    std::call_once(once, [] {
        // Comes before the preset lists are archived below and before an accessor can unarchive
        // them.
        TRVNumberContainer::registerArchiveClass();
        QVariantList fontOffsets;
        // Gives 21 whole-point offsets from -10 to 10, already ascending, converted to float like
        // the font heights.
        for (int offset = -10; offset <= 10; ++offset)
            fontOffsets.append(float(offset));
        // The container lists are registered in the archived form that addContainer() stores, and
        // the font lists in the array form that addNumber() stores, so one reading path serves
        // registered and stored lists alike.
        UserDefaults::standardUserDefaults().registerDefaults({
            {KWTSVFontHeightArrayKey, floatList({7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20})},
            {KWTSVFontOffsetArrayKey, fontOffsets},
            {KWTSVModulWidthArrayKey, archivedContainers(presetContainers(modulWidthPresets))},
            {KWTSVBarcodeHeightArrayKey, archivedContainers(presetContainers(barcodeHeightPresets))},
            {STVExportFilenamePrefix, QStringLiteral("Stavelo")},
            {STVExportFilenameExtension, QStringLiteral("Stavelo-@NAME@-@CONTENT@")},
            {STVExportFileTypeTag, 0},
            {STVExportResolutionTag, 0},
            {STVExportColorSpaceTag, 0},
            {STVSendEmailFilenameExtension, QStringLiteral("@NAME@-@CONTENT@")},
            {STVSendEmailFileTypeTag, 0},
            {STVSendEmailResolutionTag, 0},
            {STVSendEmailColorSpaceTag, 0},
            {STVSequenceStartValueKey, QStringLiteral("1")},
            {STVSequenceEndValueKey, QStringLiteral("100")},
            {STVSequenceIncrementByKey, QStringLiteral("10")},
            {STVSequenceFormatKey, QStringLiteral("$$$$$$$$$$$$")},
            {STVSequenceBarcodePopupTagKey, 0},
            {STVSequenceCreateGroupKey, true},
            {STVSequenceCreateUseSequenceAsNameKey, false},
            {STVSequenceCreateAppendChecksumToNameKey, false},
            {STVDataBarcodePopupTagKey, 0},
            {STVDataCreateGroupKey, true},
            {STVDataFirstRowIsHeaderKey, false},
        });
    });
}

QVariantList Preferences::fontHeightArray()
{
    registerDefaults();
    return UserDefaults::standardUserDefaults().arrayForKey(KWTSVFontHeightArrayKey);
}

QVariantList Preferences::fontOffsetArray()
{
    registerDefaults();
    return UserDefaults::standardUserDefaults().arrayForKey(KWTSVFontOffsetArrayKey);
}

// Unarchives the list on each call, so a caller that needs it repeatedly should keep the result.
QList<std::shared_ptr<TRVNumberContainer>> Preferences::modulWidthArray()
{
    registerDefaults();
    return containersForKey(KWTSVModulWidthArrayKey);
}

QList<std::shared_ptr<TRVNumberContainer>> Preferences::barcodeHeightArray()
{
    registerDefaults();
    return containersForKey(KWTSVBarcodeHeightArrayKey);
}

// These four take the value as it is, without a range check; PresetComboBox::keepShownValue()
// passes only lengths that its box accepts.
void Preferences::usedFontHeight(float points) { addNumber(KWTSVFontHeightArrayKey, points); }
void Preferences::usedFontOffset(float points) { addNumber(KWTSVFontOffsetArrayKey, points); }
void Preferences::usedModulWidth(float points) { addContainer(KWTSVModulWidthArrayKey, points); }
void Preferences::usedBarcodeHeight(float points) { addContainer(KWTSVBarcodeHeightArrayKey, points); }
