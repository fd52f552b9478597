#pragma once

#include "KeyValueCoding/PlatformException.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>

// Readable gtest output for Qt values.
void PrintTo(const QString& value, std::ostream* out);
void PrintTo(const QByteArray& value, std::ostream* out);
void PrintTo(const QVariant& value, std::ostream* out);

namespace TestSupport {

// tests/data/<relativePath> of the source tree.
QString dataPath(const QString& relativePath);
// The shared fixture folder beside the project, or an empty string when it is not there.
QString sharedFixturesPath(const QString& relativePath);
// Loads the bundled DejaVu fonts once, so that measured figures do not depend on the machine.
// Answers the family name of DejaVu Sans Mono.
QString loadTestFonts();
// The per-process temporary config folder the test main set up ($XDG_CONFIG_HOME).
QString configFolder();
// Writes the bytes to <folder>/<name> and answers that path.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes);
// Runs the event loop until a sentinel queued now has run, so every event, queued call and due
// timer an action left before it has been delivered. After an action that must lead to nothing
// more, wait for this and then check that nothing happened (a fixed wait shows nothing after it ends).
bool deliverQueuedEvents(int timeoutMilliseconds = 5000);

// The platform exception the call throws; a failure of the test when it throws none.
template <class Call>
PlatformException thrownBy(Call call)
{
    try {
        call();
    } catch (const PlatformException& exception) {
        return exception;
    }
    ADD_FAILURE() << "no exception";
    return PlatformException({}, {});
}

// The content streams of a PDF's pages, inflated, in the order their page objects have in the
// file; read with regular expressions and zlib, apart from the code that writes them.
QList<QByteArray> pdfPageContents(const QByteArray& pdf);
// Whether every entry of the PDF's cross-reference table gives the offset of the object it names.
bool pdfCrossReferencesMatch(const QByteArray& pdf);
// What Ghostscript, an independent PostScript and PDF interpreter, writes for a PDF or EPS
// document (an EPS page cropped to its bounding box) with the device arguments given
// ("-sDEVICE=pnggray", "-r300"); empty when it fails.
QByteArray ghostscriptOutput(const QByteArray& document, bool isEps, const QStringList& deviceArguments);

// Sets an environment variable (a null value unsets it) while it lives, then restores it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

// Collects every line logged while it lives, then restores the previous handler.
class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { lines().clear(); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); }
    QtMessageHandler m_previous;
};

} // namespace TestSupport
