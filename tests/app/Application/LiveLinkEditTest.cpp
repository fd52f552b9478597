#include "AppControllerFixture.h"

#include "../Documents/ShownAlert.h"
#include "Barcodes/Model/KWTDataGroupEntry.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "Documents/DocumentLink.h"
#include "Documents/MyDocument.h"
#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LinkBackTestClient.h"
#include "Outline/TRVOutlineModel.h"
#include "Outline/TRVOutlineView.h"
#include "PropertyList/PropertyList.h"
#include "QuestionPanels.h"
#include "SplitView/TRVSplitViewToolbarButton.h"
#include "Toolbar/TRVToolbar.h"
#include "Toolbar/TRVToolbarItem.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <utility>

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
        MyDocument* linked = nullptr;
        spinEventsUntil([this, &linked] {
            for (Document* document : m_controller->documents())
                if (auto* candidate = qobject_cast<MyDocument*>(document); candidate && candidate->link())
                    linked = candidate;
            return linked != nullptr;
        });
        return linked;
    }

    // The open document that edits the other application's item of that name, or null.
    MyDocument* linkedDocument(const QString& sourceName) const
    {
        for (Document* document : m_controller->documents())
            if (auto* candidate = qobject_cast<MyDocument*>(document);
                candidate && candidate->link() && candidate->link()->sourceName() == sourceName)
                return candidate;
        return nullptr;
    }

    LinkBackTestClient m_client;
};

// Drags the pasteboard over the outline and drops it at the point, as the mouse would; whether
// the outline took it.
bool dropsOnto(TRVOutlineView& outline, const QPoint& point, const QMimeData* pasteboard)
{
    QWidget* viewport = outline.viewport();
    QDragEnterEvent enter(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(point, Qt::MoveAction, pasteboard, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return move.isAccepted() || drop.isAccepted();
}

// The barcode an "edited" message carries back; null when it carries none.
std::shared_ptr<KWTGenericBarcode> editedBarcode(const QVariantMap& answer)
{
    const QVariantList pasteboard = answer.value(QStringLiteral("pasteboard")).toList();
    for (const QVariant& item : pasteboard) {
        if (item.toMap().value(QStringLiteral("type")).toString() != QStringLiteral("LinkBackData"))
            continue;
        const std::optional<QVariant> linkBackData =
            readPropertyList(item.toMap().value(QStringLiteral("data")).toByteArray());
        if (!linkBackData)
            return nullptr;
        return KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
            linkBackData->toMap().value(QStringLiteral("appData")).toByteArray(),
            {QStringLiteral("KWTGenericBarcode")});
    }
    return nullptr;
}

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

// The other application waits for the one barcode it sent: the linked window's Remove, in the
// toolbar and in the menus, leaves it there even when answered Yes, and so does a drag of its row
// onto another document's group. Save then has it to send.
TEST_F(LiveLinkEditTest, TheLinkedBarcodeStaysInItsWindowSoThatSaveSendsTheEdit)
{
    auto* other = qobject_cast<MyDocument*>(m_controller->openUntitledDocumentAndDisplay(true, nullptr));
    ASSERT_TRUE(other);
    const auto shelf = KWTDataEntry::create<KWTDataGroupEntry>();
    shelf->setName(QStringLiteral("Shelf"));
    other->documentModel()->realDataRoot()->addObject(shelf);
    MyDocument* linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    const KWTDataEntryList selected = linked->selectedEntrys();
    ASSERT_EQ(selected.size(), 1u);
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(selected.front());
    ASSERT_TRUE(barcode);
    const auto stillLinked = [&] {
        return linked->documentModel()->realDataRoot()->subObjects() == KWTDataEntryList{barcode};
    };
    // What the user does, answering Yes wherever Remove asks.
    const auto answerYes = [&] {
        if (TRVAlert* question = shownAlertOnWindow(*linked->window(), 200))
            question->buttons().front()->click();
    };

    linked->toolbar()->validateVisibleItems();
    TRVToolbarItem* removeItem = linked->toolbar()->itemWithIdentifier(QStringLiteral("RemoveItem"));
    ASSERT_TRUE(removeItem);
    EXPECT_FALSE(removeItem->isEnabled());
    if (removeItem->isEnabled())
        removeItem->sendAction();
    answerYes();
    EXPECT_TRUE(stillLinked());

    QAction* menuItem = nullptr;
    for (QAction* item : linked->window()->findChildren<QAction*>())
        if (MyDocument::selectorOfMenuItem(item) == MyDocument::removeSelectedEntryAction)
            menuItem = item;
    ASSERT_TRUE(menuItem);
    EXPECT_FALSE(linked->validateMenuItem(static_cast<const QAction*>(menuItem)));
    linked->performAction(menuItem);
    answerYes();
    EXPECT_TRUE(stillLinked());

    // The row dropped onto the other document's group.
    if (const std::unique_ptr<QDrag> drag = linked->barcodeOutlineView()->dragOfSelectedItems()) {
        const QPoint point = other->barcodeOutlineView()->visualRect(other->outlineModel()->indexForItem(shelf.get())).center();
        EXPECT_FALSE(dropsOnto(*other->barcodeOutlineView(), point, drag->mimeData()));
    }
    EXPECT_TRUE(stillLinked());
    EXPECT_EQ(shelf->objectCount(), 0);

    barcode->setContent(QStringLiteral("501234567890"));
    ASSERT_TRUE(linked->saveDocument());
    const std::optional<QVariantMap> answer = m_client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    const QVariantList pasteboard = answer->value(QStringLiteral("pasteboard")).toList();
    ASSERT_EQ(pasteboard.size(), 2);
    const std::optional<QVariant> linkBackData =
        readPropertyList(pasteboard[1].toMap().value(QStringLiteral("data")).toByteArray());
    ASSERT_TRUE(linkBackData);
    const auto edited = KeyedUnarchiver::unarchivedObjectOfClass<KWTGenericBarcode>(
        linkBackData->toMap().value(QStringLiteral("appData")).toByteArray(), {QStringLiteral("KWTGenericBarcode")});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->content(), QStringLiteral("501234567890"));
    EXPECT_FALSE(linked->isDocumentEdited());
}

// A linked window holds the other application's barcode and nothing besides: it has no file, so
// whatever else came in would be lost when the link closes, and Save would send it in place of
// that barcode. Rows from another document are refused and every command that adds entries is off.
TEST_F(LiveLinkEditTest, TheLinkedWindowTakesInNoEntriesSoThatSaveSendsTheOtherApplicationsBarcode)
{
    auto* other = qobject_cast<MyDocument*>(m_controller->openUntitledDocumentAndDisplay(true, nullptr));
    ASSERT_TRUE(other);
    const auto d0 =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("Code128")));
    const auto d1 =
        std::dynamic_pointer_cast<KWTGenericBarcode>(ClassRegistry::shared().makeObject(QStringLiteral("Code128")));
    d0->setName(QStringLiteral("d0"));
    d1->setName(QStringLiteral("d1"));
    other->documentModel()->realDataRoot()->addObjects({d0, d1});
    MyDocument* linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    ASSERT_EQ(linked->selectedEntrys().size(), 1u);
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(linked->selectedEntrys().front());
    ASSERT_TRUE(barcode);
    const KWTDataEntryPtr linkedRoot = linked->documentModel()->realDataRoot();
    const KWTDataEntryList otherRowsBefore = other->documentModel()->realDataRoot()->subObjects();

    // d0 dragged from the other window above the linked barcode, and onto the empty area below it.
    other->selectEntrys({d0});
    const std::unique_ptr<QDrag> drag = other->barcodeOutlineView()->dragOfSelectedItems();
    ASSERT_TRUE(drag);
    TRVOutlineView* outline = linked->barcodeOutlineView();
    const QRect row = outline->visualRect(linked->outlineModel()->indexForItem(barcode.get()));
    for (const QPoint& point : {QPoint(row.center().x(), row.top() + 1), QPoint(row.center().x(), row.bottom() + 20)}) {
        SCOPED_TRACE(point.y());
        EXPECT_FALSE(dropsOnto(*outline, point, drag->mimeData()));
    }
    EXPECT_EQ(linkedRoot->subObjects(), KWTDataEntryList{barcode});
    EXPECT_EQ(other->documentModel()->realDataRoot()->subObjects(), otherRowsBefore);

    // Every command that adds: the menus' items, the toolbar's, the application's New Barcode menu
    // and the commands themselves.
    for (const QString& action :
         {MyDocument::addNewBarcodeAction, MyDocument::createNewGroupAction, MyDocument::duplicateSelectedEntryAction,
          MyDocument::startSequenceEditorAction, MyDocument::newBarcodesFromDataFileAction}) {
        SCOPED_TRACE(action.toStdString());
        QAction item;
        item.setObjectName(action);
        item.setData(QStringLiteral("EAN13"));
        EXPECT_FALSE(linked->validateMenuItem(static_cast<const QAction*>(&item)));
        linked->performAction(&item);
    }
    linked->toolbar()->validateVisibleItems();
    for (const char* identifier : {"AddItem", "AddGroup", "SequenceEditor"}) {
        SCOPED_TRACE(identifier);
        TRVToolbarItem* toolbarItem = linked->toolbar()->itemWithIdentifier(QString::fromLatin1(identifier));
        ASSERT_TRUE(toolbarItem);
        EXPECT_FALSE(toolbarItem->isEnabled());
    }
    m_controller->setCurrentDocument(linked);
    QAction newBarcodeItem;
    newBarcodeItem.setObjectName(MyDocument::addNewBarcodeAction);
    EXPECT_FALSE(m_controller->validateMenuItem(&newBarcodeItem));
    EXPECT_FALSE(linked->addNewBarcode(QStringLiteral("EAN13")));
    EXPECT_FALSE(linked->createNewGroup());
    linked->duplicateSelectedEntry();
    linked->startSequenceEditor();
    EXPECT_FALSE(linked->sequenceEditorWindow());
    EXPECT_FALSE(linked->bulkDataWindowController());
    EXPECT_EQ(linkedRoot->subObjects(), KWTDataEntryList{barcode});

    // A barcode too wide for the picture the other application shows sends nothing, and says so.
    const double moduleWidth = barcode->barWidth();
    barcode->setBarWidth(50.0 * 72.0 / 25.4);
    EXPECT_FALSE(linked->saveDocument());
    TRVAlert* alert = shownAlertOnWindow(*linked->window(), 1000);
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->messageText().contains(QStringLiteral("Layout")));
    EXPECT_FALSE(alert->informativeText().isEmpty());
    EXPECT_TRUE(linked->isDocumentEdited());
    alert->buttons().front()->click();
    QCoreApplication::processEvents();

    barcode->setBarWidth(moduleWidth);
    barcode->setContent(QStringLiteral("501234567890"));
    ASSERT_TRUE(linked->saveDocument());
    const std::optional<QVariantMap> answer = m_client.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    const std::shared_ptr<KWTGenericBarcode> edited = editedBarcode(*answer);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->archiveClassName(), QStringLiteral("EAN13"));
    EXPECT_EQ(edited->content(), QStringLiteral("501234567890"));
    EXPECT_FALSE(linked->isDocumentEdited());
}

// No gesture in the linked window's outline leaves it without a selection: the inspector would go
// blank and Save would have no barcode to send.
TEST_F(LiveLinkEditTest, TheLinkedOutlineKeepsItsSelectionWhateverTheMouseDoes)
{
    MyDocument* linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    const KWTDataEntryList selection = linked->selectedEntrys();
    ASSERT_EQ(selection.size(), 1u);
    TRVOutlineView* outline = linked->barcodeOutlineView();
    QWidget* viewport = outline->viewport();
    const QRect row = outline->visualRect(linked->outlineModel()->indexForItem(selection.front().get()));
    const QPoint onRow = row.center();
    const QPoint belowRows(row.center().x(), row.bottom() + 20);
    ASSERT_FALSE(outline->indexAt(belowRows).isValid());
    const struct
    {
        const char* name;
        QPoint press, release;
        Qt::KeyboardModifiers modifiers;
    } gestures[] = {
        {"a click below the rows", belowRows, belowRows, Qt::NoModifier},
        {"a press on the row released below the rows", onRow, belowRows, Qt::NoModifier},
        {"a Control-click on the row", onRow, onRow, Qt::ControlModifier},
    };
    for (const auto& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        linked->selectEntrys(selection);
        QTest::mousePress(viewport, Qt::LeftButton, gesture.modifiers, gesture.press);
        QTest::mouseRelease(viewport, Qt::LeftButton, gesture.modifiers, gesture.release);
        EXPECT_EQ(linked->selectedEntrys(), selection);
        EXPECT_EQ(linked->previewBarcode(), selection.front());
    }
}

// Quit answered Save for a linked window: the edit and the close reach the other application
// before the connection ends, though the application leaves its event loop at once.
TEST_F(LiveLinkEditTest, QuitAnsweredSaveSendsTheEditAndTheCloseBeforeTheEnd)
{
    auto answering = std::make_unique<QuestionPanels>();
    QuestionPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    MyDocument* linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    ASSERT_EQ(linked->selectedEntrys().size(), 1u);
    const auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(linked->selectedEntrys().front());
    ASSERT_TRUE(barcode);
    barcode->setContent(QStringLiteral("501234567890"));
    panels->answers = {{linked->displayName(), DocumentPanels::SaveChangesAnswer::Save}};

    m_controller->terminate();

    EXPECT_TRUE(m_trace.contains(QStringLiteral("quit")));
    const std::optional<QVariantMap> edit = m_client.receive();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    const std::shared_ptr<KWTGenericBarcode> edited = editedBarcode(*edit);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->content(), QStringLiteral("501234567890"));
    const std::optional<QVariantMap> close = m_client.receive();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
    EXPECT_EQ(close->value(QStringLiteral("item")).toString(), QStringLiteral("figure-1"));
    EXPECT_TRUE(m_client.waitForHangUp());
}

// The other application asks to edit another item once Quit has its answers, while the edit and
// the close of the first are still on their way: no window opens for it, and the Quit ends.
TEST_F(LiveLinkEditTest, ARequestWhileQuitWritesTheLastMessagesOpensNoWindow)
{
    auto answering = std::make_unique<QuestionPanels>();
    QuestionPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    MyDocument* linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    panels->answers = {{linked->displayName(), DocumentPanels::SaveChangesAnswer::Save}};
    // Sent as the linked document goes: no event loop runs between then and the wait.
    bool hasAsked = false;
    QObject::connect(m_controller.get(), &DocumentController::documentRemoved, m_controller.get(), [&] {
        if (!std::exchange(hasAsked, true))
            m_client.requestEdit(QStringLiteral("figure-2"), archivedEAN13(QStringLiteral("501234567890")));
    });

    m_controller->terminate();

    ASSERT_TRUE(hasAsked);
    EXPECT_TRUE(m_trace.contains(QStringLiteral("quit")));
    EXPECT_TRUE(m_controller->documents().isEmpty());
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    const std::optional<QVariantMap> edit = m_client.receive();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->value(QStringLiteral("message")).toString(), QStringLiteral("edited"));
    EXPECT_EQ(edit->value(QStringLiteral("item")).toString(), QStringLiteral("figure-1"));
    // Then the close of the first item, and at most a refusal of the second.
    while (const std::optional<QVariantMap> message = m_client.receive())
        EXPECT_EQ(message->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
    EXPECT_TRUE(m_client.waitForHangUp());
}

TEST_F(LiveLinkEditTest, TheClientClosingTheLinkClosesItsDocument)
{
    MyDocument* document = requestEditAndWait();
    ASSERT_TRUE(document);
    m_client.send({{QStringLiteral("message"), QStringLiteral("close")}, {QStringLiteral("item"), QStringLiteral("figure-1")}});
    EXPECT_TRUE(spinEventsUntil([this] { return m_controller->documents().isEmpty(); }));
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How the other application ends the link while a question or panel about its document is up,
// and what the user answers then.
struct LinkEndUnderAQuestion
{
    // What is up over the linked window: its close question, Quit's question about it, the Open
    // panel, or the alert of a Save As that could not write.
    enum class Under { CloseQuestion, QuitsQuestion, OpenPanel, SaveErrorAlert };
    const char* name;
    Under under;
    bool clientGoesAway; // else the client closes the item
    DocumentPanels::SaveChangesAnswer answer;
    bool savePanelChoosesAFile;
    bool staysOpen; // the linked document, as an ordinary one
};

void PrintTo(const LinkEndUnderAQuestion& row, std::ostream* out)
{
    *out << row.name;
}

class LiveLinkEndTest : public LiveLinkEditTest, public ::testing::WithParamInterface<LinkEndUnderAQuestion>
{
};

using LinkEndAnswer = DocumentPanels::SaveChangesAnswer;
using LinkEndUnder = LinkEndUnderAQuestion::Under;
const LinkEndUnderAQuestion linkEndsUnderAQuestion[] = {
    {"CloseQuestionDontSave", LinkEndUnder::CloseQuestion, false, LinkEndAnswer::DontSave, false, false},
    {"CloseQuestionSaveInTheSavePanel", LinkEndUnder::CloseQuestion, false, LinkEndAnswer::Save, true, false},
    {"CloseQuestionSaveCancelledInTheSavePanel", LinkEndUnder::CloseQuestion, false, LinkEndAnswer::Save, false, true},
    {"CloseQuestionCancel", LinkEndUnder::CloseQuestion, false, LinkEndAnswer::Cancel, false, true},
    {"QuitsQuestionDontSave", LinkEndUnder::QuitsQuestion, false, LinkEndAnswer::DontSave, false, false},
    {"QuitsQuestionSaveInTheSavePanel", LinkEndUnder::QuitsQuestion, false, LinkEndAnswer::Save, true, false},
    {"QuitsQuestionCancel", LinkEndUnder::QuitsQuestion, false, LinkEndAnswer::Cancel, false, true},
    {"ConnectionDropsUnderTheCloseQuestion", LinkEndUnder::CloseQuestion, true, LinkEndAnswer::Cancel, false, true},
    // No question about its changes: it closes once the panel ends, as it would with none up.
    {"UnderTheOpenPanel", LinkEndUnder::OpenPanel, false, LinkEndAnswer::Cancel, false, false},
    {"UnderASaveErrorAlert", LinkEndUnder::SaveErrorAlert, false, LinkEndAnswer::Cancel, false, false},
};

} // namespace

// The other application ends the link while a question or panel about its document waits for the
// user: the document drops the link at once, so that Save asks for a file, and closes once the
// answer is in, unless a question about its changes kept them; kept, the changes stay in an
// ordinary document. The other documents go their own way.
TEST_P(LiveLinkEndTest, WaitsForTheAnswerToAQuestionAboutItsDocument)
{
    const LinkEndUnderAQuestion& row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto answering = std::make_unique<QuestionPanels>();
    QuestionPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    // A document of the user's own, open first, with an unsaved New Group.
    const QPointer<MyDocument> own =
        qobject_cast<MyDocument*>(m_controller->openUntitledDocumentAndDisplay(true, nullptr));
    ASSERT_TRUE(own);
    const QString ownFile = folder.filePath(QStringLiteral("A.stvl"));
    ASSERT_TRUE(own->saveToFile(ownFile, MyDocument::typeName, nullptr));
    const QByteArray ownFileBefore = fileBytes(ownFile);
    ASSERT_TRUE(own->createNewGroup());
    const QPointer<MyDocument> linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    // Its barcode came in as a change, as a user's edit of it would be.
    ASSERT_TRUE(linked->isDocumentEdited());
    const QString linkTitle = linked->displayName();
    const QString linkedFile = folder.filePath(QStringLiteral("Figure 1.stvl"));
    panels->answers = {{linkTitle, row.answer}, {QStringLiteral("A"), LinkEndAnswer::Save}};
    if (row.savePanelChoosesAFile)
        panels->savePanelFile = linkedFile;
    if (row.under == LinkEndUnder::SaveErrorAlert) {
        panels->savePanelFile = folder.filePath(QStringLiteral("No such folder/Figure 1.stvl"));
        panels->meanwhileUnder = QStringLiteral("error");
    }
    bool isListedWhileAsked = false;
    bool hasLinkWhileAsked = true;
    panels->meanwhileWindow = linked->window();
    panels->meanwhile = [&](QDialog&) {
        if (row.clientGoesAway)
            m_client.hangUp();
        else
            m_client.send({{QStringLiteral("message"), QStringLiteral("close")},
                           {QStringLiteral("item"), QStringLiteral("figure-1")}});
        spinEventsUntil([&] { return !linked || !linked->link(); });
        isListedWhileAsked = linked && m_controller->documents().contains(linked.data());
        hasLinkWhileAsked = linked && linked->link();
    };

    const QString askedAboutLinked = QStringLiteral("save ") + linkTitle;
    QStringList asked;
    switch (row.under) {
    case LinkEndUnder::CloseQuestion:
        linked->window()->close();
        asked = {askedAboutLinked};
        break;
    case LinkEndUnder::QuitsQuestion:
        m_controller->terminate();
        asked = {QStringLiteral("save A"), askedAboutLinked};
        break;
    case LinkEndUnder::OpenPanel:
        m_controller->setCurrentDocument(linked);
        m_controller->openDocument();
        asked = {QStringLiteral("open panel")};
        break;
    case LinkEndUnder::SaveErrorAlert:
        linked->saveDocumentAs();
        asked = {QStringLiteral("save panel"), QStringLiteral("error")};
        break;
    }
    TestSupport::deliverQueuedEvents();

    EXPECT_TRUE(isListedWhileAsked);
    EXPECT_FALSE(hasLinkWhileAsked);
    if (row.answer == LinkEndAnswer::Save)
        asked << QStringLiteral("save panel");
    EXPECT_EQ(panels->asked, asked);
    const bool quits = row.under == LinkEndUnder::QuitsQuestion && !row.staysOpen;
    EXPECT_EQ(m_trace.contains(QStringLiteral("quit")), quits);
    EXPECT_EQ(bool(linked), row.staysOpen);
    if (linked) {
        EXPECT_TRUE(m_controller->documents().contains(linked.data()));
        EXPECT_FALSE(linked->link());
        EXPECT_TRUE(linked->isDocumentEdited());
        EXPECT_NE(linked->displayName(), linkTitle);
        EXPECT_FALSE(linked->window()->windowTitle().contains(linkTitle));
        EXPECT_TRUE(linked->addBarcodeButton()->isEnabled());
        EXPECT_TRUE(linked->actionButton()->isEnabled());
    }
    EXPECT_EQ(QFile::exists(linkedFile), row.savePanelChoosesAFile);
    if (row.savePanelChoosesAFile) {
        QString error;
        const std::unique_ptr<Document> read =
            m_controller->makeDocumentWithContentsOfFile(linkedFile, MyDocument::typeName, &error);
        ASSERT_TRUE(read) << error.toStdString();
        const KWTDataEntryList entries =
            static_cast<MyDocument*>(read.get())->documentModel()->realDataRoot()->subObjects();
        ASSERT_EQ(entries.size(), 1u);
        auto barcode = std::dynamic_pointer_cast<KWTGenericBarcode>(entries.front());
        ASSERT_TRUE(barcode);
        EXPECT_EQ(barcode->content(), QStringLiteral("400638133393"));
    }
    // The user's own document: saved and closed by a Quit that ends, left as it was otherwise.
    EXPECT_EQ(bool(own), !quits);
    EXPECT_EQ(fileBytes(ownFile) != ownFileBefore, quits);
    if (own) {
        EXPECT_TRUE(m_controller->documents().contains(own.data()));
        EXPECT_TRUE(own->isDocumentEdited());
    }
}

INSTANTIATE_TEST_SUITE_P(LinkEnds, LiveLinkEndTest, ::testing::ValuesIn(linkEndsUnderAQuestion),
                         [](const ::testing::TestParamInfo<LinkEndUnderAQuestion>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// The other application asks to edit a second item while Quit waits for an answer about the
// user's untitled document: under its question, or under the Save panel that the answer Save
// brought up, which the user then answers with a file or cancels.
struct RequestUnderQuit
{
    const char* name;
    bool underSavePanel; // else under the question
    bool savePanelChoosesAFile;
    bool quits;
};

void PrintTo(const RequestUnderQuit& row, std::ostream* out)
{
    *out << row.name;
}

class ARequestUnderQuit : public LiveLinkEditTest, public ::testing::WithParamInterface<RequestUnderQuit>
{
};

const RequestUnderQuit requestsUnderQuit[] = {
    {"UnderTheSavePanel", true, true, true},
    {"UnderACancelledSavePanel", true, false, false},
    {"UnderTheQuestion", false, true, true},
};

// Presses OK in each alert the application shows on its own, noting its texts and how many
// documents were open then.
class ModalAlertAnswerer : public QObject
{
public:
    explicit ModalAlertAnswerer(const AppController& controller)
        : m_controller(controller)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    struct Shown
    {
        QString messageText;
        QString informativeText;
        qsizetype openDocuments;
    };
    QList<Shown> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* alert = qobject_cast<TRVAlert*>(watched);
        if (event->type() == QEvent::Show && alert && !alert->parentWidget()) {
            shown.append({alert->messageText(), alert->informativeText(), m_controller.documents().size()});
            QMetaObject::invokeMethod(
                alert, [alert] { alert->buttons().front()->click(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const AppController& m_controller;
};

QString applicationString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Localizable"));
}

} // namespace

// No window opens for a request once Quit has its answers: one left open would stop the Quit
// with nobody told why. The request waits, answered with close when the Quit ends and served
// after the alert when it stops; one under a question still opens its window and is asked about.
TEST_P(ARequestUnderQuit, OpensAWindowOnlyWhereQuitStillAsks)
{
    const RequestUnderQuit& row = GetParam();
    using Answer = DocumentPanels::SaveChangesAnswer;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    auto answering = std::make_unique<QuestionPanels>();
    QuestionPanels* panels = answering.get();
    m_controller->setPanels(std::move(answering));
    const QPointer<MyDocument> linked = requestEditAndWait();
    ASSERT_TRUE(linked);
    const QPointer<MyDocument> untitled =
        qobject_cast<MyDocument*>(m_controller->openUntitledDocumentAndDisplay(true, nullptr));
    ASSERT_TRUE(untitled);
    ASSERT_TRUE(untitled->createNewGroup());
    const QString linkTitle = linked->displayName();
    const QString untitledName = untitled->displayName();
    panels->answers = {{linkTitle, Answer::DontSave}, {untitledName, Answer::Save}};
    if (row.savePanelChoosesAFile)
        panels->savePanelFile = folder.filePath(QStringLiteral("Shelf.stvl"));
    const QString askedAboutUntitled = QStringLiteral("save ") + untitledName;
    panels->meanwhileWindow = untitled->window();
    panels->meanwhileUnder = row.underSavePanel ? QStringLiteral("save panel") : askedAboutUntitled;
    const auto requestEdit = [this](const char* item, const char* sourceName) {
        m_client.requestEdit(QString::fromLatin1(item), archivedEAN13(QStringLiteral("501234567890")),
                             {{QStringLiteral("sourceName"), QString::fromLatin1(sourceName)},
                              {QStringLiteral("sourceApplicationName"), QStringLiteral("Layout")}});
    };
    LinkBackServer* server = LinkBackServer::serverNamed(AppController::liveLinkServerName);
    ASSERT_TRUE(server);
    bool isRequestHandled = false;
    QString secondTitle;
    panels->meanwhile = [&](QDialog&) {
        requestEdit("figure-2", "Figure 2");
        isRequestHandled = spinEventsUntil(
            [&] { return linkedDocument(QStringLiteral("Figure 2")) || server->heldRequestCount() > 0; });
        if (MyDocument* second = linkedDocument(QStringLiteral("Figure 2"))) {
            secondTitle = second->displayName();
            panels->answers.insert(secondTitle, Answer::DontSave);
        }
    };
    const ModalAlertAnswerer alerts(*m_controller);

    m_controller->terminate();

    ASSERT_TRUE(isRequestHandled);
    EXPECT_EQ(secondTitle.isEmpty(), row.underSavePanel);
    QStringList asked{QStringLiteral("save ") + linkTitle, askedAboutUntitled};
    if (!row.underSavePanel)
        asked << QStringLiteral("save ") + secondTitle;
    asked << QStringLiteral("save panel");
    EXPECT_EQ(panels->asked, asked);
    EXPECT_EQ(m_trace.contains(QStringLiteral("quit")), row.quits);
    if (row.quits) {
        EXPECT_TRUE(alerts.shown.isEmpty());
        EXPECT_TRUE(m_controller->documents().isEmpty());
        for (const QWidget* window : QApplication::topLevelWidgets())
            EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
        QStringList closed;
        while (const std::optional<QVariantMap> message = m_client.receive()) {
            EXPECT_EQ(message->value(QStringLiteral("message")).toString(), QStringLiteral("close"));
            closed << message->value(QStringLiteral("item")).toString();
        }
        closed.sort();
        EXPECT_EQ(closed, (QStringList{QStringLiteral("figure-1"), QStringLiteral("figure-2")}));
        return;
    }
    // Stopped: the alert names the documents left, then the held request opens its window, and
    // the link serves the next one as before Quit.
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown[0].messageText, applicationString("AQuitStoppedTitle"));
    const QString left = alerts.shown[0].informativeText;
    EXPECT_TRUE(left.contains(linkTitle) && left.contains(untitledName)) << left.toStdString();
    EXPECT_EQ(alerts.shown[0].openDocuments, 2);
    EXPECT_TRUE(linked && untitled);
    const MyDocument* second = linkedDocument(QStringLiteral("Figure 2"));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->window()->isVisible());
    requestEdit("figure-3", "Figure 3");
    EXPECT_TRUE(spinEventsUntil([&] { return linkedDocument(QStringLiteral("Figure 3")); }));
}

INSTANTIATE_TEST_SUITE_P(Quit, ARequestUnderQuit, ::testing::ValuesIn(requestsUnderQuit),
                         [](const ::testing::TestParamInfo<RequestUnderQuit>& info) {
                             return std::string(info.param.name);
                         });
