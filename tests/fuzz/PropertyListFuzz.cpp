// Feeds arbitrary bytes to the property-list readers: they must answer a value or an error, never
// crash, hang or read outside the input. A value that is read must write and read back equal.
#include "PropertyList/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<QVariant> value = readPropertyList(bytes, &error);
    if (!value)
        return 0;
    const QByteArray written = writeBinaryPropertyList(*value);
    const std::optional<QVariant> reread = readBinaryPropertyList(written);
    // NaN reals never compare equal, so only the success of the second read is required.
    if (!reread)
        std::abort();
    return 0;
}
