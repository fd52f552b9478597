#include "Application/ApplicationLaunch.h"

#include "Alerts/TRVAlertSheet.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"

namespace ApplicationLaunch {

void prepare()
{
    TRVApplicationPreferencePanels::prepareAtLaunch();
    // The shared defaults, the barcode and archive classes, the value transformers and the
    // default-parameter dictionary, before any document or pane reads them.
    DefaultBarcode::registerDefaultParameterSupport();
}

QStringList documentFileNames(const QStringList& arguments)
{
    QStringList fileNames;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QStringLiteral("--"))
            optionsEnded = true;
        else if (optionsEnded || !argument.startsWith(QLatin1Char('-')))
            fileNames.append(argument);
    }
    return fileNames;
}

namespace {

QString launchString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Localizable"));
}

// The options before "--", the program name left out.
QStringList commandLineOptions(const QStringList& arguments)
{
    QStringList options;
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QStringLiteral("--"); ++i)
        if (arguments[i].startsWith(QLatin1Char('-')))
            options.append(arguments[i]);
    return options;
}

// The options the application object takes out of the arguments (Qt 6's QCoreApplication,
// QGuiApplication, QApplication and its X11 platform), each with whether it takes the next
// argument as its value. Qt takes each also with a second leading dash.
struct QtCommandLineOption
{
    const char* name;
    bool takesValue;
};
constexpr QtCommandLineOption qtCommandLineOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-geometry", true},
    {"-icon", true},
    {"-title", true},
    {"-session", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-qmljsdebugger", true},
    {"-display", true},
    {"-name", true},
    {"-visual", true},
    {"-reverse", false},
    {"-testability", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-qdevel", false},
    {"-qdebug", false},
};
// The options that carry their value after "=".
constexpr const char* qtCommandLineOptionsWithEquals[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// Whether an argument is one of Qt's own options, and if so whether the next argument is its value.
std::optional<bool> qtOptionTakesValue(const QString& argument)
{
    const QString name = argument.startsWith(QStringLiteral("--")) ? argument.mid(1) : argument;
    for (const char* prefix : qtCommandLineOptionsWithEquals)
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    for (const QtCommandLineOption& option : qtCommandLineOptions)
        if (name == QLatin1String(option.name))
            return option.takesValue;
    return std::nullopt;
}

int refuseOption(const QString& option, QTextStream& err)
{
    // The text is given as it stands: an option holding "%@" is no format.
    err << stringWithFormat(launchString("LSCommandLineUnknownOption"), {option}) << launchString("LSCommandLineUsage");
    err.flush();
    return 2;
}

} // namespace

std::optional<int> answerInformationOptions(const QStringList& arguments, QTextStream& out)
{
    const QStringList options = commandLineOptions(arguments);
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        out << launchString("LSCommandLineUsage");
    } else if (options.contains(QStringLiteral("--version"))) {
        const QString version =
            Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString();
        out << stringWithFormat(launchString("LSCommandLineVersion"), {version});
    } else {
        return std::nullopt;
    }
    out.flush();
    return 0;
}

std::optional<int> refuseOptionsUnknownToQt(const QStringList& arguments, QTextStream& err)
{
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QStringLiteral("--"); ++i) {
        const QString& argument = arguments[i];
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const std::optional<bool> takesValue = qtOptionTakesValue(argument);
        if (!takesValue)
            return refuseOption(argument, err);
        if (*takesValue)
            ++i;
    }
    return std::nullopt;
}

std::optional<int> refuseUnknownOptions(const QStringList& arguments, QTextStream& err)
{
    const QStringList options = commandLineOptions(arguments);
    if (options.isEmpty())
        return std::nullopt;
    return refuseOption(options.first(), err);
}

void reportUnreadableSettings(const UserDefaults& defaults, const AlertPresenter& present)
{
    const UserDefaults::LoadResult& result = defaults.loadResult();
    if (result.isReadable)
        return;
    QString message;
    QString information;
    if (!result.isDamaged) {
        message = launchString("LSSettingsNotReadMessage");
        information =
            stringWithFormat(launchString("LSSettingsNotReadInformation"), {defaults.filePath(), result.errorMessage});
    } else {
        message = launchString("LSSettingsResetMessage");
        information = result.damagedFileKeptAs.isEmpty()
            ? stringWithFormat(launchString("LSSettingsResetFileNotKept"), {defaults.filePath()})
            : stringWithFormat(launchString("LSSettingsResetFileKept"), {result.damagedFileKeptAs});
    }
    if (present) {
        present(message, information);
        return;
    }
    TRVBeginModalAlert(message, launchString("LSOK"), QString(), QString(), QString(), 0, nullptr, QStringLiteral("%@"),
                       {information});
}

std::unique_ptr<AppController> launch(const std::optional<AppController::LaunchServices>& services,
                                      const QStringList& fileNames)
{
    auto controller = std::make_unique<AppController>();
    if (services)
        controller->setLaunchServices(*services);
    // An untitled document only when no named document opened, so that the application still
    // shows a window after the errors.
    const qsizetype opened = controller->openDocumentsWithContentsOfFiles(fileNames);
    if (opened == 0 && controller->applicationShouldOpenUntitledFile()) {
        QString errorMessage;
        if (!controller->openUntitledDocumentAndDisplay(true, &errorMessage))
            qWarning("No untitled document could be opened: %s", qPrintable(errorMessage));
    }
    // The shared defaults were read before anything else; what they found is told once, here.
    reportUnreadableSettings(UserDefaults::standardUserDefaults());
    controller->applicationDidFinishLaunching();
    return controller;
}

} // namespace ApplicationLaunch
