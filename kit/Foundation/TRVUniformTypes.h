#pragma once

#include <QString>

// Uniform type identifiers ("public.png", "com.adobe.pdf") for files on this system: the common
// system-declared types with their conformance, reached from the file's MIME type.
namespace TRVUniformTypes {

// The type of the file or folder at `path`; a type a file's MIME type does not lead to is
// "public.data". A null string when nothing is at the path.
QString typeOfFile(const QString& path);
// True when `type` is `otherType` or conforms to it (identifiers compare without regard to case).
bool conformsTo(const QString& type, const QString& otherType);

} // namespace TRVUniformTypes
