/*
 * Fetches a version number over HTTP, compares it with the running version and records the outcome
 * in the user defaults. checkForUpdate() takes the address and version from the main bundle,
 * checkForUpdateWithURL() sends the request, and handleAnswer() stores status and date before it
 * offers a newer version. The offer goes through a replaceable presenter, which is kept between
 * calls.
 */
#include "Application/PreferencePanels/TRVCheckUpdate.h"

#include "Application/PreferencePanels/TRVHttpRequest.h"

#include "Alerts/TRVAlert.h"
#include "Bundle/Bundle.h"
#include "UserDefaults/UserDefaults.h"

#include <QList>

namespace {

// Empty until setNewerVersionPresenter() is called; an empty one means the built-in alert.
TRVCheckUpdate::NewerVersionPresenter& newerVersionPresenter()
{
    static TRVCheckUpdate::NewerVersionPresenter presenter;
    return presenter;
}

QString checkUpdateString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QString());
}

// The leading run of dot-separated decimal numbers, after leading white space; none gives {0}.
QList<qint64> versionNumbers(const QString& text)
{
    // For example, "1.10.2b4" gives {1, 10, 2} and "2." gives {2}.
    QList<qint64> numbers;
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace())
        ++index;
    while (index < text.size()) {
        qint64 value = 0;
        qsizetype digits = 0;
        while (index < text.size() && text.at(index) >= u'0' && text.at(index) <= u'9') {
            // Once the value reaches 1000000000, further digits are consumed but not added. It
            // thus stays at or below 9999999999 and cannot overflow qint64.
            if (value < 1000000000)
                value = value * 10 + (text.at(index).unicode() - u'0');
            ++index;
            ++digits;
        }
        if (digits == 0)
            break;
        numbers.append(value);
        // Steps over a dot only when an ASCII digit follows. isDigit() alone also accepts digits
        // of other scripts, which the loop above would not read.
        if (index + 1 < text.size() && text.at(index) == u'.' && text.at(index + 1).isDigit()
            && text.at(index + 1).unicode() < 128)
            ++index;
        else
            break;
    }
    if (numbers.isEmpty())
        numbers.append(0);
    return numbers;
}

} // namespace

void TRVCheckUpdate::checkForUpdate()
{
    const Bundle& bundle = Bundle::mainBundle();
    const QUrl url(bundle.objectForInfoDictionaryKey(QStringLiteral("TRVUpdateCheckerCGIURL")).toString());
    const QString running = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
    checkForUpdateWithURL(url, running);
}

void TRVCheckUpdate::checkForUpdateWithURL(const QUrl& url, const QString& runningVersion,
                                           std::function<void()> completion)
{
    TRVHttpRequest::send(url, "GET", {}, {},
                         [runningVersion, completion = std::move(completion)](std::optional<QByteArray> body) {
        handleAnswer(body, runningVersion);
        if (completion)
            completion();
    });
}

void TRVCheckUpdate::handleAnswer(const std::optional<QByteArray>& data, const QString& runningVersion)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    std::optional<QString> answer;
    if (data) {
        // A single byte of 0x80 or above makes the answer unusable, and the check is recorded as
        // having no answer.
        bool ascii = true;
        for (char byte : *data)
            ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
        if (ascii)
            answer = QString::fromLatin1(*data);
    }

    bool newer = false;
    if (!answer) {
        defaults.setObjectForKey(statusNoAnswer, updateStatusKey);
    } else if (isNewerVersion(runningVersion, *answer)) {
        defaults.setObjectForKey(statusNewerVersion, updateStatusKey);
        newer = true;
    } else {
        defaults.setObjectForKey(statusUpToDate, updateStatusKey);
    }
    // The date is stored for a failed check as well.
    defaults.setObjectForKey(dateDescription(QDateTime::currentDateTime()), updateDateKey);

    // Comes after both writes, because the default alert blocks until it is closed and the result
    // should be stored by then.
    if (newer) {
        if (newerVersionPresenter())
            newerVersionPresenter()();
        else
            presentNewerVersionAlert();
    }
}

bool TRVCheckUpdate::isNewerVersion(const QString& runningVersion, const QString& answerVersion)
{
    const QList<qint64> running = versionNumbers(runningVersion);
    const QList<qint64> answer = versionNumbers(answerVersion);
    for (qsizetype i = 0; i < std::max(running.size(), answer.size()); ++i) {
        // A missing part counts as 0, so 1.2 equals 1.2.0; 1.9 against 1.10 is decided at the
        // second part, 9 < 10.
        const qint64 a = i < running.size() ? running.at(i) : 0;
        const qint64 b = i < answer.size() ? answer.at(i) : 0;
        if (a != b)
            return a < b;
    }
    return false;
}

QString TRVCheckUpdate::dateDescription(const QDateTime& date)
{
    const int offset = date.offsetFromUtc();
    // The sign is added separately, so the division works on a positive number: -12600 seconds
    // gives 210 minutes and "-0330".
    const int minutes = std::abs(offset) / 60;
    return date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? u'-' : u'+')
        + QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void TRVCheckUpdate::setNewerVersionPresenter(NewerVersionPresenter presenter)
{
    newerVersionPresenter() = std::move(presenter);
}

void TRVCheckUpdate::presentNewerVersionAlert()
{
    TRVAlert alert;
    alert.setMessageText(checkUpdateString(QStringLiteral("LSANVTitle")));
    alert.setInformativeText(checkUpdateString(QStringLiteral("LSANVText")));
    alert.addButtonWithTitle(checkUpdateString(QStringLiteral("LSANVWebsite")));
    alert.addButtonWithTitle(checkUpdateString(QStringLiteral("LScancle")));
    // Only the first button added, the website one, opens the page, so the order of the two
    // addButtonWithTitle() calls matters.
    if (alert.runModal() != TRVAlert::AlertFirstButtonReturn)
        return;
    TRVHttpRequest::openWebPage(QUrl(checkUpdateString(QStringLiteral("LSSVDownloadLink"))));
}
