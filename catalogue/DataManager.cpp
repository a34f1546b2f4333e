#include "catalogue/DataManager.h"

#include "catalogue/CatalogueComponents.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"

namespace Client {

namespace {
std::string_view Text(const Base::Networking::HTTP::Body& body) {
  return {reinterpret_cast<const char*>(body.data()), body.size()};
}
}  // namespace

// Car bundles name the car behaviour and its paint configuration; they load only after the
// managers exist.
void DataManager::Awake() { RegisterCatalogueComponents(); }

void DataManager::Start() {
  // The data manager registers on its first frame, not at creation.
  Base::InstanceManifest::Register(this);
  engine::Ref<DataManager> self(this);
  Base::InitManager<Stage>::AddFunction(
      [self] {
        if (self) self->FetchData();
      },
      Stage::OnAuthorized);
}

void DataManager::FetchData() {
  auto* net = C::NetworkingManager();
  if (!net) return;
  engine::Ref<DataManager> self(this);
  net->GET(
      BinderPath,
      [self](const Base::Networking::HTTP::Body& binder, const Base::Networking::HTTP::Headers&) {
        if (!self) return;
        self->FetchMedia(StockMediaName, [self, binder](const Base::Networking::HTTP::Body& stock) {
          if (self) self->OnDocumentsFetched(binder, stock);
        });
      },
      [](Base::Networking::HTTP::Status status) {
        engine::Log::Errorf("[DATA] binder request failed ({}); the stock is not fetched",
                            Base::Networking::HTTP::ToString(status));
      });
}

void DataManager::FetchMedia(const std::string& id, std::function<void(const Base::Networking::HTTP::Body&)> success) {
  auto* net = C::NetworkingManager();
  if (!net) return;
  net->GetMedia(
      id,
      [success = std::move(success)](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
        if (success) success(body);
      },
      [id](Base::Networking::HTTP::Status status) {
        engine::Log::Errorf("[DATA] media request {} failed ({})", id, Base::Networking::HTTP::ToString(status));
      });
}

void DataManager::OnDocumentsFetched(const Base::Networking::HTTP::Body& binder,
                                     const Base::Networking::HTTP::Body& stock) {
  if (!ReadBinder(Text(binder))) return;
  const StockRead read = ReadStock(Text(stock));
  // The stock is read once per run: the parser's buffers for it are not needed again.
  engine::json::ReleaseParserMemory();
  if (read == StockRead::Failed) return;
  allDataFetched_ = true;
  OnAllDataFetched.Invoke();
}

}  // namespace Client
