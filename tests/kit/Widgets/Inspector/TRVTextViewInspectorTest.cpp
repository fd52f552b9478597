/*
 * Checks the whole inspector: how its fields become one text document, and how hosted controls are
 * placed over that text. Adding fields rebuilds the text, unless an open begin/end pair delays it.
 * A layout pass then gives each field its line rectangle, and the views are moved into the
 * viewport at the positions of their attachment characters. Tests read the result as plain text,
 * as character ranges, as widget positions or as painted pixels. The fixture shows the inspector
 * first, since visibility and geometry are only real for a shown widget.
 */
#include "Inspector/TRVTextViewInspector.h"
#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"
#include "Inspector/Fields/TRVTextViewInspectorColorField.h"
#include "Inspector/Fields/TRVTextViewInspectorDateField.h"
#include "Inspector/Fields/TRVTextViewInspectorLanguageField.h"
#include "Inspector/Fields/TRVTextViewInspectorRatingField.h"
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspectorLayoutManager.h"
#include "Inspector/TRVTextViewInspectorViewController.h"
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"
#include "TokenField/TRVTokenField.h"

#include "Controls/CompactDateField.h"
#include "Controls/DatePicker.h"
#include "Controls/PopUpButton.h"
#include "Controls/PopUpButtonCell.h"

#include "TestSupport.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Label = TRVTextViewInspectorFieldLabel;

// A null string, not merely an empty one, gives a field without a label.
std::shared_ptr<TRVTextViewInspectorTextField> labelledTextField(const QString& identifier, const QString& label)
{
    return TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        identifier, QStringLiteral("placeholder"), label.isNull() ? nullptr : Label::fieldLabelWithString(label));
}

// The identifier doubles as the label text, so the text of the form tells which fields are in it.
std::shared_ptr<TRVTextViewInspectorViewField> viewField(const QString& identifier, QWidget* view)
{
    return TRVTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel(
        identifier, view, Label::fieldLabelWithString(identifier));
}

// Gives each test its own shown inspector in editable state. googletest builds a new fixture
// object per test, so no field or mode carries over.
class Inspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed size makes the line layout and the centring of shared views independent of the
        // platform's default window size.
        inspector.resize(400, 300);
        inspector.show();
        // Text fields without a value show only in editable state.
        inspector.setEditableState(true);
    }
    TRVTextViewInspector inspector;
};

using TestSupport::LogCapture;

} // namespace

TEST_F(Inspector, EmptyFormIsOneNewline)
{
    inspector.recreateFieldTextStorage();
    // The document holds two empty paragraphs, and the separator between them is the single
    // character that reads as a newline below.
    EXPECT_EQ(inspector.document()->toRawText(), QString(QChar::ParagraphSeparator));
    EXPECT_EQ(inspector.stringRepresentation(), QStringLiteral("\n"));
}

TEST_F(Inspector, StringRepresentationReadsTabsAsSpacesWithoutTheFirstSpaceOfALine)
{
    const struct
    {
        QString text;
        QString expected;
    } rows[] = {
        {QStringLiteral("\n\tColour\tBlue\n"), QStringLiteral("\nColour Blue\n")},
        {QStringLiteral("\n\t\tBlue\n"), QStringLiteral("\n Blue\n")},
        {QStringLiteral("\nA\u2028B\uFFFC\n"), QStringLiteral("\nA\u2028B\uFFFC\n")},
    };
    for (const auto& row : rows) {
        // Writes the text straight into the document, so only the conversion is tested and no
        // field is involved.
        inspector.document()->setPlainText(row.text);
        EXPECT_EQ(inspector.stringRepresentation(), row.expected);
    }
}

TEST_F(Inspector, DisplayModesReplaceTheFormByTheCentredSharedView)
{
    inspector.addField(labelledTextField(QStringLiteral("name"), QStringLiteral("Name")));
    const QString form = inspector.stringRepresentation();
    ASSERT_TRUE(form.contains(QStringLiteral("Name")));

    // Mode 0 is the normal form, so setting it again must leave the text alone.
    inspector.setDisplaymode(0);
    EXPECT_EQ(inspector.stringRepresentation(), form);

    for (const qint32 mode : {1, 2}) {
        SCOPED_TRACE(mode);
        inspector.setDisplaymode(mode);
        // Each shared view comes from a static function and so is not owned by this inspector
        // alone; it has to be handed back when the mode ends.
        QWidget* shared = mode == 1 ? TRVTextViewInspectorViewController::noSelectionView()
                                    : TRVTextViewInspectorViewController::multipleSelectionView();
        EXPECT_EQ(inspector.stringRepresentation(), QStringLiteral("\n"));
        EXPECT_EQ(shared->parentWidget(), inspector.viewport());
        // Half pixels are cut off: a viewport of 400 and a view of 151 leave 249, half is 124.5,
        // and the view stands at 124.
        EXPECT_EQ(shared->x(), int(std::trunc((inspector.viewport()->width() - shared->width()) / 2.0)));
        EXPECT_EQ(shared->y(), int(std::trunc((inspector.viewport()->height() - shared->height()) / 2.0)));
        inspector.setDisplaymode(0);
        // The fields were kept while the view was shown, so returning to mode 0 brings back the
        // same form.
        EXPECT_EQ(inspector.stringRepresentation(), form);
        EXPECT_NE(shared->parentWidget(), inspector.viewport());
    }

    // This mode clears the form without putting a view in its place, so the viewport has no direct
    // child widgets.
    inspector.setDisplaymode(3);
    EXPECT_EQ(inspector.stringRepresentation(), QStringLiteral("\n"));
    EXPECT_TRUE(inspector.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}

TEST_F(Inspector, EndFieldEditingWithoutBeginRebuilds)
{
    auto name = labelledTextField(QStringLiteral("name"), QStringLiteral("Name"));
    // While editing is open, added fields are stored but the text is not rebuilt; the matching end
    // call does it once.
    inspector.beginFieldEditing();
    inspector.addField(name);
    EXPECT_EQ(inspector.stringRepresentation(), QStringLiteral("\n"));
    inspector.endFieldEditing();
    EXPECT_TRUE(inspector.stringRepresentation().contains(QStringLiteral("Name")));

    // Changes the label behind the inspector's back, so the new title can reach the text only
    // through a rebuild.
    name->label()->setLabel(QStringLiteral("Title"));
    inspector.endFieldEditing();
    // An end without a begin still rebuilds, but the counter stops at 0. At -1 the next begin
    // would only bring it back to 0 and would not hold off rebuilds.
    EXPECT_EQ(inspector.fieldEditingCounter(), 0);
    EXPECT_TRUE(inspector.stringRepresentation().contains(QStringLiteral("Title")));
}

TEST_F(Inspector, SettingAValueFindsTheFieldByIdentifierOrLogs)
{
    auto name = labelledTextField(QStringLiteral("name"), QStringLiteral("Name"));
    inspector.addField(name);
    inspector.setValueForFieldWithIdentifier(QStringLiteral("Ada"), QStringLiteral("name"));
    EXPECT_EQ(name->value(), QVariant(QStringLiteral("Ada")));
    EXPECT_TRUE(inspector.stringRepresentation().contains(QStringLiteral("Ada")));

    // Created after the successful call, so the lines it gathers belong to the unknown identifier.
    LogCapture log;
    inspector.setValueForFieldWithIdentifier(QStringLiteral("x"), QStringLiteral("nobody"));
    inspector.setObjectValueForFieldWithIdentifier(QStringLiteral("x"), QStringLiteral("nobody"));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("TRVTextViewInspector: could not set value for field with identifier: nobody")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("TRVTextViewInspector: could not set object value for field with identifier: nobody")));
    // An unknown identifier gives null, so callers have to check before they use the field.
    EXPECT_EQ(inspector.fieldWithIdentifier(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(inspector.fieldWithIdentifier(QStringLiteral("name")), name);
}

TEST_F(Inspector, RemoveAllFieldsEmptiesTheTextAndKeepsTheVisibleFieldsUntilTheNextRebuild)
{
    auto name = labelledTextField(QStringLiteral("name"), QStringLiteral("Name"));
    inspector.addField(name);
    inspector.removeAllFields();
    // Fully empty, unlike a rebuilt form without fields, which holds one newline.
    EXPECT_EQ(inspector.stringRepresentation(), QString());
    EXPECT_TRUE(inspector.fieldsArray().isEmpty());
    // The list of visible fields belongs to the last rebuild and still keeps the removed field
    // until the next one.
    EXPECT_EQ(inspector.visibleFieldsArray(), QList<TRVTextViewInspectorFieldPtr>{name});
    inspector.recreateFieldTextStorage();
    EXPECT_TRUE(inspector.visibleFieldsArray().isEmpty());
}

TEST_F(Inspector, AttributesAndTabStopsDefineTheLabelColumn)
{
    EXPECT_TRUE(inspector.acceptableDragTypes().isEmpty());
    // The text is generated from the fields, so an undo in the document would bring back text that
    // no longer matches them.
    EXPECT_FALSE(inspector.document()->isUndoRedoEnabled());

    const QTextCharFormat label = TRVTextViewInspector::labelAttributes();
    EXPECT_TRUE(label.font().bold());
    EXPECT_EQ(label.font().pixelSize(), 11);
    EXPECT_EQ(
        label.property(TRVTextViewInspector::formatPropertyForAttribute(TRVTextViewInspector::LabelAttributeName)),
        QVariant(QString("")));

    const int placeholderKey =
        TRVTextViewInspector::formatPropertyForAttribute(TRVTextViewInspector::PlaceholderValueAttributeName);
    // No label is needed here, as only the formatting of the value is tested.
    auto big = labelledTextField(QStringLiteral("big"), QString());
    big->setOverrideFontSizeWithPointSize(18);
    // The override is given in points but lands as the same number of pixels, 18, matching the
    // label font, which is sized in pixels too.
    EXPECT_EQ(inspector.placeholderValueAttributesWithValue(QStringLiteral("p"), big.get()).font().pixelSize(), 18);
    EXPECT_EQ(inspector.placeholderValueAttributesWithValue(QStringLiteral("p"), big.get()).property(placeholderKey),
              QVariant(QStringLiteral("p")));
    // An invalid value leaves the property out altogether, so hasProperty is enough to tell
    // whether a text is a placeholder.
    EXPECT_FALSE(inspector.placeholderValueAttributesWithValue(QVariant(), big.get()).hasProperty(placeholderKey));

    // The column width is derived from the labels, so at least one labelled field must be in the
    // form first.
    inspector.addField(labelledTextField(QStringLiteral("name"), QStringLiteral("Name")));
    const double column = inspector.maxLabelWidth();
    const QTextBlockFormat tabs = inspector.tabStopAttributes();
    ASSERT_EQ(tabs.tabPositions().size(), 2);
    // The label ends at a right tab 10 before the value column, and the value starts at the
    // column: with a column of 80 the stops are at 70 and 80.
    EXPECT_EQ(tabs.tabPositions()[0].position, column - 10);
    EXPECT_EQ(tabs.tabPositions()[0].type, QTextOption::RightTab);
    EXPECT_EQ(tabs.tabPositions()[1].position, column);
    EXPECT_EQ(tabs.bottomMargin(), 7);
    EXPECT_EQ(tabs.leftMargin(), column);
}

TEST(InspectorAttachmentCell, ControlsSitBelowCentringByTheirKind)
{
    // A 22-point view in a 30-point line whose top is at 100.
    const QRectF line(5, 100, 300, 30);
    QFont font = TRVTextViewInspector::labelFont();
    // Gives each view the same size, line and font, so a difference between two results can come
    // only from the kind of control.
    const auto frameOf = [&](QWidget* view) {
        view->resize(80, 22);
        TRVTextViewInspectorViewTextAttachmentCell cell;
        cell.setView(view);
        cell.setLabelFont(font);
        return cell.cellFrameForTextContainer(line, QRectF(50, 100, 80, 22));
    };
    // A plain widget gets no adjustment for its kind and so serves as the reference for the
    // others.
    QWidget plain;
    const QRectF centred = frameOf(&plain);
    // The x comes from the proposed position, 50, and not from the line's left edge at 5.
    EXPECT_EQ(centred.x(), 50);

    PopUpButton borderedPopUp;
    borderedPopUp.cell()->setBordered(true);
    PopUpButton borderlessPopUp;
    borderlessPopUp.cell()->setBordered(false);
    TRVTokenField borderedTokens;
    borderedTokens.setFrameShape(QFrame::StyledPanel);
    TRVTokenField borderlessTokens;
    borderlessTokens.setFrameShape(QFrame::NoFrame);
    DatePicker picker;
    CompactDateField compact;
    const struct
    {
        const char* kind;
        QWidget* view;
        // Distance in pixels from the reference; y grows downwards, so a positive number is lower.
        double below;
    } rows[] = {
        {"bordered pop-up", &borderedPopUp, 2},
        {"borderless pop-up", &borderlessPopUp, 1},
        {"bordered token field", &borderedTokens, 0},
        {"borderless token field", &borderlessTokens, 2},
        {"date picker", &picker, 2},
        {"compact date field", &compact, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // Only the difference is compared, so the expected numbers do not depend on the metrics of
        // the label font.
        EXPECT_EQ(frameOf(row.view).y() - centred.y(), row.below);
    }
}

TEST_F(Inspector, HostedControlsStandCentredOnTheirLabelsLine)
{
    const auto label = [](const char* text) { return Label::fieldLabelWithString(QString::fromLatin1(text)); };
    auto printed = TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(QStringLiteral("printed"),
                                                                                  label("Printed:"));
    auto colour = TRVTextViewInspectorColorField::fieldWithIdentifierAndLabel(QStringLiteral("colour"),
                                                                              label("Colour:"));
    auto due = TRVTextViewInspectorDateField::fieldWithIdentifierAndLabel(QStringLiteral("due"), label("Due:"));
    auto rating = TRVTextViewInspectorRatingField::fieldWithIdentifierAndLabel(QStringLiteral("rating"),
                                                                               label("Rating:"));
    auto info = TRVTextViewInspectorSmallButtonField::fieldWithIdentifierAndLabel(QStringLiteral("info"),
                                                                                  label("Button:"));
    auto language = TRVTextViewInspectorLanguageField::fieldWithIdentifierAndLabel(QStringLiteral("language"),
                                                                                   label("Language:"));
    printed->setValue(true);
    due->setValue(QDateTime(QDate(2026, 12, 24), QTime(9, 0)));
    rating->setValue(3);
    // Typed as view fields so that the loop can reach view(), which places the actual control.
    const QList<std::shared_ptr<TRVTextViewInspectorViewField>> fields{printed, colour, due, rating, info, language};
    for (const auto& field : fields)
        field->setEditable(true);
    inspector.addFieldsArray({printed, colour, due, rating, info, language});

    const QFontMetricsF labelMetrics(TRVTextViewInspector::labelFont());
    for (const auto& field : fields) {
        SCOPED_TRACE(field->identifier().toStdString());
        QWidget* control = field->view();
        ASSERT_TRUE(control->isVisible());
        // A range starting at NSNotFound means the field is not in the text, and its location must
        // not be used.
        const auto [location, length] = inspector.charRangeOfField(field.get());
        ASSERT_NE(location, TRVTextViewInspector::NSNotFound);
        const QTextBlock block = inspector.document()->findBlock(int(location));
        // The range counts from the start of the document, but a block's layout counts from the
        // block, so the block's position is subtracted.
        const QTextLine line = block.layout()->lineForTextPosition(int(location) - block.position());
        // The middle of the label text: half way between the tops of its capitals and its descents.
        const double baseline = line.y() + line.ascent();
        // With an ascent of 10 and a descent of 3 the middle lies 3.5 above the baseline.
        const double labelCentre = baseline - (labelMetrics.ascent() - labelMetrics.descent()) / 2;
        const double controlCentre = control->y() + control->height() / 2.0;
        // The adjustment for the control's kind is added to the expectation, since some kinds
        // stand slightly below the exact middle by design; one pixel is left for rounding.
        EXPECT_NEAR(controlCentre,
                    labelCentre + TRVTextViewInspectorViewTextAttachmentCell::verticalAdjustmentForView(control), 1);
        // The line makes room for the control.
        EXPECT_LE(line.y(), control->y() + 1);
        // Together with the check above this makes the line enclose the control, so tall controls
        // do not run into the next line.
        EXPECT_GE(line.y() + line.height(), control->y() + control->height() - 1);
    }
}

TEST_F(Inspector, HostedViewsStandAtTheValueColumnOnceLaidOut)
{
    auto* popUp = new PopUpButton;
    popUp->resize(100, 22);
    auto pop = viewField(QStringLiteral("Kind"), popUp);
    auto* marker = new QWidget;
    marker->resize(30, 30);
    auto aside = viewField(QStringLiteral("Aside"), marker);
    // This view stands beside the label instead of at its attachment character, so it needs its
    // own placing rule.
    aside->setViewShouldNotShowAtAttachmentPosition(true);
    auto* hidden = new QWidget;
    hidden->resize(40, 16);
    auto readOnly = viewField(QStringLiteral("Hidden"), hidden);
    // The only one of the three with a replacement text, and so the only one that shows when the
    // inspector is not editable.
    readOnly->setNotEditableReplacementString(QStringLiteral("none"));

    inspector.setEditableState(false);
    inspector.addFieldsArray({pop, aside, readOnly});
    // Not editable: controls give way to their replacement text, and fields without one are left out.
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(inspector.stringRepresentation(), QStringLiteral("\nHidden: none\n"));
    // The text stands in for the control, so its view is not placed in the viewport.
    EXPECT_NE(hidden->parentWidget(), inspector.viewport());
    // Switching the state rebuilds the form and brings the views in; the fields are not added
    // again.
    inspector.setEditableState(true);
    const double padding = inspector.layoutManager()->lineFragmentPadding();
    EXPECT_TRUE(popUp->isVisible());
    EXPECT_EQ(popUp->parentWidget(), inspector.viewport());
    // The value column starts after the text's padding and the widest label, and the control's
    // left edge stands there.
    EXPECT_EQ(popUp->x(), int(padding + inspector.maxLabelWidth()));

    // The aside view reserves 1 x 6 and stands at the padding, the label font's size above its cell.
    const auto [location, length] = inspector.charRangeOfField(aside.get());
    ASSERT_NE(location, TRVTextViewInspector::NSNotFound);
    // The attachment is the last character of the field's range: a location of 12 and a length of
    // 8 put it at 19.
    const int attachment = int(location + length - 1);
    // U+FFFC is the object replacement character that stands for an embedded object in the text.
    EXPECT_EQ(inspector.document()->characterAt(attachment), QChar(0xFFFC));
    const QTextBlock block = inspector.document()->findBlock(attachment);
    const QTextLine line = block.layout()->lineForTextPosition(attachment - block.position());
    EXPECT_EQ(marker->x(), int(padding));
    // The 11 is the pixel size of the label font, measured upwards from the baseline; the
    // tolerance covers rounding to whole pixels.
    EXPECT_NEAR(marker->y(), line.y() + line.ascent() - 11, 0.5);
    const QList<QWidget*> views = inspector.viewsInCharacterRange(location, length);
    EXPECT_EQ(views, QList<QWidget*>{marker});
    EXPECT_TRUE(marker->isVisible());
    // Over a hosted view the pointer must be an arrow and not the text cursor of the surrounding
    // text view.
    EXPECT_EQ(marker->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Inspector, MinimumHeightsComeFromTheNearestEarlierFieldThatDoesNotSuppressThem)
{
    auto first = labelledTextField(QStringLiteral("a"), QStringLiteral("A"));
    auto suppressing = labelledTextField(QStringLiteral("b"), QStringLiteral("B"));
    auto third = labelledTextField(QStringLiteral("c"), QStringLiteral("C"));
    auto inset = labelledTextField(QStringLiteral("d"), QStringLiteral("D"));
    inspector.addFieldsArray({first, suppressing, third, inset});
    // Copies the rectangles before any setting changes, as the reference for the natural layout.
    const QRectF natural[] = {first->lineFragmentRect(), suppressing->lineFragmentRect(), third->lineFragmentRect(),
                              inset->lineFragmentRect()};
    for (const QRectF& rect : natural)
        EXPECT_FALSE(rect.isNull());

    // These settings act at the next layout pass, so layoutAll has to run before the rectangles
    // are read again.
    first->setMinimumHeight(80);
    suppressing->setSuppressMinimumHeight(true);
    inset->setInsetValue(12);
    inspector.layoutManager()->layoutAll();

    EXPECT_EQ(first->lineFragmentRect().topLeft(), natural[0].topLeft());
    // The suppressing field ignores the 80 asked for by the first field and stays at its natural
    // position.
    EXPECT_EQ(suppressing->lineFragmentRect().y(), natural[1].y());
    // The second field is skipped as a reference, so the 80 count from the first field's top: if
    // that is at 20, the third starts at 100.
    EXPECT_FLOAT_EQ(third->lineFragmentRect().y(), first->lineFragmentRect().y() + 80);
    // The inset moves the field to the right only; its x grows by the 12 set above.
    EXPECT_EQ(inset->lineFragmentRect().x(), natural[3].x() + 12);
    // The first field has no reference, whatever its neighbours ask.
    first->setMinimumHeight(0);
    // A height far larger than the form on a later field must not reach back to the first one.
    third->setMinimumHeight(500);
    inspector.layoutManager()->layoutAll();
    EXPECT_EQ(first->lineFragmentRect().topLeft(), natural[0].topLeft());
}

TEST_F(Inspector, NothingEditedDrawsNoSelection)
{
    auto name = labelledTextField(QStringLiteral("name"), QStringLiteral("Name"));
    // Only an editable field can be entered, which the jump at the end of the test relies on.
    name->setEditable(true);
    inspector.addFieldsArray({name, labelledTextField(QStringLiteral("mail"), QStringLiteral("Mail"))});
    QTextCursor all(inspector.document());
    all.select(QTextCursor::Document);
    // Selects the whole text while no field is being edited, the case in which a plain text view
    // would paint a highlight.
    inspector.setTextCursor(all);
    // Both colours are checked, because the test window may or may not be active and the highlight
    // colour follows that.
    const QRgb active = inspector.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = inspector.palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const auto highlighted = [&] {
        // Grabs the painted viewport, so the check covers what is drawn and not just what the
        // cursor has selected.
        const QImage image = inspector.viewport()->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == active || image.pixel(x, y) == inactive)
                    return true;
        return false;
    };
    EXPECT_FALSE(highlighted());
    // Editing a value selects it whole, and its highlight shows inside the edited value.
    inspector.jumpToField(name);
    EXPECT_TRUE(highlighted());
}
