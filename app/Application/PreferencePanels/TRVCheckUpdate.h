#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Asks the update endpoint for the newest version number, compares it with the running version and
// keeps the result in the user defaults ("UPPPUpdateStatus", "UPPPUpdateDate"). A newer version is
// offered with an alert that can open the download page. No state is kept between checks.
class TRVCheckUpdate
{
public:
    static inline const QString updateStatusKey = QStringLiteral("UPPPUpdateStatus");
    static inline const QString updateDateKey = QStringLiteral("UPPPUpdateDate");
    static inline const QString checkAutomaticallyKey = QStringLiteral("UPPPCheckForUpdatesAutomatically");
    static inline const QString statusNotChecked = QStringLiteral("LSUPStatus1");
    static inline const QString statusNoAnswer = QStringLiteral("LSUPStatus2");
    static inline const QString statusUpToDate = QStringLiteral("LSUPStatus3");
    static inline const QString statusNewerVersion = QStringLiteral("LSUPStatus4");

    // Starts one check against the main bundle's "TRVUpdateCheckerCGIURL" and returns at once.
    static void checkForUpdate();

    // The same check against a given address and running version; the completion runs after the
    // result is stored (and after the alert, when one is shown).
    static void checkForUpdateWithURL(const QUrl& url, const QString& runningVersion,
                                      std::function<void()> completion = {});

    // Stores the result of an answer (none: no usable answer) and offers a newer version.
    static void handleAnswer(const std::optional<QByteArray>& data, const QString& runningVersion);

    // True when the answer names a later version than the running one. Versions compare number by
    // number (1.10 is later than 1.9); text after the leading numbers is ignored and text without a
    // leading number counts as 0.
    static bool isNewerVersion(const QString& runningVersion, const QString& answerVersion);

    // The stored form of a date: "2017-09-01 14:03:22 +0200".
    static QString dateDescription(const QDateTime& date);

    // Shows the newer-version offer; the default one runs the alert and opens the download page
    // when asked. Replaceable so that an unattended run never blocks on a modal alert.
    using NewerVersionPresenter = std::function<void()>;
    static void setNewerVersionPresenter(NewerVersionPresenter presenter);
    static void presentNewerVersionAlert();
};
