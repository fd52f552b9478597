#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

// A binary property list ("bplist00") read into a compact, read-only table: one small node per
// object, the objects of arrays and dictionaries as indexes into one shared vector, strings and
// data left in the bytes until they are asked for. Reading checks every object reachable from the
// top object (bounds, cycles, nesting depth, string keys), so a table that was read holds no
// damage a caller must guard against; only the objects nothing refers to stay unread.
//
// The table refers to the bytes it was read from: they must outlive it.
class BinaryPropertyList
{
public:
    enum class Kind : quint8 {
        Unread, // an object nothing reachable refers to
        Boolean,
        Integer,
        UnsignedInteger, // an integer above the qint64 range
        Float,
        Double,
        Date,
        Data,
        AsciiString,
        Utf16String,
        Uid,
        Array,
        Dictionary,
    };

    // The table of a binary property list, or nothing with *errorMessage set.
    static std::optional<BinaryPropertyList> read(QByteArrayView bytes, QString* errorMessage = nullptr);

    quint32 topObject() const { return m_topObject; }
    quint32 objectCount() const { return quint32(m_nodes.size()); }

    Kind kind(quint32 object) const { return m_nodes[object].kind; }
    bool isString(quint32 object) const
    {
        return kind(object) == Kind::AsciiString || kind(object) == Kind::Utf16String;
    }

    // Arrays: their elements. Dictionaries: their entries, in the order the file lists them (a key
    // may occur twice; the later entry is the one that counts).
    quint32 count(quint32 object) const { return m_nodes[object].count; }
    quint32 element(quint32 array, quint32 index) const { return m_children[m_nodes[array].payload + index]; }
    quint32 key(quint32 dictionary, quint32 index) const { return m_children[m_nodes[dictionary].payload + index]; }
    quint32 value(quint32 dictionary, quint32 index) const
    {
        return m_children[m_nodes[dictionary].payload + m_nodes[dictionary].count + index];
    }

    // Scalars of the matching kind.
    quint32 uid(quint32 object) const { return quint32(m_nodes[object].payload); }
    QString string(quint32 object) const;

    // An object as a property-list value (see PropertyList.h), with everything it contains.
    QVariant toVariant(quint32 object) const;
    // The whole list as a value: objects referred to from several places are converted once.
    QVariant toVariant() const;

private:
    friend class BinaryPropertyListParser;

    struct Node
    {
        Kind kind = Kind::Unread;
        quint32 count = 0; // elements, entries, or string and data length in units
        // The value of a scalar (bits of a real), the UID, the byte offset of a string or data,
        // or where a container's references start in m_children.
        quint64 payload = 0;
    };

    // Containers already converted, so that a shared one is converted once: by object index for
    // a whole list, in a hash for one object.
    struct Converted
    {
        std::vector<QVariant> byObject;
        QHash<quint32, QVariant> some;
    };
    QVariant toVariant(quint32 object, Converted* converted) const;

    QByteArrayView m_bytes;
    std::vector<Node> m_nodes;
    std::vector<quint32> m_children;
    quint32 m_topObject = 0;
};
