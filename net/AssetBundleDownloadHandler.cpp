#include "net/AssetBundleDownloadHandler.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/storage/Storage.h"

namespace Base::Networking::HTTP {

namespace Log = engine::Log;

CustomAssetBundleDownloadHandler::CustomAssetBundleDownloadHandler(std::string target, std::string temp,
                                                                   std::string name)
    : temporaryPath(std::move(temp)), finalPath(std::move(target)), debugName(std::move(name)) {}

CustomAssetBundleDownloadHandler::~CustomAssetBundleDownloadHandler() { DisposeStream(); }

void CustomAssetBundleDownloadHandler::ReceiveResponse(long status, const engine::HttpHeaders&) { status_ = status; }

void CustomAssetBundleDownloadHandler::ReceiveContentLength(uint64_t length) {
  Log::Info(fmt::format("[ND] <b>{}</b> <i>{} mb  ({})</i>", debugName, length / 1000000, length));
  size = static_cast<int64_t>(length);
}

bool CustomAssetBundleDownloadHandler::ReceiveData(const uint8_t* data, size_t dataLength) {
  progress += static_cast<int64_t>(dataLength);
  // The body of an error answer is not a bundle: it is read and dropped.
  if (!Accepting()) return true;
  if (failed_) return false;
  if (!_fileStream) {
    std::string error;
    if (engine::Files::Exists(temporaryPath) && !engine::Files::Delete(temporaryPath, &error)) {
      Log::Error("CustomAssetBundleDownloadHandler: Error in clearing old cache\n" + error + "\n");
    }
    _fileStream = std::fopen(temporaryPath.c_str(), "wb");
    if (!_fileStream) {
      Log::Error("[ND] can't write " + debugName + " to " + temporaryPath + ": " + std::strerror(errno));
      failed_ = true;
      return false;
    }
    std::setvbuf(_fileStream, nullptr, _IOFBF, 1 << 20);
  }
  if (std::fwrite(data, 1, dataLength, _fileStream) != dataLength) {
    Log::Error("[ND] writing " + debugName + " failed: " + std::strerror(errno));
    failed_ = true;
    return false;
  }
  return true;
}

float CustomAssetBundleDownloadHandler::GetProgress() const {
  return static_cast<float>(progress) / static_cast<float>(size);
}

bool CustomAssetBundleDownloadHandler::CompleteContent() {
  bool wrote = _fileStream != nullptr;
  if (!wrote) return !failed_;  // nothing arrived (a 304): the cached file stays as it was
  // Complete in the file system before it replaces the cached copy, so the id never names a
  // partial bundle even if the process dies at any moment. It is not forced to the disk: that
  // would hold the frame for as long as the disk takes to write the whole bundle, and a copy
  // damaged by a power cut fails its checksum at the next request and is downloaded again.
  bool flushed = std::fflush(_fileStream) == 0;
  if (std::fclose(_fileStream) != 0) flushed = false;
  _fileStream = nullptr;
  if (!flushed && !failed_) {
    Log::Error("[ND] writing " + debugName + " failed: " + std::strerror(errno));
    failed_ = true;
  }
  if (failed_ || !Accepting()) {
    engine::Files::Delete(temporaryPath);
    return !failed_;
  }
  std::string error;
  if (!engine::Files::Move(temporaryPath, finalPath, &error)) {
    Log::Error("[ND] can't move " + debugName + " into the cache: " + error);
    engine::Files::Delete(temporaryPath);
    failed_ = true;
    return false;
  }
  return true;
}

void CustomAssetBundleDownloadHandler::AbandonContent() {
  bool wrote = _fileStream != nullptr;
  DisposeStream();
  if (wrote) engine::Files::Delete(temporaryPath);
}

void CustomAssetBundleDownloadHandler::DisposeStream() {
  if (_fileStream) {
    std::fclose(_fileStream);
    _fileStream = nullptr;
  }
}

}  // namespace Base::Networking::HTTP
