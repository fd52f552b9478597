// A stand-in for xdg-desktop-portal's Email interface, for the mail tests on a private session bus.
// It owns "org.freedesktop.portal.Desktop", answers ComposeEmail, and for each call appends one
// JSON line to the report file (its only argument): the file behind each attachment descriptor,
// in the order received, whether the descriptor was opened read-only and the file's size then.
// It prints "ready" once the name is its own.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path the descriptor was opened with, as the kernel keeps it.
QString pathOfDescriptor(int descriptor)
{
    char target[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

QList<QDBusUnixFileDescriptor> descriptorsOf(const QVariant& value)
{
    QList<QDBusUnixFileDescriptor> descriptors;
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        value.value<QDBusArgument>() >> descriptors;
    else
        descriptors = value.value<QList<QDBusUnixFileDescriptor>>();
    return descriptors;
}

} // namespace

class FakeEmailPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")

public:
    explicit FakeEmailPortal(QString reportPath)
        : m_reportPath(std::move(reportPath))
    {
    }

public Q_SLOTS:
    QDBusObjectPath ComposeEmail(const QString& parentWindow, const QVariantMap& options)
    {
        QJsonArray attachments;
        for (const QDBusUnixFileDescriptor& descriptor :
             descriptorsOf(options.value(QStringLiteral("attachment_fds")))) {
            const int handle = descriptor.fileDescriptor();
            struct stat status
            {
            };
            const bool isFile = ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
            attachments.append(QJsonObject{
                {QStringLiteral("path"), pathOfDescriptor(handle)},
                {QStringLiteral("readOnly"), (::fcntl(handle, F_GETFL) & O_ACCMODE) == O_RDONLY},
                {QStringLiteral("size"), isFile ? double(status.st_size) : -1.0},
            });
        }
        QFile report(m_reportPath);
        if (report.open(QIODevice::WriteOnly | QIODevice::Append))
            report.write(QJsonDocument(QJsonObject{{QStringLiteral("parentWindow"), parentWindow},
                                                   {QStringLiteral("attachments"), attachments}})
                             .toJson(QJsonDocument::Compact)
                         + '\n');
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_0/stavelo"));
    }

private:
    QString m_reportPath;
};

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stv_fake_mail_portal REPORT-FILE\n");
        return 2;
    }
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    FakeEmailPortal portal(QFile::decodeName(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)
        || !bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                               QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "stv_fake_mail_portal: no private session bus to serve on\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

#include "FakeMailPortal.moc"
