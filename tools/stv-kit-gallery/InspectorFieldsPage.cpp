/*
 * Builds a plain grid of form fields outside the inspector and shows what their bindings do. The
 * add lambda makes a sample object for a field, observes it, binds the field to it and fills the
 * next grid row. An edit that reaches the sample makes LogObserver write the new value into the
 * log label at the bottom. PageState owns the samples, fields and observer, and lives inside the
 * handler of the page's destroyed signal. The address list near the end is bound to an
 * ArrayController instead, and layOutRows rebuilds its rows after an insert or removal.
 */
#include "InspectorFieldsPage.h"

#include "GallerySamples.h"

#include "Inspector/Fields/TRVPopUpButton.h"
#include "Inspector/Fields/TRVTextViewInspectorAddressField.h"
#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"
#include "Inspector/Fields/TRVTextViewInspectorColorField.h"
#include "Inspector/Fields/TRVTextViewInspectorCountryField.h"
#include "Inspector/Fields/TRVTextViewInspectorDateField.h"
#include "Inspector/Fields/TRVTextViewInspectorImageField.h"
#include "Inspector/Fields/TRVTextViewInspectorLanguageField.h"
#include "Inspector/Fields/TRVTextViewInspectorRatingField.h"
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorTokenListField.h"
#include "Inspector/TRVImageView.h"

#include "TRVNSObject_Extension.h"

#include "Bindings/ArrayController.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <memory>

namespace {

using Gallery::Sample;
using Gallery::SampleTokenListField;

// Writes every change of a sample's value into the log line.
class LogObserver : public KeyValueObserver
{
public:
    explicit LogObserver(QLabel* log)
        : m_log(log)
    {
    }
    // The change record is ignored: the value is read again from the object, so the log shows what
    // the sample holds at this moment.
    void observeValueForKeyPath(const QString&, KeyValueCoding* object, const KeyValueChange&, void* context) override
    {
        // The context is the QString pointer that add passed to addObserver, so an observer
        // registered with any other context type would break this cast.
        const QString name = *static_cast<const QString*>(context);
        m_log->setText(
            QStringLiteral("%1 = %2").arg(name, KeyValue::description(object->valueForKey(QStringLiteral("value")))));
    }

private:
    // Not owned. The page's grid takes the label in, and the page then deletes it.
    QLabel* m_log;
};

QImage landscape()
{
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 90);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    // The sky covers the whole image first, because a QImage made from a size starts with
    // undefined pixels.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 140, 60));
    painter.setPen(Qt::NoPen);
    // The hill is the top of a large ellipse: its centre lies at y 120 with a vertical radius of
    // 55, so it starts at y 65 and only the lowest 25 of the 90 pixel rows show it.
    painter.drawEllipse(QPointF(50, 120), 90, 55);
    painter.setBrush(QColor(250, 210, 60));
    painter.drawEllipse(QPointF(125, 25), 12, 12);
    return image;
}

// Everything the page keeps alive: the samples, the fields and the observer.
struct PageState
{
    // Holds the samples that add has registered the observer with; the destroyed handler walks
    // this list to take the observer off again.
    std::vector<std::shared_ptr<Sample>> samples;
    std::vector<TRVTextViewInspectorFieldPtr> fields;
    // Each name has its own heap allocation because its address is the observer context. Plain
    // QString elements would move when the vector grows and leave the earlier contexts dangling.
    std::vector<std::unique_ptr<QString>> names;
    // The samples are given this observer as a raw pointer, so it must be removed from them before
    // it is destroyed.
    std::unique_ptr<LogObserver> observer;
    std::shared_ptr<ArrayController> addresses;
    // Typed as void because RowRelayout is local to inspectorFieldsPage; a shared_ptr<void> still
    // runs the deleter of the real type.
    std::vector<std::shared_ptr<void>> delegates;
};

} // namespace

QWidget* inspectorFieldsPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setColumnMinimumWidth(0, 120);
    // Created before the fields because the observer and the button actions point at it, though it
    // is placed in the grid last.
    auto* log = new QLabel(QStringLiteral("Change a value: the bound sample object shows it here."));
    auto state = std::make_shared<PageState>();
    state->observer = std::make_unique<LogObserver>(log);
    // The lambda's copy of state keeps everything alive after this function returns, until the
    // page goes. The observer is taken off here because PageState destroys its members in reverse
    // order, which would end the observer while the samples still exist.
    QObject::connect(page, &QObject::destroyed, [state] {
        for (const auto& sample : state->samples)
            sample->removeObserver(state->observer.get(), QStringLiteral("value"));
    });

    int row = 0;
    // Appends one grid row for a field. Pass the hosted view as control, or null when the caller
    // places an editor itself.
    const auto add = [&](const TRVTextViewInspectorFieldPtr& field, const QVariant& sampleValue, QWidget* control) {
        auto sample = std::make_shared<Sample>();
        // Set before the observer is registered, so this first write does not reach the log.
        sample->setValue(sampleValue);
        state->names.push_back(std::make_unique<QString>(field->identifier()));
        sample->addObserver(state->observer.get(), QStringLiteral("value"), 0, state->names.back().get());
        field->bind(QStringLiteral("value"), kvcVariant(sample), QStringLiteral("value"));
        state->samples.push_back(sample);
        state->fields.push_back(field);
        // A field without a label still gets an empty QLabel, so column 0 of the row is filled in
        // either case.
        auto* label = new QLabel(field->hasLabel() ? field->label()->label() : QString());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        if (control)
            grid->addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        // From here row is the next free row, and a caller that adds to the row just made uses row
        // - 1. For the first field row goes from 0 to 1, and its editor is put in row 0.
        ++row;
    };
    // Text kinds are edited in the inspector's text; here a line edit stands in for that text.
    const auto textEditor = [](const std::shared_ptr<TRVTextViewInspectorTextField>& field) {
        // The edit copies the field's text once, at creation, so textEditor is called after add
        // has bound the field to its sample.
        auto* edit = new QLineEdit;
        edit->setPlaceholderText(field->placeholder());
        edit->setFixedWidth(220);
        edit->setText(field->displayStringForValue());
        // The handler holds the field by shared pointer, so the field lives at least as long as
        // this connection.
        QObject::connect(edit, &QLineEdit::editingFinished, edit, [field, edit] {
            const QVariant typed = field->valueObjectForString(edit->text());
            field->setValue(typed);
            // Setting the field's value is followed by an explicit push to the bound sample, and
            // it is the sample's change that the observer logs.
            TRVNSObjectExtension::propagateValueForBinding(*field, typed, QStringLiteral("value"));
            // The text is read back from the field, so the edit shows the field's own form of the
            // value and not the raw typing. An invalid value only turns the text red; it has been
            // passed to the binding by then.
            edit->setText(field->displayStringForValue());
            edit->setStyleSheet(field->isValid() ? QString() : QStringLiteral("color: #b00"));
        });
        return edit;
    };
    using Label = TRVTextViewInspectorFieldLabel;

    auto name = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("name"), QStringLiteral("Full name"), Label::fieldLabelWithString(QStringLiteral("Name:")));
    add(name, QVariantList{QStringLiteral("Ada Lovelace")}, nullptr);
    grid->addWidget(textEditor(name), row - 1, 1, Qt::AlignLeft);

    auto notes = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("notes"), QStringLiteral("Notes"), Label::fieldLabelWithString(QStringLiteral("Notes:")));
    // Two differing values in one list stand for a selection of two objects that disagree.
    add(notes, QVariantList{QStringLiteral("one"), QStringLiteral("two")}, nullptr);
    auto* notesEdit = textEditor(notes);
    // Replaces the placeholder that textEditor took from the field. A line edit shows it only
    // while its text is empty.
    notesEdit->setPlaceholderText(QStringLiteral("Multiple Values"));
    grid->addWidget(notesEdit, row - 1, 1, Qt::AlignLeft);

    auto mail = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("mail"), QStringLiteral("name@example.org"),
        Label::fieldLabelWithString(QStringLiteral("E-mail:")));
    // The result of this check becomes visible when editing finishes, where textEditor colours the
    // text by isValid.
    mail->setValidationMethod(TRVTextViewInspectorTextField::EMailAddressValidation);
    add(mail, QStringLiteral("ada@example.org"), nullptr);
    grid->addWidget(textEditor(mail), row - 1, 1, Qt::AlignLeft);

    auto count = TRVTextViewInspectorIntegerField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("count"), QStringLiteral("0"), Label::fieldLabelWithString(QStringLiteral("Copies:")));
    add(count, qlonglong(12), nullptr);
    grid->addWidget(textEditor(count), row - 1, 1, Qt::AlignLeft);

    // A field with a choice of labels: the pop-up takes the label's place.
    auto phone = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("phone"), QStringLiteral("Phone"), nullptr);
    phone->setLabelArray(
        {Label::fieldLabelWithStringRepresentedObject(QStringLiteral("work"), QStringLiteral("work")),
         Label::fieldLabelWithStringRepresentedObject(QStringLiteral("Home"), QStringLiteral("home")),
         Label::fieldLabelWithStringRepresentedObject(QStringLiteral("Mobile"), QStringLiteral("mobile"))});
    // The choice goes by the represented object "home", not by the title "Home", which differs in
    // case. It comes before add, which reads the field's current label.
    phone->setSelectedRepresentedObjectOfLabel(QStringLiteral("home"));
    add(phone, QStringLiteral("+44 20 7946 0000"), nullptr);
    auto* phoneEdit = textEditor(phone);
    grid->addWidget(phoneEdit, row - 1, 1, Qt::AlignLeft);
    TRVPopUpButton* phoneLabels = phone->labelSelectionPopup();
    phoneLabels->setFixedSize(80, 18);
    // The borderless pop-up shows the label itself; the plain label under it would show through.
    if (QLayoutItem* plainLabel = grid->itemAtPosition(row - 1, 0))
        plainLabel->widget()->hide();
    // A grid cell can hold more than one item, so the pop-up goes into the cell that the hidden
    // label still occupies.
    grid->addWidget(phoneLabels, row - 1, 0, Qt::AlignRight);

    auto colour = TRVTextViewInspectorColorField::fieldWithIdentifierAndLabel(
        QStringLiteral("colour"), Label::fieldLabelWithString(QStringLiteral("Colour:")));
    add(colour, QVariant::fromValue(PlatformColor::rgb(0.85, 0.3, 0.2)), colour->view());

    auto mixedColour = TRVTextViewInspectorColorField::fieldWithIdentifierAndLabel(
        QStringLiteral("mixedColour"), Label::fieldLabelWithString(QStringLiteral("Two colours:")));
    // Red and blue in one list give this well two values at once, where the field above has a
    // single colour.
    add(mixedColour,
        QVariantList{QVariant::fromValue(PlatformColor::rgb(1, 0, 0)),
                     QVariant::fromValue(PlatformColor::rgb(0, 0, 1))},
        mixedColour->view());

    auto printed = TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(
        QStringLiteral("printed"), Label::fieldLabelWithString(QStringLiteral("Printed:")));
    add(printed, true, printed->view());

    auto mixed = TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(
        QStringLiteral("mixed"), Label::fieldLabelWithString(QStringLiteral("Mixed:")));
    // One true and one false value, so neither state alone describes the field.
    add(mixed, QVariantList{true, false}, mixed->view());

    auto due = TRVTextViewInspectorDateField::fieldWithIdentifierAndLabel(
        QStringLiteral("due"), Label::fieldLabelWithString(QStringLiteral("Due:")));
    add(due, QDateTime(QDate(2026, 12, 24), QTime(9, 0)), due->view());

    auto rating = TRVTextViewInspectorRatingField::fieldWithIdentifierAndLabel(
        QStringLiteral("rating"), Label::fieldLabelWithString(QStringLiteral("Rating:")));
    add(rating, 3.7, rating->view());

    auto info = TRVTextViewInspectorSmallButtonField::fieldWithIdentifierAndLabel(
        QStringLiteral("info"), Label::fieldLabelWithString(QStringLiteral("Button:")));
    info->setImage(Gallery::infoIcon());
    info->setTarget(log);
    // The target comes back as a plain QObject. The cast holds because setTarget was given the log
    // label; another target type needs another cast.
    info->setAction([](QObject* target, QWidget*) {
        static_cast<QLabel*>(target)->setText(QStringLiteral("The small button was clicked."));
    });
    // The button has no value to show, but add still gives it a label, a row and an observed
    // sample.
    add(info, QVariant(), info->view());

    auto separator = TRVTextViewInspectorViewField::separatorField();
    // A separator has no value or label, so it bypasses add. It must then be stored here by hand
    // to stay alive, and the row counter is advanced where its view is placed.
    state->fields.push_back(separator);
    separator->view()->setFixedWidth(360);
    grid->addWidget(separator->view(), row++, 0, 1, 3);

    auto picture = TRVTextViewInspectorImageField::fieldWithIdentifierAndLabel(
        QStringLiteral("picture"), Label::fieldLabelWithString(QStringLiteral("Picture:")));
    picture->setTarget(log);
    picture->setAction([](QObject* target, QWidget*) {
        static_cast<QLabel*>(target)->setText(QStringLiteral("A new picture was chosen."));
    });
    add(picture, landscape(), picture->view());

    auto empty = TRVTextViewInspectorImageField::fieldWithIdentifierAndLabel(
        QStringLiteral("empty"), Label::fieldLabelWithString(QStringLiteral("Empty well:")));
    // An invalid QVariant leaves the sample without an image, unlike the picture field above.
    add(empty, QVariant(), empty->view());

    auto secondRule = TRVTextViewInspectorViewField::separatorField();
    state->fields.push_back(secondRule);
    secondRule->view()->setFixedWidth(360);
    grid->addWidget(secondRule->view(), row++, 0, 1, 3);

    auto language = TRVTextViewInspectorLanguageField::fieldWithIdentifierAndLabel(
        QStringLiteral("language"), Label::fieldLabelWithString(QStringLiteral("Language:")));
    add(language, QStringLiteral("fr"), language->view());

    auto country = TRVTextViewInspectorCountryField::fieldWithIdentifierAndLabel(
        QStringLiteral("country"), Label::fieldLabelWithString(QStringLiteral("Country:")));
    add(country, QVariantList{QStringLiteral("ch"), QStringLiteral("at")}, country->view());

    // The e-mail and URL fields: a text field for the address and a button that opens it.
    const auto addAddressField = [&](const std::shared_ptr<TRVTextViewInspectorAddressField>& field,
                                     const QString& title, const QString& address) {
        // The inner text field is what gets bound and logged. The title is set on it as well,
        // because add takes the row's label from the field it is given.
        const auto text = field->textField();
        text->setLabel(Label::fieldLabelWithString(title));
        add(text, address, nullptr);
        // The editor and the button share one grid cell through this wrapper; its margins are zero
        // so that the editor starts where the other rows' editors do.
        auto* cell = new QWidget;
        auto* line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(textEditor(text));
        line->addWidget(field->buttonField()->view());
        grid->addWidget(cell, row - 1, 1, Qt::AlignLeft);
        // add stored only the inner text field, so the outer field is kept here too.
        state->fields.push_back(field);
    };
    addAddressField(TRVTextViewInspectorEmailField::fieldWithPropertyNameOfEntity(QStringLiteral("email"), nullptr),
                    QStringLiteral("E-mail:"), QStringLiteral("ada@example.org"));
    addAddressField(TRVTextViewInspectorURLField::fieldWithPropertyNameOfEntity(QStringLiteral("homepage"), nullptr),
                    QStringLiteral("Homepage:"), QStringLiteral("example.org"));

    // A token list of addresses: one row per address, an empty row for each kind not used yet.
    const auto makeAddress = [](const QString& text, const QString& kind) {
        // These samples go into the array controller and not into PageState::samples, so
        // LogObserver does not watch them. Their values appear in the line below the list instead.
        auto address = std::make_shared<Sample>();
        address->setValue(text);
        address->setKind(kind);
        return kvcVariant(address);
    };
    state->addresses = std::make_shared<ArrayController>();
    state->addresses->setObjectClass([] { return std::make_shared<Sample>(); });
    // The kinds "work" and "other" are taken here, which leaves "home" as the one kind without an
    // address.
    state->addresses->setContent({makeAddress(QStringLiteral("ada@work.example"), QStringLiteral("work")),
                                  makeAddress(QStringLiteral("ada@lovelace.example"), QStringLiteral("other"))});
    auto addresses = SampleTokenListField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("addresses"),
                                                                                   QStringLiteral("Address"), nullptr);
    const QList<TRVTextViewInspectorFieldLabelPtr> kinds = {
        Label::fieldLabelWithStringRepresentedObject(QStringLiteral("work:"), QStringLiteral("work")),
        Label::fieldLabelWithStringRepresentedObject(QStringLiteral("home:"), QStringLiteral("home")),
        Label::fieldLabelWithStringRepresentedObject(QStringLiteral("other:"), QStringLiteral("other"))};
    addresses->setLabelArray(kinds);
    addresses->setDefaultLabels(kinds);
    state->fields.push_back(addresses);
    auto* listBox = new QWidget;
    auto* listGrid = new QGridLayout(listBox);
    listGrid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Addresses:")), row, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(listBox, row++, 1, Qt::AlignLeft);
    auto* contentLog = new QLabel;
    grid->addWidget(contentLog, row++, 1, Qt::AlignLeft);
    // Lays the rows out again whenever they change; the inspector does this in its text.
    const std::weak_ptr<SampleTokenListField> weakList = addresses;
    const auto controller = state->addresses;
    const auto layOutRows = [weakList, listGrid, contentLog, controller] {
        const auto list = weakList.lock();
        if (!list)
            return;
        // takeAt removes the item and hands it to the caller, and the next one moves to index 0,
        // so the loop ends when the grid is empty. Deleting the item does not delete its widget,
        // which is why the widget is hidden first.
        while (QLayoutItem* item = listGrid->takeAt(0)) {
            if (item->widget())
                item->widget()->hide();
            delete item;
        }
        int line = 0;
        for (const TRVTextViewInspectorFieldPtr& rowField : list->allRows()) {
            // The static cast relies on the token list making its rows of this item type; nothing
            // checks it at run time.
            const auto item = std::static_pointer_cast<TRVTextViewInspectorTokenListFieldItem>(rowField);
            auto* kind = new QLabel(item->hasLabel() ? item->label()->label() : QString());
            kind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            listGrid->addWidget(kind, line, 0);
            item->tokenField()->setFixedWidth(233);
            // Undoes the hide above. A widget that was hidden explicitly stays hidden when it is
            // merely added to a layout again.
            item->tokenField()->show();
            // The line number advances only after the second cell, so the label and the token
            // field land in the same row.
            listGrid->addWidget(item->tokenField(), line++, 1);
        }
        QStringList values;
        // Reads the controller and not the rows, so the text shows what has actually arrived in
        // the bound objects.
        for (const QVariant& object : controller->arrangedObjects())
            values.append(KeyValue::description(KeyValue::valueForKey(object, QStringLiteral("value"))));
        contentLog->setText(QStringLiteral("Controller: ") + values.join(QStringLiteral(", ")));
    };
    // One object serves both delegate interfaces and carries the layout function as a member,
    // since a local struct cannot capture the variables around it.
    struct RowRelayout : TRVTextViewInspectorFieldDelegate, TRVTextViewInspectorListFieldDelegate
    {
        std::function<void()> relayout;
        void listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField&, const TRVTextViewInspectorFieldPtr&,
                                          qsizetype) override
        {
            // Queued so that the layout runs from the event loop, after the list has returned from
            // its own row change. A direct call would walk allRows and move widgets in the middle
            // of that change.
            QMetaObject::invokeMethod(qApp, relayout, Qt::QueuedConnection);
        }
        void listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField&, const TRVTextViewInspectorFieldPtr&,
                                          qsizetype) override
        {
            // Removal waits for the event loop in the same way. The whole grid is then rebuilt, so
            // a row that has gone is simply not put back.
            QMetaObject::invokeMethod(qApp, relayout, Qt::QueuedConnection);
        }
    };
    auto relayout = std::make_shared<RowRelayout>();
    relayout->relayout = layOutRows;
    // The delegate is in place before the list is bound, so it can hear of row changes from the
    // binding onwards.
    addresses->setDelegate(relayout);
    state->delegates.push_back(relayout);
    addresses->bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(
        kvcVariant(state->addresses), QStringLiteral("arrangedObjects"), QStringLiteral("value"),
        QStringLiteral("kind"));
    // The first layout is made directly, so the rows are in place when the page is returned and
    // need not wait for a queued call.
    layOutRows();

    grid->addWidget(log, row++, 0, 1, 3);
    // The empty third column takes the spare width, and the unused row after the log takes the
    // spare height, which keeps the form in the top left corner.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    return page;
}
