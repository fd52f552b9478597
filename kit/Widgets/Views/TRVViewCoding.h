#pragma once

class KeyedArchiver;
class KeyedUnarchiver;
class QWidget;

// The platform's part of an archived view that the kit's archived views write before their own
// keys: the frame in the parent, as "NSFrame".
namespace TRVViewCoding {

void encodeViewWithCoder(const QWidget& view, KeyedArchiver& coder);
void decodeViewWithCoder(QWidget& view, KeyedUnarchiver& coder);

} // namespace TRVViewCoding
