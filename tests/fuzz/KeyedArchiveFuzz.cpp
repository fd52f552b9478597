// Feeds arbitrary bytes to the keyed unarchiver, with every foreign class read key by key: it must
// answer an object or an error, never crash, hang or read outside the input.
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <cstddef>
#include <cstdint>

namespace {

class AnyObject : public KeyedCoding
{
public:
    QString archiveClassName() const override { return QStringLiteral("AnyObject"); }
    void encodeWithCoder(KeyedArchiver&) const override {}
};

KeyedObject decodeAnyObject(KeyedUnarchiver& coder)
{
    for (const QString& key : coder.allKeys()) {
        coder.decodeValueForKey(key);
        // Type checks on whatever is there, one kind a key: the first failure ends the archive.
        switch (key.size() % 3) {
        case 0:
            coder.decodeRectForKey(key);
            break;
        case 1:
            coder.decodeFloatForKey(key);
            break;
        default:
            coder.decodeDoubleForKey(key);
            break;
        }
    }
    return std::make_shared<AnyObject>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    KeyedUnarchiver unarchiver(bytes, {});
    unarchiver.setUnknownClassHandler([](const QString&, const QStringList&) { return KeyedDecodeFunction(&decodeAnyObject); });
    const QVariant root = unarchiver.decodeObjectForKey(QStringLiteral("root"));
    if (!unarchiver.hasFailed() && root.isValid() && !isKeyedObject(root))
        KeyedArchiver::archivedDataWithRootObject(root);
    return 0;
}
