#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMutex>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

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

QString sharedFixturesPath(const QString& relativePath)
{
    const QString path = QDir::cleanPath(QStringLiteral(STV_SHARED_FIXTURES_DIR "/") + relativePath);
    return QFileInfo::exists(path) ? path : QString();
}

QString loadTestFonts()
{
    static QMutex mutex;
    static QString monoFamily;
    QMutexLocker locker(&mutex);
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

QString configFolder()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}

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
    QTimer::singleShot(0, &context, [&delivered] { delivered = true; });
    return QTest::qWaitFor([&delivered] { return delivered; }, timeoutMilliseconds);
}

} // namespace TestSupport
