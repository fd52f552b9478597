#include "Barcodes/Symbologies/EANAddOn.h"

#include "Barcodes/Symbologies/UPCEANPatterns.h"

QString EAN2::barcodeName() const
{
    return engineString(QStringLiteral("EAN2"));
}

ModuleString EAN2::encodedContent()
{
    const QByteArray digits = contentForEncoding().toLatin1();
    if (digits.size() != 2)
        return {};
    // The value mod 4 picks the sets: 0 AA, 1 AB, 2 BA, 3 BB.
    const int value = (digits.toInt() % 4);
    ModuleString modules = value >= 2 ? UPCEANPatterns::setBPattern(digits[0]) : UPCEANPatterns::setAPattern(digits[0]);
    modules += encodedSeparatorSequence();
    modules += value % 2 == 1 ? UPCEANPatterns::setBPattern(digits[1]) : UPCEANPatterns::setAPattern(digits[1]);
    return modules;
}

QString EAN5::barcodeName() const
{
    return engineString(QStringLiteral("EAN5"));
}

ModuleString EAN5::encodedContent()
{
    const QByteArray digits = contentForEncoding().toLatin1();
    if (digits.size() != 5)
        return {};
    auto value = [&digits](int index) { return digits[index] - '0'; };
    const int check = (3 * (value(0) + value(2) + value(4)) + 9 * (value(1) + value(3))) % 10;
    ModuleString modules;
    for (int index = 0; index < 5; ++index) {
        if (index > 0)
            modules += encodedSeparatorSequence();
        modules += UPCEANPatterns::ean5_bp[check][index] == 1 ? UPCEANPatterns::setAPattern(digits[index])
                                                              : UPCEANPatterns::setBPattern(digits[index]);
    }
    return modules;
}
