#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "KeyedArchiver/ClassRegistry.h"

// The class registry entry of an entry class: its archive name and class chain (from its entry
// macro), a factory and the decoder that archives use (a fresh object in its initial state, then
// decodeWithCoder). displayNameKey: the key of a symbology's display name in "BarcodeStrings".
template <class T>
RegisteredClass entryClassRegistration(const QString& displayNameKey = {})
{
    const QStringList chain = T::staticClassChain();
    return {
        chain.front(),
        displayNameKey,
        chain,
        [] { return KeyedObject(KWTDataEntry::create<T>()); },
        [](KeyedUnarchiver& coder) { return KeyedObject(KWTDataEntry::createWithCoder<T>(coder)); },
    };
}

// Registers an entry class with the class registry (the program's own classes are registered
// from the barcode class table; this is for classes outside it).
template <class T>
void registerEntryClass(const QString& displayNameKey = {})
{
    ClassRegistry::shared().registerClass(entryClassRegistration<T>(displayNameKey));
}
