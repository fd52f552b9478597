#pragma once

#include "Application/PreferencePanels/PresetComboBox.h"
#include "KeyedArchiver/PlatformFont.h"
#include "Preferences/TRVPreferencePanel.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class KWTGenericBarcode;
class QCheckBox;
class QComboBox;
class QFontDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class FormattedTextField;
class STVColorWell;

// The parameters new barcodes start with (colours, module width, bar height, caption font and
// offset, quiet zones and five switches), once for all classes and optionally per class, and the
// preference pane "DefaultParameter" that edits them. A class's own values override those for
// all classes key by key. Everything lives under "KWTSV3DefaultBarcodeDictKey" in the user
// defaults: {"DefaultForAllKey": {all fifteen keys}, "<class name>": {any of them}}. Lengths are
// float numbers in points, colours and fonts data of PVAppKitExtensions.
class DefaultBarcode : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(DefaultBarcode)

    static inline const QString defaultForAllKey = QStringLiteral("DefaultForAllKey");
    static inline const QString barColorKey = QStringLiteral("DefaultBarcodeValueBarColorKey");
    static inline const QString backgroundColorKey = QStringLiteral("DefaultBarcodeValueBackgroundColorKey");
    static inline const QString barWidthKey = QStringLiteral("DefaultBarcodeValueBarWidthKey");
    static inline const QString heightKey = QStringLiteral("DefaultBarcodeValueHeightKey");
    static inline const QString fontKey = QStringLiteral("DefaultBarcodeValueFontKey");
    static inline const QString drawCaptionKey = QStringLiteral("DefaultBarcodeValueDrawCaptionKey");
    static inline const QString autoCalcQuietZoneKey = QStringLiteral("DefaultBarcodeValueAutoCalcQuietZoneKey");
    static inline const QString quietZoneTopKey = QStringLiteral("DefaultBarcodeValueQuietZoneTopKey");
    static inline const QString quietZoneBottomKey = QStringLiteral("DefaultBarcodeValueQuietZoneBottomKey");
    static inline const QString quietZoneLeftKey = QStringLiteral("DefaultBarcodeValueQuietZoneLeftKey");
    static inline const QString quietZoneRightKey = QStringLiteral("DefaultBarcodeValueQuietZoneRightKey");
    static inline const QString drawBackgroundKey = QStringLiteral("DefaultBarcodeValueDrawBackgroundKey");
    static inline const QString drawCaptionAsVectorKey = QStringLiteral("DefaultBarcodeValueDrawCaptionAsVectorKey");
    static inline const QString drawLightMarginIndicatorsKey =
        QStringLiteral("DefaultBarcodeValueDrawLightMarginIndicatorsKey");
    static inline const QString fontOffsetKey = QStringLiteral("DefaultBarcodeValueFontOffsetKey");

    // Face, size and collection modes of a font panel.
    static constexpr int validModesForFontPanel = 7;

    // Everything new barcodes and this pane need, in one call at start-up (and again, harmlessly,
    // at first use of the services below): the shared defaults and preset lists, the number-container
    // archive class, the percentage value transformer, the barcode classes, the interface file
    // "DefaultParameter" and registerUserDefaults(). Only the first call in a process does anything.
    static void registerDefaultParameterSupport();

    // Registers the values for all classes and writes the Laetus entry when the stored dictionary
    // lacks one (so a reset of that entry lasts until the next start).
    static void registerUserDefaults();
    // The fifteen built-in values for all classes.
    static QVariantMap builtInParametersForAllClasses();
    // The values for all classes overlaid with the class's own entry ("DefaultForAllKey": the
    // values for all classes). Keys missing from damaged settings keep their built-in values.
    static QVariantMap effectiveParameters(const QString& className);
    // Whether the stored dictionary has an entry of the class's own (never for "DefaultForAllKey").
    static bool hasOwnEntry(const QString& className);

    // Gives a barcode the effective parameters of its class; a stored length outside what the
    // pane's field takes leaves the barcode's own value, as a value of another type does, but for
    // a quiet zone side, which takes the built-in length the pane shows for it. A switch stored as
    // anything but a switch likewise takes the built-in value the pane shows.
    static void setDefaultParameterToBarcode(KWTGenericBarcode& barcode);
    // Stores the barcode's fifteen parameters as its class's own entry, except a length outside
    // what the pane's field takes: that key keeps what the entry held, if anything.
    static void setBarcodeParameterAsDefault(const KWTGenericBarcode& barcode);
    // The one writer of the dictionary: sets a parameter for a class, or for all classes, which
    // also removes that parameter from every class's own entry.
    static void setObjectToDefaultsForKeyWithBarcodeClassName(const QVariant& value, const QString& key,
                                                               const QString& className);

    DefaultBarcode();
    ~DefaultBarcode() override;

    bool init() override;
    void viewDidLoad() override;
    QString label() const override;
    QString toolTip() const;
    QImage icon() const override;
    QString category() const override;
    void willSelect() override;
    void willUnselect() override {}
    void panelDidBecomeMain() override;

    // "DefaultForAllKey", "", then the registry's entries.
    QStringList barcodeClassesNames() const { return m_barcodeClassesNames; }
    // The class name of the selected row; "DefaultForAllKey" when none is selected.
    QString selectedClassName() const;
    // The font the pane's font choice starts from.
    PlatformFont selectedFont() const { return m_selectedFont; }

    // Actions; each acts on the selected row and ends with willSelect().
    void parameterChanged(QObject* sender);
    void modulWidthChanged(QComboBox* sender);
    void barcodeHeightChanged(QComboBox* sender);
    void fontOffsetChanged(QComboBox* sender);
    // A font chosen in the pane's font panel.
    void changeFont(const QFont& font);
    void resetToForAllAction();
    void chooseFontButtonAction() {}
    // Shows the pane's own font panel, starting from the selected font.
    void orderFrontFontPanel();

    // Class table.
    int numberOfRowsInTableView() const { return int(m_barcodeClassesNames.size()); }
    QString tableViewObjectValueForRow(int row) const;
    bool tableViewIsGroupRow(int row) const;
    double tableViewHeightOfRow(int row) const;
    bool tableViewShouldSelectRow(int row) const;
    void tableViewSelectionDidChange();

    // Combo boxes: their items are the preset lists.
    int numberOfItemsInComboBox(const QComboBox* comboBox) const;
    QVariant comboBoxObjectValueForItemAtIndex(const QComboBox* comboBox, int index) const;
    // The first preset equal to the value the combo box's formatter reads from the text; -1 when
    // it reads none or no preset matches.
    int comboBoxIndexOfItemWithStringValue(const QComboBox* comboBox, const QString& string) const;
    // The value a combo box shows, in points: the picked preset's number, else the typed text read
    // by its formatter; 0 for text that holds no number or a length the box does not take.
    float comboBoxFloatValue(const QComboBox* comboBox) const;

private:
    const PresetComboBox* presetsOf(const QComboBox* comboBox) const;
    void storeComboBoxValue(QComboBox* sender, const QString& key);
    // Shows the selected font in the font panel, without the panel reporting it back.
    void showSelectedFontInFontPanel();
    void connectControls();

    QStringList m_barcodeClassesNames;
    // The row the pane acts on; the table keeps one class row selected.
    int m_selectedRow = 0;
    PlatformFont m_selectedFont;
    QPointer<QFontDialog> m_fontPanel;

    QPointer<QTableWidget> m_barcodesTableView;
    QPointer<QComboBox> m_modulWidthComboBox;
    QPointer<QComboBox> m_barcodeHeightComboBox;
    QPointer<QComboBox> m_fontHeightComboBox;
    QPointer<QComboBox> m_fontOffsetComboBox;
    QPointer<STVColorWell> m_barcodeColorWell;
    QPointer<STVColorWell> m_backgroundColorWell;
    QPointer<FormattedTextField> m_quietZoneTop;
    QPointer<FormattedTextField> m_quietZoneBottom;
    QPointer<FormattedTextField> m_quietZoneLeft;
    QPointer<FormattedTextField> m_quietZoneRight;
    QPointer<QLineEdit> m_fontTextField;
    QPointer<QCheckBox> m_autoCalcQuietZoneButton;
    QPointer<QCheckBox> m_drawCaptionButton;
    QPointer<QCheckBox> m_drawBackgroundButton;
    QPointer<QCheckBox> m_drawCaptionAsVectorButton;
    QPointer<QCheckBox> m_drawLightMarginIdicators;
    QPointer<QGroupBox> m_parameterBox;
    QPointer<QLabel> m_chooseFontButtonLabel;
    QPointer<QLabel> m_barcodeHeightComboBoxLabel;
    QPointer<QLabel> m_fontHeightComboBoxLabel;
    QPointer<QLabel> m_fontOffsetComboBoxLabel;
    QPointer<QPushButton> m_resetToForAllButton;

    PresetComboBox m_fontHeightPresets;
    PresetComboBox m_fontOffsetPresets;
    PresetComboBox m_modulWidthPresets;
    PresetComboBox m_barcodeHeightPresets;
    // Set while willSelect() fills the controls, so their change signals store nothing.
    bool m_isFilling = false;
    // While the font panel reports a choice, the panel keeps its own state: put back, the stored
    // PostScript-style name would reset the family and style the user is choosing in it.
    bool m_isTakingFontFromPanel = false;
};
