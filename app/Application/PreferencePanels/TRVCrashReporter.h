#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAbstractButton;
class QDialog;
class QPlainTextEdit;
class UserDefaults;

// At start-up: offers the newest crash report that has not been offered yet, together with the
// console lines of the run that crashed. Nothing is sent unless the user agrees in the consent
// alert and then presses Send in the report window, where the report can be read and edited and a
// description added. The window comes from the interface file "TRVCrashReporter".
class TRVCrashReporter : public QObject, public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVCrashReporter)

    static inline const QString interfaceFileName = QStringLiteral("TRVCrashReporter");
    static inline const QString unreadableReport = QStringLiteral("*** Couldn't read Report ***");
    // The reports of one file are separated by this line.
    static inline const QString reportSeparator = QStringLiteral("\n\n**********\n\n");
    // The tag of the window's Send button; the other button sends nothing.
    static constexpr int sendButtonTag = 1;

    // The launch check: the main bundle's "CFBundleExecutable" and "TRVCrashReporterCGIURL", the
    // standard user defaults and the application's logs folder.
    static void checkForCrash();
    // Looks for a report of the executable in the folder and, when one is new, offers it with the
    // console lines of the folder's previous-run log. The offer is noted whatever the user answered.
    static void checkForCrash(UserDefaults& defaults, const QString& directory, const QString& executableName,
                              const QUrl& endpoint);

    // The last report in the file: "" when there is no file, unreadableReport when it cannot be read.
    static QString lastCrashReport(const QString& path);

    // The consent alert ("WANT_TO_SEND_CRASH_TITLE" ...), naming the application by the main
    // bundle's "CFBundleName": true to go on to the report window. Replaceable so that an
    // unattended run never blocks on a modal alert.
    using ConsentPresenter = std::function<bool(const QString& applicationName)>;
    static void setConsentPresenter(ConsentPresenter presenter);

    TRVCrashReporter(QString reportPath, QString consoleLogPath, QString applicationName, QUrl endpoint);
    ~TRVCrashReporter() override;

    // Loads the interface file with this reporter as owner. Throws PlatformException
    // "View initialization failed" when there is none.
    void init();
    // Shows the report and the console lines, an empty description, and runs the window modally
    // until one of its buttons is pressed.
    void showReporterDialog();
    // The action of the Send and Don't Send buttons: hides the window and, for Send, posts the
    // two texts as they stand.
    void sendActionAbort(QAbstractButton* sender);

    QWidget* reporterWindow() const;
    void setReporterWindow(QWidget* window);
    QWidget* reportTextView() const;
    void setReportTextView(QWidget* view);
    QWidget* describeTextView() const;
    void setDescribeTextView(QWidget* view);

    // Registers the builder of the interface file.
    static void registerInterfaceFile();

private:
    QString m_reportPath;
    QString m_consoleLogPath;
    QString m_applicationName;
    QUrl m_endpoint;
    QList<QPointer<QObject>> m_topLevelObjects;
    QPointer<QDialog> m_reporterWindow;
    QPointer<QPlainTextEdit> m_reportTextView;
    QPointer<QPlainTextEdit> m_describeTextView;
};
