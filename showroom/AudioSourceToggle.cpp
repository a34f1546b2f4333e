/*
 * Stops a showroom's sound at Stage::OnMapExit, through a callback that Start registers and
 * OnDestroy removes with the token it was given.
 */
#include "showroom/AudioSourceToggle.h"

#include "core/InitManager.h"
#include "core/Stage.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void AudioSourceToggle::Start() {
  engine::Ref<AudioSourceToggle> self(this);
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (self) self->Stop();
      },
      Stage::OnMapExit);
}

void AudioSourceToggle::OnDestroy() { Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit); }
