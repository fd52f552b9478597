/*
 * Runs a published LinkBackServer and its socket clients in one process and checks what passes
 * between them. A client's edit request travels over a Unix socket to the server, which checks the
 * archived item and hands a LinkBack to the delegate; edits and closes go back the same way. The
 * server works from the event loop, so the tests spin it until the recording delegate or a counter
 * shows the expected state. The fixture publishes a fresh server for each of its tests in a
 * temporary runtime folder, while the last three tests set up their own conditions for the folder
 * and the name.
 */
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LiveLink/LinkBack.h"
#include "LiveLink/LinkBackServer.h"
#include "PropertyList/PropertyList.h"

#include "LinkBackTestClient.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <pwd.h>
#include <cerrno>
#include <csignal>
#include <sys/time.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for a barcode: the item another application links.
class LinkTestItem : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("LinkTestItem"); }
    // The key must be the one initWithCoder() reads, or the content would be lost between
    // archiving and unarchiving.
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObjectForKey(content, QStringLiteral("content")); }
    static KeyedObject initWithCoder(KeyedUnarchiver& coder)
    {
        auto item = std::make_shared<LinkTestItem>();
        item->content = coder.decodeStringForKey(QStringLiteral("content"));
        return item;
    }
    QString content;
};

// A registered class that the server does not allow.
class LinkTestSecret : public KeyedCoding
{
public:
    // The class name is all that matters here: the server has to refuse the object by its class,
    // so there is nothing to encode.
    QString archiveClassName() const override { return QStringLiteral("LinkTestSecret"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
};

// Gives the bytes that travel as "appData", in requests as well as in the edits sent back.
// Different contents let a test tell the item it sent from the one it got back.
QByteArray archivedItem(const QString& content)
{
    auto item = std::make_shared<LinkTestItem>();
    item->content = content;
    return KeyedArchiver::archivedDataWithRootObject(item);
}

// Keeps the links in the order the server reported them. Holding shared pointers keeps a link
// alive after it closes, so that a test can still ask for its key and its open state. A repeated
// request for the same item adds another entry with the same pointer.
class RecordingDelegate : public LinkBackServerDelegate
{
public:
    void linkBackClientDidRequestEdit(const std::shared_ptr<LinkBack>& link) override { editRequests.push_back(link); }
    void linkBackDidClose(const std::shared_ptr<LinkBack>& link) override { closed.push_back(link); }

    std::vector<std::shared_ptr<LinkBack>> editRequests;
    std::vector<std::shared_ptr<LinkBack>> closed;
};

const QString serverName = QStringLiteral("Stavelo");

class LinkBackServerTest : public ::testing::Test
{
protected:
    // Registers both classes once for the whole suite. LinkTestSecret has to be registered as
    // well: otherwise its archive could be refused as an unknown class, and the check against the
    // server's list of allowed classes would go untested.
    static void SetUpTestSuite()
    {
        ClassRegistry::shared().registerClass({QStringLiteral("LinkTestItem"), {},
            {QStringLiteral("LinkTestItem"), QStringLiteral("NSObject")},
            [] { return std::make_shared<LinkTestItem>(); }, &LinkTestItem::initWithCoder});
        ClassRegistry::shared().registerClass({QStringLiteral("LinkTestSecret"), {},
            {QStringLiteral("LinkTestSecret"), QStringLiteral("NSObject")},
            [] { return std::make_shared<LinkTestSecret>(); },
            [](KeyedUnarchiver&) -> KeyedObject { return std::make_shared<LinkTestSecret>(); }});
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        QString error;
        // Only LinkTestItem is allowed. When an assertion fails here, GoogleTest skips the test
        // body but still calls TearDown().
        ASSERT_TRUE(LinkBackServer::publishServerWithName(serverName, &m_delegate, {QStringLiteral("LinkTestItem")}, &error))
            << error.toStdString();
        m_socketPath = LinkBackServer::socketPathForServerName(serverName);
    }

    void TearDown() override
    {
        // The server was given a pointer to m_delegate, so it is retracted here, before the
        // fixture's members are destroyed.
        LinkBackServer::retractServerWithName(serverName);
    }

    // Has to be declared before m_runtimeVariable, whose initializer reads its path. Members are
    // destroyed in reverse order, so the folder is removed after the variable's scope has ended.
    QTemporaryDir m_runtime;
    TestSupport::ScopedEnvironment m_runtimeVariable{"XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path())};
    RecordingDelegate m_delegate;
    QString m_socketPath;
};

TEST_F(LinkBackServerTest, SocketLivesInAFolderOnlyTheUserCanEnter)
{
    EXPECT_EQ(QFileInfo(m_socketPath).absolutePath(), QDir(m_runtime.path()).filePath(QStringLiteral("stavelo-livelink")));
    // lstat() does not follow a symbolic link, so a link to a folder would fail the S_ISDIR check
    // instead of passing with the target's mode and owner. Masking with 0777 leaves only the
    // permission bits of the mode.
    struct stat status{};
    ASSERT_EQ(lstat(QFile::encodeName(QFileInfo(m_socketPath).absolutePath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(status.st_uid, geteuid());
}

TEST_F(LinkBackServerTest, ASecondServerOfTheSameNameIsRefused)
{
    // Built directly instead of through publishServerWithName(), so that publish() itself meets
    // the name that the fixture's server already uses.
    LinkBackServer second(serverName, &m_delegate, {});
    QString error;
    EXPECT_FALSE(second.publish(&error));
    EXPECT_FALSE(error.isEmpty());
    // The first server still answers.
    LinkBackTestClient client;
    EXPECT_TRUE(client.connectToServer(m_socketPath));
}

TEST_F(LinkBackServerTest, EditRequestMakesOneLinkAndTheEditGoesBackToTheClient)
{
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    client.requestEdit(QStringLiteral("item-1"), archivedItem(QStringLiteral("4012345678901")),
                       {{QStringLiteral("sourceName"), QStringLiteral("Price label")},
                        {QStringLiteral("sourceApplicationName"), QStringLiteral("Layout")}});
    // The server lives in this process and reads its socket from the event loop, so the request
    // reaches the delegate only while events are being handled.
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));

    const std::shared_ptr<LinkBack> link = m_delegate.editRequests.front();
    EXPECT_EQ(link->serverName(), serverName);
    EXPECT_EQ(link->sourceName(), QStringLiteral("Price label"));
    EXPECT_EQ(link->sourceApplicationName(), QStringLiteral("Layout"));
    EXPECT_TRUE(link->isOpen());
    // The archive is read from the link rather than from the client, which shows that the bytes
    // came through the socket and the server's check unchanged.
    auto item = KeyedUnarchiver::unarchivedObjectOfClass<LinkTestItem>(
        link->linkBackData().value(QStringLiteral("appData")).toByteArray(), {QStringLiteral("LinkTestItem")});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->content, QStringLiteral("4012345678901"));

    // Asking again for the same item reaches the same link.
    client.requestEdit(QStringLiteral("item-1"), archivedItem(QStringLiteral("4012345678901")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 2; }));
    // Compares the pointers, so a second link with equal contents would not pass.
    EXPECT_EQ(m_delegate.editRequests.back(), link);

    // The server's document writes the edited item and sends it back, types in order.
    link->pasteboard()->clear();
    link->pasteboard()->setData(QStringLiteral("application/pdf"), QByteArrayLiteral("%PDF-1.4"));
    link->pasteboard()->setData(QStringLiteral("LinkBackData"), writeBinaryPropertyList(QVariantMap{
        {QStringLiteral("appData"), archivedItem(QStringLiteral("5901234123457"))}}));
    ASSERT_TRUE(link->sendEdit());
    const std::optional<QVariantMap> answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("item-1"));
    const QVariantList pasteboard = answer->value(QStringLiteral("pasteboard")).toList();
    ASSERT_EQ(pasteboard.size(), 2);
    EXPECT_EQ(pasteboard[0].toMap().value(QStringLiteral("type")).toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(pasteboard[0].toMap().value(QStringLiteral("data")).toByteArray(), QByteArrayLiteral("%PDF-1.4"));
    EXPECT_EQ(pasteboard[1].toMap().value(QStringLiteral("type")).toString(), QStringLiteral("LinkBackData"));
    // The edited item is wrapped three times: the message holds a pasteboard entry, its data is a
    // binary property list, and the "appData" in that list is a keyed archive. Each layer is
    // opened in turn to reach the new content.
    const std::optional<QVariant> edited = readPropertyList(pasteboard[1].toMap().value(QStringLiteral("data")).toByteArray());
    ASSERT_TRUE(edited);
    auto editedItem = KeyedUnarchiver::unarchivedObjectOfClass<LinkTestItem>(
        edited->toMap().value(QStringLiteral("appData")).toByteArray(), {QStringLiteral("LinkTestItem")});
    ASSERT_TRUE(editedItem);
    EXPECT_EQ(editedItem->content, QStringLiteral("5901234123457"));
}

TEST_F(LinkBackServerTest, ClientCloseAndHangUpCloseTheirLinks)
{
    // Held by pointer so that the client can be destroyed in the middle of the test, which is how
    // it hangs up.
    auto client = std::make_unique<LinkBackTestClient>();
    ASSERT_TRUE(client->connectToServer(m_socketPath));
    client->requestEdit(QStringLiteral("a"), archivedItem(QStringLiteral("1")));
    client->requestEdit(QStringLiteral("b"), archivedItem(QStringLiteral("2")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 2; }));

    // Names one item only: link a closes while b stays open on the same connection.
    client->send({{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), QStringLiteral("a")}});
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.closed.size() == 1; }));
    EXPECT_EQ(m_delegate.closed[0]->itemKey(), QStringLiteral("a"));
    EXPECT_FALSE(m_delegate.closed[0]->isOpen());
    // A closed link that someone still holds refuses to send and says so by its result.
    EXPECT_FALSE(m_delegate.closed[0]->sendEdit());

    // Hanging up closes what the connection still has open. That is just b: a was reported before
    // and must not be reported twice, so the count goes from 1 to 2 and the new entry is b.
    client.reset();
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.closed.size() == 2; }));
    EXPECT_EQ(m_delegate.closed[1]->itemKey(), QStringLiteral("b"));
}

TEST_F(LinkBackServerTest, ServerCloseTellsTheClientButNotTheDelegate)
{
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    client.requestEdit(QStringLiteral("a"), archivedItem(QStringLiteral("1")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));
    m_delegate.editRequests[0]->closeLink();
    const std::optional<QVariantMap> answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
    EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("a"));
    // linkBackDidClose() reports closes that come from the client's side. The code that calls
    // closeLink() already knows, so the delegate hears nothing, but the link still counts as
    // closed.
    EXPECT_TRUE(m_delegate.closed.empty());
    EXPECT_FALSE(m_delegate.editRequests[0]->isOpen());
}

// The connections write while the event loop runs; a server about to go writes what they queued
// first, waiting a bounded time for a client that does not read.
TEST_F(LinkBackServerTest, WhatTheConnectionsQueuedIsWrittenBeforeTheServerGoes)
{
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    client.requestEdit(QStringLiteral("a"), archivedItem(QStringLiteral("1")));
    client.requestEdit(QStringLiteral("b"), archivedItem(QStringLiteral("2")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 2; }));
    // A plain pointer to the server published under this name. It must not be used once the server
    // is retracted further down.
    LinkBackServer* server = LinkBackServer::serverNamed(serverName);

    // More than the socket takes while nobody reads: the wait ends, telling so.
    const std::shared_ptr<LinkBack> large = m_delegate.editRequests[0];
    large->pasteboard()->setData(QStringLiteral("application/pdf"), QByteArray(8 * 1024 * 1024, 'x'));
    ASSERT_TRUE(large->sendEdit());
    // The 8 MiB edit, 8,388,608 bytes before the message around it is counted, does not fit into
    // the socket's buffer, so the wait runs out and returns false. Nothing is dropped by that: the
    // client receives the whole edit of item a right afterwards.
    EXPECT_FALSE(server->waitForQueuedMessagesWritten(100));
    std::optional<QVariantMap> answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("a"));

    // An edit and a close, written before the server goes without another turn of the event loop.
    const std::shared_ptr<LinkBack> small = m_delegate.editRequests[1];
    // The order of these two calls is the order the client has to see: first "edited", then
    // "close". A close that overtook the edit would make the client give up the link before the
    // edit arrives.
    ASSERT_TRUE(small->sendEdit());
    small->closeLink();
    // Now that the client has read the large message there is room again, and the wait can finish
    // the queue. The answers are read below after the server was retracted, so they must have been
    // written to the socket by this point.
    EXPECT_TRUE(server->waitForQueuedMessagesWritten(1000));
    LinkBackServer::retractServerWithName(serverName);
    for (const char* message : {"edited", "close"}) {
        answer = client.receive();
        ASSERT_TRUE(answer) << message;
        EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QString::fromLatin1(message));
        EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("b"));
    }
}

// The application quits: what the connections queued is still written, but no client connects
// any more, and an edit request that comes meanwhile is answered with close instead of reaching the
// delegate.
TEST_F(LinkBackServerTest, AServerThatStoppedTakingRequestsAnswersThemWithClose)
{
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    client.requestEdit(QStringLiteral("a"), archivedItem(QStringLiteral("1")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));
    LinkBackServer* server = LinkBackServer::serverNamed(serverName);
    m_delegate.editRequests[0]->closeLink();
    // No events are spun between this request and stopTakingRequests(). If the server read the
    // request earlier, the delegate would get a second edit request and the count at the end would
    // be 2.
    client.requestEdit(QStringLiteral("b"), archivedItem(QStringLiteral("2")));

    server->stopTakingRequests();
    EXPECT_TRUE(server->waitForQueuedMessagesWritten(1000));

    LinkBackTestClient late;
    EXPECT_FALSE(late.connectToServer(m_socketPath));
    // Item a is closed by the server itself and b is answered because the server no longer takes
    // requests. Both closes arrive, in the order they were caused.
    for (const char* item : {"a", "b"}) {
        const std::optional<QVariantMap> answer = client.receive();
        ASSERT_TRUE(answer) << item;
        EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
        EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QString::fromLatin1(item));
    }
    EXPECT_EQ(m_delegate.editRequests.size(), 1u);
}

// While the application saves before quitting, clients still connect and their edit requests
// wait: a close withdraws one, a second request for the same item adds nothing, and waiting ones
// count towards the connection's links. Then they reach the delegate in the order they came, or
// are answered with close.
TEST_F(LinkBackServerTest, HeldRequestsAreServedOrAnsweredWithCloseWhenTheHoldEnds)
{
    const struct
    {
        const char* name;
        bool serves;
    } rows[] = {{"served", true}, {"refused", false}};
    // Both rounds run the same steps up to the end of the hold and then part: one serves the
    // waiting requests, the other refuses them.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each round needs its own server and an empty record, since the counts below start from
        // zero. The old server goes first, so it is no longer there when the delegate it reported
        // to is emptied. The delegate keeps its address, and the new server is given the same
        // pointer.
        LinkBackServer::retractServerWithName(serverName);
        m_delegate = {};
        ASSERT_TRUE(LinkBackServer::publishServerWithName(serverName, &m_delegate, {QStringLiteral("LinkTestItem")}));
        LinkBackServer* server = LinkBackServer::serverNamed(serverName);
        // The third limit, the links of one connection, is lowered to 3 so that a few requests
        // reach it; the other two keep their normal values.
        server->setLimits({LinkBackServer::maximumBufferedBytes, LinkBackServer::maximumConnections, 3});
        TestSupport::LogCapture log;
        LinkBackTestClient client;
        ASSERT_TRUE(client.connectToServer(m_socketPath));
        client.requestEdit(QStringLiteral("a"), archivedItem(QStringLiteral("1")));
        ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));

        // Item a is already open at this point, so it takes one of the three places while the rest
        // wait.
        server->holdRequests();
        client.requestEdit(QStringLiteral("c"), archivedItem(QStringLiteral("3")));
        client.send(
            {{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), QStringLiteral("c")}});
        // With a open, c took the second place and its close gave it back. Then b takes the
        // second, the repeated b takes none, e takes the third, and f would be the fourth. If the
        // withdrawn c or the repeated b still counted, e would be refused instead of f.
        for (const char* item : {"b", "b", "e", "f"})
            client.requestEdit(QString::fromLatin1(item), archivedItem(QStringLiteral("2")));
        // a open, b and e waiting: f is one too many.
        std::optional<QVariantMap> answer = client.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
        EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("f"));
        // A second connection has its own count of links: d may wait although the first client has
        // used up its three places.
        LinkBackTestClient late;
        ASSERT_TRUE(late.connectToServer(m_socketPath));
        late.requestEdit(QStringLiteral("d"), archivedItem(QStringLiteral("4")));
        // The held requests of both connections are counted together: b and e from the first, d
        // from the second. The open link a is not among them.
        ASSERT_TRUE(spinEventsUntil([&] { return server->heldRequestCount() == 3; }));
        EXPECT_EQ(m_delegate.editRequests.size(), 1u);

        if (row.serves) {
            server->serveRequests();
            // Sent after the hold has ended, so g goes straight to the delegate and has to come
            // after the requests that waited.
            late.requestEdit(QStringLiteral("g"), archivedItem(QStringLiteral("5")));
            ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 5; }));
            QStringList items;
            for (const std::shared_ptr<LinkBack>& link : m_delegate.editRequests)
                items << link->itemKey();
            // The order is that of arrival across both connections. Neither c, which was
            // withdrawn, nor f, which was refused, turns up, and b appears once.
            EXPECT_EQ(items.join(u' '), QStringLiteral("a b e d g"));
            continue;
        }
        // Ends the hold the other way: the waiting requests become queued closes, which the wait
        // then writes out. Each client gets the answers for its own items, so b and e go to the
        // first and d goes to the late one.
        server->stopTakingRequests();
        EXPECT_TRUE(server->waitForQueuedMessagesWritten(1000));
        for (const char* item : {"b", "e"}) {
            answer = client.receive();
            ASSERT_TRUE(answer) << item;
            EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
            EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QString::fromLatin1(item));
        }
        answer = late.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("d"));
        EXPECT_EQ(m_delegate.editRequests.size(), 1u);
    }
}

TEST_F(LinkBackServerTest, RequestsWithoutAnAllowedItemAreAnsweredWithClose)
{
    // Every case is a well-formed message whose item cannot be accepted. Such a request gets an
    // answer, unlike the damaged messages of the next test, which cost the client its connection.
    // Keeping 40 bytes of the archive cuts it off before its end.
    const struct {
        const char* what;
        QByteArray appData;
    } cases[] = {
        {"a registered class that is not allowed", KeyedArchiver::archivedDataWithRootObject(std::make_shared<LinkTestSecret>())},
        {"a plain string instead of an object", KeyedArchiver::archivedDataWithRootObject(QVariant(QStringLiteral("text")))},
        {"a truncated archive", archivedItem(QStringLiteral("1")).left(40)},
        {"no archive at all", QByteArray()},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.what);
        LinkBackTestClient client;
        ASSERT_TRUE(client.connectToServer(m_socketPath));
        client.requestEdit(QStringLiteral("x"), example.appData);
        const std::optional<QVariantMap> answer = client.receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
    }
    // Checked after the last answer, so it covers all the cases: none of them got as far as the
    // delegate.
    EXPECT_TRUE(m_delegate.editRequests.empty());
}

TEST_F(LinkBackServerTest, DamagedMessagesEndTheConnection)
{
    // A message starts with its length in four bytes, the most significant first, so 0x7f in front
    // means 0x7f000000, or 2,130,706,432 bytes. No body follows: the server has to refuse on the
    // length alone instead of waiting for the rest.
    QByteArray oversized(4, '\0');
    oversized[0] = char(0x7f);   // a length of about 2 GiB
    // The text in the second case starts with zero bytes, so its size is given explicitly: 4 bytes
    // of length, which say 5, and the 5 letters of "hello". Without the size the array would end
    // at the first zero.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"a length beyond the limit", oversized},
        {"a body that is no property list", QByteArray("\0\0\0\x05hello", 9)},
        {"a message without an item", QByteArray()},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.what);
        LinkBackTestClient client;
        ASSERT_TRUE(client.connectToServer(m_socketPath));
        // Empty bytes mark the last case, which is framed correctly by the client but names no
        // item. With no item there is nothing a "close" could refer to, so the connection ends
        // here too.
        if (example.bytes.isEmpty())
            client.send({{QStringLiteral("message"), QStringLiteral("edit")}});
        else
            client.sendRaw(example.bytes);
        EXPECT_TRUE(client.waitForHangUp());
    }
    EXPECT_TRUE(m_delegate.editRequests.empty());
}

// One client asks to edit more items than a connection may have open: the one too many is
// answered with "close" and a warning, and makes no window; once one link closes there is room.
TEST_F(LinkBackServerTest, OneConnectionOpensAtMostItsLimitOfLinks)
{
    LinkBackServer* server = LinkBackServer::serverNamed(serverName);
    // Room for two links on one connection, so the third request is the first one too many.
    server->setLimits({LinkBackServer::maximumBufferedBytes, LinkBackServer::maximumConnections, 2});
    TestSupport::LogCapture log;
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    for (const char* item : {"a", "b", "c"})
        client.requestEdit(QString::fromLatin1(item), archivedItem(QStringLiteral("1")));
    const std::optional<QVariantMap> answer = client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
    EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("c"));
    // No spinning is needed here: the requests came over one connection in the order a, b, c, so a
    // and b had been handed over by the time c was answered.
    EXPECT_EQ(m_delegate.editRequests.size(), 2u);
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("edit request was refused"))) << log.lines().join(u'\n').toStdString();

    // The close has to go out before the new request. Handled in that order, it brings the
    // connection from two links to one and leaves a place for c; the other way round, c would be
    // refused again.
    client.send({{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), QStringLiteral("a")}});
    client.requestEdit(QStringLiteral("c"), archivedItem(QStringLiteral("1")));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 3; }));
    EXPECT_EQ(m_delegate.editRequests.back()->itemKey(), QStringLiteral("c"));
}

// A client beyond the number of open connections is hung up on at once, with a warning; when a
// client goes, the next one is served.
TEST_F(LinkBackServerTest, ConnectionsBeyondTheLimitAreRefused)
{
    LinkBackServer* server = LinkBackServer::serverNamed(serverName);
    server->setLimits({LinkBackServer::maximumBufferedBytes, 3, LinkBackServer::maximumLinksPerConnection});
    TestSupport::LogCapture log;
    std::vector<std::unique_ptr<LinkBackTestClient>> clients;
    for (int index = 0; index < 3; ++index) {
        clients.push_back(std::make_unique<LinkBackTestClient>());
        ASSERT_TRUE(clients.back()->connectToServer(m_socketPath));
        clients.back()->requestEdit(QStringLiteral("item"), archivedItem(QStringLiteral("1")));
    }
    // Waiting for all three requests makes sure that the server has taken up the three connections
    // before the fourth client arrives. The clients use the same item key, and each request still
    // reaches the delegate.
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 3; }));
    EXPECT_EQ(server->openConnectionCount(), 3);

    LinkBackTestClient refused;
    // Connecting succeeds even though the server will refuse: the system completes the connection
    // as soon as it is queued on the listening socket. The refusal therefore shows as a hang-up
    // afterwards.
    ASSERT_TRUE(refused.connectToServer(m_socketPath));
    EXPECT_TRUE(refused.waitForHangUp());
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("connection was refused"))) << log.lines().join(u'\n').toStdString();

    clients.front().reset();
    // The server notices the hang-up only from its event loop. Connecting the next client before
    // the count has dropped to 2 could get it refused as well.
    ASSERT_TRUE(spinEventsUntil([&] { return server->openConnectionCount() == 2; }));
    LinkBackTestClient next;
    ASSERT_TRUE(next.connectToServer(m_socketPath));
    next.requestEdit(QStringLiteral("item"), archivedItem(QStringLiteral("1")));
    EXPECT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 4; }));
}

// Unfinished messages of all clients together may hold only so many bytes: the client whose bytes
// would go beyond is hung up on with a warning, while the others are served on.
TEST_F(LinkBackServerTest, BytesBufferedAcrossConnectionsAreBounded)
{
    // The message is built by hand because the test must send it in two pieces. The link data is a
    // property list of its own, stored as bytes in the pasteboard entry of the outer list.
    const QByteArray linkBackData = writeBinaryPropertyList(
        QVariantMap{{QStringLiteral("serverName"), QStringLiteral("Stavelo")}, {QStringLiteral("appData"), archivedItem(QStringLiteral("1"))}});
    const QByteArray body = writeBinaryPropertyList(QVariantMap{
        {QStringLiteral("message"), QStringLiteral("edit")}, {QStringLiteral("item"), QStringLiteral("x")},
        {QStringLiteral("pasteboard"), QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("LinkBackData")},
                                                               {QStringLiteral("data"), linkBackData}}}}});
    QByteArray frame(4, '\0');
    qToBigEndian(quint32(body.size()), frame.data());
    frame += body;
    LinkBackServer* server = LinkBackServer::serverNamed(serverName);
    // Enough for the one message and 100 bytes more, shared by all connections.
    server->setLimits({frame.size() + 100, LinkBackServer::maximumConnections, LinkBackServer::maximumLinksPerConnection});
    TestSupport::LogCapture log;

    LinkBackTestClient patient;
    ASSERT_TRUE(patient.connectToServer(m_socketPath));
    // All but the last 10 bytes, so the message stays unfinished and its bytes stay in the buffer.
    // The count includes the 4 bytes of length. It leaves 110 bytes up to the limit.
    patient.sendRaw(frame.first(frame.size() - 10));
    ASSERT_TRUE(spinEventsUntil([&] { return server->bufferedByteCount() == frame.size() - 10; }));

    LinkBackTestClient greedy;
    ASSERT_TRUE(greedy.connectToServer(m_socketPath));
    // These 204 bytes do not fit into the 110 that are left, so this client goes beyond the shared
    // limit although its own message is smaller than that of many an ordinary request.
    greedy.sendRaw(QByteArray("\0\0\x03\xe8", 4) + QByteArray(200, 'x'));   // the first 200 of 1,000 bytes
    EXPECT_TRUE(greedy.waitForHangUp());
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("connection was ended"))) << log.lines().join(u'\n').toStdString();
    // The bytes of the ended connection no longer count; only the patient client's unfinished
    // message is left.
    EXPECT_EQ(server->bufferedByteCount(), frame.size() - 10);

    // The last 10 bytes complete the message, which fits within the limit. It is then taken out of
    // the buffer and served, and the count returns to 0.
    patient.sendRaw(frame.last(10));
    ASSERT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));
    EXPECT_EQ(server->bufferedByteCount(), 0);
}

// Another user's process, even one that reaches the socket, is turned away by its credentials.
TEST_F(LinkBackServerTest, AConnectionFromAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing to another user needs root";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user \"nobody\"";

    // Open the way through the file system, so only the credential check stands in between.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_socketPath).absolutePath());
    const QByteArray socketPath = QFile::encodeName(m_socketPath);
    ASSERT_EQ(chmod(QFile::encodeName(m_runtime.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(chmod(socketPath.constData(), 0777), 0);

    // The request the intruder sends: a well-formed edit request of an allowed item.
    const QByteArray body = writeBinaryPropertyList(QVariantMap{
        {QStringLiteral("message"), QStringLiteral("edit")}, {QStringLiteral("item"), QStringLiteral("x")},
        {QStringLiteral("pasteboard"), QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("LinkBackData")},
            {QStringLiteral("data"), writeBinaryPropertyList(QVariantMap{{QStringLiteral("appData"), archivedItem(QStringLiteral("1"))}})}}}}});
    // Only the two lower bytes of the length are filled in, which is enough for a body below
    // 65,536 bytes. A body of 300 bytes, for example, gives 1 and 44, since 1 * 256 + 44 = 300.
    QByteArray request(4, '\0');
    request[2] = char(body.size() >> 8);
    request[3] = char(body.size() & 0xff);
    request += body;

    // Copied before the fork because getpwnam() returns a pointer to storage that a later call may
    // overwrite, and the child should not have to look anything up.
    const uid_t nobodyUid = nobody->pw_uid;
    const gid_t nobodyGid = nobody->pw_gid;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls from here on. Exit codes: 0 hung up on, 1 answered, 5 neither,
        // others: set-up failed.
        if (setgid(nobodyGid) != 0 || setuid(nobodyUid) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A path as long as the field is refused too, because the zero byte that ends it needs a
        // place. The address was zeroed above, so the copy needs no terminator of its own.
        if (fd < 0 || size_t(socketPath.size()) >= sizeof address.sun_path)
            _exit(3);
        memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        // Five seconds without an answer make read() fail, so the child ends with 5 instead of
        // waiting forever. In the send below, MSG_NOSIGNAL keeps a server that has already hung up
        // from ending the child by SIGPIPE, which would hide the exit code.
        const timeval patience{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        (void)!send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        char answer[16];
        const ssize_t received = read(fd, answer, sizeof answer);
        // A server that closes without reading the request may leave the client with ECONNRESET
        // instead of a plain end of the stream, so both count as being hung up on.
        const bool hungUp = received == 0 || (received < 0 && errno == ECONNRESET);
        _exit(hungUp ? 0 : received > 0 ? 1 : 5);
    }
    int status = 0;
    // The parent must not block in waitpid(): the server runs in its event loop, and the child
    // waits for that server. WNOHANG checks for the child between events.
    if (!spinEventsUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        // A child that hangs is ended and then collected, so that it does not outlive the test or
        // remain as a zombie.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the other user's process did not finish";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(m_delegate.editRequests.empty());

    // The same request from our own user is served.
    LinkBackTestClient client;
    ASSERT_TRUE(client.connectToServer(m_socketPath));
    // Sending the same bytes shows that the request itself is acceptable, so the refusal above
    // came from the user behind the connection.
    client.sendRaw(request);
    EXPECT_TRUE(spinEventsUntil([&] { return m_delegate.editRequests.size() == 1; }));
}

TEST(LinkBackServerFolder, ALinkOrSomeoneElsesFolderIsNeverUsed)
{
    QTemporaryDir runtime;
    const TestSupport::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QTemporaryDir elsewhere;
    // The target is a fresh folder of the same user, so the link itself is the reason for the
    // refusal, not the owner of the folder behind it.
    ASSERT_TRUE(QFile::link(elsewhere.path(), QDir(runtime.path()).filePath(QStringLiteral("stavelo-livelink"))));
    QString error;
    EXPECT_TRUE(LinkBackServer::socketFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    RecordingDelegate delegate;
    // Without a folder there is no place for the socket, so publishing fails as well.
    EXPECT_FALSE(LinkBackServer::publishServerWithName(QStringLiteral("Stavelo"), &delegate, {}));
}

TEST(LinkBackServerFolder, AnOpenFolderOfTheUserIsClosedAgain)
{
    QTemporaryDir runtime;
    const TestSupport::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray folder = QFile::encodeName(QDir(runtime.path()).filePath(QStringLiteral("stavelo-livelink")));
    ASSERT_EQ(mkdir(folder.constData(), 0777), 0);
    // mkdir() takes the umask off the mode it is given: with a umask of 022 the folder would get
    // 0755. The chmod() makes sure it is open to everyone before the server looks at it.
    ASSERT_EQ(chmod(folder.constData(), 0777), 0);
    // Asking for the folder is what tightens it: the existing folder is kept and returned under
    // the same path, with its mode brought back to 0700.
    EXPECT_EQ(LinkBackServer::socketFolder(), QFile::decodeName(folder));
    struct stat status{};
    ASSERT_EQ(lstat(folder.constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(LinkBackServerName, NamesThatAreNoPlainFileNameAreRefused)
{
    RecordingDelegate delegate;
    // The name becomes part of the socket's path, so it may not be empty or lead out of the
    // folder: "../Stavelo" would put the socket one level up. The constructor accepts such a name,
    // and publish() is where it is refused.
    for (const QString& name : {QString(), QStringLiteral(".."), QStringLiteral("../Stavelo")}) {
        SCOPED_TRACE(name.toStdString());
        LinkBackServer server(name, &delegate, {});
        EXPECT_FALSE(server.publish());
    }
}

} // namespace
