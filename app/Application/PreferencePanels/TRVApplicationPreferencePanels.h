#pragma once

#include "Preferences/TRVPreferencePanel.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;

// The General, measurement and update panes of the preference window. Each is made with
// paneWithNibNameAndIndentifier from its interface file (registerInterfaceFiles() registers the
// three builders); texts come from the string table "Preferences".
namespace TRVApplicationPreferencePanels {
// Registers the interface files "GeneralPreferencePanel", "MeasurementPreferencePanel",
// "UpdatePreferencePanel", "TRVFeedbackProvider" and "TRVCrashReporter".
void registerInterfaceFiles();

// Early at start-up, once the application object and its names exist and before the crash check:
// keeps the last run's console log and starts this run's, installs the crash-report handler (both in
// TRVCrashReports::logsDirectory()), registers the interface files, registers the feedback defaults
// and gives the sheet presentation the stored dimming choice.
void prepareAtLaunch();
} // namespace TRVApplicationPreferencePanels

// Open an untitled document at launch, the export-folder choice, dimming behind sheets and the
// reset of suppressed alerts.
class GeneralPreferencePanel : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(GeneralPreferencePanel)

    static inline const QString prefsChangedNotification = QStringLiteral("PrefsChanged");

    bool init() override;
    static void registerUserDefaults();
    // Gives the sheet presentation the stored dimming choice (at launch).
    static void applyStoredHighlightSheets();

    QString label() const override;
    QString toolTip() const;
    QImage icon() const override;
    QString category() const override;
    void willSelect() override;
    void willUnselect() override {}

    void exportPathPopUpChanged();
    void buttonStateChanged();
    void resetSuppressedAlerts();

    QWidget* exportPathPopUp() const;
    void setExportPathPopUp(QWidget* popUp);
    QWidget* openEmptyDocument() const;
    void setOpenEmptyDocument(QWidget* box);
    QWidget* highlightSheets() const;
    void setHighlightSheets(QWidget* box);

private:
    QPointer<QComboBox> m_exportPathPopUp;
    QPointer<QCheckBox> m_openEmptyDocument;
    QPointer<QCheckBox> m_highlightSheets;
};

// The length units of two application unit slots; each pop-up's "tag" property names its slot.
class MeasurementPreferencePanel : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(MeasurementPreferencePanel)

    bool init() override;
    void viewDidLoad() override;
    QString label() const override;
    QString toolTip() const;
    QImage icon() const override;
    QString category() const override;
    void willSelect() override;
    void willUnselect() override {}

    void measurementUnitChanged(QComboBox* sender);

    QWidget* lineUnitPopup() const;
    void setLineUnitPopup(QWidget* popUp);
    QWidget* textUnitPopup() const;
    void setTextUnitPopup(QWidget* popUp);
    QStringList unitNames() const { return m_unitNames; }

private:
    QPointer<QComboBox> m_lineUnitPopup;
    QPointer<QComboBox> m_textUnitPopup;
    QStringList m_unitNames;
};

// Automatic checking, the result and date of the last check and a check-now button.
class UpdatePreferencePanel : public TRVPreferencePanel
{
public:
    STV_KEY_VALUE_CODING(UpdatePreferencePanel)

    bool init() override;
    static void registerUserDefaults();

    QString label() const override;
    QString toolTip() const;
    QImage icon() const override;
    QString category() const override;
    void willSelect() override;
    void willUnselect() override {}

    void checkForUpdateNow();

    QWidget* statusField() const;
    void setStatusField(QWidget* field);
    QWidget* lastSearchDate() const;
    void setLastSearchDate(QWidget* field);

private:
    QPointer<QLabel> m_statusField;
    QPointer<QLabel> m_lastSearchDate;
};
