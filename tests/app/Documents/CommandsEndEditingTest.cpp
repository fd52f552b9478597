#include "Documents/MyDocument.h"

#include "../PreferencePanels/TypedSizes.h"
#include "Application/PreferencePanels/Preferences.h"
#include "Barcodes/Model/KWTGenericBarcode.h"
#include "Bundle/Bundle.h"
#include "EntryFixtures.h"
#include "Measurement/TRVApplicationMeasurementCenter.h"
#include "OpenedWindows.h"
#include "Outline/TRVOutlineView.h"
#include "SheetPresentation/TRVSheetPresentation.h"
#include "TRVUnitConversion.h"
#include "TestSupport.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

using namespace EntryFixtures;

namespace {

constexpr int endEditingWaitMilliseconds = 20000;

double pointsOfMillimetres(double millimetres)
{
    return TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, millimetres);
}

void resetEndEditingDefaults()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    for (TRVAppUnitType slot = TRVAppUnitPage; slot <= TRVAppUnitTextRuler; ++slot)
        defaults.removeObjectForKey(TRVApplicationMeasurementCenter::defaultsKeyForAppUnitType(slot));
    for (const QString& key : {KWTSVModulWidthArrayKey, KWTSVBarcodeHeightArrayKey, STVExportFilenameExtension,
                               STVExportFileTypeTag, STVExportResolutionTag, STVExportColorSpaceTag})
        defaults.removeObjectForKey(key);
}

class EndEditingPanels : public DocumentPanels
{
public:
    QString saveAnswer;
    SaveChangesAnswer saveChangesAnswer = SaveChangesAnswer::Cancel;
    RevertAnswer revertAnswer = RevertAnswer::Cancel;
    int saveChangesQuestions = 0;
    int revertQuestions = 0;

    QStringList runOpenPanel(QWidget*, const QStringList&) override { return {}; }
    QString runSavePanel(QWidget*, const QString&, const QStringList&) override { return saveAnswer; }
    SaveChangesAnswer askToSaveChanges(QWidget*, const QString&) override
    {
        ++saveChangesQuestions;
        return saveChangesAnswer;
    }
    void presentError(QWidget*, const QString& message, const QString&) override
    {
        ADD_FAILURE() << message.toStdString();
    }
    RevertAnswer askToRevertToSaved(QWidget*, const QString&) override
    {
        ++revertQuestions;
        return revertAnswer;
    }
};

// The width of the page a PDF holds, in points.
double firstPageWidthOfPdf(const QByteArray& pdf)
{
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"))
            .match(QString::fromLatin1(pdf));
    return page.hasMatch() ? page.captured(1).toDouble() : -1;
}

// A saved document with one Code 128 barcode of 0.33 mm modules, selected, in its active window;
// lengths in millimetres.
class CommandsEndEditingTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        DocumentModel::registerClass();
        resetEndEditingDefaults();
        Preferences::registerDefaults();
        TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVMillimeterUnit,
                                                                                                     TRVAppUnitLine);
        controller.registerDocumentType(MyDocument::documentType());
        auto recording = std::make_unique<EndEditingPanels>();
        panels = recording.get();
        controller.setPanels(std::move(recording));
        controller.setAutosavingDelay(0);

        document = qobject_cast<MyDocument*>(controller.openUntitledDocumentAndDisplay(true, nullptr));
        ASSERT_TRUE(document);
        barcode = code128(QStringLiteral("Tag"), QStringLiteral("AB-12"));
        barcode->setCalcQuietZone(false);
        barcode->setBarWidth(pointsOfMillimetres(0.33));
        document->documentModel()->realDataRoot()->addObject(barcode);
        document->selectEntrys({barcode});
        QString error;
        ASSERT_TRUE(document->saveToFile(fileName(), MyDocument::typeName, &error)) << error.toStdString();
        QWidget* window = document->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::DontSave;
        openedWindows.closeShownSince();
        QApplication::clipboard()->clear();
        resetEndEditingDefaults();
    }

    QString fileName() const { return folder.filePath(QStringLiteral("Tag.stvl")); }
    QComboBox* moduleWidthBox() const { return document->outlet<QComboBox>(QStringLiteral("modulWidthComboBox")); }

    // Focuses the field, replaces its text by typing, and leaves the edit open: no Return, no Tab.
    static void typeWithoutConfirming(QWidget* field, const QString& text)
    {
        ASSERT_TRUE(field);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        if (auto* box = qobject_cast<QComboBox*>(field))
            edit = box->lineEdit();
        edit->selectAll();
        for (const QChar character : text) {
            if (character.unicode() < 0x80) {
                QTest::keyClick(field, char(character.unicode()));
            } else { // a key of another keyboard: no key code, only its text
                QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(character), Qt::NoModifier);
            }
        }
    }
    void typeModuleWidth(const QString& text) { typeWithoutConfirming(moduleWidthBox(), text); }
    void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // The standard keys of Close: Ctrl+W on the desktop, Ctrl+F4 only on the test platform.
    void pressClose() { QTest::keySequence(QApplication::focusWidget(), QKeySequence(QKeySequence::Close)); }

    // The first barcode of the file as it is on disk.
    std::shared_ptr<KWTGenericBarcode> barcodeInFile(const QString& path) const
    {
        MyDocument reread;
        QString error;
        EXPECT_TRUE(reread.readFromFile(path, MyDocument::typeName, &error)) << error.toStdString();
        return std::dynamic_pointer_cast<KWTGenericBarcode>(reread.documentModel()->realDataRoot()->objectAtIndex(0));
    }

    // The width the barcode's page has with modules of the width.
    double pageWidthAtModuleWidth(double millimetres) const
    {
        const auto same = code128(barcode->name(), barcode->content());
        same->setCalcQuietZone(false);
        same->setQuietZone(barcode->quietZone());
        same->setBarWidth(pointsOfMillimetres(millimetres));
        return same->workAreaSizeWithAddOn().width();
    }

    // The File menu's item of that title key.
    QAction* fileMenuItem(const char* titleKey) const
    {
        QMenu* file = document->window()->findChild<QMenuBar*>()->actions().first()->menu();
        Q_EMIT file->aboutToShow();
        const QString title =
            Bundle::mainBundle().localizedString(QString::fromLatin1(titleKey), QStringLiteral("DocumentStrings"));
        for (QAction* item : file->actions())
            if (item->text() == title)
                return item;
        ADD_FAILURE() << "no item " << titleKey;
        return nullptr;
    }

    TestSupport::OpenedWindows openedWindows;
    QTemporaryDir folder;
    DocumentController controller;
    EndEditingPanels* panels = nullptr;
    MyDocument* document = nullptr;
    std::shared_ptr<KWTGenericBarcode> barcode;
};

// A command, given by the keys or the item that start it, and what it left once done.
struct EndingCommand
{
    const char* name;
    std::function<void(CommandsEndEditingTest&)> start;
    std::function<void(CommandsEndEditingTest&)> expectDone;
};

void PrintTo(const EndingCommand& command, std::ostream* out)
{
    *out << command.name;
}

class CommandEndsTheEdit : public CommandsEndEditingTest, public ::testing::WithParamInterface<EndingCommand>
{
};

const EndingCommand endingCommands[] = {
    {"Save", [](CommandsEndEditingTest& test) { test.pressOnFocus(Qt::Key_S); },
     [](CommandsEndEditingTest& test) {
         EXPECT_FALSE(test.document->isDocumentEdited());
         EXPECT_NEAR(test.barcodeInFile(test.fileName())->barWidth(), pointsOfMillimetres(0.6), 1e-4);
     }},
    {"SaveAs",
     [](CommandsEndEditingTest& test) {
         test.panels->saveAnswer = test.folder.filePath(QStringLiteral("Copy.stvl"));
         test.pressOnFocus(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
     },
     [](CommandsEndEditingTest& test) {
         EXPECT_EQ(test.document->fileName(), test.folder.filePath(QStringLiteral("Copy.stvl")));
         EXPECT_NEAR(test.barcodeInFile(test.document->fileName())->barWidth(), pointsOfMillimetres(0.6), 1e-4);
     }},
    {"CloseAsksItsQuestion", [](CommandsEndEditingTest& test) { test.pressClose(); },
     [](CommandsEndEditingTest& test) {
         EXPECT_EQ(test.panels->saveChangesQuestions, 1);
         EXPECT_TRUE(test.document->window()->isVisible());
         EXPECT_TRUE(test.document->isDocumentEdited());
     }},
    {"CloseAnsweredSaveWritesTheTypedSize",
     [](CommandsEndEditingTest& test) {
         test.panels->saveChangesAnswer = DocumentPanels::SaveChangesAnswer::Save;
         test.pressClose();
     },
     [](CommandsEndEditingTest& test) {
         EXPECT_EQ(test.panels->saveChangesQuestions, 1);
         EXPECT_TRUE(test.controller.documents().isEmpty());
         EXPECT_NEAR(test.barcodeInFile(test.fileName())->barWidth(), pointsOfMillimetres(0.6), 1e-4);
     }},
    {"QuitAsksAboutTheDocument",
     [](CommandsEndEditingTest& test) { EXPECT_FALSE(test.controller.closeAllDocumentsWithReview()); },
     [](CommandsEndEditingTest& test) {
         EXPECT_EQ(test.panels->saveChangesQuestions, 1);
         EXPECT_EQ(test.controller.documents().size(), 1);
     }},
    {"RevertAsksAndShowsTheSavedSize",
     [](CommandsEndEditingTest& test) {
         test.panels->revertAnswer = DocumentPanels::RevertAnswer::Revert;
         test.fileMenuItem("FileRevert")->trigger();
     },
     [](CommandsEndEditingTest& test) {
         EXPECT_EQ(test.panels->revertQuestions, 1);
         EXPECT_FALSE(test.document->isDocumentEdited());
         // The reverted barcode, not the typed size, even once the field has lost the focus.
         test.document->barcodeOutlineView()->setFocus();
         const auto shown = std::dynamic_pointer_cast<KWTGenericBarcode>(test.document->singleSelectedEntry());
         ASSERT_TRUE(shown);
         EXPECT_NEAR(shown->barWidth(), pointsOfMillimetres(0.33), 1e-4);
         EXPECT_FALSE(test.document->isDocumentEdited());
     }},
    {"ExportWritesTheTypedSize", [](CommandsEndEditingTest& test) { test.fileMenuItem("FileExport")->trigger(); },
     [](CommandsEndEditingTest& test) {
         QFileDialog* panel = test.document->window()->findChild<QFileDialog*>();
         ASSERT_TRUE(panel);
         QTemporaryDir exported;
         panel->setDirectory(exported.path());
         panel->selectFile(exported.path());
         static_cast<QDialog*>(panel)->accept();
         ASSERT_TRUE(
             QTest::qWaitFor([&] { return !TRVSheetPresentation::presentationViewForWindow(test.document->window()); },
                             endEditingWaitMilliseconds));
         const QStringList files = QDir(exported.path()).entryList(QDir::Files);
         ASSERT_EQ(files.size(), 1);
         QFile file(QDir(exported.path()).filePath(files.front()));
         ASSERT_TRUE(file.open(QIODevice::ReadOnly));
         EXPECT_NEAR(firstPageWidthOfPdf(file.readAll()), test.pageWidthAtModuleWidth(0.6), 0.01);
     }},
    {"ExportAsPDFDocument",
     [](CommandsEndEditingTest& test) { test.fileMenuItem("FileExportAsPDFDocument")->trigger(); },
     [](CommandsEndEditingTest& test) { EXPECT_TRUE(test.document->window()->findChild<QFileDialog*>()); }},
    {"Print", [](CommandsEndEditingTest& test) { test.pressOnFocus(Qt::Key_P); },
     [](CommandsEndEditingTest& test) {
         ASSERT_TRUE(test.document->printView());
         EXPECT_EQ(test.document->printView()->pages(), 1u);
     }},
    {"SendAsEmail", [](CommandsEndEditingTest& test) { test.fileMenuItem("FileSendAsEmail")->trigger(); },
     [](CommandsEndEditingTest& test) { EXPECT_TRUE(test.document->sendEmailWindow()->isVisible()); }},
    {"CopyFromTheToolbar",
     [](CommandsEndEditingTest& test) { test.document->performAction(MyDocument::exportToPasteboardAction, nullptr); },
     [](CommandsEndEditingTest& test) {
         const QMimeData* pasteboard = QApplication::clipboard()->mimeData();
         ASSERT_TRUE(pasteboard);
         EXPECT_NEAR(firstPageWidthOfPdf(pasteboard->data(QStringLiteral("application/pdf"))),
                     test.pageWidthAtModuleWidth(0.6), 0.01);
     }},
};

} // namespace

// Each command that writes, sends or closes the document first takes the size typed without
// Return, as Return would: the barcode has it when the command starts, and the box shows it as
// a confirmed size.
TEST_P(CommandEndsTheEdit, TakesASizeTypedWithoutReturn)
{
    ASSERT_GT(std::abs(pageWidthAtModuleWidth(0.6) - pageWidthAtModuleWidth(0.33)), 1.0);
    const bool isRevert = std::string(GetParam().name).rfind("Revert", 0) == 0;
    if (isRevert) // Revert needs changes to go back from.
        barcode->setName(QStringLiteral("Renamed"));
    typeModuleWidth(QStringLiteral("0.6"));
    ASSERT_NEAR(barcode->barWidth(), pointsOfMillimetres(0.33), 1e-4);
    const QPointer<QComboBox> box = moduleWidthBox();

    GetParam().start(*this);

    if (!isRevert) {
        EXPECT_NEAR(barcode->barWidth(), pointsOfMillimetres(0.6), 1e-4);
        if (box) {
            EXPECT_EQ(box->currentText().trimmed(), QStringLiteral("0.6000 mm"));
        }
    }
    GetParam().expectDone(*this);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandEndsTheEdit, ::testing::ValuesIn(endingCommands),
                         [](const ::testing::TestParamInfo<EndingCommand>& info) {
                             return std::string(info.param.name);
                         });

// Text that holds no size is refused: the command does nothing, and the box keeps the focus and
// the text as typed, with the reason beside it.
TEST_F(CommandsEndEditingTest, ARefusedTextStopsTheCommandAndKeepsTheFocus)
{
    const QByteArray saved = [this] {
        QFile file(fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const struct
    {
        const char* name;
        std::function<void()> start;
    } commands[] = {
        {"Save", [this] { pressOnFocus(Qt::Key_S); }},
        {"Close", [this] { pressClose(); }},
        {"Quit", [this] { EXPECT_FALSE(controller.closeAllDocumentsWithReview()); }},
        {"Print", [this] { pressOnFocus(Qt::Key_P); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        QToolTip::hideText();
        typeModuleWidth(QStringLiteral("abc"));

        command.start();

        ASSERT_EQ(controller.documents().size(), 1);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("“abc”"))) << QToolTip::text().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), moduleWidthBox());
        EXPECT_EQ(moduleWidthBox()->currentText(), QStringLiteral("abc"));
        EXPECT_EQ(panels->saveChangesQuestions, 0);
        EXPECT_FALSE(document->printView());
        EXPECT_NEAR(barcode->barWidth(), pointsOfMillimetres(0.33), 1e-4);
        QFile file(fileName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
        ASSERT_TRUE(TestSupport::deliverQueuedEvents());
        EXPECT_EQ(moduleWidthBox()->currentText(), QStringLiteral("abc"));
        // Return gives the text up, as ever, and the reason goes with it.
        QTest::keyClick(moduleWidthBox(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)); // a tip left alone stays 10 s
        EXPECT_EQ(moduleWidthBox()->currentText(), QStringLiteral("0.3300 mm (SC 2)"));
    }
}

// Autosave leaves an edit in progress alone; the Save after it takes the typed size.
TEST_F(CommandsEndEditingTest, AutosaveLeavesTheEditAloneAndTheSaveAfterItTakesIt)
{
    barcode->setName(QStringLiteral("Renamed"));
    typeModuleWidth(QStringLiteral("0.6"));

    controller.autosaveAllDocuments();

    EXPECT_EQ(barcodeInFile(fileName())->name(), QStringLiteral("Renamed"));
    EXPECT_NEAR(barcodeInFile(fileName())->barWidth(), pointsOfMillimetres(0.33), 1e-4);
    EXPECT_EQ(QApplication::focusWidget(), moduleWidthBox());
    EXPECT_EQ(moduleWidthBox()->currentText(), QStringLiteral("0.6"));
    EXPECT_NEAR(barcode->barWidth(), pointsOfMillimetres(0.33), 1e-4);

    pressOnFocus(Qt::Key_S);

    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_NEAR(barcodeInFile(fileName())->barWidth(), pointsOfMillimetres(0.6), 1e-4);
}

// A command that selects another entry while a length is being typed leaves the length with the
// barcode it was typed for, as Return before the command would have; text that holds no length is
// given up, and the field shows the entry now selected.
TEST_F(CommandsEndEditingTest, ALengthTypedBeforeACommandSelectsAnotherEntryStaysWithItsBarcode)
{
    struct Row
    {
        const char* field;
        const char* typed;
        std::function<void(MyDocument&)> command;
        double expectedMillimetres;   // of the barcode typed for
    };
    const auto newBarcode = [](MyDocument& document) { document.addNewBarcode(QStringLiteral("Code128")); };
    const auto duplicate = [](MyDocument& document) { document.duplicateSelectedEntry(); };
    const Row rows[] = {
        {"modulWidthComboBox", "0.6", newBarcode, 0.6},
        {"quietZoneTop", "0.6", newBarcode, 0.6},
        {"modulWidthComboBox", "0.6", duplicate, 0.6},
        {"quietZoneTop", "0.6", duplicate, 0.6},
        {"modulWidthComboBox", "abc", newBarcode, 0.33},
    };
    const auto moduleWidth = [](const KWTGenericBarcode& shown) { return shown.barWidth(); };
    const auto quietZoneTop = [](const KWTGenericBarcode& shown) { return shown.quietZoneTop(); };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " " + row.typed);
        const auto read = QByteArray(row.field) == "quietZoneTop" ? std::function(quietZoneTop) : std::function(moduleWidth);
        barcode->setBarWidth(pointsOfMillimetres(0.33));
        barcode->setQuietZone(QRectF(0, 0, 0, pointsOfMillimetres(0.33)));
        document->selectEntrys({barcode});
        QWidget* field = document->outlet(QString::fromLatin1(row.field));
        typeWithoutConfirming(field, QString::fromLatin1(row.typed));

        row.command(*document);
        const auto selected = std::dynamic_pointer_cast<KWTGenericBarcode>(document->singleSelectedEntry());
        ASSERT_TRUE(selected);
        ASSERT_NE(selected, barcode);
        const double selectedBefore = read(*selected);
        document->barcodeOutlineView()->setFocus();   // whatever ends the field's editing now

        EXPECT_NEAR(read(*barcode), pointsOfMillimetres(row.expectedMillimetres), 1e-4);
        EXPECT_NEAR(read(*selected), selectedBefore, 1e-4);
        EXPECT_GT(std::abs(read(*selected) - pointsOfMillimetres(0.6)), 1e-3);
        QLineEdit* text = qobject_cast<QLineEdit*>(field);
        if (auto* box = qobject_cast<QComboBox*>(field))
            text = box->lineEdit();
        EXPECT_NE(text->text(), QString::fromLatin1(row.typed));
    }
}

// Invariant over random typing, Tab, autosaves and saves in the size fields: an autosave writes
// the sizes confirmed so far and leaves the typed text as it is; a Save writes every size the
// window shows, typed or confirmed, and leaves the document unchanged.
TEST_F(CommandsEndEditingTest, ASaveWritesWhatTheFieldsShowAndAnAutosaveWhatWasConfirmed)
{
    const struct
    {
        const char* outletKey;
        const char* key;
    } sizeFields[] = {
        {"modulWidthComboBox", "barWidth"},
        {"barcodeHeightComboBox", "height"},
        {"quietZoneTop", "quietZoneTop"},
        {"quietZoneLeft", "quietZoneLeft"},
    };
    const double typedMillimetres[] = {0.25, 0.4, 0.6, 1.5, 3, 12.5};
    std::map<QString, double> confirmed; // points, by attribute key
    for (const auto& field : sizeFields)
        confirmed[QString::fromLatin1(field.key)] = barcode->valueForKey(QString::fromLatin1(field.key)).toDouble();
    const auto expectFileHolds = [&](const std::map<QString, double>& expected) {
        const auto inFile = barcodeInFile(fileName());
        ASSERT_TRUE(inFile);
        for (const auto& [key, value] : expected)
            EXPECT_NEAR(inFile->valueForKey(key).toDouble(), value, 1e-3) << key.toStdString();
    };

    std::optional<std::pair<QString, double>> typed; // the edit in progress, kept from one run to the next
    QString typedText;
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        for (int step = 0; step < 10; ++step) {
            switch (random.bounded(4)) {
            case 0: {
                const auto& field = sizeFields[random.bounded(int(std::size(sizeFields)))];
                const double millimetres = typedMillimetres[random.bounded(int(std::size(typedMillimetres)))];
                if (typed) // moving to another field ends the edit there, as a click would
                    confirmed[typed->first] = typed->second;
                typedText = QString::number(millimetres);
                typeWithoutConfirming(document->outlet(QString::fromLatin1(field.outletKey)), typedText);
                typed = std::make_pair(QString::fromLatin1(field.key), pointsOfMillimetres(millimetres));
                break;
            }
            case 1:
                pressOnFocus(Qt::Key_Tab, Qt::NoModifier);
                if (typed)
                    confirmed[typed->first] = typed->second;
                typed.reset();
                break;
            case 2:
                barcode->setName(QStringLiteral("Renamed %1").arg(step)); // something for the autosave to write
                controller.autosaveAllDocuments();
                expectFileHolds(confirmed);
                if (typed) {
                    QWidget* focus = QApplication::focusWidget();
                    auto* box = qobject_cast<QComboBox*>(focus);
                    auto* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(focus);
                    ASSERT_TRUE(edit);
                    EXPECT_EQ(edit->text(), typedText);
                }
                break;
            case 3:
                pressOnFocus(Qt::Key_S);
                if (typed)
                    confirmed[typed->first] = typed->second;
                typed.reset();
                EXPECT_FALSE(document->isDocumentEdited());
                expectFileHolds(confirmed);
                break;
            }
        }
        if (HasFailure())
            return;
    }
}

namespace {

// A length field of the inspector and the least length it takes; none takes one beyond 10,000 pt either way.
struct LengthField
{
    enum class Takes { AtLeastAHundredthOfAPoint, ZeroOrMore, EitherSign };
    const char* name;
    const char* outletKey;
    const char* key; // the barcode attribute it sets
    TRVUnitType unit; // what a number typed alone is read in
    Takes takes;
    const char* refusalKey; // the reason shown for a value outside that
    const char* halfShown; // what the field shows once 0.5 is taken
};
using Takes = LengthField::Takes;
const LengthField lengthFields[] = {
    {"ModuleWidth", "modulWidthComboBox", "barWidth", TRVMillimeterUnit, Takes::AtLeastAHundredthOfAPoint,
     "InspectorModulWidthOutsideLimits", "0.5000 mm"},
    {"BarHeight", "barcodeHeightComboBox", "height", TRVMillimeterUnit, Takes::AtLeastAHundredthOfAPoint,
     "InspectorBarHeightOutsideLimits", "0.5000 mm"},
    {"Width", "barcodeWidthTextField", "width", TRVMillimeterUnit, Takes::AtLeastAHundredthOfAPoint,
     "InspectorWidthOutsideLimits", "0.50 mm"},
    {"FontSize", "fontHeightComboBox", "fontSize", TRVPointUnit, Takes::AtLeastAHundredthOfAPoint,
     "InspectorFontSizeOutsideLimits", "0.50 pt"},
    {"QuietZone", "quietZoneTop", "quietZoneTop", TRVMillimeterUnit, Takes::ZeroOrMore,
     "InspectorQuietZoneOutsideLimits", "0.50 mm"},
    {"FontOffset", "fontOffsetComboBox", "fontOffset", TRVPointUnit, Takes::EitherSign,
     "InspectorFontOffsetOutsideLimits", "0.50 pt"},
};

// A text typed into a length field; the value it reads as, in the field's unit unless one is given.
struct TypedLengthText
{
    const char* name;
    const char16_t* typed;
    double value;
    std::optional<TRVUnitType> unit = std::nullopt;
};
const TypedLengthText typedLengthTexts[] = {
    {"MinusOne", u"-1", -1},
    {"Zero", u"0", 0},
    {"MinusZero", u"-0", 0},
    // The lenient reading takes the override before the number for no number at all.
    {"RightToLeftOverride", u"\u202E0.8", 0},
    {"Half", u"0.5", 0.5},
    // Finite lengths whose barcode could not be computed: near the largest float, just beyond the
    // limit and the smallest float above 0; and those at the limits.
    {"NearTheLargestFloat", u"300000000000000000000000000000000000000 pt", 3e38, TRVPointUnit},
    {"JustBeyondTenThousandPoints", u"10000.1 pt", 10000.1, TRVPointUnit},
    {"TheSmallestFloat", u"0.0000000000000000000000000000000000000000000014 pt", 1.4e-45, TRVPointUnit},
    {"TenThousandPoints", u"10000 pt", 10000, TRVPointUnit},
    {"AHundredthOfAPoint", u"0.01 pt", 0.01, TRVPointUnit},
    {"NearTheLowestFloat", u"-300000000000000000000000000000000000000 pt", -3e38, TRVPointUnit},
    {"MinusTenPoints", u"-10 pt", -10, TRVPointUnit},
};

struct TypedLength
{
    LengthField field;
    TypedLengthText text;
    double points() const { return TRVConvertFloatUnit(text.unit.value_or(field.unit), TRVPointUnit, text.value); }
    bool isTaken() const
    {
        const float stored = float(points());
        if (std::abs(stored) > 10000.0f)
            return false;
        switch (field.takes) {
        case Takes::AtLeastAHundredthOfAPoint: return stored >= 0.01f;
        case Takes::ZeroOrMore: return stored >= 0;
        case Takes::EitherSign: return true;
        }
        return false;
    }
};

void PrintTo(const TypedLength& row, std::ostream* out)
{
    *out << row.field.name << row.text.name;
}

std::vector<TypedLength> typedLengths()
{
    std::vector<TypedLength> rows;
    for (const LengthField& field : lengthFields) {
        for (const TypedLengthText& text : typedLengthTexts) {
            const std::string_view name = text.name;
            const bool isOffset = field.takes == Takes::EitherSign;
            // An offset has no least length: only the limits either way tell it from the others.
            if (isOffset ? !text.unit : (text.unit && text.value < 0))
                continue;
            if (field.takes == Takes::ZeroOrMore && name == "RightToLeftOverride")
                continue;
            rows.push_back({field, text});
        }
    }
    return rows;
}

class ATypedLength : public CommandsEndEditingTest, public ::testing::WithParamInterface<TypedLength>
{
public:
    QWidget* field() const { return document->outlet(QString::fromLatin1(GetParam().field.outletKey)); }
    QLineEdit* fieldText() const
    {
        auto* box = qobject_cast<QComboBox*>(field());
        return box ? box->lineEdit() : qobject_cast<QLineEdit*>(field());
    }
    double value() const { return barcode->valueForKey(QString::fromLatin1(GetParam().field.key)).toDouble(); }
    static qsizetype presetCount()
    {
        return Preferences::modulWidthArray().size() + Preferences::barcodeHeightArray().size()
            + Preferences::fontHeightArray().size() + Preferences::fontOffsetArray().size();
    }
};

// The words of a refusal after the value it names.
QString refusalWords(const char* key)
{
    const QString format =
        Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
    return format.mid(format.indexOf(QStringLiteral("%@")) + 2);
}

} // namespace

// A length outside what the field takes is handled as a text that holds no length: Return gives it
// up and the field shows the stored value again; a command that ends the edit refuses it, with the
// field's own reason, and keeps the text and the focus.
TEST_P(ATypedLength, IsTakenOnlyWithinTheFieldsLimits)
{
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVPointUnit,
                                                                                                 TRVAppUnitFont);
    barcode->setQuietZone(QRectF(0, 0, 0, pointsOfMillimetres(1)));
    ASSERT_TRUE(document->saveToFile(fileName(), MyDocument::typeName, nullptr));
    const QByteArray saved = [this] {
        QFile file(fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const double before = value();
    const QString shownBefore = fieldText()->text();
    const qsizetype presets = presetCount();
    const QString typed = QString::fromUtf16(GetParam().text.typed);

    typeWithoutConfirming(field(), typed);
    QTest::keyClick(field(), Qt::Key_Return);

    if (GetParam().isTaken()) {
        // A quiet zone is read back from the four fields as they show it: to 0.01 mm.
        const bool isQuietZone = GetParam().field.takes == Takes::ZeroOrMore;
        EXPECT_NEAR(value(), GetParam().points(), isQuietZone ? pointsOfMillimetres(0.005) : 1e-4);
        if (GetParam().text.unit)
            return;
        EXPECT_EQ(fieldText()->text().trimmed(),
                  GetParam().text.value == 0 ? QStringLiteral("0.00 mm")
                                             : QString::fromLatin1(GetParam().field.halfShown));
        return;
    }
    EXPECT_EQ(value(), before);
    EXPECT_EQ(fieldText()->text(), shownBefore);
    EXPECT_EQ(presetCount(), presets);

    QToolTip::hideText();
    typeWithoutConfirming(field(), typed);
    pressOnFocus(Qt::Key_S);

    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(refusalWords(GetParam().field.refusalKey))) << QToolTip::text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), field());
    EXPECT_EQ(fieldText()->text(), typed);
    EXPECT_EQ(value(), before);
    QFile file(fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    QTest::keyClick(field(), Qt::Key_Return);
}

INSTANTIATE_TEST_SUITE_P(Fields, ATypedLength, ::testing::ValuesIn(typedLengths()),
                         [](const ::testing::TestParamInfo<TypedLength>& info) {
                             return std::string(info.param.field.name) + info.param.text.name;
                         });

// A preset outside the limits, kept by an earlier version, is refused when chosen from the list;
// the list keeps it.
TEST_F(CommandsEndEditingTest, AStoredPresetOutsideTheLimitsIsRefusedWhenChosen)
{
    Preferences::usedModulWidth(float(pointsOfMillimetres(-1)));
    document->selectEntrys({});
    document->selectEntrys({barcode});
    const qsizetype presets = Preferences::modulWidthArray().size();
    QComboBox* box = moduleWidthBox();
    ASSERT_NE(box->findText(QStringLiteral("-1.0000 mm ")), -1);

    TypedSizes::chooseSizeItem(box, QStringLiteral("-1.0000 mm "));

    EXPECT_NEAR(barcode->barWidth(), pointsOfMillimetres(0.33), 1e-4);
    EXPECT_EQ(box->currentText(), QStringLiteral("0.3300 mm (SC 2)"));
    EXPECT_EQ(Preferences::modulWidthArray().size(), presets);
    EXPECT_FALSE(document->isDocumentEdited());
}

// A size the file holds, though the field would not take it from the user, is no edit of the
// user's while its text reads as the field showed it: a command that ends the edit goes on.
// Text typed over it is checked as ever.
TEST_F(CommandsEndEditingTest, ASizeTheFileHoldsStaysWhenItsFieldIsTouchedAndLeftAsItWas)
{
    const auto touch = [](QComboBox* box) {
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Space);
        QTest::keyClick(box, Qt::Key_Backspace);
    };
    const auto typeMinusOne = [](QComboBox* box) { typeWithoutConfirming(box, QStringLiteral("-1")); };
    const struct
    {
        const char* name;
        double fileMillimetres;
        const char* shown;
        std::function<void(QComboBox*)> edit;
        bool isSaved;
    } rows[] = {
        {"touched and left as it was", -1, "-1.0000 mm", touch, true},
        {"-1 typed over 0.33 mm", 0.33, "0.3300 mm (SC 2)", typeMinusOne, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QToolTip::hideText();
        barcode->setName(QStringLiteral("Tag"));
        barcode->setBarWidth(pointsOfMillimetres(row.fileMillimetres));
        ASSERT_TRUE(document->saveToFile(fileName(), MyDocument::typeName, nullptr));
        document->selectEntrys({});
        document->selectEntrys({barcode});
        ASSERT_EQ(moduleWidthBox()->currentText(), QString::fromLatin1(row.shown));
        barcode->setName(QStringLiteral("Renamed")); // something for the save to write
        ASSERT_TRUE(document->isDocumentEdited());

        row.edit(moduleWidthBox());
        pressOnFocus(Qt::Key_S);

        const auto inFile = barcodeInFile(fileName());
        ASSERT_TRUE(inFile);
        EXPECT_NEAR(inFile->barWidth(), pointsOfMillimetres(row.fileMillimetres), 1e-4);
        EXPECT_NEAR(barcode->barWidth(), pointsOfMillimetres(row.fileMillimetres), 1e-4);
        EXPECT_EQ(inFile->name(), row.isSaved ? QStringLiteral("Renamed") : QStringLiteral("Tag"));
        EXPECT_EQ(document->isDocumentEdited(), !row.isSaved);
        EXPECT_EQ(QToolTip::isVisible(), !row.isSaved);
        if (!row.isSaved)
            QTest::keyClick(moduleWidthBox(), Qt::Key_Return);
        EXPECT_EQ(moduleWidthBox()->currentText(), QString::fromLatin1(row.shown));
    }
}
