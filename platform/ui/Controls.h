#pragma once
// Interactive controls: Selectable (interactable state and colour transitions), Button, Toggle and
// ToggleGroup, Slider, InputField and ScrollRect, one family to a header.
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
