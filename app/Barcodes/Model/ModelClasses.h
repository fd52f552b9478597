#pragma once

#include "Barcodes/Model/KWTDataEntry.h"
#include "KeyedArchiver/ClassRegistry.h"

// Registers an entry class with the class registry: its name, its archive class chain, a factory
// and the decoder that archives use (a fresh object in its initial state, then decodeWithCoder).
// displayNameKey: the key of a symbology's display name in the "BarcodeStrings" table.
template <class T>
void registerEntryClass(const QString& displayNameKey = {})
{
    const QStringList chain = T::staticClassChain();
    ClassRegistry::shared().registerClass({
        chain.front(),
        displayNameKey,
        chain,
        [] { return KeyedObject(KWTDataEntry::create<T>()); },
        [](KeyedUnarchiver& coder) {
            const std::shared_ptr<T> entry = KWTDataEntry::create<T>();
            entry->decodeWithCoder(coder);
            return KeyedObject(entry);
        },
    });
}

// Registers "KWTDataEntry", "KWTDataGroupEntry" and "KWTGenericBarcode". Call once at start-up,
// before the first archive is read or written; calling again changes nothing.
void registerModelClasses();
