#pragma once
// Paints a freshly spawned car in the colour of its stock: the first paint job of the car's
// configuration that stands for the colour of the model group's first stock car goes into every
// paint slot.
#include <string>

#include "platform/core/GameObject.h"

// Does nothing for an object without a CarConfiguration, a model without a stock group, or a
// colour no paint job stands for. Stock colours that are not colour codes are logged.
void PaintFromStock(engine::GameObject& car, const std::string& assetID);
