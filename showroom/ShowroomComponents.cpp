/*
 * Puts five component types, four from the showroom and the engine's video player, into the
 * component registry, one call for each; a further type needs its own line here.
 */
#include "showroom/ShowroomComponents.h"

#include "platform/bundle/ComponentRegistry.h"
#include "platform/video/VideoPlayer.h"
#include "showroom/AudioSourceToggle.h"
#include "showroom/CustomVideoPlayer.h"
#include "showroom/NameTag.h"
#include "showroom/Teleport.h"

void RegisterShowroomComponents() {
  engine::ComponentRegistry::Register<Commons::Client::NameTag>();
  engine::ComponentRegistry::Register<Teleport>();
  engine::ComponentRegistry::Register<AudioSourceToggle>();
  engine::ComponentRegistry::Register<CustomVideoPlayer>();
  engine::ComponentRegistry::Register<engine::VideoPlayer>();
}
