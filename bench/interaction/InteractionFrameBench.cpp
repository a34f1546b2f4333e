// One frame of input, taps, selection and the orbital camera with nothing happening (the pointer
// resting over the view), against the engine's empty frame.
#include "bench/BenchRatio.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InteractionScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Screen.h"

using namespace engine;
using Stages = Base::InitManager<Client::Stage>;

namespace {

void Fresh() {
  Player::Reset();
  Base::InstanceManifest::Clear();
  Stages::Reset();
  auto table = Stages::GenerateStages();
  table[Client::Stage::OnMapEnter].Reoccurring = true;
  table[Client::Stage::OnMapExit].Reoccurring = true;
  Stages::Initialize(std::move(table));
  Screen::SetResolution(1080, 1920, true);
}

void BM_EmptyFrame(benchmark::State& state) {
  Fresh();
  Player::Step();
  for (auto _ : state) Player::Step(1.0f / 60.0f);
  Player::Reset();
}
BENCHMARK(BM_EmptyFrame);

void BM_InteractionFrame(benchmark::State& state) {
  Fresh();
  Kit::Interactions::BuildInteractionScene();
  // A floor and a car for the camera to look at.
  auto* floor = GameObject::Create("Floor")->AddComponent<BoxCollider>();
  floor->SetSize({40, 0.1f, 40});
  GameObject::Create("Car")->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4.5f});
  Player::Step();
  Stages::InitializeStage(Client::Stage::OnStart);
  Stages::InitializeStage(Client::Stage::OnLateStart);
  Input::FeedMousePosition({540, 960});
  Player::StepFrames(10);
  for (auto _ : state) Player::Step(1.0f / 60.0f);
  Player::Reset();
  Base::InstanceManifest::Clear();
  Stages::Reset();
}
BENCHMARK(BM_InteractionFrame);

}  // namespace

RATIO("BM_InteractionFrame", "BM_EmptyFrame");

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
