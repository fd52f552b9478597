#pragma once

#include "Documents/MyDocument.h"

// What tests that take steps by hand need of a document, which its own commands keep to themselves.
struct MyDocumentTestAccess
{
    // The trees a step of the document's history may reach, as its commands give them.
    static KWTDataEntryUndoables::OpenTrees openTrees(const MyDocument& document) { return document.openTrees(); }
};
