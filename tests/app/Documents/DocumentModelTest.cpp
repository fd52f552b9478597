/*
 * Drives DocumentModel through its public calls to check three things: tree changes are passed on
 * to the document, a search replaces dataRoot() with a flat list of hits, and archives can be
 * written and read back. The fixture attaches a recording client before a test starts, so the test
 * changes entries under realDataRoot() and then compares the client's log or the names in
 * dataRoot(). The expected lists are ordered, so the order of reports and hits is checked too. The
 * archive tests run dataRepresentation() into modelWithData(), or feed the reader sample,
 * shortened, foreign and altered bytes.
 */
#include "Documents/DocumentModel.h"

#include "Barcodes/Model/KWTDataEntryUndoables.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Barcodes/Symbologies/EAN13.h"
#include "Decode.h"
#include "EntryFixtures.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "TestSupport.h"
#include "UndoManager/UndoManager.h"

#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace EntryFixtures;

namespace {

// Records what the model passes on, as "message(argument names)".
class RecordingClient : public DocumentModelClient
{
public:
    // Lines stand in the order the calls arrived. Tests clear the log after their own set-up, so
    // that an exact comparison covers only the step under test.
    QStringList log;

    void documentModelDataDidChanged(DocumentModel*) override { log << QStringLiteral("dataDidChanged"); }
    void attributesChangedOfDataEntry(KWTDataEntry* entry) override
    {
        log << QStringLiteral("attributes(%1)").arg(entry->name());
    }
    void dataEntryDidAddEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override
    {
        log << QStringLiteral("add(%1,%2)").arg(parent->name(), entry->name());
    }
    void dataEntryDidInsertEntrysAtIndex(KWTDataEntry* parent, const KWTDataEntryList& entries,
                                         qsizetype index) override
    {
        // Two entries put at the front of Shelf give "insert(Shelf,2,0)". Chained arg() calls each
        // fill the lowest marker left, so a parent name holding "%2" would be filled as well; the
        // names used here hold none.
        log << QStringLiteral("insert(%1,%2,%3)").arg(parent->name()).arg(entries.size()).arg(index);
    }
    void dataEntryDidRemoveEntry(KWTDataEntry* parent, const KWTDataEntryPtr& entry) override
    {
        log << QStringLiteral("remove(%1,%2)").arg(parent->name(), entry->name());
    }
    void dataEntryDidRemoveEntryInRange(KWTDataEntry* parent, TRVRange range, const KWTDataEntryList& removed) override
    {
        // The length of the range and the size of the removed list are written separately, so a
        // report in which the two disagree shows up in the text. One entry removed at the front
        // gives "removeRange(Shelf,0,1,1)".
        log << QStringLiteral("removeRange(%1,%2,%3,%4)")
                   .arg(parent->name())
                   .arg(range.location)
                   .arg(range.length)
                   .arg(removed.size());
    }
    void drawingAttributeChanged(KWTGenericBarcode* barcode) override
    {
        log << QStringLiteral("drawing(%1)").arg(barcode->name());
    }
    void barcodeWorkAreaChanged(KWTGenericBarcode* barcode) override
    {
        log << QStringLiteral("workArea(%1)").arg(barcode->name());
    }
};

// Gives the direct children only: a root holding Shelf, which has a barcode of its own, and Other
// gives {Shelf, Other}. On search results this is therefore the whole flat list.
QStringList namesOf(const KWTDataEntryPtr& root)
{
    return root->subObjectNames();
}

class DocumentModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Repeated for each test, so that a test run alone has it too, ahead of any archive it
        // reads.
        DocumentModel::registerClass();
        model.setBaseDocument(&client);
    }
    DocumentModel model;
    RecordingClient client;
};

} // namespace

TEST_F(DocumentModelTest, RelaysEveryTreeReportToItsDocument)
{
    const KWTDataEntryPtr& root = model.realDataRoot();
    root->setName(QStringLiteral("root"));
    // Naming the root is itself an attribute change, so whatever it reported is dropped before the
    // sequence under test.
    client.log.clear();
    // The group has its name before it joins the tree, so the expected list has no attribute line
    // for it.
    auto shelf = group(QStringLiteral("Shelf"));
    root->addObject(shelf);
    auto first = code128(QStringLiteral("A"), QStringLiteral("1"));
    auto second = code128(QStringLiteral("B"), QStringLiteral("2"));
    shelf->insertObjectsAtIndex({first, second}, 0);
    first->setName(QStringLiteral("A2"));
    shelf->removeObject(second);
    // With B gone, A2 is the only child left, so location 0 and length 1 cover it. A removal by
    // range has a report of its own, even for a single entry.
    shelf->removeObjectsInRange({0, 1});

    const QStringList expected{
        QStringLiteral("add(root,Shelf)"), QStringLiteral("insert(Shelf,2,0)"),        QStringLiteral("attributes(A2)"),
        QStringLiteral("remove(Shelf,B)"), QStringLiteral("removeRange(Shelf,0,1,1)"),
    };
    // Renaming may also report the barcode's drawing; the tree's structure reports come in order.
    QStringList structural = client.log;
    structural.removeIf([](const QString& line) {
        return line.startsWith(QStringLiteral("drawing")) || line.startsWith(QStringLiteral("workArea"));
    });
    EXPECT_EQ(structural, expected);
    EXPECT_EQ(root->delegate(), &model);
}

TEST_F(DocumentModelTest, SearchListsMatchingBarcodesFlatAtAnyDepthIgnoringCaseAndAccents)
{
    const KWTDataEntryPtr& root = model.realDataRoot();
    auto outer = group(QStringLiteral("abc group")); // groups never appear
    auto inner = group(QStringLiteral("inner"));
    root->addObjects({code128(QStringLiteral("xABCx"), QStringLiteral("1")), outer,
                      code128(QStringLiteral("none"), QStringLiteral("2"))});
    outer->addObject(inner);
    inner->addObjects({code128(QStringLiteral("by content"), QStringLiteral("zzabczz")),
                       code128(QStringLiteral("by description"), QStringLiteral("3"), QStringLiteral("The aBc shelf")),
                       code128(QStringLiteral("Café crème"), QStringLiteral("4")),
                       code128(QString::fromUtf8("\xe6\xa9\x81\xe4\xb8\x80"), QStringLiteral("5"))}); // U+6A41 U+4E00

    struct Search
    {
        // UTF-8 bytes, decoded with fromUtf8() below; that is why the cases outside ASCII can be
        // spelled as escapes.
        const char* text;
        QStringList found;
    };
    // Folding has to work on both sides: "cafe CREME" and "Crème" both find "Café crème", though
    // one lacks the accent and the other has it. "abc" finds one entry by name, one by content and
    // one by description, and must not join two of these texts into one.
    const Search searches[] = {
        {"abc", {QStringLiteral("xABCx"), QStringLiteral("by content"), QStringLiteral("by description")}},
        {"ABC", {QStringLiteral("xABCx"), QStringLiteral("by content"), QStringLiteral("by description")}},
        {"cafe CREME", {QStringLiteral("Café crème")}},
        {"Crème", {QStringLiteral("Café crème")}},
        {"abcx", {QStringLiteral("xABCx")}}, // at the very end of the name
        {"abcxy", {}}, // one character past it
        {"\xc3\xb8", {}}, // "ø", which folds to no plain letter
        {"\xef\xbc\xae\xef\xbd\x8f\xef\xbd\x8e\xef\xbd\x85", {QStringLiteral("none")}}, // full-width "Ｎｏｎｅ"
        {"nothing like it", {}},
        {"tzz", {}}, // the end of one text and the start of the next ("by content", "zzabczz")
        {"j", {}}, // "j" is U+006A: its bytes straddle U+6A41 U+4E00, but no character is a "j"
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.text);
        // Cleared for each search, so the exact comparison below proves one report per search and
        // not a growing total.
        client.log.clear();
        model.filterStringDidChanged(QString::fromUtf8(search.text));
        // A search without hits still counts as a search: dataRoot() is then an empty list, not
        // the full tree.
        EXPECT_TRUE(model.isFiltered());
        EXPECT_EQ(namesOf(model.dataRoot()), search.found);
        EXPECT_EQ(client.log, QStringList{QStringLiteral("dataDidChanged")});
        // The results keep their real parents.
        for (const KWTDataEntryPtr& result : model.dataRoot()->subObjects())
            EXPECT_NE(result->parent(), model.dataRoot());
    }
    // An empty text ends the search. dataRoot() is then the same object as the real root again,
    // not a flat list in which everything matches.
    model.filterStringDidChanged({});
    EXPECT_FALSE(model.isFiltered());
    EXPECT_EQ(model.dataRoot(), model.realDataRoot());
}

TEST_F(DocumentModelTest, SearchListsAnAddOnAfterItsMainBarcode)
{
    auto book = KWTDataEntry::create<EAN13>();
    book->setName(QStringLiteral("Book"));
    book->setContent(QStringLiteral("978020137962"));
    book->setAddOnContent(QStringLiteral("51299"));
    // Setting the add-on text gave the book a child entry. The check comes first because the next
    // line takes that child by index.
    ASSERT_EQ(book->objectCount(), 1);
    book->objectAtIndex(0)->setName(QStringLiteral("Price"));
    model.realDataRoot()->addObject(book);

    // Neither name holds a 9, so both hits come from content: 978020137962 for the book and 51299
    // for its add-on.
    model.filterStringDidChanged(QStringLiteral("9"));
    EXPECT_EQ(namesOf(model.dataRoot()), (QStringList{QStringLiteral("Book"), QStringLiteral("Price")}));
}

TEST_F(DocumentModelTest, RemovedEntriesLeaveTheSearchResults)
{
    const KWTDataEntryPtr& root = model.realDataRoot();
    auto shelf = group(QStringLiteral("Shelf"));
    auto loose = code128(QStringLiteral("hit loose"), QStringLiteral("1"));
    auto inShelf = code128(QStringLiteral("hit in shelf"), QStringLiteral("2"));
    auto kept = code128(QStringLiteral("hit kept"), QStringLiteral("3"));
    root->addObjects({loose, shelf, kept});
    shelf->addObject(inShelf);
    model.filterStringDidChanged(QStringLiteral("hit"));
    ASSERT_EQ(model.dataRoot()->objectCount(), 3);

    // No new search is started here: the removal alone has to take the entry out of the list
    // already shown. The three hits become two, and the entries that stay keep their order.
    root->removeObject(loose);
    // A level's own matches come before those of its groups.
    EXPECT_EQ(namesOf(model.dataRoot()), (QStringList{QStringLiteral("hit kept"), QStringLiteral("hit in shelf")}));
    // Removing a group takes its listed barcodes out too.
    root->removeObject(shelf);
    EXPECT_EQ(namesOf(model.dataRoot()), QStringList{QStringLiteral("hit kept")});
}

// A search reads texts folded when an earlier search ran: every change since must reach it.
TEST_F(DocumentModelTest, ChangesSinceTheLastSearchReachTheNext)
{
    const KWTDataEntryPtr& root = model.realDataRoot();
    auto shelf = group(QStringLiteral("Shelf"));
    auto first = code128(QStringLiteral("First"), QStringLiteral("1"));
    auto second = code128(QStringLiteral("Second"), QStringLiteral("2"));
    root->addObjects({first, shelf});
    shelf->addObject(second);
    auto book = KWTDataEntry::create<EAN13>();
    book->setName(QStringLiteral("Book"));
    book->setContent(QStringLiteral("978020137962"));
    // The book stays outside the tree until the last change, so it can't turn up in the earlier
    // results.
    book->setAddOnContent(QStringLiteral("51299"));

    struct Change
    {
        const char* what;
        std::function<void()> make;
        // The hits after this change and all those before it, since the changes build on one
        // another.
        QStringList found;
    };
    // The order of the steps matters. After "content", Second matches through "HIT" while First
    // matches by name; "description" gives First a text without a hit, yet the name still holds
    // one; "name again" takes that away and leaves Second alone.
    const Change changes[] = {
        {"rename", [&] { first->setName(QStringLiteral("First hit")); }, {QStringLiteral("First hit")}},
        {"content",
         [&] { second->setContent(QStringLiteral("HIT")); },
         {QStringLiteral("First hit"), QStringLiteral("Second")}},
        {"description",
         [&] { first->setDescr(QStringLiteral("no longer")); },
         {QStringLiteral("First hit"), QStringLiteral("Second")}},
        {"name again", [&] { first->setName(QStringLiteral("First")); }, {QStringLiteral("Second")}},
        {"move",
         [&] {
             // The local pointer keeps the entry alive between the two calls. Second goes from the
             // group to the front of the root, so in the next step it comes before "hit added",
             // which is in the group.
             shelf->removeObject(second);
             root->insertObjectAtIndex(second, 0);
         },
         {QStringLiteral("Second")}},
        {"add",
         [&] { shelf->addObject(code128(QStringLiteral("hit added"), QStringLiteral("3"))); },
         {QStringLiteral("Second"), QStringLiteral("hit added")}},
        {"remove a group", [&] { root->removeObject(shelf); }, {QStringLiteral("Second")}},
        {"add-on",
         [&] {
             // The book joins the tree first, so the new add-on text and the new name are changes
             // made inside the tree, one level below the root. The book itself has no "hit" in its
             // texts and stays out of the list.
             root->addObject(book);
             book->setAddOnContent(QStringLiteral("12345"));
             book->objectAtIndex(0)->setName(QStringLiteral("hit price"));
         },
         {QStringLiteral("Second"), QStringLiteral("hit price")}},
    };
    // This search finds nothing but has to run: it makes sure an earlier search has already read
    // the texts before the first change is made.
    model.filterStringDidChanged(QStringLiteral("hit"));
    EXPECT_TRUE(namesOf(model.dataRoot()).isEmpty());
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Ends the search first, so the change is made while the full tree is shown. The search
        // after it must then find the new state by itself, without a result list that was kept up
        // to date.
        model.filterStringDidChanged({});
        change.make();
        model.filterStringDidChanged(QStringLiteral("hit"));
        EXPECT_EQ(namesOf(model.dataRoot()), change.found);
    }
    // A new tree is searched, not the one before it.
    auto other = KWTDataEntry::create<KWTDataEntry>();
    other->addObject(code128(QStringLiteral("hit elsewhere"), QStringLiteral("4")));
    // The search text is still "hit", the same as in the last round. Only the tree differs, so
    // results kept for the old tree would show here as "Second" and "hit price".
    model.setDataRoot(other);
    model.filterStringDidChanged(QStringLiteral("hit"));
    EXPECT_EQ(namesOf(model.dataRoot()), QStringList{QStringLiteral("hit elsewhere")});
}

TEST_F(DocumentModelTest, UndoingAMultiEntryInsertionLeavesNoStaleResults)
{
    UndoManager undoManager;
    const KWTDataEntryPtr& root = model.realDataRoot();
    root->setName(QStringLiteral("root"));
    root->addObject(code128(QStringLiteral("hit before"), QStringLiteral("1")));
    // The two entries go in behind "hit before", at indexes 1 and 2, as one undoable step.
    KWTDataEntryUndoables::dataEntryAddEntrys(undoManager, root,
                                              {code128(QStringLiteral("hit one"), QStringLiteral("2")),
                                               code128(QStringLiteral("hit two"), QStringLiteral("3"))},
                                              onlyTreeOf(root));
    model.filterStringDidChanged(QStringLiteral("hit"));
    ASSERT_EQ(model.dataRoot()->objectCount(), 3);
    client.log.clear();

    undoManager.undo(); // removes the inserted run by range

    EXPECT_EQ(namesOf(model.dataRoot()), QStringList{QStringLiteral("hit before")});
    // Location 1 and length 2 name the inserted pair. It must be one report for the run, not one
    // for each entry, and both hits must be gone from the list after it.
    EXPECT_EQ(client.log, QStringList{QStringLiteral("removeRange(root,1,2,2)")});
}

TEST_F(DocumentModelTest, ArchiveRestoresTreeAttributesAndTheVerySelectedEntry)
{
    auto shelf = group(QStringLiteral("Shelf"));
    auto selected = code128(QStringLiteral("Selected"), QStringLiteral("ABC-123"), QStringLiteral("Aisle 4"));
    selected->setLabelColorType(4);
    model.realDataRoot()->addObjects({shelf, code128(QStringLiteral("Other"), QStringLiteral("9"))});
    shelf->addObject(selected);
    model.setObjectForKey(QStringLiteral("{{10, 20}, {300, 400}}"), DocumentModel::windowFrameKey);
    // The barcode is now reachable in two ways, through the shelf and through this attribute. The
    // archive must keep it a single object, which the pointer comparison near the end checks.
    model.setObjectForKey(keyedObjectVariant(selected), DocumentModel::selectedEntryKey);
    model.setObjectForKey(QVariant(qint32(200)), DocumentModel::zoomPopupTagKey);
    model.setObjectForKey(QVariant(true), DocumentModel::rulersVisibleKey);
    // While this search is on, dataRoot() lists only Other. An archive written from that list
    // instead of the real root would lose Shelf and the selected barcode in it.
    model.filterStringDidChanged(QStringLiteral("Other")); // the search is never written

    QString error;
    const QByteArray data = model.dataRepresentation(&error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(data, &error);
    ASSERT_TRUE(read) << error.toStdString();

    EXPECT_FALSE(read->isFiltered());
    // The reader has to connect the new tree to the new model, or later changes in it would not be
    // reported.
    EXPECT_EQ(read->realDataRoot()->delegate(), read.get());
    EXPECT_EQ(namesOf(read->realDataRoot()), (QStringList{QStringLiteral("Shelf"), QStringLiteral("Other")}));
    const KWTDataEntryPtr readShelf = read->realDataRoot()->objectAtIndex(0);
    ASSERT_EQ(readShelf->objectCount(), 1);
    const auto readSelected = std::dynamic_pointer_cast<KWTGenericBarcode>(readShelf->objectAtIndex(0));
    // Also guards the lines below, which use the result of the cast and would otherwise follow a
    // null pointer.
    ASSERT_TRUE(readSelected);
    EXPECT_EQ(readSelected->parent(), readShelf);
    EXPECT_EQ(readShelf->parent(), read->realDataRoot());
    EXPECT_EQ(readSelected->content(), QStringLiteral("ABC-123"));
    EXPECT_EQ(readSelected->descr(), QStringLiteral("Aisle 4"));
    EXPECT_EQ(readSelected->labelColorType(), 4);
    EXPECT_EQ(read->selectedEntry(), readSelected); // the very object of the tree, not a copy
    EXPECT_EQ(read->objectForKey(DocumentModel::windowFrameKey), QVariant(QStringLiteral("{{10, 20}, {300, 400}}")));
    // Compared as a number, because the value was stored as a qint32 and its QVariant type need
    // not be the same after reading.
    EXPECT_EQ(read->objectForKey(DocumentModel::zoomPopupTagKey).toLongLong(), 200);
    EXPECT_EQ(read->objectForKey(DocumentModel::rulersVisibleKey), QVariant(true));
}

TEST_F(DocumentModelTest, OpensADocumentInThePlatformsKeyedArchiveLayout)
{
    QFile file(TestSupport::dataPath(QStringLiteral("app/platform-document/shelf.stvl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(file.readAll(), &error);
    ASSERT_TRUE(read) << error.toStdString();

    ASSERT_EQ(namesOf(read->realDataRoot()), QStringList{QStringLiteral("Shelf labels")});
    const KWTDataEntryPtr shelf = read->realDataRoot()->objectAtIndex(0);
    EXPECT_TRUE(std::dynamic_pointer_cast<KWTDataGroupEntry>(shelf));
    EXPECT_EQ(shelf->labelColorType(), 3);
    ASSERT_EQ(shelf->objectCount(), 1);
    // The cast succeeds only if the entry was restored as its own class; a plain barcode with the
    // same texts would fail here.
    const auto barcode = std::dynamic_pointer_cast<EAN13>(shelf->objectAtIndex(0));
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->name(), QStringLiteral("Café crème"));
    EXPECT_EQ(barcode->descr(), QStringLiteral("Aisle 4"));
    EXPECT_EQ(barcode->labelColorType(), 5);
    EXPECT_EQ(barcode->parent(), shelf);
    EXPECT_EQ(read->selectedEntry(), barcode);
    EXPECT_EQ(read->objectForKey(DocumentModel::windowFrameKey), QVariant(QStringLiteral("{{120, 80}, {900, 600}}")));
    EXPECT_EQ(read->objectForKey(DocumentModel::zoomPopupTagKey).toLongLong(), 150);
    EXPECT_TRUE(read->objectForKey(DocumentModel::rulersVisibleKey).toBool());
    // The opened barcode is one a scanner reads (check digit from the EAN-13 rule).
    EXPECT_EQ(TestDecode::readLinear(barcode->completeEncodedBarcode(), ZXing::BarcodeFormat::EAN13), "4006381333931");
}

TEST_F(DocumentModelTest, RefusesTruncatedAndForeignArchives)
{
    model.realDataRoot()->addObject(code128(QStringLiteral("A"), QStringLiteral("1")));
    QString error;
    const QByteArray whole = model.dataRepresentation(&error);
    // The truncated case is cut from these bytes, so without them it would test nothing more than
    // the empty case does.
    ASSERT_FALSE(whole.isEmpty());

    struct Refused
    {
        const char* what;
        QByteArray data;
    };
    // The two middle cases are well-formed archives that hold the wrong kind of root. The string
    // even spells the model's class name, so the root must be judged by its type and not by its
    // text.
    const Refused refused[] = {
        {"truncated", whole.left(whole.size() - 40)},
        {"root is a barcode",
         KeyedArchiver::archivedDataWithRootObject(code128(QStringLiteral("B"), QStringLiteral("2")))},
        {"root is a string", KeyedArchiver::archivedDataWithRootObject(QVariant(QStringLiteral("DocumentModel")))},
        {"empty", QByteArray()},
    };
    for (const Refused& file : refused) {
        SCOPED_TRACE(file.what);
        // Emptied for each case, so a message left by the one before can't satisfy the check for a
        // message.
        error.clear();
        EXPECT_FALSE(DocumentModel::modelWithData(file.data, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(DocumentModelTest, DropsASelectedEntryThatIsNotInTheTree)
{
    auto stray = code128(QStringLiteral("Stray"), QStringLiteral("1"));
    model.realDataRoot()->addObject(code128(QStringLiteral("A"), QStringLiteral("2")));
    // The stray barcode is written with the attributes but is in no tree, so the reader has a
    // complete object that does not belong to the document.
    model.setObjectForKey(keyedObjectVariant(stray), DocumentModel::selectedEntryKey);
    QString error;
    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(model.dataRepresentation(&error), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_FALSE(read->selectedEntry());
    // The key itself must be gone too; otherwise the stray entry would be written again with the
    // next save.
    EXPECT_FALSE(read->documentAttributes().contains(DocumentModel::selectedEntryKey));
}

// A crafted file lists the tree's root as a member of a group that an attribute holds and that is
// read first. The root still has no parent: the tree's reports reach the model, not that group.
TEST_F(DocumentModelTest, ARootListedInAGroupOfTheAttributesStaysTheRoot)
{
    const KWTDataEntryPtr root = model.realDataRoot();
    const auto barcode = code128(QStringLiteral("A"), QStringLiteral("1"));
    root->addObject(barcode);
    const auto decoy = group(QStringLiteral("Decoy"));
    // Makes the decoy the root's parent for as long as it takes to write the archive, so that the
    // bytes hold the root both as the tree and as a member of the group.
    decoy->addObject(root);
    model.setObjectForKey(keyedObjectVariant(decoy), QStringLiteral("Decoy"));
    QString error;
    const QByteArray data = model.dataRepresentation(&error);
    // Undone before the ASSERT below, which leaves the test at once when it fails and would then
    // leave the root inside the decoy.
    decoy->removeObject(root);
    root->setParent({});
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    RecordingClient readClient;
    read->setBaseDocument(&readClient);
    const KWTDataEntryPtr readRoot = read->realDataRoot();
    ASSERT_EQ(namesOf(readRoot), QStringList{QStringLiteral("A")});
    EXPECT_EQ(readRoot->parent(), nullptr);
    // Going up from the barcode must end at the tree's root. A parent link left over from the
    // decoy would lead one step further.
    EXPECT_EQ(readRoot->objectAtIndex(0)->rootObject(), readRoot.get());
    // Tests the links in use: the report has to travel from the barcode up to the root, on to the
    // model and from there to the client. The log is only searched for the line, since a rename
    // may report drawing as well.
    readRoot->objectAtIndex(0)->setName(QStringLiteral("B"));
    EXPECT_TRUE(readClient.log.contains(QStringLiteral("attributes(B)"))) << readClient.log.join(u' ').toStdString();
}

TEST_F(DocumentModelTest, DamagedFilesNeverCrash)
{
    QFile file(TestSupport::dataPath(QStringLiteral("app/platform-document/shelf.stvl")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Tries each proper prefix, from no bytes up to one byte short. The results are ignored:
    // returning at all is what counts.
    for (qsizetype length = 0; length < whole.size(); ++length)
        DocumentModel::modelWithData(whole.left(length), nullptr);
    for (qsizetype position = 0; position < whole.size(); ++position) {
        // Each byte is replaced in turn by three values, with the rest left intact. A file of 100
        // bytes would thus be read 100 times shortened and 300 times altered, so the run time
        // grows with the square of the sample's size.
        for (const char replacement : {'\x00', '\x7f', '\xff'}) {
            QByteArray damaged = whole;
            damaged[position] = replacement;
            // Both outcomes are allowed, a refusal or a model. A replacement can equal the byte
            // already there or hit plain text, and the file then still reads.
            if (const std::shared_ptr<DocumentModel> read = DocumentModel::modelWithData(damaged, nullptr)) {
                // Whatever reads is a whole, linked tree.
                EXPECT_EQ(read->realDataRoot()->delegate(), read.get());
                for (const KWTDataEntryPtr& child : read->realDataRoot()->subObjects())
                    EXPECT_EQ(child->parent(), read->realDataRoot());
            }
        }
    }
}
