#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <optional>

// Edits a finished PDF file that lists its objects in a cross-reference table (ISO 32000-1,
// 7.5.4), as cairo writes a file of PDF 1.4: the data of a stream and the entries of a dictionary
// are replaced or removed, and the result carries a table with every object's new offset. Objects
// are read when they are first asked for. A file with a cross-reference stream or an update
// section is not readable here and stays as it is; so does any file whose edits cannot all be
// made whole (an object that cannot be read is not edited, edits that would overlap or run across
// objects leave the whole file unchanged): an edit never makes a readable file a broken one.
class PdfFileEditor
{
public:
    struct Entry
    {
        QByteArrayView key; // "/Type"
        qsizetype start = 0; // of the key in the file
        qsizetype valueStart = 0;
        qsizetype end = 0; // after the value
    };

    struct Object
    {
        int number = 0;
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
        QList<Entry> entries; // of a dictionary, in the file's order
        qsizetype streamStart = -1; // the first byte of a stream's data
        qsizetype streamLength = 0;
    };

    explicit PdfFileEditor(const QByteArray& pdf);

    bool isReadable() const { return m_isReadable; }

    // The object of that number; null when the table has none or it cannot be read.
    const Object* object(int number);
    // The page objects, in the order of the page tree (ISO 32000-1, 7.7.3).
    QList<const Object*> pages();

    // The text of a dictionary entry's value ("/Page", "4 0 R", "<< /x5 5 0 R >>"), empty without one.
    QByteArrayView valueOf(const Object& object, QByteArrayView key) const;
    // The text of a value in a dictionary written out ("<< … >>"), empty without one.
    static QByteArrayView valueIn(QByteArrayView dictionary, QByteArrayView key);
    // The dictionary a value gives: written out, or the object it refers to.
    QByteArrayView dictionaryOf(QByteArrayView value);
    // The objects a value refers to, anywhere in it: "4 0 R", "[ 4 0 R 9 0 R ]", "<< /x5 5 0 R >>".
    static QList<int> referencesIn(QByteArrayView value);
    QByteArrayView streamData(const Object& object) const;

    // The stream's data becomes the given bytes, its /Length (direct or in an object of its own)
    // their length.
    void replaceStreamData(const Object& object, const QByteArray& data);
    void removeEntry(const Object& object, QByteArrayView key);
    // Adds an entry ("/Filter /FlateDecode") at the end of the object's dictionary.
    void addEntry(const Object& object, const QByteArray& entry);
    // The numbers the cross-reference table gives objects in use, in order.
    QList<int> objectNumbers() const;

    // The file with every edit and a cross-reference table to match.
    QByteArray result() const;

private:
    struct Edit
    {
        qsizetype start = 0;
        qsizetype end = 0;
        QByteArray replacement;
    };
    struct TableEntry
    {
        qsizetype objectOffset = -1; // -1: not in use
        qsizetype offsetStart = 0; // of the entry's ten digits
    };

    bool read();
    // The object, its stream's length read from the length's own object where it has one; an
    // object read as a length must be no stream.
    std::optional<Object> readObject(int number, bool isLength = false) const;
    void collectPages(const Object& node, int depth, QSet<int>& visited, QList<const Object*>& pages);

    QByteArray m_pdf;
    bool m_isReadable = false;
    bool m_isEditable = true; // false once an edit could not be made whole
    QByteArrayView m_trailer;
    QList<TableEntry> m_table; // by object number
    QList<std::optional<Object>> m_objects; // by object number, once read
    QList<bool> m_isRead;
    qsizetype m_tableOffset = 0;
    qsizetype m_tableOffsetStart = 0; // the number after "startxref"
    qsizetype m_tableOffsetEnd = 0;
    QList<Edit> m_edits;
};
