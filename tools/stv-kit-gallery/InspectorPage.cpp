/*
 * Fills a TRVTextViewInspector with sample fields and adds controls for its editable state and
 * display mode. The fields are first collected in PageState, in the order in which they are handed
 * over, and reach the inspector in a single addFieldsArray call near the end. The bound lambda
 * ties a field to its own sample; fields that belong inside another field are taken off the list
 * again and the outer field goes in. InspectorDelegate and the check box keep each other in step,
 * and a comparison with the inspector's current state stops them from calling back and forth.
 */
#include "InspectorPage.h"

#include "GallerySamples.h"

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
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"

#include "Bindings/ArrayController.h"
#include "Controls/PopUpButton.h"
#include "KeyValueCoding/KeyValueObserving.h"
#include "KeyedArchiver/PlatformColor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using Gallery::Sample;
using Gallery::SampleTokenListField;

QImage inspectorSampleImage()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 48);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    // Painted first over the full area, because the new image's pixels are undefined.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 140, 60));
    painter.setPen(Qt::NoPen);
    // The ellipse is centred below the image: 64 less the radius of 28 puts its top at y 36, so a
    // strip of 12 pixels shows as a hill.
    painter.drawEllipse(QPointF(20, 64), 45, 28);
    return image;
}

// Offers a few barcode names for the word being typed.
class SymbologyField : public TRVTextViewInspectorTextField
{
public:
    TRV_INSPECTOR_FIELD(SymbologyField)

    QStringList completionsForPartialStringIndexOfSelectedItem(const QString& partial, int*) const override
    {
        // Matches by prefix without regard to case: "code" gives Code 39, Code 93 and Code 128,
        // while "cod" gives Codabar as well. An empty partial text matches every name. The
        // selected-item index is not written.
        QStringList names;
        for (const char* name : {"Aztec", "Codabar", "Code 39", "Code 93", "Code 128", "DataMatrix", "EAN-8", "EAN-13",
                                 "ITF-14", "PDF417", "QR Code", "UPC-A", "UPC-E"})
            if (QString::fromLatin1(name).startsWith(partial, Qt::CaseInsensitive))
                names.append(QString::fromLatin1(name));
        return names;
    }
};

const KeyValueTable& SymbologyField::classKeyValueTable()
{
    // Adds no keys of its own. It starts from the text field's table, so the keys of the base
    // class, such as those used for binding, stay reachable through this type.
    static const KeyValueTable table =
        KeyValueTable::Builder<SymbologyField>(TRVTextViewInspectorTextField::classKeyValueTable()).build();
    return table;
}

// Switches the form to editable state when it is clicked read-only, and shows each value written back.
class InspectorDelegate : public QObject
{
    Q_OBJECT
public:
    // The parent owns the delegate. The check box and the label are only borrowed, and must live
    // as long as the delegate can be called.
    InspectorDelegate(QCheckBox* editable, QLabel* log, QObject* parent)
        : QObject(parent)
        , m_editable(editable)
        , m_log(log)
    {
    }
public Q_SLOTS:
    void delegateShouldChangeEditStateForTextViewInspector(TRVTextViewInspector* inspector)
    {
        // Switching ends with the clicked field in editing; the check box only follows.
        inspector->setEditableState(true);
        // Checking the box emits toggled, but the handler in inspectorPage finds the inspector
        // already in that state and does nothing. Setting the box first would let that handler
        // make the switch instead.
        m_editable->setChecked(true);
    }
    void textViewInspectorDidChangedValueOfField(TRVTextViewInspector*, TRVTextViewInspectorField* field)
    {
        // Reads the field's value and not the sample's, and turns it into text with QVariant,
        // which gives an empty string for a type it cannot convert.
        m_log->setText(QStringLiteral("Written back: %1 = %2").arg(field->identifier(), field->value().toString()));
    }

private:
    QCheckBox* m_editable;
    QLabel* m_log;
};

} // namespace

QWidget* inspectorPage()
{
    using Label = TRVTextViewInspectorFieldLabel;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* controls = new QHBoxLayout;
    auto* editable = new QCheckBox(QStringLiteral("Editable"));
    editable->setChecked(true);
    controls->addWidget(editable);
    auto* modes = new QButtonGroup(page);
    const QStringList modeNames{QStringLiteral("Fields"), QStringLiteral("No selection"),
                                QStringLiteral("Multiple selection")};
    // The loop index becomes the button's id and is later passed to setDisplaymode unchanged:
    // "Fields" is 0, "No selection" 1 and "Multiple selection" 2. The order of the names must
    // therefore follow the inspector's mode numbers.
    for (int mode = 0; mode < modeNames.size(); ++mode) {
        auto* button = new QRadioButton(modeNames[mode]);
        button->setChecked(mode == 0);
        modes->addButton(button, mode);
        controls->addWidget(button);
    }
    controls->addStretch(1);
    column->addLayout(controls);

    auto* inspector = new TRVTextViewInspector;
    inspector->setFixedSize(420, 640);
    // Room for the scroller from the start, so the widest controls keep their line.
    inspector->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(inspector);
    auto* log = new QLabel(QStringLiteral("Click a value, type, Tab to the next, Return to finish."));
    column->addWidget(log);
    column->addStretch(1);
    // Made a child of the page, so it goes when the page does.
    auto* delegate = new InspectorDelegate(editable, log, page);
    inspector->setInspectorDelegate(delegate);

    // Every field is bound to a sample object of its own, so edits are written back through "value".
    struct PageState
    {
        QList<TRVTextViewInspectorFieldPtr> fields;
        std::vector<std::shared_ptr<Sample>> samples;
        std::shared_ptr<ArrayController> addresses;
    };
    // Shared so that the destroyed handler at the end can hold a copy after this function has
    // returned.
    auto state = std::make_shared<PageState>();
    // Binds the field, makes it editable and appends it to the list. The lambda refers to the
    // local state variable, so it must not be used after this function returns.
    const auto bound = [&state](const TRVTextViewInspectorFieldPtr& field, const QVariant& value) {
        auto sample = std::make_shared<Sample>();
        sample->setValue(value);
        field->bind(QStringLiteral("value"), kvcVariant(sample), QStringLiteral("value"));
        field->setEditable(true);
        state->samples.push_back(sample);
        state->fields.append(field);
    };
    // The returned field is already in the list. It is shared, so settings made on it afterwards
    // still count, as the inspector receives the list only at the end.
    const auto text = [&](const QString& identifier, const QString& label, const QString& placeholder,
                          const QVariant& value) {
        auto field = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
            identifier, placeholder, Label::fieldLabelWithString(label));
        bound(field, value);
        return field;
    };

    text(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("Full name"), QStringLiteral("Ada Lovelace"));
    auto notes = text(QStringLiteral("notes"), QStringLiteral("Notes"), QStringLiteral("Notes"), QVariant());
    notes->setSupportNewLine(true);
    // Built by hand because the text helper makes a plain text field, which would lack the barcode
    // completions.
    auto symbology = SymbologyField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("symbology"), QStringLiteral("Type a barcode name"),
        Label::fieldLabelWithString(QStringLiteral("Symbology")));
    symbology->setSupportTextCompletion(true);
    bound(symbology, QVariant());
    auto copies = TRVTextViewInspectorIntegerField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("copies"), QStringLiteral("0"), Label::fieldLabelWithString(QStringLiteral("Copies")));
    bound(copies, qlonglong(12));
    auto phone = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("phone"), QStringLiteral("Phone"), nullptr);
    // The factory was given no label, so the field's label comes from this array, and the
    // selection below picks one by its represented object.
    phone->setLabelArray(
        {Label::fieldLabelWithStringRepresentedObject(QStringLiteral("work"), QStringLiteral("work")),
         Label::fieldLabelWithStringRepresentedObject(QStringLiteral("home"), QStringLiteral("home"))});
    phone->setSelectedRepresentedObjectOfLabel(QStringLiteral("home"));
    bound(phone, QStringLiteral("+44 20 7946 0000"));
    // Both fields are cast to their common base because a braced list needs a single element type.
    for (const auto& address :
         {std::static_pointer_cast<TRVTextViewInspectorAddressField>(
              TRVTextViewInspectorEmailField::fieldWithPropertyNameOfEntity(QStringLiteral("email"), nullptr)),
          std::static_pointer_cast<TRVTextViewInspectorAddressField>(
              TRVTextViewInspectorURLField::fieldWithPropertyNameOfEntity(QStringLiteral("homepage"), nullptr))}) {
        // The two turns of the loop are told apart by the identifier, so this relies on the
        // factory using the property name as identifier.
        const bool isMail = address->identifier() == QStringLiteral("email");
        address->setLabel(Label::fieldLabelWithString(isMail ? QStringLiteral("E-mail") : QStringLiteral("Homepage")));
        // The bound lambda makes only the inner text field editable, so the outer field is
        // switched here.
        address->setEditable(true);
        address->textField()->setPlaceholder(isMail ? QStringLiteral("name@example.org")
                                                    : QStringLiteral("example.org"));
        bound(address->textField(), isMail ? QStringLiteral("ada@example.org") : QStringLiteral("example.org"));
        // bound has just appended the inner text field. It is replaced by the outer address field,
        // which contains it, so that the address does not enter the form twice. The sample stays
        // in the state.
        state->fields.removeLast();
        state->fields.append(address);
    }
    auto street =
        text(QStringLiteral("street"), QString(), QStringLiteral("Street"), QStringLiteral("12 St James's Sq"));
    auto city = text(QStringLiteral("city"), QString(), QStringLiteral("City"), QVariant());
    // The text helper always creates a label, here with an empty string. Both labels are removed
    // because the two lines stand under the single label of the compound field.
    street->setLabel(nullptr);
    city->setLabel(nullptr);
    // Takes city and then street off the list again, since they enter the form through the
    // compound field. This must come before anything else is appended, or the wrong fields would
    // be removed.
    state->fields.removeLast();
    state->fields.removeLast();
    auto postal = TRVTextViewInspectorCompoundField::fieldWithIdentifierAndLabel(
        QStringLiteral("postal"), Label::fieldLabelWithString(QStringLiteral("Address")));
    // The compound field does not pass through bound, so its own editable flag is set here.
    postal->setEditable(true);
    postal->addField(street);
    postal->addField(city);
    state->fields.append(postal);

    auto separator = TRVTextViewInspectorViewField::separatorField();
    state->fields.append(separator);
    auto printed = TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(
        QStringLiteral("printed"), Label::fieldLabelWithString(QStringLiteral("Printed")));
    bound(printed, true);
    auto* kinds = new PopUpButton;
    kinds->setContent(QVariantList{QStringLiteral("EAN-13"), QStringLiteral("Code 128"), QStringLiteral("QR Code")});
    kinds->setSelectedIndex(1);
    // No layout has sized the pop-up at this point, so it gets its preferred size, measured after
    // the content is set.
    kinds->resize(kinds->sizeHint());
    auto kind = TRVTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel(
        QStringLiteral("kind"), kinds, Label::fieldLabelWithString(QStringLiteral("Kind")));
    // The same text as the entry at index 1, selected above, so both states of the form name the
    // same kind at the start.
    kind->setNotEditableReplacementString(QStringLiteral("Code 128"));
    // Appended without bound: the pop-up keeps its own selection and no sample stands behind it.
    state->fields.append(kind);
    auto colour = TRVTextViewInspectorColorField::fieldWithIdentifierAndLabel(
        QStringLiteral("colour"), Label::fieldLabelWithString(QStringLiteral("Colour")));
    bound(colour, QVariant::fromValue(PlatformColor::rgb(0.2, 0.35, 0.85)));
    auto due = TRVTextViewInspectorDateField::fieldWithIdentifierAndLabel(
        QStringLiteral("due"), Label::fieldLabelWithString(QStringLiteral("Due")));
    bound(due, QDateTime(QDate(2026, 12, 24), QTime(9, 0)));
    auto rating = TRVTextViewInspectorRatingField::fieldWithIdentifierAndLabel(
        QStringLiteral("rating"), Label::fieldLabelWithString(QStringLiteral("Rating")));
    bound(rating, 3.0);
    auto info = TRVTextViewInspectorSmallButtonField::fieldWithIdentifierAndLabel(
        QStringLiteral("info"), Label::fieldLabelWithString(QStringLiteral("Details")));
    info->setImage(Gallery::infoIcon());
    info->setTarget(log);
    info->setAction([](QObject* target, QWidget*) {
        // The cast holds because the target set above is the log label.
        static_cast<QLabel*>(target)->setText(QStringLiteral("The small button was clicked."));
    });
    // The button carries no value, so it is appended directly and has no sample.
    state->fields.append(info);
    auto language = TRVTextViewInspectorLanguageField::fieldWithIdentifierAndLabel(
        QStringLiteral("language"), Label::fieldLabelWithString(QStringLiteral("Language")));
    bound(language, QStringLiteral("fr"));
    auto country = TRVTextViewInspectorCountryField::fieldWithIdentifierAndLabel(
        QStringLiteral("country"), Label::fieldLabelWithString(QStringLiteral("Country")));
    bound(country, QStringLiteral("ch"));
    auto picture = TRVTextViewInspectorImageField::fieldWithIdentifierAndLabel(
        QStringLiteral("picture"), Label::fieldLabelWithString(QStringLiteral("Picture")));
    bound(picture, inspectorSampleImage());

    // A token list of addresses, one row per related object, with the row buttons.
    state->addresses = std::make_shared<ArrayController>();
    state->addresses->setObjectClass([] { return std::make_shared<Sample>(); });
    QVariantList addresses;
    for (const QString& address : {QStringLiteral("ada@work.example"), QStringLiteral("ada@home.example")}) {
        auto sample = std::make_shared<Sample>();
        // Only the value is set. The kind stays invalid, and the list below is given no labels to
        // choose from.
        sample->setValue(address);
        addresses.append(kvcVariant(sample));
    }
    state->addresses->setContent(addresses);
    // Selects the first address in the controller.
    state->addresses->setSelectionIndexes({0});
    auto list = SampleTokenListField::fieldWithIdentifierPlaceholderAndLabel(
        QStringLiteral("addresses"), QStringLiteral("Address"), Label::fieldLabelWithString(QStringLiteral("Mail to")));
    // The list is bound to the controller and not to a single sample, so it cannot go through
    // bound and needs its editable flag and its place in the field list set by hand.
    list->setEditable(true);
    // The rows follow arrangedObjects. Within each object the text is found under "value" and the
    // label under "kind", the two keys that Sample's key table offers.
    list->bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(
        kvcVariant(state->addresses), QStringLiteral("arrangedObjects"), QStringLiteral("value"),
        QStringLiteral("kind"));
    state->fields.append(list);

    // Matches the check box, which was checked before its toggled signal had a receiver and so
    // could not set this state itself.
    inspector->setEditableState(true);
    inspector->addFieldsArray(state->fields);

    QObject::connect(editable, &QCheckBox::toggled, inspector, [inspector](bool on) {
        // The comparison ends the round trip when InspectorDelegate has switched the inspector
        // first and then checks the box.
        if (on != inspector->editableState())
            inspector->setEditableState(on);
    });
    // idClicked is sent for a user's click and not for setChecked, so the initial choice of mode 0
    // does not call setDisplaymode.
    QObject::connect(modes, &QButtonGroup::idClicked, inspector,
                     [inspector](int mode) { inspector->setDisplaymode(mode); });
    // The page keeps its fields and samples for as long as it lives.
    QObject::connect(page, &QObject::destroyed, [state] { state->fields.clear(); });
    return page;
}

#include "InspectorPage.moc"
