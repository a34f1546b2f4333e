#include "startup/TranslationDownload.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/TranslationPackage.h"
#include "core/Hub.h"
#include "core/RaceCondition.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "ui/LocalizationManager.h"
#include "ui/UIManager.h"

namespace Platform {

namespace {

using Base::Networking::HTTP::Body;
using Base::Networking::HTTP::Headers;
using Base::Networking::HTTP::Status;

std::string_view View(const Body& body) { return {reinterpret_cast<const char*>(body.data()), body.size()}; }

struct Download {
  engine::Ref<engine::Component> host;
  std::vector<std::string> names;
  // Package bodies by their place in the manifest; empty for a package that failed.
  std::vector<std::optional<std::string>> bodies;
  std::unique_ptr<Misc::RaceCondition> latch;
};

// The media names of the manifest; an empty list (with an error line) for anything else.
std::vector<std::string> ReadNames(const Body& body) {
  std::vector<std::string> names;
  const std::string text = engine::ui::SanitizeUtf8(View(body));
  if (Kit::UI::ReadTranslationManifest(text, names) != engine::json::Status::Ok) {
    engine::Log::Error("[TRANS]: ERR: translation manifest is not a list of package names");
    names.clear();
  }
  return names;
}

// Hands the packages over in list order, picks the language and lifts the cover.
void Finish(const Download& d) {
  if (!d.host) return;
  if (auto* localization = P::LocalizationManager()) {
    for (const auto& body : d.bodies)
      if (body) localization->LoadPackage(*body);
    localization->AutodetectLanguage();
  }
  if (auto* ui = P::UIManager())
    if (auto* cover = ui->AutStopper.get()) cover->Hide(false);
}

// Requests package i once the one before it has been queued.
void RequestPackage(const std::shared_ptr<Download>& d, size_t i) {
  if (!d->host || i >= d->names.size()) return;
  auto* net = Client::C::NetworkingManager();
  if (!net) return;
  const std::string name = d->names[i];
  const int slot = static_cast<int>(i);
  net->GetMediaAsync(
         name,
         [d, slot](const Body& body, const Headers&) {
           d->bodies[static_cast<size_t>(slot)] = std::string(View(body));
           d->latch->Set(slot, true);
         },
         [d, slot, name](Status) {
           engine::Log::Error("[TRANS]: ERR: package " + name + " can't be downloaded");
           d->latch->Set(slot, true);
         })
      .Then([d, i](const auto&) { RequestPackage(d, i + 1); });
}

// The manifest is in (or has failed, with an empty list): one slot per package.
void RequestPackages(const std::shared_ptr<Download>& d) {
  if (!d->host) return;
  d->bodies.assign(d->names.size(), std::nullopt);
  d->latch = std::make_unique<Misc::RaceCondition>(static_cast<int>(d->names.size()));
  d->latch->OnReady.Add([raw = d.get()] { Finish(*raw); });
  if (d->names.empty()) {
    Finish(*d);
    return;
  }
  RequestPackage(d, 0);
}

}  // namespace

void DownloadTranslations(engine::Component* host) {
  auto* net = Client::C::NetworkingManager();
  if (!net) return;
  auto d = std::make_shared<Download>();
  d->host.Reset(host);
  net->GetMediaAsync(
      "translation_manifest",
      [d](const Body& body, const Headers&) {
        d->names = ReadNames(body);
        RequestPackages(d);
      },
      [d](Status) {
        engine::Log::Error("[TRANS]: ERR: translation manifest can't be downloaded");
        RequestPackages(d);
      });
}

}  // namespace Platform
