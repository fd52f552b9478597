#include "Application/PreferencePanels/TRVCrashReporter.h"

#include "Application/PreferencePanels/TRVCrashReports.h"
#include "Application/PreferencePanels/TRVFormPost.h"
#include "Application/PreferencePanels/TRVHttpRequest.h"

#include "Alerts/TRVAlert.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "UserDefaults/UserDefaults.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace TRVCrashReporter {

namespace {

ConsentPresenter& consentPresenter()
{
    static ConsentPresenter presenter;
    return presenter;
}

PreviewPresenter& previewPresenter()
{
    static PreviewPresenter presenter;
    return presenter;
}

QString text(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("TRVCrashReporterAdditional"));
}

bool askConsent(const QString& executableName)
{
    if (consentPresenter())
        return consentPresenter()(executableName);
    TRVAlert alert;
    alert.setMessageText(text(QStringLiteral("WANT_TO_SEND_CRASH_TITLE")));
    alert.setInformativeText(stringWithFormat(text(QStringLiteral("WANT_TO_SEND_CRASH")), {executableName}));
    alert.addButtonWithTitle(text(QStringLiteral("WANT_TO_SEND_CRASH_SEND")));
    alert.addButtonWithTitle(text(QStringLiteral("WANT_TO_SEND_CRASH_DONT_SEND")));
    return alert.runModal() != TRVAlert::AlertSecondButtonReturn;
}

std::optional<QString> preview(const QString& reportText)
{
    if (previewPresenter())
        return previewPresenter()(reportText);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* report = new QPlainTextEdit(reportText, &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(report);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return report->toPlainText();
}

} // namespace

void setPresenters(ConsentPresenter consent, PreviewPresenter preview)
{
    consentPresenter() = std::move(consent);
    previewPresenter() = std::move(preview);
}

void checkForCrash(UserDefaults& defaults, const QString& directory, const QString& executableName,
                   const QUrl& endpoint)
{
    const QString path = TRVCrashReports::findCrashReportPath(executableName, directory);
    if (!TRVCrashReports::hasCrashReportToOffer(defaults, path))
        return;
    if (askConsent(executableName)) {
        QFile file(path);
        QString reportText = QStringLiteral("*** Couldn't read Report ***");
        if (file.open(QIODevice::ReadOnly))
            reportText = QString::fromUtf8(file.read(TRVHttpRequest::maximumAnswerSize));
        if (const std::optional<QString> edited = preview(reportText))
            TRVHttpRequest::send(endpoint, "POST", TRVFormPost::headers("TRVCrashReporter"),
                                 TRVFormPost::crashReportBody(*edited), {});
    }
    TRVCrashReports::noteCrashReportOffered(defaults);
}

} // namespace TRVCrashReporter
