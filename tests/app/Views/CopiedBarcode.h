#pragma once

#include <QByteArray>

#include <memory>

class KWTGenericBarcode;

// What the clipboard tests copy and how they check what arrives.
namespace CopiedBarcode {

// An EAN-13 (GS1's example number 5901234123457) with a name and several attributes changed from
// the defaults, so a copy that drops or alters any of them shows.
std::shared_ptr<KWTGenericBarcode> makeBarcode();

// Checks the live-link property list taken from a pasteboard: its keys and values, and that its
// application data unarchives to a barcode equal to the copied one.
void expectLinkBackDataOf(const QByteArray& propertyList, const KWTGenericBarcode& copied);

} // namespace CopiedBarcode
