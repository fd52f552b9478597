/*
 * Exercises key-value observing through two small classes that expose their fields by key tables,
 * and an observer that only records what reaches it. A test registers a recorder on a key or a
 * dotted path, changes values by key or through a setter, and then compares the recorded notices
 * in order. Changing a value with setValueForKey is announced for it, while calling a plain setter
 * such as setText stores silently, and several tests rely on that difference. The remaining tests
 * cover values that depend on other keys, and observers or objects that are destroyed while still
 * registered.
 */
#include "KeyValueCoding/KeyValueObserving.h"

#include <gtest/gtest.h>

namespace {

// A node of a chain a.b.c: each node holds the next one and a text.
class Node : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Node)
    std::shared_ptr<Node> next() const { return m_next; }
    // Stores without any notice of its own. Observers hear of a new "next" only when it is set
    // through setValueForKey, so calling this directly is how a test changes a chain behind their
    // backs.
    void setNext(const std::shared_ptr<Node>& next) { m_next = next; }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    int index() const { return m_index; }
    // Notifies by itself; "label" depends on it.
    void setIndex(int index)
    {
        // Has to come before the assignment: an observer that asked for the old value needs it
        // read while m_index still holds it. With index 0 and setIndex(3), "label" must still give
        // "#0" at this point.
        willChangeValueForKey(QStringLiteral("index"));
        m_index = index;
        didChangeValueForKey(QStringLiteral("index"));
    }
    QString label() const { return QStringLiteral("#%1").arg(m_index); }
    // Since setIndex announces the change itself, the automatic notice must be off for "index".
    // Otherwise setValueForKey(3, "index") would be reported twice, once by the key call and once
    // by the setter.
    bool automaticallyNotifiesObserversForKey(const QString& key) const override { return key != QStringLiteral("index"); }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        // "label" has no setter and is computed from m_index, so naming "index" here is what makes
        // a change of the index reach the observers of "label".
        return key == QStringLiteral("label") ? QStringList{QStringLiteral("index")} : QStringList{};
    }

private:
    std::shared_ptr<Node> m_next;
    QString m_text;
    int m_index = 0;
};

// A list whose count depends on it; its insertions notify with their indexes.
class Shelf : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Shelf)
    QVariantList items() const { return m_items; }
    qsizetype count() const { return m_items.size(); }
    void insertItem(const QVariant& item, qsizetype index)
    {
        // The kind and indexes must be the same in this call and in the closing one. It precedes
        // the insertion so that the old count can still be read.
        willChange(KeyValueChangeKind::Insertion, {index}, QStringLiteral("items"));
        m_items.insert(index, item);
        didChange(KeyValueChangeKind::Insertion, {index}, QStringLiteral("items"));
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        return key == QStringLiteral("count") ? QStringList{QStringLiteral("items")} : QStringList{};
    }

private:
    QVariantList m_items;
};

// The three lists grow together, so entry i of each describes the same notice.
struct Recorder : KeyValueObserver
{
    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding*, const KeyValueChange& change, void* context) override
    {
        paths.append(keyPath);
        changes.append(change);
        contexts.append(context);
    }
    QStringList paths;
    QList<KeyValueChange> changes;
    QList<void*> contexts;
};

} // namespace

const KeyValueTable& Node::classKeyValueTable()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The builder starts from the base class's table and adds this class's keys to it.
    static const KeyValueTable table = KeyValueTable::Builder<Node>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("next"), &Node::next, &Node::setNext)
        .key(QStringLiteral("text"), &Node::text, &Node::setText)
        .key(QStringLiteral("index"), &Node::index, &Node::setIndex)
        .readOnlyKey(QStringLiteral("label"), &Node::label)
        .build();
    return table;
}

const KeyValueTable& Shelf::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Shelf>(KeyValueCoding::classKeyValueTable())
        .readOnlyKey(QStringLiteral("items"), &Shelf::items)
        .readOnlyKey(QStringLiteral("count"), &Shelf::count)
        .build();
    return table;
}

namespace {

// The returned root is the only owner of the chain, each node being held by the one before it.
// Plain setters will do here, as nobody observes the nodes yet.
std::shared_ptr<Node> chain(const QString& text)
{
    // root.next (a) .next (b) .next (c) carries the text in c.
    auto c = std::make_shared<Node>();
    c->setText(text);
    auto b = std::make_shared<Node>();
    b->setNext(c);
    auto a = std::make_shared<Node>();
    a->setNext(b);
    auto root = std::make_shared<Node>();
    root->setNext(a);
    return root;
}

TEST(KeyValueObserving, DottedPathFollowsEveryObjectAlongIt)
{
    const QString path = QStringLiteral("next.next.next.text");
    struct Case
    {
        const char* name;
        std::function<void(Node&)> change;
    };
    // Each case changes a different link of the path, yet the observer must see the same thing:
    // the text going from "old" to "new". The replacement nodes are cut out of a fresh chain,
    // whose upper nodes die at once while the piece taken stays alive through its shared pointer.
    const QList<Case> cases = {
        {"setting c's text", [](Node& root) { root.next()->next()->next()->setValueForKey(QStringLiteral("new"), QStringLiteral("text")); }},
        {"replacing c", [](Node& root) { root.next()->next()->setValueForKey(kvcVariant(chain(QStringLiteral("new"))->next()->next()->next()), QStringLiteral("next")); }},
        {"replacing b", [](Node& root) { root.next()->setValueForKey(kvcVariant(chain(QStringLiteral("new"))->next()->next()), QStringLiteral("next")); }},
        {"replacing a", [](Node& root) { root.setValueForKey(kvcVariant(chain(QStringLiteral("new"))->next()), QStringLiteral("next")); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::shared_ptr<Node> root = chain(QStringLiteral("old"));
        Recorder recorder;
        int context = 0;
        // The address of the local serves as a context. It must come back in each notice, and
        // removal below names the same observer, path and context.
        root->addObserver(&recorder, path, KeyValueObservingOptions::New | KeyValueObservingOptions::Old, &context);
        test.change(*root);
        // Asserted rather than expected, because the lines below index into the list.
        ASSERT_EQ(recorder.changes.size(), 1);
        EXPECT_EQ(recorder.paths.at(0), path);
        EXPECT_EQ(recorder.contexts.at(0), &context);
        EXPECT_EQ(recorder.changes.at(0).kind, KeyValueChangeKind::Setting);
        EXPECT_EQ(recorder.changes.at(0).oldValue, QVariant(QStringLiteral("old")));
        EXPECT_EQ(recorder.changes.at(0).newValue, QVariant(QStringLiteral("new")));

        // The new objects along the path are observed now; after removal nothing arrives.
        root->next()->next()->next()->setValueForKey(QStringLiteral("newer"), QStringLiteral("text"));
        ASSERT_EQ(recorder.changes.size(), 2);
        EXPECT_EQ(recorder.changes.at(1).newValue, QVariant(QStringLiteral("newer")));
        root->removeObserver(&recorder, path, &context);
        root->next()->next()->next()->setValueForKey(QStringLiteral("newest"), QStringLiteral("text"));
        // Repeats the case's own change after the removal, so that a link left behind on any node
        // of the path would show as a third notice.
        test.change(*root);
        EXPECT_EQ(recorder.changes.size(), 2);
    }
}

TEST(KeyValueObserving, ReplacedObjectsAreNoLongerObserved)
{
    const std::shared_ptr<Node> root = chain(QStringLiteral("old"));
    // Keeps the old nodes alive after they are replaced. Without it they would be destroyed with
    // the replacement and there would be nothing left to change below.
    const std::shared_ptr<Node> oldA = root->next();
    Recorder recorder;
    root->addObserver(&recorder, QStringLiteral("next.next.next.text"), KeyValueObservingOptions::New);
    root->setValueForKey(kvcVariant(chain(QStringLiteral("new"))->next()), QStringLiteral("next"));
    oldA->next()->next()->setText(QStringLiteral("ignored"));
    oldA->next()->next()->setValueForKey(QStringLiteral("ignored"), QStringLiteral("text"));
    // The single notice is the replacement itself. Neither the silent nor the announced change to
    // the detached text may add one.
    EXPECT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(KeyValueObserving::observationCount(*oldA), 0);
}

TEST(KeyValueObserving, InitialAndPriorNotices)
{
    const std::shared_ptr<Node> node = chain(QStringLiteral("x"))->next()->next()->next();
    Recorder initial;
    node->addObserver(&initial, QStringLiteral("text"), KeyValueObservingOptions::New | KeyValueObservingOptions::Initial);
    // This notice arrives during addObserver, before anything has changed, and carries the present
    // text.
    ASSERT_EQ(initial.changes.size(), 1);
    EXPECT_EQ(initial.changes.at(0).newValue, QVariant(QStringLiteral("x")));

    Recorder prior;
    node->addObserver(&prior, QStringLiteral("text"), KeyValueObservingOptions::New | KeyValueObservingOptions::Old | KeyValueObservingOptions::Prior);
    node->setValueForKey(QStringLiteral("y"), QStringLiteral("text"));
    // One change gives two notices here: the first, before the store, has the old value "x" and no
    // new one; the second has "y".
    ASSERT_EQ(prior.changes.size(), 2);
    EXPECT_TRUE(prior.changes.at(0).isPrior);
    EXPECT_EQ(prior.changes.at(0).oldValue, QVariant(QStringLiteral("x")));
    EXPECT_FALSE(prior.changes.at(0).newValue.isValid());
    EXPECT_FALSE(prior.changes.at(1).isPrior);
    EXPECT_EQ(prior.changes.at(1).newValue, QVariant(QStringLiteral("y")));
    // The first recorder did not ask for prior notices, so it has its initial one plus one for the
    // change.
    EXPECT_EQ(initial.changes.size(), 2);
}

TEST(KeyValueObserving, OwnSettersAndDependentKeysNotifyOnce)
{
    Node node;
    Recorder index;
    Recorder label;
    node.addObserver(&index, QStringLiteral("index"), KeyValueObservingOptions::New);
    node.addObserver(&label, QStringLiteral("label"), KeyValueObservingOptions::New | KeyValueObservingOptions::Old);
    // Sets by key first and by the setter next, so "label" goes from "#0" to "#3" and then to
    // "#4". Both routes must give exactly one notice to each recorder.
    node.setValueForKey(3, QStringLiteral("index"));
    node.setIndex(4);
    ASSERT_EQ(index.changes.size(), 2);
    EXPECT_EQ(index.changes.at(1).newValue, QVariant(4));
    ASSERT_EQ(label.changes.size(), 2);
    EXPECT_EQ(label.changes.at(0).oldValue, QVariant(QStringLiteral("#0")));
    EXPECT_EQ(label.changes.at(1).newValue, QVariant(QStringLiteral("#4")));
}

TEST(KeyValueObserving, DestroyedObserversAndObjectsAreDropped)
{
    // Run under the address sanitizer, a dangling link shows here as a report.
    const std::shared_ptr<Node> root = chain(QStringLiteral("x"));
    {
        // Goes out of scope while still registered. The change made after this block must pass it
        // by.
        Recorder gone;
        root->addObserver(&gone, QStringLiteral("next.next.next.text"), KeyValueObservingOptions::New);
    }
    Recorder kept;
    root->addObserver(&kept, QStringLiteral("next.next.next.text"), KeyValueObservingOptions::New);
    root->next()->next()->next()->setValueForKey(QStringLiteral("y"), QStringLiteral("text"));
    EXPECT_EQ(kept.changes.size(), 1);

    // An object along the path destroyed without its holder announcing it.
    Node* b = root->next()->next().get();
    // Releases c first, then b is released by its holder. Both go through the silent setter, so
    // the observation along the path gets no warning. From the next line on, the pointer b must
    // not be followed.
    b->setNext(nullptr);
    root->next()->setNext(nullptr);   // destroys b without a notice
    root->setValueForKey(kvcVariant(chain(QStringLiteral("z"))->next()), QStringLiteral("next"));
    // One notice came from "y" and one from putting in the chain with "z"; the silent releases in
    // between gave none.
    EXPECT_EQ(kept.changes.size(), 2);
    (void)b;

    auto observed = std::make_shared<Node>();
    Recorder watcher;
    observed->addObserver(&watcher, QStringLiteral("text"), KeyValueObservingOptions::New);
    // Here the order is reversed: the object dies before its observer, which is still registered
    // with it.
    observed.reset();
    watcher.changes.clear();   // nothing left to reach it; its destructor finds nothing
}

TEST(KeyValueObserving, AnIndexedChangeIsASettingForTheKeysThatDependOnIt)
{
    Shelf shelf;
    Recorder items;
    Recorder count;
    shelf.addObserver(&items, QStringLiteral("items"), KeyValueObservingOptions::New);
    shelf.addObserver(&count, QStringLiteral("count"), KeyValueObservingOptions::New | KeyValueObservingOptions::Old);
    shelf.insertItem(QStringLiteral("x"), 0);
    ASSERT_EQ(items.changes.size(), 1);
    EXPECT_EQ(items.changes.at(0).kind, KeyValueChangeKind::Insertion);
    EXPECT_EQ(items.changes.at(0).indexes, QList<qsizetype>{0});
    EXPECT_EQ(items.changes.at(0).newValue, QVariant(QVariantList{QStringLiteral("x")}));
    ASSERT_EQ(count.changes.size(), 1);
    // An index into "items" means nothing for a number, so the dependent key reports a plain
    // setting from 0 to 1 with no indexes, although the same insertion caused both notices.
    EXPECT_EQ(count.changes.at(0).kind, KeyValueChangeKind::Setting);
    EXPECT_TRUE(count.changes.at(0).indexes.isEmpty());
    EXPECT_EQ(count.changes.at(0).oldValue, QVariant(qsizetype(0)));
    EXPECT_EQ(count.changes.at(0).newValue, QVariant(qsizetype(1)));
}

} // namespace
