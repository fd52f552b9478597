/*
 * Maps files to uniform type identifiers and tests how those identifiers relate, using two
 * constant tables. A file's path leads to a MIME type, whose names are looked up in the MIME table
 * to get an identifier. Conformance is a separate walk up the declaration table, from a type
 * through its parents. The tables meet only in the identifier strings, so an identifier added to
 * the MIME table needs a declaration too, or it will conform to nothing but itself.
 */
#include "TRVUniformTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <initializer_list>

namespace TRVUniformTypes {

namespace {

struct Declaration {
    const char* identifier;
    // Holds direct parents only, since conformsTo() finds the remoter ones by recursion; an empty
    // list marks a root.
    std::initializer_list<const char*> conformsTo;
};

// System-declared types and what they conform to (Apple, "System-Declared Uniform Type Identifiers").
const Declaration declarations[] = {
    {"public.item", {}},
    {"public.content", {}},
    {"public.composite-content", {"public.content"}},
    {"public.data", {"public.item"}},
    {"public.directory", {"public.item"}},
    {"public.folder", {"public.directory"}},
    {"public.archive", {}},
    {"public.zip-archive", {"public.data", "public.archive"}},
    {"public.text", {"public.content", "public.data"}},
    {"public.plain-text", {"public.text"}},
    {"public.utf8-plain-text", {"public.plain-text"}},
    {"public.html", {"public.text"}},
    {"public.xml", {"public.text"}},
    {"public.rtf", {"public.text"}},
    {"public.comma-separated-values-text", {"public.text"}},
    {"public.image", {"public.data", "public.content"}},
    {"public.png", {"public.image"}},
    {"public.jpeg", {"public.image"}},
    {"public.jpeg-2000", {"public.image"}},
    {"public.tiff", {"public.image"}},
    {"com.compuserve.gif", {"public.image"}},
    {"com.microsoft.bmp", {"public.image"}},
    {"com.adobe.pdf", {"public.data", "public.composite-content"}},
};

struct MimeMapping {
    const char* mimeType;
    const char* identifier;
};

const MimeMapping mimeMappings[] = {
    {"inode/directory", "public.folder"},
    {"text/plain", "public.plain-text"},
    {"text/html", "public.html"},
    {"application/xml", "public.xml"},
    {"application/rtf", "public.rtf"},
    {"text/csv", "public.comma-separated-values-text"},
    {"image/png", "public.png"},
    {"image/jpeg", "public.jpeg"},
    {"image/jp2", "public.jpeg-2000"},
    {"image/tiff", "public.tiff"},
    {"image/gif", "com.compuserve.gif"},
    {"image/bmp", "com.microsoft.bmp"},
    {"application/pdf", "com.adobe.pdf"},
    {"application/zip", "public.zip-archive"},
};

const Declaration* declarationOf(const QString& type)
{
    for (const Declaration& declaration : declarations) {
        if (type.compare(QLatin1String(declaration.identifier), Qt::CaseInsensitive) == 0)
            return &declaration;
    }
    return nullptr;
}

const char* identifierForMimeName(const QString& mimeName)
{
    for (const MimeMapping& mapping : mimeMappings) {
        // The match is exact and case-sensitive, unlike the one for identifiers, so table entries
        // must be spelled as the MIME database spells them.
        if (mimeName == QLatin1String(mapping.mimeType))
            return mapping.identifier;
    }
    return nullptr;
}

} // namespace

QString typeOfFile(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link whose target is gone also gives the null string.
    if (path.isEmpty() || !info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("public.folder");

    const QMimeDatabase database;
    // The default match mode may read the file's content as well as its name.
    const QMimeType mimeType = database.mimeTypeForFile(info);
    // The nearest MIME type, the file's own first and then its ancestors, that has an identifier.
    QStringList candidates{mimeType.name()};
    candidates += mimeType.aliases();
    // Order decides the answer: aliases come before ancestors so that another name for the same
    // type wins over a broader type. An SVG image, for example, has no entry of its own but
    // reaches "public.xml" through its ancestor application/xml.
    candidates += mimeType.allAncestors();
    for (const QString& candidate : std::as_const(candidates)) {
        if (const char* identifier = identifierForMimeName(candidate))
            return QString::fromLatin1(identifier);
    }
    return QStringLiteral("public.data");
}

bool conformsTo(const QString& type, const QString& otherType)
{
    // Testing equality before the lookup makes an undeclared type conform to itself.
    if (type.compare(otherType, Qt::CaseInsensitive) == 0)
        return true;
    const Declaration* declaration = declarationOf(type);
    if (!declaration)
        return false;
    // Depth-first search: for "com.adobe.pdf" against "public.content", the branch through
    // "public.data" ends at "public.item" without a match, then "public.composite-content" leads
    // to it. The recursion ends only because the table has no cycles, which new declarations must
    // preserve.
    for (const char* parent : declaration->conformsTo) {
        if (conformsTo(QString::fromLatin1(parent), otherType))
            return true;
    }
    return false;
}

} // namespace TRVUniformTypes
