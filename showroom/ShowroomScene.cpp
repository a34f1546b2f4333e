/*
 * Builds the showroom's object tree in code and wires the managers to it. One object, Showroom,
 * carries the manager components, while spawned content, augmented-reality content, impostors and
 * name tags get root objects of their own. The templates are built under an inactive holder and
 * handed to their managers as references. Components are added in a deliberate order, because
 * those that register handlers as they start depend on who registered before them.
 */
#include "showroom/ShowroomScene.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "showroom/ContentManager.h"
#include "showroom/DeeplinkManager.h"
#include "showroom/EnvironmentLighting.h"
#include "showroom/Impostor.h"
#include "showroom/ImpostorManager.h"
#include "showroom/InterfaceLink.h"
#include "showroom/NameTagBuilder.h"
#include "showroom/NameTagManager.h"
#include "showroom/PanoramaManager.h"
#include "showroom/PanoramaSphere.h"
#include "showroom/PlaceholderHull.h"
#include "showroom/ShowroomManager.h"
#include "showroom/StateManager.h"
#include "showroom/TeleportManager.h"
#include "showroom/VIPManager.h"

namespace {

// The placeholder every impostor is copied from: the hull (the curtain is draped below it) and
// a hit box on the car layer. It waits in an inactive holder, so only its copies run.
Impostor* BuildImpostorTemplate(engine::Transform* holder) {
  // The layer is set on each object in turn, from the root down to the hull and the hit box, so an
  // object added to the template needs its own layer line to belong to the car layer.
  auto* root = engine::GameObject::Create("Impostor", holder);
  root->layer = kCarLayer;
  auto* gfx = engine::GameObject::Create("Placeholder", root);
  gfx->layer = kCarLayer;
  auto* hull = engine::GameObject::Create("Hull", gfx);
  hull->layer = kCarLayer;
  hull->AddComponent<engine::MeshFilter>()->SetSharedMesh(MakePlaceholderHull());
  auto material = std::make_shared<engine::Material>();
  material->name = "PlaceholderHull";
  material->SetColor({0.32f, 0.33f, 0.36f, 1});
  material->SetFloat("_Roughness", 0.8f);
  auto* renderer = hull->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterials({material});

  // A sibling of the placeholder graphics, not a child, so either can be switched on or off
  // without the other.
  auto* hitBox = engine::GameObject::Create("HitBox", root);
  hitBox->layer = kCarLayer;
  auto* box = hitBox->AddComponent<engine::BoxCollider>();
  // Half the height of 1.5 as the centre makes the box stand on the root's origin: it spans 0 to
  // 1.5 in y, -1 to 1 in x and -2.35 to 2.35 in z. A change of height needs a matching change
  // here.
  box->SetCenter({0, 0.75f, 0});
  box->SetSize({2.0f, 1.5f, 4.7f});

  auto* impostor = root->AddComponent<Impostor>();
  impostor->placeholderGfx.Reset(gfx);
  impostor->hitBox.Reset(hitBox);
  impostor->showHideDuration = 0.3f;
  impostor->progressDuration = 0.3f;
  // The hull is the template's one renderer, so it goes into both lists; a further renderer would
  // have to be entered in each list that should handle it.
  impostor->depthRenderers.emplace_back(renderer);
  impostor->queueRenderers.emplace_back(renderer);
  return impostor;
}

}  // namespace

void BuildShowroomScene() {
  auto* showroom = engine::GameObject::Create("Showroom");
  auto* content = engine::GameObject::Create("Content");
  auto* ar = engine::GameObject::Create("AR");
  auto* impostorRoot = engine::GameObject::Create("Impostors");
  auto* tagRoot = engine::GameObject::Create("NameTags");
  auto* templates = engine::GameObject::Create("Templates", showroom);
  templates->SetActive(false);

  showroom->AddComponent<ShowroomManager>();
  auto* spawner = showroom->AddComponent<ContentManager>();
  // The references are filled in after AddComponent has returned, so code that a component runs
  // during AddComponent still finds them empty.
  spawner->contentRoot.Reset(content->transform());
  spawner->arRoot.Reset(ar->transform());
  auto* impostors = showroom->AddComponent<ImpostorManager>();
  impostors->impostorRoot.Reset(impostorRoot->transform());
  impostors->impostorTemplate.Reset(BuildImpostorTemplate(templates->transform()));
  auto* tags = showroom->AddComponent<NameTagManager>();
  tags->NameTagParent.Reset(tagRoot->transform());
  tags->TagTemplate.Reset(BuildNameTagTemplate(templates->transform()));
  tags->MarkerTemplate.Reset(BuildNameTagMarker(templates->transform()));
  tags->yOffset = 0.5f;
  showroom->AddComponent<TeleportManager>();
  showroom->AddComponent<VIPManager>();
  showroom->AddComponent<EnvironmentLighting>();
  // Last: its car handlers follow the camera's and the impostors' in the selection tables.
  showroom->AddComponent<StateManager>();
  showroom->AddComponent<DeeplinkManager>();

  // The panorama sphere around the camera, off until a panorama is shown.
  auto* panoramaRoot = engine::GameObject::Create("Panorama");
  auto* sphere = engine::GameObject::Create("PanoramaSphere", panoramaRoot);
  sphere->AddComponent<engine::MeshFilter>()->SetSharedMesh(MakePanoramaSphere());
  auto panoramaMaterial = std::make_shared<engine::Material>(engine::Shaders::kUnlit);
  panoramaMaterial->name = "Panorama";
  auto* sphereRenderer = sphere->AddComponent<engine::MeshRenderer>();
  sphereRenderer->SetSharedMaterials({panoramaMaterial});
  // Only the sphere is switched off; its parent stays active and can be moved while no panorama is
  // shown.
  sphere->SetActive(false);
  auto* panorama = showroom->AddComponent<PanoramaManager>();
  panorama->panoramaRoot.Reset(panoramaRoot->transform());
  panorama->sphereRenderer.Reset(sphereRenderer);
  panorama->sphere.Reset(sphere);
  showroom->AddComponent<InterfaceLink>();
}
