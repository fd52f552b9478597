#include "AppControllerFixture.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Documents/MyDocument.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LinkBackTestClient.h"
#include "PropertyList/PropertyList.h"

#include <QWidget>

namespace {

// The other application embeds an EAN-13 and asks Stavelo to edit it.
class LiveLinkEditTest : public AppControllerFixture
{
protected:
    void SetUp() override
    {
        AppControllerFixture::SetUp();
        m_publishServer = true;
        launch(WithoutUntitledDocument);
        ASSERT_TRUE(m_client.connectToServer(LinkBackServer::socketPathForServerName(AppController::liveLinkServerName)));
    }

    static QByteArray archivedEAN13(const QString& content)
    {
        auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("EAN13")));
        barcode->setContent(content);
        return KeyedArchiver::archivedDataWithRootObject(barcode);
    }

    MyDocument* requestEditAndWait()
    {
        m_client.requestEdit(QStringLiteral("figure-1"), archivedEAN13(QStringLiteral("400638133393")),
                             {{QStringLiteral("sourceName"), QStringLiteral("Figure 1")},
                              {QStringLiteral("sourceApplicationName"), QStringLiteral("Layout")}});
        if (!spinEventsUntil([this] { return !m_controller->documents().isEmpty(); }))
            return nullptr;
        return qobject_cast<MyDocument*>(m_controller->documents().first());
    }

    LinkBackTestClient m_client;
};

TEST_F(LiveLinkEditTest, AnEditRequestOpensOneDocumentOnTheBarcode)
{
    MyDocument* document = requestEditAndWait();
    ASSERT_TRUE(document);
    const KWTDataEntryList selected = document->selectedEntrys();
    ASSERT_EQ(selected.size(), 1u);
    auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(selected.front());
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->archiveClassName(), QStringLiteral("EAN13"));
    EXPECT_EQ(barcode->content(), QStringLiteral("400638133393"));
    ASSERT_FALSE(document->windows().isEmpty());
    EXPECT_TRUE(document->windows().first()->isVisible());

    // Asking again for the same item brings the same document forward.
    document->windows().first()->hide();
    m_client.requestEdit(QStringLiteral("figure-1"), archivedEAN13(QStringLiteral("400638133393")));
    EXPECT_TRUE(spinEventsUntil([&] { return document->windows().first()->isVisible(); }));
    EXPECT_EQ(m_controller->documents().size(), 1);
}

TEST_F(LiveLinkEditTest, SavingSendsTheEditedBarcodeBackAndWritesNoFile)
{
    MyDocument* document = requestEditAndWait();
    ASSERT_TRUE(document);
    const KWTDataEntryList selected = document->selectedEntrys();
    ASSERT_EQ(selected.size(), 1u);
    auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(selected.front());
    ASSERT_TRUE(barcode);
    barcode->setContent(QStringLiteral("501234567890"));
    ASSERT_TRUE(document->saveDocument());

    const std::optional<QVariantMap> answer = m_client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(answer->value(QStringLiteral("item")).toString(), QStringLiteral("figure-1"));
    const QVariantList pasteboard = answer->value(QStringLiteral("pasteboard")).toList();
    ASSERT_EQ(pasteboard.size(), 2);
    EXPECT_EQ(pasteboard[0].toMap().value(QStringLiteral("type")).toString(), QStringLiteral("application/pdf"));
    EXPECT_TRUE(pasteboard[0].toMap().value(QStringLiteral("data")).toByteArray().startsWith("%PDF"));
    EXPECT_EQ(pasteboard[1].toMap().value(QStringLiteral("type")).toString(), QStringLiteral("LinkBackData"));
    const std::optional<QVariant> linkBackData = readPropertyList(pasteboard[1].toMap().value(QStringLiteral("data")).toByteArray());
    ASSERT_TRUE(linkBackData);
    EXPECT_EQ(linkBackData->toMap().value(QStringLiteral("serverName")).toString(), QStringLiteral("Stavelo"));
    auto edited = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
        linkBackData->toMap().value(QStringLiteral("appData")).toByteArray(), {QStringLiteral("KWTGenericBarcode")});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->archiveClassName(), QStringLiteral("EAN13"));
    EXPECT_EQ(edited->content(), QStringLiteral("501234567890"));

    EXPECT_TRUE(document->fileName().isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(LiveLinkEditTest, TheClientClosingTheLinkClosesItsDocument)
{
    MyDocument* document = requestEditAndWait();
    ASSERT_TRUE(document);
    m_client.send({{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), QStringLiteral("figure-1")}});
    EXPECT_TRUE(spinEventsUntil([this] { return m_controller->documents().isEmpty(); }));
}

} // namespace
