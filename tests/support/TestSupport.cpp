/*
 * Gives tests readable failure output for Qt values, paths to fixtures and fonts, an event-loop
 * wait, and checks on PDF and EPS output. The PDF helpers search the raw file with regular
 * expressions instead of parsing it. They decode it as Latin-1, which maps each byte to one
 * character, so a position in the text is also a byte offset in the file. Ghostscript runs as a
 * separate process on temporary files.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <zlib.h>

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the global
// namespace, where the Qt types are declared.
void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

// The hex form shows bytes that would be invisible or ambiguous as text.
void PrintTo(const QByteArray& value, std::ostream* out)
{
    *out << "QByteArray(\"" << value.toStdString() << "\", hex " << value.toHex(' ').toStdString() << ')';
}

void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << "QVariant<" << value.metaType().name() << ">(" << value.toString().toStdString() << ')';
}

namespace TestSupport {

QString dataPath(const QString& relativePath)
{
    return QStringLiteral(STV_TEST_DATA_DIR "/") + relativePath;
}

// Returns an empty string when the fixture does not exist, so the caller can tell before opening
// it.
QString sharedFixturesPath(const QString& relativePath)
{
    const QString path = QDir::cleanPath(QStringLiteral(STV_SHARED_FIXTURES_DIR "/") + relativePath);
    return QFileInfo::exists(path) ? path : QString();
}

// Registers the fonts once per process and returns the monospace family; the mutex guards the
// cached name against concurrent first calls.
QString loadTestFonts()
{
    static QMutex mutex;
    static QString monoFamily;
    QMutexLocker locker(&mutex);
    // The name stays empty if the monospace font failed to load, so the next call tries all the
    // files again.
    if (monoFamily.isEmpty()) {
        const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
            if (id >= 0 && QLatin1String(file) == QLatin1String("DejaVuSansMono.ttf"))
                monoFamily = QFontDatabase::applicationFontFamilies(id).value(0);
        }
    }
    return monoFamily;
}

// The test main points this variable into its scratch directory, which is removed when main
// returns.
QString configFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

// The folder must exist already. A failed write is recorded as a test failure, but the path is
// returned all the same.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

bool deliverQueuedEvents(int timeoutMilliseconds)
{
    // The context ends the sentinel with this call, should the wait run out first.
    QObject context;
    bool delivered = false;
    // A zero timer fires only from the event loop, so true means the loop has run since this call.
    QTimer::singleShot(0, &context, [&delivered] { delivered = true; });
    return QTest::qWaitFor([&delivered] { return delivered; }, timeoutMilliseconds);
}

// Returns the inflated streams in the order of their references, or an empty list if one of them
// cannot be found or inflated.
QList<QByteArray> pdfPageContents(const QByteArray& pdf)
{
    const QString text = QString::fromLatin1(pdf);
    QList<QByteArray> contents;
    const QRegularExpression reference(QStringLiteral(R"(/Contents\s+(\d+)\s+0\s+R)"));
    for (const QRegularExpressionMatch& match : reference.globalMatch(text)) {
        // The number must start a line, or a search for object 2 would also match "12 0 obj". The
        // match ends after the line break that follows "stream", at the first data byte.
        const QRegularExpression object(
            QStringLiteral(R"((?:^|[\r\n])%1\s+0\s+obj\b.*?stream\r?\n)").arg(match.captured(1)),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch found = object.match(text);
        if (!found.hasMatch())
            return {};
        z_stream stream{};
        inflateInit(&stream);
        const qsizetype start = found.capturedEnd();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.constData() + start));
        // The input runs to the end of the file because the compressed data marks its own end and
        // zlib stops there.
        stream.avail_in = uInt(pdf.size() - start);
        QByteArray inflated;
        char buffer[16384];
        int status = Z_OK;
        // Each pass yields at most 16384 bytes: 40000 bytes arrive as 16384, 16384 and 7232, the
        // last with Z_STREAM_END.
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            inflated.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        }
        inflateEnd(&stream);
        // Truncated or corrupt data ends the loop with another status.
        if (status != Z_STREAM_END)
            return {};
        contents.append(inflated);
    }
    return contents;
}

bool pdfCrossReferencesMatch(const QByteArray& pdf)
{
    const QRegularExpressionMatch start =
        QRegularExpression(QStringLiteral(R"(startxref\s+(\d+)\s+%%EOF\s*$)")).match(QString::fromLatin1(pdf));
    if (!start.hasMatch())
        return false;
    // The text is cut at the startxref offset, so "xref" must stand exactly there.
    const QString table = QString::fromLatin1(pdf.mid(start.captured(1).toLongLong()));
    const QRegularExpressionMatch section =
        QRegularExpression(QStringLiteral(R"(^xref\s+(\d+)\s+(\d+)\s+)")).match(table);
    if (!section.hasMatch())
        return false;
    // A section headed "0 6" lists objects 0 to 5.
    const int first = section.captured(1).toInt();
    const int count = section.captured(2).toInt();
    const QRegularExpression entry(QStringLiteral(R"((\d{10}) (\d{5}) ([nf])\s*)"));
    qsizetype at = section.capturedEnd();
    for (int index = 0; index < count; ++index) {
        // Anchoring at the offset makes rows follow one another directly, instead of skipping
        // ahead to the next match.
        const QRegularExpressionMatch row =
            entry.match(table, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!row.hasMatch())
            return false;
        at = row.capturedEnd();
        // A free entry points to no object, so there is no header to compare.
        if (row.captured(3) == u"f")
            continue;
        // Converting the generation to a number drops its zeros: row 3 with generation 00000
        // expects "3 0 obj".
        const QByteArray header =
            QByteArray::number(first + index) + ' ' + QByteArray::number(row.captured(2).toInt()) + " obj";
        if (!pdf.mid(row.captured(1).toLongLong()).startsWith(header))
            return false;
    }
    return true;
}

// Returns what Ghostscript wrote, or an empty array when any step fails.
QByteArray ghostscriptOutput(const QByteArray& document, bool isEps, const QStringList& deviceArguments)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(isEps ? QStringLiteral("page.eps") : QStringLiteral("page.pdf"));
    const QString output = folder.filePath(QStringLiteral("page.out"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return {};
    // Closing flushes the document to disk before the other process reads it.
    file.close();
    QProcess process;
    process.start(QStringLiteral("gs"),
                  QStringList{QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                              QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop")}
                      + deviceArguments + QStringList{QStringLiteral("-sOutputFile=") + output, input});
    // The wait also fails when gs cannot be started or runs for more than 60 seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // Read before returning, since the temporary folder is deleted with its object.
    QFile result(output);
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

} // namespace TestSupport
