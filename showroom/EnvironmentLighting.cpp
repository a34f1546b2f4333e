/*
 * Applies this component's exposure and ambient share when the map-enter stage runs, and puts the
 * render defaults back on map exit.
 */
#include "showroom/EnvironmentLighting.h"

#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/render/RenderSettings.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void EnvironmentLighting::Start() {
  engine::Ref<EnvironmentLighting> self(this);
  enterToken_ = Stages::AddFunction(
      [self] {
        if (!self) return;
        engine::RenderSettings::exposure = self->exposure;
        engine::RenderSettings::ambientIntensity = self->ambientIntensity;
      },
      Stage::OnMapEnter);
  exitToken_ = Stages::AddFunction([] { engine::RenderSettings::ResetToDefaults(); }, Stage::OnMapExit);
}

void EnvironmentLighting::OnDestroy() {
  Stages::RemoveFunction(enterToken_, Stage::OnMapEnter);
  Stages::RemoveFunction(exitToken_, Stage::OnMapExit);
  // Covers destruction while a showroom stands, since the exit handler that would restore the
  // defaults has just been removed.
  engine::RenderSettings::ResetToDefaults();
}
