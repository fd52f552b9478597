#pragma once

#include "Barcodes/Model/AllowedCharacters.h"
#include "Barcodes/Model/BarcodeKeys.h"
#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Model/ModuleString.h"
#include "KeyedArchiver/PlatformColor.h"
#include "KeyedArchiver/PlatformFont.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <unicode/uniset.h>

#include <atomic>
#include <optional>

// The abstract barcode: an entry of the document tree holding everything a user sets on one
// barcode, and the template every symbology is made from. A symbology overrides a few of the
// virtual operations below (its character set and lengths, check characters, patterns, caption
// layout); state, copying, archiving, validation and the content-to-module-string pipeline live
// here.
//
// Make barcodes with KWTDataEntry::create<Class>() (or newInstance()/copy()), never with a bare
// std::make_shared: the initial check characters and work area are computed through the virtual
// operations, which a constructor cannot reach.
//
// A subclass: `class EAN13 : public UPCEANMasterCode { public: KWT_ENTRY_CLASS(EAN13, UPCEANMasterCode, "EAN13") … };`
//
// Lengths are in points (1/72 inch). Bad content is never refused: it stays in content() and the
// validation leaves a localized message in validatedErrorString().
class KWTGenericBarcode : public KWTDataEntry
{
public:
    KWT_ENTRY_CLASS(KWTGenericBarcode, KWTDataEntry, "KWTGenericBarcode")
    KWT_ENTRY_KEYS(KWTGenericBarcode)

    KWTGenericBarcode();
    std::shared_ptr<KWTDataEntry> copy() const override;
    // The node keys, then the barcode's (lengths as 32-bit floats); decoding ends with a
    // recalculation. A key missing from an archive keeps the value a new barcode has, except where
    // older archives need otherwise (see the source).
    void encodeWithCoder(KeyedArchiver& coder) const override;
    void decodeWithCoder(KeyedUnarchiver& coder) override;
    // Lets the barcodes below root that were read with the same font and colours share one copy of
    // each (the values are implicitly shared) instead of holding one apiece. What each barcode
    // draws and writes back stays the same.
    static void shareEqualAppearances(const KWTDataEntry& root);

    // The string table of every engine message and display name.
    static constexpr const char* stringTable = "BarcodeStrings";
    // The localized text of a key of the engine's string table (the key itself when missing).
    static QString engineString(const QString& key);

    // Symbology parameters: the template operations, with their base behaviour.

    // Whether the symbology carries an EAN-2/EAN-5 add-on. Base: no.
    virtual bool supportAddOn() const { return false; }
    // Base: stores the string. EAN-13 and UPC-A create, replace or remove the add-on here.
    virtual void setAddOnContent(const QString& addOnContent) { m_addOnContent = addOnContent; }
    // The characters the symbology encodes; others are dropped by validation. Base: the ten digits.
    // Validation asks once per class (see allowedCharacters()): the set must depend on the class only.
    virtual icu::UnicodeSet allowedCharacterSet() const;
    // allowedCharacterSet() in the form validation uses, built once per class.
    const AllowedCharacters& allowedCharacters() const;
    // The allowed characters as a text for the user. Base: "[0-9]".
    virtual QString humanReadableAllowedCharacterSet() const { return QStringLiteral("[0-9]"); }
    // Content is cut to this many characters; 0: no limit.
    virtual qint64 maximumOfAllowedCharacters() const { return 0; }
    // When greater than 0, content is padded to maximumOfAllowedCharacters().
    virtual qint64 minimumOfAllowedCharacters() const { return 0; }
    virtual QChar paddingCharacter() const { return u'0'; }
    // Pad on the right (else on the left).
    virtual bool paddingRight() const { return true; }
    // Validate the content as a GS1 element string (GS1-128, SSCC-18).
    virtual bool validateGS1() const { return false; }
    // contentForValidation() is already valid: take it unchanged.
    virtual bool contentForValidationIsPreValidated() const { return false; }
    // What validation starts from. Base: the raw content.
    virtual QString contentForValidation() const { return m_content; }
    // The content to encode. Resets the validation message, then filters (upper case unless the
    // set has lower-case letters), cuts to the maximum and pads; or runs the GS1 check.
    virtual QString validatedContentString();
    // What encodedContent() encodes (as UTF-8 bytes). Base: validatedContentString().
    virtual QString contentForEncoding() { return validatedContentString(); }

    // Check characters.

    // The symbology always carries check characters; the user cannot switch them off.
    virtual bool autoGenerateChecksum() const { return false; }
    // Show the check characters at the end of the caption.
    virtual bool appendChecksumToCaption() const { return true; }
    // Whether the symbology has check characters at all.
    virtual bool generateChecksumIsPossible() const { return true; }
    // Computes checksum() from the validated content. Base: nothing. Called at creation, on every
    // content change while calculateChecksum() is on, and when the user switches it on.
    virtual void generateChecksum() { }

    // Caption, headline and light-margin indicators.

    // Base: the validated content followed by the check characters (when appended).
    virtual QString caption();
    // The class's caption position: 1 below the bars, 0 above.
    virtual qint32 oldVerticalCaptionPosition() const { return 1; }
    // The caption is one string over the whole symbol (EAN/UPC split theirs into digit groups).
    virtual bool simpleCaption() const { return true; }
    // The caption as a list of strings, each drawn from its own x inside its own area width. The
    // first numberOfCaptionsStringsLeft() strings stand left of the first bar, the last
    // numberOfCaptionsStringsRight() right of the last bar; the geometry reserves room for string 0
    // on the left and for the last string on the right. Base: one string, the whole caption, over
    // the symbol width from the first bar.
    virtual qint64 numberOfCaptionStrings() const { return 1; }
    virtual qint64 numberOfCaptionsStringsLeft() const { return 0; }
    virtual qint64 numberOfCaptionsStringsRight() const { return 0; }
    virtual QString captionStringWithIndex(qint64 index) { return caption(); }
    virtual double xPositionForCaptionStringWithIndex(qint64 index) const;
    virtual double areaWidthForCaptionStringWithIndex(qint64 index) const { return m_width; }
    // A headline above the symbol, one line of headlineFont(); drawn only with the caption.
    virtual bool drawHeadline() const { return false; }
    virtual QString headline() const { return {}; }
    virtual QFont headlineFont() const { return m_font; }
    // Light-margin indicators "<" and ">" mark the quiet zones of some symbologies (EAN/UPC).
    virtual bool supportLeftLightMarginIndicators() const { return false; }
    virtual bool supportRightLightMarginIndicators() const { return false; }
    bool supportLightMarginIndicators() const
    {
        return supportLeftLightMarginIndicators() || supportRightLightMarginIndicators();
    }
    virtual QString leftLightMarginIndicator() const { return QStringLiteral("<"); }
    virtual QString rightLightMarginIndicator() const { return QStringLiteral(">"); }
    // Base: the width of the font's glyph box (the widest any glyph can be); 0 without a font.
    virtual double areaWidthForLeftLightMarginIndicator() const;
    virtual double areaWidthForRightLightMarginIndicator() const;
    virtual double xPositionForLeftLightMarginIndicator() const;
    virtual double xPositionForRightLightMarginIndicator() const;
    // Whether the canvas draws an indicator: caption drawn, indicators on, side supported; never
    // the left one on an add-on, never the right one beside an add-on.
    bool showsLeftLightMarginIndicator() const;
    bool showsRightLightMarginIndicator() const;

    // Geometry.

    // Base: sets the module width so that the symbol gets this width (0 is ignored).
    virtual void setWidth(double width);
    // Base: 11 modules left and right, at least 2.5 mm; half of that at the bottom and top.
    virtual QRectF autoCalcedQuietZone() const;
    // Validates, builds the module string, computes the work area, updates the modification date
    // and reports barcodeWorkAreaChanged to the tree's delegate; then recalculates the add-on.
    virtual void recalculateWorkAreaSize();
    // Holds back the work-area computation of the changes made while it lives and runs it once
    // when it ends, for setting many parameters of a barcode at once. Batches may nest.
    class LayoutBatch
    {
    public:
        explicit LayoutBatch(KWTGenericBarcode& barcode);
        ~LayoutBatch();
        LayoutBatch(const LayoutBatch&) = delete;
        LayoutBatch& operator=(const LayoutBatch&) = delete;

    private:
        KWTGenericBarcode& m_barcode;
    };
    // Upper and lower edge of the bar that ends at module index (y up, from the top of the
    // info-text band). An add-on takes its band from its parent (see the source).
    virtual double topPositionForBarIndex(qint64 index) const;
    virtual double bottomPositionForBarIndex(qint64 index) const;
    // The highest and the lowest bar bottom (they differ where guard bars reach lower than data
    // bars). Base: both the bottom of bar 0.
    virtual double maxBottomPositionForBarIndex() const { return bottomPositionForBarIndex(0); }
    virtual double minBottomPositionForBarIndex() const { return bottomPositionForBarIndex(0); }
    virtual double captionBaselinePosition() const;
    // x of the first module's left edge, and of the last module's left edge.
    virtual double firstBarPosition() const;
    virtual double lastBarPosition() const;
    static QStringList keyPathsForValuesAffectingWidth() { return {BarcodeKeys::barWidth}; }
    static QStringList keyPathsForValuesAffectingQuietZone();

    // Add-on placement (EAN-2/EAN-5 beside EAN-13 or UPC-A): the add-on's first bar stands 9
    // modules after the right edge of the parent's last bar (GS1 General Specifications 5.2.3.4:
    // 7-12 modules after EAN-13, 9-12 after UPC-A), and after any caption string that stands in
    // that gap, plus addonOffset(). The add-on keeps no left quiet zone of its own.
    // The x of the add-on's work-area origin, from the origin of this barcode's work area.
    double xPositionForAddOn() const;
    // The area this barcode and its add-on draw in together (workAreaSize() without an add-on).
    QSizeF workAreaSizeWithAddOn() const;

    // Module strings.

    virtual ModuleString encodedStartSequence() const { return {}; }
    virtual ModuleString encodedStopSequence() const { return {}; }
    // Between two encoded characters (Code 11).
    virtual ModuleString encodedInterCharacterSequence() const { return {}; }
    // The modules of one content byte.
    virtual ModuleString encodeChar(char character) const { return {}; }
    // Base: encodeChar of every byte of contentForEncoding(), then of the check characters while
    // the effective check switch is on, with inter-character sequences between them.
    virtual ModuleString encodedContent();
    // Base: start + inter + content + inter + stop. Validates the content anew.
    virtual ModuleString completeEncodedBarcode();

    // The symbology's localized display name. Base: empty.
    virtual QString barcodeName() const { return {}; }

    // Attributes. Setters marked "add-on" pass the value to the add-on first.

    QString content() const { return m_content; }
    // Ignored when equal; regenerates the check characters (effective switch on); recalculates.
    virtual void setContent(const QString& content);
    QString addOnContent() const { return m_addOnContent; }
    qint32 addOnVerticalCaptionPosition() const { return m_addOnCaptionPosition; }
    // Ignored when equal; passed to the add-on as its caption position.
    void setAddOnVerticalCaptionPosition(qint32 position);
    // 2D symbols answer an empty info text.
    virtual QString infoString() const { return m_infoString; }
    void setInfoString(const QString& infoString); // ignored when equal; recalculates
    bool drawInfoText() const { return !infoString().isEmpty(); }

    // Check characters are bytes: some symbologies use values that are no text (Code 93 shifts).
    QByteArray checksum() const { return m_checksum; }
    void setChecksum(const QByteArray& checksum) { m_checksum = checksum; }
    // A check character of its own: written in place, reusing the buffer of the last one.
    void setChecksumCharacter(char character)
    {
        m_checksum.resize(1);
        m_checksum[0] = character;
    }
    // The effective switch: off without check characters, on when they are always carried, else
    // the user's stored switch.
    bool calculateChecksum() const;
    bool storedCalculateChecksum() const { return m_calculateChecksum; }
    void setCalculateChecksum(bool calculateChecksum);

    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor& color); // add-on; drawing message
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color); // add-on; drawing message
    bool shouldDrawBackground() const { return m_shouldDrawBackground; }
    void setShouldDrawBackground(bool shouldDrawBackground); // drawing message, not the add-on
    bool convertTextToVector() const { return m_convertTextToVector; }
    void setConvertTextToVector(bool convertTextToVector); // add-on; drawing message

    // The setters of lengths and sizes below ignore a value that is not finite, also as the 32-bit
    // float that archives hold it in (isFiniteAsFloat).
    QFont font() const { return m_font; }
    void setFont(const QFont& font); // add-on; recalculates
    double fontSize() const { return m_font.pointSizeF(); }
    void setFontSize(double size); // ignored unless > 0
    static QStringList keyPathsForValuesAffectingFontSize() { return {BarcodeKeys::font}; }
    double fontOffset() const { return m_fontOffset; }
    void setFontOffset(double fontOffset); // add-on; recalculates
    bool drawCaption() const { return m_drawCaption; }
    void setDrawCaption(bool drawCaption); // add-on; recalculates
    bool drawLightMarginIndicators() const { return m_drawLightMarginIndicators; }
    void setDrawLightMarginIndicators(bool draw); // add-on; recalculates
    qint32 verticalCaptionPosition() const { return m_captionPosition; }
    // Ignored when unchanged; recalculates, and recalculates the add-on parent of an add-on.
    void setVerticalCaptionPosition(qint32 position);

    double barWidth() const { return m_barWidth; }
    void setBarWidth(double barWidth); // add-on; recalculates
    double height() const { return m_height; }
    void setHeight(double height); // add-on; recalculates
    double width() const { return m_width; }
    double addonOffset() const { return m_addonOffset; }
    void setAddonOffset(double addonOffset); // ignored when equal; recalculates

    // Quiet zones in one rectangle: x left, y bottom, width right, height top.
    QRectF quietZone() const { return m_quietZoneRect; }
    void setQuietZone(const QRectF& quietZone); // recalculates
    bool calcQuietZone() const { return m_autoCalcQuietZone; }
    void setCalcQuietZone(bool autoCalcQuietZone); // recalculates
    double quietZoneLeft() const { return m_quietZoneRect.x(); }
    double quietZoneBottom() const { return m_quietZoneRect.y(); }
    double quietZoneRight() const { return m_quietZoneRect.width(); }
    double quietZoneTop() const { return m_quietZoneRect.height(); }
    void setQuietZoneLeft(double left);
    void setQuietZoneBottom(double bottom);
    void setQuietZoneRight(double right);
    void setQuietZoneTop(double top);

    double captionHeight() const { return m_captionHeight; }
    double headlineBaselinePosition() const { return m_headlineBaselinePosition; }
    double headlineHeight() const { return m_headlineHeight; }
    double infoTextBaselinePosition() const { return m_infoTextBaselinePosition; }
    double infoTextHeight() const { return m_infoTextHeight; }
    QSizeF workAreaSize() const { return m_workAreaSize; }

    // Validation. The message is empty while the content is valid.
    QString validatedErrorString() const { return m_validateErrorString; }
    void setValidatedErrorString(const QString& message);
    // The string-table key of the current validation message (empty when none or set as text).
    QString validatedErrorKey() const { return m_validateErrorKey; }
    // The GS1 variant of validatedContentString(): the reduced element string, or empty with a message.
    QString validateGS1ContentString();
    // The same as the UTF-8 bytes a symbol encodes, without a round trip through text.
    QByteArray validatedGS1Bytes();
    // How many characters of the raw content belong to the allowed set.
    qint64 numberOfValidateContentCharacters() const;
    QString encodingErrorString() const { return m_encodingErrorString; }
    void setEncodingErrorString(const QString& message) { m_encodingErrorString = message; }

    // The add-on is the barcode's first child.
    std::shared_ptr<KWTGenericBarcode> addOn() const;
    // Replaces the add-on (none removes it); the delegate hears the removal and the insertion.
    void setAddOn(const std::shared_ptr<KWTGenericBarcode>& addOn);
    // The parent when it is a barcode.
    std::shared_ptr<KWTGenericBarcode> addOnParent() const;
    bool isAddOn() const override { return addOnParent() != nullptr; }
    bool hadAddOn() const { return addOn() != nullptr; }
    // Passes colours, font, sizes, quiet zones and switches (not content, check characters or
    // caption position) to another barcode through its setters.
    void copyAttributesToBarcode(KWTGenericBarcode& other) const;

    // Key-value coding: a nil value for "barWidth", "height", "fontSize" or "fontOffset" is ignored.
    void setNilValueForKey(const QString& key) override;

protected:
    void completeInit() override;
    // Measures the barcode once, with every archived value in place.
    void initWithCoder(KeyedUnarchiver& coder) override;
    // True while a layout batch holds the work-area computation back: the computation is then
    // noted and runs once when the batch ends. Every recalculateWorkAreaSize() begins with it.
    bool deferWorkAreaRecalculation();
    // setValidatedErrorString(QString()), skipped when there is no message.
    void clearValidatedError();
    // Sets the validation message from a key of the engine's string table, filled with arguments.
    void setValidatedErrorKey(const QString& key, const QVariantList& arguments = {});
    // Sends drawingAttributeChanged / barcodeWorkAreaChanged to the tree's delegate, after updating
    // the modification date.
    void reportDrawingAttributeChanged();
    void reportWorkAreaChanged();
    // What the base encodedContent() writes: encodeChar() of every byte and check character.
    void writeCharacters(ModuleWriter& writer);
    // The whole symbol in one buffer: start, inter-character sequence, what writeContent writes
    // (about contentModules modules), inter-character sequence, stop.
    template <typename WriteContent>
    ModuleString framedModules(qsizetype contentModules, WriteContent&& writeContent)
    {
        const ModuleString separator = encodedInterCharacterSequence();
        const ModuleString start = encodedStartSequence();
        const ModuleString stop = encodedStopSequence();
        ModuleWriter writer(start.size() + contentModules + stop.size() + 2 * separator.size());
        writer.append(start);
        writer.append(separator);
        writeContent(writer);
        writer.append(separator);
        writer.append(stop);
        return writer.take();
    }
    // The case, filter, truncation and padding rules of validatedContentString().
    QString filteredContent(QString content) const;

    // The fields. Computed ones (width, positions, heights, work area) are written by the
    // geometry of the class and of the 2D base.
    QString m_content;
    QString m_addOnContent;
    qint32 m_addOnCaptionPosition = 0;
    QString m_infoString;
    QByteArray m_checksum;
    bool m_calculateChecksum = false;
    QColor m_barColor;
    QColor m_backgroundColor;
    bool m_shouldDrawBackground = true;
    bool m_convertTextToVector = false;
    QFont m_font;
    double m_fontOffset = 0;
    double m_barWidth = 0;
    double m_addonOffset = 0;
    double m_height = 0;
    double m_width = 0;
    double m_captionBaselinePosition = 0;
    double m_captionHeight = 0;
    qint32 m_captionPosition = 1;
    double m_headlineBaselinePosition = 0;
    double m_headlineHeight = 0;
    double m_infoTextBaselinePosition = 0;
    double m_infoTextHeight = 0;
    QSizeF m_workAreaSize;
    bool m_drawCaption = true;
    bool m_drawLightMarginIndicators = false;
    QRectF m_quietZoneRect;
    bool m_autoCalcQuietZone = true;
    QString m_validateErrorString;
    QString m_validateErrorKey;
    QString m_encodingErrorString;

private:
    int m_layoutBatchDepth = 0;
    bool m_layoutBatchPending = false;
    // autoCalcedQuietZone(), without the left zone for an add-on (its parent's gap stands there).
    QRectF automaticQuietZone() const;
    // The caption font, or the system font at 10 pt for a barcode without a usable font.
    void ensureCaptionFont();
    bool hasCaptionFont() const;
    // The left and right areas beside the symbol: caption strings outside the bars, or the
    // light-margin indicators (reserved while the caption is off, too).
    double leftAreaWidth() const;
    double rightAreaWidth() const;
    // Takes other's copy of the font and of the colours and font as archived wherever they equal
    // this barcode's exactly; true when both were taken.
    bool shareAppearanceOf(const KWTGenericBarcode& other);

    // Colours and font as an archive gave them, so that a colour space, a catalog colour or a font
    // this machine lacks is written back unchanged while the user leaves them alone.
    struct AsArchived
    {
        std::optional<PlatformColor> barColor;
        std::optional<PlatformColor> backgroundColor;
        std::optional<PlatformFont> font;
        // font->font(), made once when read: the barcode's font is compared with it on every save.
        QFont fontAsRead;
    };
    // Null for a barcode that was not read from an archive; copies and barcodes read alike share one.
    std::shared_ptr<const AsArchived> m_asArchived;
    // The class's shared allowed characters, once asked for.
    mutable std::atomic<const AllowedCharacters*> m_allowedCharacters = nullptr;
};
