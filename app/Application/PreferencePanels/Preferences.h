#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <memory>

class TRVNumberContainer;

// The user-defaults keys the application shares between its windows. Stored names are part of
// the user's settings and never change.
inline const QString KWTSVFontHeightArrayKey = QStringLiteral("KWTSVFontHeightArrayKey");
inline const QString KWTSVFontOffsetArrayKey = QStringLiteral("KWTSVFontOffsetArrayKey");
inline const QString KWTSVModulWidthArrayKey = QStringLiteral("KWTSV3ModulWidthArrayKey");
inline const QString KWTSVBarcodeHeightArrayKey = QStringLiteral("KWTSV3BarcodeHeightArrayKey");
inline const QString KWTSVDefaultBarcodeDictKey = QStringLiteral("KWTSV3DefaultBarcodeDictKey");
inline const QString KWTSVExportPath = QStringLiteral("KWTSVExportPath");
inline const QString KWTSVFirstStart = QStringLiteral("KWTSVFirstStart");
inline const QString STVDefaultHighlightSheetsKey = QStringLiteral("DefaultHighlightSheetsKey");
inline const QString STVExportFilenamePrefix = QStringLiteral("STVExportFilenamePrefix");
inline const QString STVExportFilenameExtension = QStringLiteral("STVExportFilenameExtensionNew");
inline const QString STVExportFileTypeTag = QStringLiteral("STVExportFileTypeTag");
inline const QString STVExportResolutionTag = QStringLiteral("STVExportResolutionTag");
inline const QString STVExportColorSpaceTag = QStringLiteral("STVExportColorSpaceTag");
inline const QString STVSendEmailFilenameExtension = QStringLiteral("STVSendEmailFilenameExtension");
inline const QString STVSendEmailFileTypeTag = QStringLiteral("STVSendEmailFileTypeTag");
inline const QString STVSendEmailResolutionTag = QStringLiteral("STVSendEmailResolutionTag");
inline const QString STVSendEmailColorSpaceTag = QStringLiteral("STVSendEmailColorSpaceTag");
inline const QString STVSequenceStartValueKey = QStringLiteral("STVSequenceStartValueKey");
inline const QString STVSequenceEndValueKey = QStringLiteral("STVSequenceEndValueKey");
inline const QString STVSequenceIncrementByKey = QStringLiteral("STVSequenceIncrementByKey");
inline const QString STVSequenceFormatKey = QStringLiteral("STVSequenceFormatKey");
inline const QString STVSequenceBarcodePopupTagKey = QStringLiteral("STVSequenceBarcodePopupTagKey");
inline const QString STVSequenceCreateGroupKey = QStringLiteral("STVSequenceCreateGroupKey");
inline const QString STVSequenceCreateUseSequenceAsNameKey = QStringLiteral("STVSequenceCreateUseSequenceAsNameKey");
inline const QString STVSequenceCreateAppendChecksumToNameKey = QStringLiteral("STVSequenceCreateAppendChecksumToNameKey");
inline const QString STVDataBarcodePopupTagKey = QStringLiteral("STVDataBarcodePopupTagKey");
inline const QString STVDataCreateGroupKey = QStringLiteral("STVDataCreateGroupKey");
inline const QString STVDataFirstRowIsHeaderKey = QStringLiteral("STVDataFirstRowIsHeaderKey");
inline const QString STVLabelStorageKey = QStringLiteral("STVLabelStorageKey");

// The shared defaults of the export, mail, sequence and data-file settings, and the four preset
// lists of the size combo boxes (font heights, caption offsets, module widths, bar heights). A list
// grows with every value a user types; a typed value equal to a preset keeps the preset's label.
// All values are points held as 32-bit floats. The adding functions belong to the main thread.
class Preferences
{
public:
    Preferences() = delete;

    // Registers the defaults of the keys above and the archive class of the preset containers.
    // Called at start-up and again by every accessor below, so nothing ever reads these keys
    // unregistered; only the first call does anything.
    static void registerDefaults();

    // The text of a key in the preference panes' string table "Preferences".
    static QString localizedString(const QString& key);

    // Float numbers in points, ascending.
    static QVariantList fontHeightArray();
    static QVariantList fontOffsetArray();
    // Containers of a float number in points and an info label ("(SC 2)"), ascending; empty when
    // the stored data does not read.
    static QList<std::shared_ptr<TRVNumberContainer>> modulWidthArray();
    static QList<std::shared_ptr<TRVNumberContainer>> barcodeHeightArray();

    // Adds a typed value to its list unless an equal number is already there, then stores the list.
    static void usedFontHeight(float points);
    static void usedFontOffset(float points);
    static void usedModulWidth(float points);
    static void usedBarcodeHeight(float points);
};
