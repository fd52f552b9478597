#pragma once

#include "ScrollView/TRVCenteringClipView.h"

// The sequence preview's clip view: the kit's centring clip view under the name the program
// knows it by.
using CenterClipView = TRVCenteringClipView;
