#pragma once
// Automatic layout, one family to a header: the contract between elements and controllers and the
// layout pass (LayoutCore), LayoutElement, the horizontal and vertical groups, the grid and the
// size fitters.
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/LayoutCore.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/SizeFitters.h"
