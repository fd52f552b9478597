// stv-linkback-client [--item NAME] [--content DIGITS]
//
// Plays the other application of the live link: connects to the server a running Stavelo publishes
// for its user, and asks it to edit one EAN-13 (content 400638133393 unless given) as the item
// NAME ("figure-1"). Then it reads commands, one a line, from its standard input:
//   edit    asks again for the same item
//   close   closes the item, as a client does when its own document closes
//   quit    hangs up without a word, as a client that quits or crashes does (so does end of input)
// Each message of the server prints as "<message> <item>". Exit status: 0 after quit, 1 when the
// server cannot be reached or hangs up, 2 for bad arguments.

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "LiveLink/LinkBackServer.h"
#include "PropertyList/PropertyList.h"

#include <QGuiApplication>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QtEndian>

#include <iostream>

#include <unistd.h>

namespace {

// A message as the server frames it: a 4-byte big-endian length, then a binary property list.
void sendMessage(QLocalSocket& socket, const QVariantMap& message)
{
    const QByteArray body = writeBinaryPropertyList(message);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    socket.write(frame + body);
    socket.flush();
}

QVariantMap editRequest(const QString& item, const QString& content)
{
    registerBarcodeClasses();
    auto barcode =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("EAN13")));
    barcode->setContent(content);
    const QVariantMap linkBackData{{QStringLiteral("serverName"), QStringLiteral("Stavelo")},
                                   {QStringLiteral("appData"), KeyedArchiver::archivedDataWithRootObject(barcode)}};
    const QVariantList pasteboard{QVariantMap{{QStringLiteral("type"), QStringLiteral("LinkBackData")},
                                              {QStringLiteral("data"), writeBinaryPropertyList(linkBackData)}}};
    return {{QStringLiteral("message"), QStringLiteral("edit")},
            {QStringLiteral("item"), item},
            {QStringLiteral("sourceName"), item},
            {QStringLiteral("sourceApplicationName"), QStringLiteral("stv-linkback-client")},
            {QStringLiteral("pasteboard"), pasteboard}};
}

} // namespace

int main(int argc, char* argv[])
{
    // The barcode measures its caption with the fonts of the desktop.
    QGuiApplication application(argc, argv);
    QString item = QStringLiteral("figure-1");
    QString content = QStringLiteral("400638133393");
    const QStringList arguments = application.arguments().mid(1);
    for (qsizetype index = 0; index < arguments.size(); index += 2) {
        if (index + 1 >= arguments.size() || (arguments[index] != u"--item" && arguments[index] != u"--content")) {
            std::cerr << "usage: stv-linkback-client [--item NAME] [--content DIGITS]\n";
            return 2;
        }
        (arguments[index] == u"--item" ? item : content) = arguments[index + 1];
    }

    QLocalSocket socket;
    socket.connectToServer(LinkBackServer::socketPathForServerName(QStringLiteral("Stavelo")));
    if (!socket.waitForConnected(5000)) {
        std::cerr << "stv-linkback-client: " << socket.errorString().toStdString() << '\n';
        return 1;
    }
    QByteArray received;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] {
        received += socket.readAll();
        while (received.size() >= 4
               && received.size() >= 4 + qsizetype(qFromBigEndian<quint32>(received.constData()))) {
            const qsizetype length = qFromBigEndian<quint32>(received.constData());
            const QVariantMap message = readBinaryPropertyList(received.mid(4, length)).value_or(QVariant()).toMap();
            received.remove(0, 4 + length);
            std::cout << message.value(QStringLiteral("message")).toString().toStdString() << ' '
                      << message.value(QStringLiteral("item")).toString().toStdString() << std::endl;
        }
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, [] {
        std::cerr << "stv-linkback-client: the server hung up\n";
        QCoreApplication::exit(1);
    });
    sendMessage(socket, editRequest(item, content));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray typed;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        typed.append(bytes, count > 0 ? count : 0);
        bool isQuitting = count <= 0;
        for (qsizetype end = typed.indexOf('\n'); end >= 0 && !isQuitting; end = typed.indexOf('\n')) {
            const QByteArray command = typed.left(end).trimmed();
            typed.remove(0, end + 1);
            if (command == "edit")
                sendMessage(socket, editRequest(item, content));
            else if (command == "close")
                sendMessage(socket,
                            {{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), item}});
            else if (command == "quit")
                isQuitting = true;
            else
                std::cerr << "stv-linkback-client: unknown command " << command.toStdString() << '\n';
        }
        if (isQuitting) {
            QObject::disconnect(&socket, nullptr, nullptr, nullptr);
            socket.abort();
            QCoreApplication::exit(0);
        }
    });
    return application.exec();
}
