/*
 * Offers the user the newest crash report at start-up and posts it if the user agrees.
 * checkForCrash() finds the report, asks for consent and drives a reporter kept on its stack:
 * init() has the registered builder make the window and hand its widgets back through key-value
 * setters, and showReporterDialog() fills them and runs the window modally. The buttons end in
 * sendActionAbort(), which posts the texts as they then stand in the widgets. The order is fixed:
 * registerInterfaceFile() before init(), and init() before showReporterDialog(), which
 * dereferences the window.
 */
#include "Application/PreferencePanels/TRVCrashReporter.h"

#include "Application/PreferencePanels/TRVConsoleLog.h"
#include "Application/PreferencePanels/TRVCrashReports.h"
#include "Application/PreferencePanels/TRVFormPost.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"
#include "Application/PreferencePanels/TRVModalSession.h"

#include "Alerts/TRVAlert.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "DocumentController/DocumentController.h"
#include "KeyValueCoding/PlatformException.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "TRVNSString_Extension.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Reports are small; a larger file is read no further than this.
constexpr qint64 maximumReportSize = 1024 * 1024;
// Marks the Send button for sendActionAbort(). A button without this property reads as 0, which is
// not sendButtonTag, so it sends nothing.
const char* const crashReporterTagProperty = "tag";

// Returned by reference so that setConsentPresenter() can replace it. While it is empty,
// askConsent() shows the real alert.
TRVCrashReporter::ConsentPresenter& consentPresenter()
{
    static TRVCrashReporter::ConsentPresenter presenter;
    return presenter;
}

QString crashReporterText(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("TRVCrashReporterAdditional"));
}

// The name the user knows the application by, not its executable's.
QString applicationDisplayName()
{
    return Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString();
}

// The window the user is looking at: the active one, else the current document's, which at launch
// may not be active yet.
QWidget* frontWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const DocumentController* controller = DocumentController::sharedDocumentController();
    const Document* document = controller ? controller->currentDocument() : nullptr;
    // value(0) gives null for a document without windows, and the alert then has no parent.
    return document ? document->windows().value(0) : nullptr;
}

bool askConsent(const QString& applicationName)
{
    if (consentPresenter())
        return consentPresenter()(applicationName);
    // Centred over the window in front rather than the screen, so that it does not hang off it.
    TRVAlert alert(frontWindow());
    alert.setMessageText(crashReporterText(QStringLiteral("WANT_TO_SEND_CRASH_TITLE")));
    alert.setInformativeText(stringWithFormat(crashReporterText(QStringLiteral("WANT_TO_SEND_CRASH")), {applicationName}));
    // The order of these two calls gives the buttons their meaning: Don't Send is added second and
    // so answers AlertSecondButtonReturn. Swapping them would turn a refusal into consent.
    alert.addButtonWithTitle(crashReporterText(QStringLiteral("WANT_TO_SEND_CRASH_SEND")));
    alert.addButtonWithTitle(crashReporterText(QStringLiteral("WANT_TO_SEND_CRASH_DONT_SEND")));
    return alert.runModal() != TRVAlert::AlertSecondButtonReturn;
}

// Builds the window in code and connects it to its owner. The window owns the other widgets, so it
// is the one object returned, and deleting it frees them too.
QObjectList buildReporterWindow(KeyValueCoding& owner)
{
    auto* window = new QDialog;
    window->setWindowTitle(crashReporterText(QStringLiteral("CRASH_REPORTER_WINDOW_TITLE")));
    auto* layout = new QVBoxLayout(window);
    auto* explanation = new QLabel(crashReporterText(QStringLiteral("CRASH_REPORTER_EXPLANATION")), window);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    auto* report = new QPlainTextEdit(window);
    report->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* describe = new QPlainTextEdit(window);
    report->setObjectName(QStringLiteral("reportTextView"));
    describe->setObjectName(QStringLiteral("describeTextView"));
    describe->setPlaceholderText(crashReporterText(QStringLiteral("CRASH_REPORTER_DESCRIPTION_PLACEHOLDER")));
    auto* dontSend = new QPushButton(crashReporterText(QStringLiteral("CRASH_REPORTER_DONT_SEND")), window);
    auto* send = new QPushButton(crashReporterText(QStringLiteral("CRASH_REPORTER_SEND")), window);
    send->setProperty(crashReporterTagProperty, TRVCrashReporter::sendButtonTag);
    send->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(dontSend);
    buttons->addWidget(send);
    layout->addWidget(explanation);
    layout->addWidget(new QLabel(crashReporterText(QStringLiteral("CRASH_REPORTER_DESCRIPTION_LABEL")), window));
    // Stretch 1 here against 3 for the report: of 400 pixels to share, the description gets
    // roughly 100 and the report 300.
    layout->addWidget(describe, 1);
    layout->addWidget(new QLabel(crashReporterText(QStringLiteral("CRASH_REPORTER_REPORT_LABEL")), window));
    layout->addWidget(report, 3);
    layout->addLayout(buttons);
    window->resize(640, 560);

    // These keys must match classKeyValueTable(), through which the calls reach the setters.
    // Without reporterWindow, init() treats the load as failed.
    owner.setValueForKey(TRVInterfaceFiles::outlet(window), QStringLiteral("reporterWindow"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(report), QStringLiteral("reportTextView"));
    owner.setValueForKey(TRVInterfaceFiles::outlet(describe), QStringLiteral("describeTextView"));
    // The owner arrives as a plain KeyValueCoding; one that is not a TRVCrashReporter gets the
    // window with its buttons unconnected.
    if (auto* reporter = dynamic_cast<TRVCrashReporter*>(&owner)) {
        // The window is the context object, so the connections end with it. The reporter deletes
        // the window in its destructor, which keeps the captured pointer from being used after
        // that.
        for (QPushButton* button : {dontSend, send})
            QObject::connect(button, &QPushButton::clicked, window, [reporter, button] { reporter->sendActionAbort(button); });
    }
    return {window};
}

} // namespace

// Built on the first call and kept; it extends the base class's table.
const KeyValueTable& TRVCrashReporter::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVCrashReporter>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("reporterWindow"), &TRVCrashReporter::reporterWindow, &TRVCrashReporter::setReporterWindow)
        .key(QStringLiteral("reportTextView"), &TRVCrashReporter::reportTextView, &TRVCrashReporter::setReportTextView)
        .key(QStringLiteral("describeTextView"), &TRVCrashReporter::describeTextView, &TRVCrashReporter::setDescribeTextView)
        .build();
    return table;
}

void TRVCrashReporter::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(interfaceFileName, buildReporterWindow);
}

void TRVCrashReporter::setConsentPresenter(ConsentPresenter presenter)
{
    consentPresenter() = std::move(presenter);
}

void TRVCrashReporter::checkForCrash()
{
    const Bundle& bundle = Bundle::mainBundle();
    checkForCrash(UserDefaults::standardUserDefaults(), TRVCrashReports::logsDirectory(), TRVCrashReports::executableName(),
                  QUrl(bundle.objectForInfoDictionaryKey(QStringLiteral("TRVCrashReporterCGIURL")).toString()));
}

void TRVCrashReporter::checkForCrash(UserDefaults& defaults, const QString& directory, const QString& executableName,
                                     const QUrl& endpoint)
{
    try {
        const QString path = TRVCrashReports::findCrashReportPath(executableName, directory);
        if (!TRVCrashReports::hasCrashReportToOffer(defaults, path))
            return;
        if (askConsent(applicationDisplayName())) {
            // The reporter lives to the end of this block, and its window goes with it. It is
            // given the executable's name, not the display name shown in the alert, because the
            // console lines are found by that name.
            TRVCrashReporter reporter(path, TRVConsoleLog::previousRunLogPath(directory), executableName, endpoint);
            reporter.init();
            reporter.showReporterDialog();
        }
        // Reached after a yes and after a no alike. An exception above skips it, so the report
        // still counts as new at the next start.
        TRVCrashReports::noteCrashReportOffered(defaults);
    } catch (const std::exception& exception) {
        qWarning("Exception during check for crash: %s", exception.what());
    }
}

QString TRVCrashReporter::lastCrashReport(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadableReport;
    const QString reports = QString::fromUtf8(file.read(maximumReportSize));
    // split() gives at least one entry, so constLast() has something to return: a text without the
    // separator comes back whole, and "A", separator, "B" gives "B".
    return reports.split(reportSeparator).constLast();
}

TRVCrashReporter::TRVCrashReporter(QString reportPath, QString consoleLogPath, QString applicationName, QUrl endpoint)
    : m_reportPath(std::move(reportPath))
    , m_consoleLogPath(std::move(consoleLogPath))
    , m_applicationName(std::move(applicationName))
    , m_endpoint(std::move(endpoint))
{
}

TRVCrashReporter::~TRVCrashReporter()
{
    // A QPointer turns null when its object is deleted elsewhere, so nothing is deleted twice.
    for (const QPointer<QObject>& object : m_topLevelObjects)
        delete object.data();
}

void TRVCrashReporter::init()
{
    QObjectList topLevelObjects;
    // The load fills the outlets through the setters. Only the window is required; the two text
    // views may be missing and are checked where they are used.
    if (!TRVInterfaceFiles::loadNibNamed(interfaceFileName, *this, &topLevelObjects) || !m_reporterWindow) {
        // These objects are not in m_topLevelObjects yet, so the destructor would not free them.
        for (QObject* object : topLevelObjects)
            delete object;
        throw PlatformException(QStringLiteral("View initialization failed"),
                                QStringLiteral("TRVCrashReporter: Could not load views resources!"));
    }
    for (QObject* object : topLevelObjects)
        m_topLevelObjects.append(object);
}

void TRVCrashReporter::showReporterDialog()
{
    if (m_reportTextView) {
        m_reportTextView->setPlainText(TRVNSStringExtension::stringWithStrings(
            {lastCrashReport(m_reportPath), QStringLiteral("\n\n"), TRVConsoleLog::consoleLog(m_consoleLogPath, m_applicationName)}));
    }
    if (m_describeTextView)
        m_describeTextView->clear();
    TRVModalSession::run(*m_reporterWindow);
}

void TRVCrashReporter::sendActionAbort(QAbstractButton* sender)
{
    if (m_reporterWindow)
        m_reporterWindow->hide();
    // A null sender, like the other button, just closes the window.
    if (sender && sender->property(crashReporterTagProperty).toInt() == sendButtonTag) {
        // Read from the view and not from the file, so what the user changed or deleted is
        // respected.
        const QString report = m_reportTextView ? m_reportTextView->toPlainText() : QString();
        const QString description = m_describeTextView ? m_describeTextView->toPlainText() : QString();
        // The answer is not looked at: nothing is shown whether the post arrives or not.
        TRVHttpRequest::send(m_endpoint, "POST", TRVFormPost::headers("TRVCrashReporter"),
                             TRVFormPost::crashReportBody(report, description), {});
    }
    if (m_reporterWindow)
        m_reporterWindow->done(QDialog::Accepted);
}

QWidget* TRVCrashReporter::reporterWindow() const { return m_reporterWindow; }
// qobject_cast gives null for a widget of another type, so a wrong outlet counts as missing; for
// this one init() then fails.
void TRVCrashReporter::setReporterWindow(QWidget* window) { m_reporterWindow = qobject_cast<QDialog*>(window); }
QWidget* TRVCrashReporter::reportTextView() const { return m_reportTextView; }
void TRVCrashReporter::setReportTextView(QWidget* view) { m_reportTextView = qobject_cast<QPlainTextEdit*>(view); }
QWidget* TRVCrashReporter::describeTextView() const { return m_describeTextView; }
void TRVCrashReporter::setDescribeTextView(QWidget* view) { m_describeTextView = qobject_cast<QPlainTextEdit*>(view); }
