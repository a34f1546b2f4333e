#pragma once
// The name tag template of the showroom scene: a world object whose panel is a canvas of its own
// (a dark plate for cars, a light one for places and teleports, and the download bar below).
#include "platform/core/Transform.h"
#include "showroom/NameTag.h"
#include "showroom/NameTagObject.h"

// Builds the template under `holder` (an inactive object: only the copies run).
NameTagObject* BuildNameTagTemplate(engine::Transform* holder);
// The marker every car's tag takes its kind from.
Commons::Client::NameTag* BuildNameTagMarker(engine::Transform* holder);
