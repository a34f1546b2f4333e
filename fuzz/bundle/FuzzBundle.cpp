// Feeds arbitrary bytes to the bundle reader: it must build what it can or an empty bundle, never
// crash or read outside its input.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"

// The reader logs every refusal; at thousands of inputs a second that would be all the fuzzer does.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromMemory(bytes, "fuzz.glb");
  if (bundle->mainAsset()) engine::Object::Instantiate(bundle->mainAsset());
  for (const auto& path : bundle->GetAllScenePaths())
    engine::SceneManager::LoadSceneNow(path, engine::LoadSceneMode::Additive);
  bundle->Unload(true);
  engine::Player::Reset();
  return 0;
}
