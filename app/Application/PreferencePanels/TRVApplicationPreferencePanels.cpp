/*
 * Builds three preference panes in code and links their controls to the user defaults, the
 * measurement centre and the update check. A builder creates the widgets, hands them to the pane
 * by key-value coding, which ends in the pane's setters, and connects user actions to the pane's
 * methods. Shown values travel the other way: willSelect() reads the stored settings into the
 * controls. The builders must be registered before a pane is made from its interface file. The
 * General and update panes register their defaults in init(), so that willSelect() finds values to
 * show.
 */
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"

#include "Application/PreferencePanels/Preferences.h"
#include "Application/PreferencePanels/TRVCheckUpdate.h"
#include "Application/PreferencePanels/TRVConsoleLog.h"
#include "Application/PreferencePanels/TRVCrashReporter.h"
#include "Application/PreferencePanels/TRVCrashReports.h"
#include "Application/PreferencePanels/TRVFeedbackProvider.h"
#include "Application/PreferencePanels/TRVFeedbackSender.h"

#include "Alerts/TRVAppKitSuppressAlertsAndWarnings.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "NotificationCenter/NotificationCenter.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "Preferences/TRVNamedImage.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The same strings serve registration, reading and writing, so changing one would lose the user's
// stored choice.
const QString openEmptyDocumentKey = QStringLiteral("OpenEmptyDocument");
const QString highlightSheetsKey = QStringLiteral("DefaultHighlightSheetsKey");
const QString exportPathKey = QStringLiteral("KWTSVExportPath");
// The slot a unit pop-up edits.
const char* const panelsTagProperty = "tag";

// The outlets are set by key on whatever owner is given, while the signals are connected only when
// that owner is a GeneralPreferencePanel. The view has no parent here and goes back to the caller
// in the list.
QObjectList buildGeneralPane(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* openEmpty = new QCheckBox(Preferences::localizedString(QStringLiteral("GeneralOpenEmptyDocument")), view);
    auto* highlight = new QCheckBox(Preferences::localizedString(QStringLiteral("GeneralHighlightSheets")), view);
    auto* exportPath = new QComboBox(view);
    // The item data is the item's tag: 0 the document's folder, 1 the folder used last.
    exportPath->addItem(Preferences::localizedString(QStringLiteral("GeneralExportPathDocumentFolder")), 0);
    exportPath->addItem(Preferences::localizedString(QStringLiteral("GeneralExportPathLastFolder")), 1);
    auto* reset = new QPushButton(Preferences::localizedString(QStringLiteral("GeneralResetSuppressedAlerts")), view);
    auto* exportRow = new QFormLayout;
    exportRow->addRow(Preferences::localizedString(QStringLiteral("GeneralExportPath")), exportPath);
    layout->addWidget(openEmpty);
    layout->addLayout(exportRow);
    layout->addWidget(highlight);
    layout->addWidget(reset);
    layout->addStretch();

    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("paneMainView"));
    // These three keys must match the entries in GeneralPreferencePanel::classKeyValueTable(),
    // whose setters store the widgets.
    owner.setValueForKey(TRVInterfaceFiles::outlet(exportPath), QStringLiteral("exportPathPopUp"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(openEmpty), QStringLiteral("openEmptyDocument"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(highlight), QStringLiteral("highlightSheets"));
    if (auto* pane = dynamic_cast<GeneralPreferencePanel*>(&owner)) {
        // activated and clicked come from user actions only, so the values that willSelect() sets
        // are not written back. The view is the context object, which ends the connections when it
        // is destroyed; the lambdas hold a plain pointer, so the pane must live as long as the
        // view can send.
        QObject::connect(exportPath, &QComboBox::activated, view, [pane] { pane->exportPathPopUpChanged(); });
        QObject::connect(openEmpty, &QCheckBox::clicked, view, [pane] { pane->buttonStateChanged(); });
        QObject::connect(highlight, &QCheckBox::clicked, view, [pane] { pane->buttonStateChanged(); });
        QObject::connect(reset, &QPushButton::clicked, view, [pane] { pane->resetSuppressedAlerts(); });
    }
    return {view};
}

// The pop-ups are still empty when this returns; viewDidLoad() fills them with the unit names.
QObjectList buildMeasurementPane(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    auto* layout = new QFormLayout(view);
    auto* linePopup = new QComboBox(view);
    auto* textPopup = new QComboBox(view);
    // Bar widths and heights follow the line slot, text sizes the font slot.
    linePopup->setProperty(panelsTagProperty, TRVAppUnitLine);
    // The tag is read back in willSelect() and measurementUnitChanged(), which lets both pop-ups
    // share one code path.
    textPopup->setProperty(panelsTagProperty, TRVAppUnitFont);
    layout->addRow(Preferences::localizedString(QStringLiteral("MeasurementLineUnit")), linePopup);
    layout->addRow(Preferences::localizedString(QStringLiteral("MeasurementTextUnit")), textPopup);

    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("paneMainView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(linePopup), QStringLiteral("lineUnitPopup"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(textPopup), QStringLiteral("textUnitPopup"));
    if (auto* pane = dynamic_cast<MeasurementPreferencePanel*>(&owner)) {
        // The pop-up pointer is captured by value, since the loop variable is gone by the time the
        // signal comes.
        for (QComboBox* popup : {linePopup, textPopup})
            QObject::connect(popup, &QComboBox::activated, view, [pane, popup] { pane->measurementUnitChanged(popup); });
    }
    return {view};
}

// The automatic-check box has no outlet: it is read from and written to the defaults right here,
// and willSelect() does not refresh it.
QObjectList buildUpdatePane(KeyValueCoding& owner)
{
    auto* view = new QWidget;
    auto* layout = new QFormLayout(view);
    auto* automatic = new QCheckBox(Preferences::localizedString(QStringLiteral("UpdateCheckAutomatically")), view);
    auto* status = new QLabel(view);
    auto* date = new QLabel(view);
    auto* checkNow = new QPushButton(Preferences::localizedString(QStringLiteral("UpdateCheckNow")), view);
    // These texts come from stored settings and the string table; the plain format keeps QLabel
    // from detecting markup in them.
    status->setTextFormat(Qt::PlainText);
    date->setTextFormat(Qt::PlainText);
    // Set before toggled is connected, so loading the stored value does not write it back.
    automatic->setChecked(UserDefaults::standardUserDefaults().boolForKey(TRVCheckUpdate::checkAutomaticallyKey));
    QObject::connect(automatic, &QCheckBox::toggled, automatic, [](bool checked) {
        UserDefaults::standardUserDefaults().setBoolForKey(checked, TRVCheckUpdate::checkAutomaticallyKey);
    });
    layout->addRow(automatic);
    layout->addRow(Preferences::localizedString(QStringLiteral("UpdateStatus")), status);
    layout->addRow(Preferences::localizedString(QStringLiteral("UpdateLastCheck")), date);
    layout->addRow(checkNow);

    owner.setValueForKey(TRVInterfaceFiles::outlet(view), QStringLiteral("paneMainView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(status), QStringLiteral("statusField"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(date), QStringLiteral("lastSearchDate"));
    if (auto* pane = dynamic_cast<UpdatePreferencePanel*>(&owner))
        QObject::connect(checkNow, &QPushButton::clicked, view, [pane] { pane->checkForUpdateNow(); });
    return {view};
}

} // namespace

// The first three names use the builders above; the last two interface files are registered by the
// classes that own them.
void TRVApplicationPreferencePanels::registerInterfaceFiles()
{
    TRVInterfaceFiles::registerBuilder(QStringLiteral("GeneralPreferencePanel"), buildGeneralPane);
    TRVInterfaceFiles::registerBuilder(QStringLiteral("MeasurementPreferencePanel"), buildMeasurementPane);
    TRVInterfaceFiles::registerBuilder(QStringLiteral("UpdatePreferencePanel"), buildUpdatePane);
    TRVFeedbackProvider::registerInterfaceFile();
    TRVCrashReporter::registerInterfaceFile();
}

// The message handler goes in first, so that messages from the later steps can already reach the
// log. Its result is ignored, and start-up goes on without a log file when the directory cannot be
// made. TRVConsoleLog::consoleLog() must be given this same executable name to find the lines of a
// run.
void TRVApplicationPreferencePanels::prepareAtLaunch()
{
    const QString directory = TRVCrashReports::logsDirectory();
    const QString executableName = TRVCrashReports::executableName();
    TRVConsoleLog::installMessageHandler(directory, executableName);
    TRVCrashReports::installSignalHandler(directory, executableName);
    registerInterfaceFiles();
    TRVFeedbackSender::registerUserDefaults(UserDefaults::standardUserDefaults());
    GeneralPreferencePanel::applyStoredHighlightSheets();
}

// --- General -----------------------------------------------------------------------------------

const KeyValueTable& GeneralPreferencePanel::classKeyValueTable()
{
    // Built once, on the first call, on top of the base class's table, so that the base keys stay
    // reachable through this class.
    static const KeyValueTable table = KeyValueTable::Builder<GeneralPreferencePanel>(TRVPreferencePanel::classKeyValueTable())
        .key(QStringLiteral("exportPathPopUp"), &GeneralPreferencePanel::exportPathPopUp, &GeneralPreferencePanel::setExportPathPopUp)
        .key(QStringLiteral("openEmptyDocument"), &GeneralPreferencePanel::openEmptyDocument, &GeneralPreferencePanel::setOpenEmptyDocument)
        .key(QStringLiteral("highlightSheets"), &GeneralPreferencePanel::highlightSheets, &GeneralPreferencePanel::setHighlightSheets)
        .build();
    return table;
}

bool GeneralPreferencePanel::init()
{
    registerUserDefaults();
    return true;
}

// Called from init() and from applyStoredHighlightSheets(), because either may be the first to
// need these values.
void GeneralPreferencePanel::registerUserDefaults()
{
    // With nothing stored, both check boxes of the pane are ticked and the export choice is tag 0,
    // the document's folder.
    UserDefaults::standardUserDefaults().registerDefaults({
        {openEmptyDocumentKey, true},
        {QStringLiteral("OpenLastEditedDoc"), false},
        {QStringLiteral("LastEditedFileNames"), QVariantList()},
        {QStringLiteral("AutoSaveTimer"), 0},
        {exportPathKey, 0},
        {highlightSheetsKey, true},
    });
}

// Registers the defaults itself, as it runs at launch and cannot count on a pane's init() having
// done so; the highlight key then has its default of true.
void GeneralPreferencePanel::applyStoredHighlightSheets()
{
    registerUserDefaults();
    TRVSheetPresentation::sharedSheetPresentation().setUseHighlightEffect(
        UserDefaults::standardUserDefaults().boolForKey(highlightSheetsKey));
}

QString GeneralPreferencePanel::label() const { return Preferences::localizedString(QStringLiteral("GeneralPrefPanelName")); }
QString GeneralPreferencePanel::toolTip() const { return Preferences::localizedString(QStringLiteral("GeneralPrefToolTip")); }
QImage GeneralPreferencePanel::icon() const { return TRVNamedImage::imageNamed(QStringLiteral("ToolbarGeneral.pdf")); }
QString GeneralPreferencePanel::category() const { return QStringLiteral("Stavelo"); }

// Each control is tested first: a setter stores null for a widget of another type, and a QPointer
// turns null when its widget is deleted.
void GeneralPreferencePanel::willSelect()
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (m_exportPathPopUp) {
        // Looks the stored tag up in the item data, not by position: tag 1 finds the last-folder
        // item. An unknown tag, such as 7, gives -1 and leaves the selection as it was.
        const int index = m_exportPathPopUp->findData(static_cast<int>(defaults.integerForKey(exportPathKey)));
        if (index >= 0)
            m_exportPathPopUp->setCurrentIndex(index);
    }
    if (m_openEmptyDocument)
        m_openEmptyDocument->setChecked(defaults.boolForKey(openEmptyDocumentKey));
    if (m_highlightSheets)
        m_highlightSheets->setChecked(defaults.boolForKey(highlightSheetsKey));
}

// Stores the item's tag, not its index, because the tag is what willSelect() searches for. The
// notification follows the write, so an observer that reads the defaults finds the new value; it
// is sent even when there is no pop-up.
void GeneralPreferencePanel::exportPathPopUpChanged()
{
    if (m_exportPathPopUp)
        UserDefaults::standardUserDefaults().setIntegerForKey(m_exportPathPopUp->currentData().toInt(), exportPathKey);
    NotificationCenter::defaultCenter().postNotification(prefsChangedNotification, nullptr);
}

// Serves both check boxes and writes both settings, whichever was clicked. A missing box counts as
// unticked, so false is stored for it.
void GeneralPreferencePanel::buttonStateChanged()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool highlight = m_highlightSheets && m_highlightSheets->isChecked();
    defaults.setBoolForKey(m_openEmptyDocument && m_openEmptyDocument->isChecked(), openEmptyDocumentKey);
    defaults.setBoolForKey(highlight, highlightSheetsKey);
    // Applied at once, so the choice takes effect without a restart.
    TRVSheetPresentation::sharedSheetPresentation().setUseHighlightEffect(highlight);
}

void GeneralPreferencePanel::resetSuppressedAlerts()
{
    TRVAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(UserDefaults::standardUserDefaults());
}

QWidget* GeneralPreferencePanel::exportPathPopUp() const { return m_exportPathPopUp; }
// qobject_cast gives null for a widget that is not a combo box, and the pane then goes on without
// that control.
void GeneralPreferencePanel::setExportPathPopUp(QWidget* popUp) { m_exportPathPopUp = qobject_cast<QComboBox*>(popUp); }
QWidget* GeneralPreferencePanel::openEmptyDocument() const { return m_openEmptyDocument; }
void GeneralPreferencePanel::setOpenEmptyDocument(QWidget* box) { m_openEmptyDocument = qobject_cast<QCheckBox*>(box); }
QWidget* GeneralPreferencePanel::highlightSheets() const { return m_highlightSheets; }
void GeneralPreferencePanel::setHighlightSheets(QWidget* box) { m_highlightSheets = qobject_cast<QCheckBox*>(box); }

// --- Measurement -------------------------------------------------------------------------------

const KeyValueTable& MeasurementPreferencePanel::classKeyValueTable()
{
    // buildMeasurementPane() sets its pop-ups under these two names; a key renamed in one place
    // must be renamed in the other.
    static const KeyValueTable table = KeyValueTable::Builder<MeasurementPreferencePanel>(TRVPreferencePanel::classKeyValueTable())
        .key(QStringLiteral("lineUnitPopup"), &MeasurementPreferencePanel::lineUnitPopup, &MeasurementPreferencePanel::setLineUnitPopup)
        .key(QStringLiteral("textUnitPopup"), &MeasurementPreferencePanel::textUnitPopup, &MeasurementPreferencePanel::setTextUnitPopup)
        .build();
    return table;
}

bool MeasurementPreferencePanel::init()
{
    // Clearing first keeps a second init() from doubling the list. The names are appended in unit
    // order, 0 to 4, so a position in the list is also the unit number.
    m_unitNames.clear();
    for (TRVUnitType unit = 0; unit < 5; ++unit)
        m_unitNames.append(TRVUnitName(unit));
    return true;
}

// Needs the names from init() and the outlets from the builder. Clearing the old items keeps the
// index equal to the unit number if the view is loaded again; sorting the items would break that
// link.
void MeasurementPreferencePanel::viewDidLoad()
{
    for (QComboBox* popup : {m_lineUnitPopup.data(), m_textUnitPopup.data()}) {
        if (!popup)
            continue;
        popup->clear();
        popup->addItems(m_unitNames);
    }
}

QString MeasurementPreferencePanel::label() const { return Preferences::localizedString(QStringLiteral("MeasurementPrefPanelName")); }
QString MeasurementPreferencePanel::toolTip() const { return Preferences::localizedString(QStringLiteral("MeasurementPrefToolTip")); }
QImage MeasurementPreferencePanel::icon() const { return TRVNamedImage::imageNamed(QStringLiteral("ToolbarMeasurement.pdf")); }
QString MeasurementPreferencePanel::category() const { return QStringLiteral("Stavelo"); }

// Each pop-up's tag picks its slot, and the unit number the centre returns is used directly as the
// item index. With unit 2 set for the line slot, the line pop-up shows its third item.
void MeasurementPreferencePanel::willSelect()
{
    const TRVApplicationMeasurementCenter& center = TRVApplicationMeasurementCenter::informationCenter();
    for (QComboBox* popup : {m_lineUnitPopup.data(), m_textUnitPopup.data()}) {
        if (popup)
            popup->setCurrentIndex(center.measurementUnitTypeForQVRAppUnitType(popup->property(panelsTagProperty).toInt()));
    }
}

void MeasurementPreferencePanel::measurementUnitChanged(QComboBox* sender)
{
    // An index of -1 means that no item is selected, and it must not be stored as a unit.
    if (!sender || sender->currentIndex() < 0)
        return;
    // The index is the unit and the tag is the slot, in that argument order; both are plain
    // integers here, so swapped arguments would still compile.
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(
        sender->currentIndex(), sender->property(panelsTagProperty).toInt());
}

QWidget* MeasurementPreferencePanel::lineUnitPopup() const { return m_lineUnitPopup; }
void MeasurementPreferencePanel::setLineUnitPopup(QWidget* popUp) { m_lineUnitPopup = qobject_cast<QComboBox*>(popUp); }
QWidget* MeasurementPreferencePanel::textUnitPopup() const { return m_textUnitPopup; }
void MeasurementPreferencePanel::setTextUnitPopup(QWidget* popUp) { m_textUnitPopup = qobject_cast<QComboBox*>(popUp); }

// --- Update ------------------------------------------------------------------------------------

const KeyValueTable& UpdatePreferencePanel::classKeyValueTable()
{
    // Both keys lead to labels and must match the names used in buildUpdatePane().
    static const KeyValueTable table = KeyValueTable::Builder<UpdatePreferencePanel>(TRVPreferencePanel::classKeyValueTable())
        .key(QStringLiteral("statusField"), &UpdatePreferencePanel::statusField, &UpdatePreferencePanel::setStatusField)
        .key(QStringLiteral("lastSearchDate"), &UpdatePreferencePanel::lastSearchDate, &UpdatePreferencePanel::setLastSearchDate)
        .build();
    return table;
}

// The pane is the connection's context object, so the lambda is no longer called once the pane is
// destroyed. A second init() would add a second connection and refresh the pane twice.
bool UpdatePreferencePanel::init()
{
    registerUserDefaults();
    // A check ends later, and may end while the pane is on screen: the pane then shows its result
    // at once, not the one from before the check.
    connect(&UserDefaults::standardUserDefaults(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        // TRVCheckUpdate::handleAnswer() writes the status first and the date second, so a visible
        // pane may refresh twice and ends with both new values. A hidden pane is skipped, as
        // willSelect() reads the stored values when the pane is selected.
        const bool isCheckResult = key == TRVCheckUpdate::updateStatusKey || key == TRVCheckUpdate::updateDateKey;
        if (isCheckResult && paneMainView() && paneMainView()->isVisible())
            willSelect();
    });
    return true;
}

// Before the first check the pane shows the text for LSUPStatus1 and a dash as the date; automatic
// checking is off until the user turns it on.
void UpdatePreferencePanel::registerUserDefaults()
{
    UserDefaults::standardUserDefaults().registerDefaults({
        {TRVCheckUpdate::checkAutomaticallyKey, false},
        {TRVCheckUpdate::updateStatusKey, TRVCheckUpdate::statusNotChecked},
        {TRVCheckUpdate::updateDateKey, QStringLiteral("-")},
    });
}

QString UpdatePreferencePanel::label() const { return Preferences::localizedString(QStringLiteral("UpdatePrefPanelName")); }
QString UpdatePreferencePanel::toolTip() const { return Preferences::localizedString(QStringLiteral("UpdatePrefToolTip")); }
QImage UpdatePreferencePanel::icon() const { return TRVNamedImage::imageNamed(QStringLiteral("ToolbarUpdate.pdf")); }
QString UpdatePreferencePanel::category() const { return QStringLiteral("Stavelo"); }

void UpdatePreferencePanel::willSelect()
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The stored status is a string-table key, such as LSUPStatus3, and is translated only when
    // shown, so the stored value does not depend on the language. The date is stored ready to
    // show.
    if (m_statusField)
        m_statusField->setText(Preferences::localizedString(defaults.stringForKey(TRVCheckUpdate::updateStatusKey)));
    if (m_lastSearchDate)
        m_lastSearchDate->setText(defaults.stringForKey(TRVCheckUpdate::updateDateKey));
}

void UpdatePreferencePanel::checkForUpdateNow()
{
    TRVCheckUpdate::checkForUpdate();
    // The check is only started above and its answer comes later, so this refresh usually still
    // shows the earlier result; the observer connected in init() brings in the new one.
    willSelect();
}

QWidget* UpdatePreferencePanel::statusField() const { return m_statusField; }
// A widget that is not a QLabel is stored as null, and willSelect() then skips that line.
void UpdatePreferencePanel::setStatusField(QWidget* field) { m_statusField = qobject_cast<QLabel*>(field); }
QWidget* UpdatePreferencePanel::lastSearchDate() const { return m_lastSearchDate; }
void UpdatePreferencePanel::setLastSearchDate(QWidget* field) { m_lastSearchDate = qobject_cast<QLabel*>(field); }
