#pragma once

#include "KeyedArchiver/PlatformColor.h"

class QLabel;

namespace TRVNSTextFieldExtension {

// Shows the field's plain text in the colour, in the system font of the regular control size,
// keeping the field's alignment.
void markTextFieldWithColor(QLabel* textField, const PlatformColor& color);

} // namespace TRVNSTextFieldExtension
