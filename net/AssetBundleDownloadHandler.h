#pragma once
// Streams a content bundle's body into a hidden temporary file and moves it over the cached file
// when the download completes with a success status. An error status, a cut body or a cancelled
// download never touches the cached file. A body that cannot be written or moved into place
// fails the download: the transfer stops and the request ends as a transport error.
#include <cstdio>
#include <string>

#include "platform/net/Http.h"

namespace Base::Networking::HTTP {

class CustomAssetBundleDownloadHandler : public engine::DownloadSink {
 public:
  static constexpr size_t kBufferSize = 4096;

  CustomAssetBundleDownloadHandler(std::string target, std::string temp, std::string debugName);
  ~CustomAssetBundleDownloadHandler() override;

  void ReceiveResponse(long status, const engine::HttpHeaders& headers) override;
  void ReceiveContentLength(uint64_t length) override;
  bool ReceiveData(const uint8_t* data, size_t dataLength) override;
  float GetProgress() const override;
  bool CompleteContent() override;
  void AbandonContent() override;
  void DisposeStream();

  std::string temporaryPath;
  std::string finalPath;
  std::string debugName;
  int64_t size = 1;
  int64_t progress = 1;

 private:
  bool Accepting() const { return status_ >= 200 && status_ <= 299; }
  std::FILE* _fileStream = nullptr;
  long status_ = 200;
  bool failed_ = false;
};

}  // namespace Base::Networking::HTTP
