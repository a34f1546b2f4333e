#pragma once
// A video player component. Play() opens the url (a file path, file:// or http(s) address) and
// decodes it on a worker thread into RGBA frames; the main thread shows each frame when the
// playback clock reaches it, so the picture moves at the video's own frame rate. Frames go into
// the target texture when one is set, and into the main texture of the object's renderer in the
// material-override mode. The end of the video raises loopPointReached; a looping video then
// starts again, any other one stops on its last frame.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace engine {

enum class VideoRenderMode : int32_t { RenderTexture = 2, MaterialOverride = 3, APIOnly = 4 };

struct VideoSession;

class VideoPlayer : public Component {
  ENGINE_COMPONENT(VideoPlayer)
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  std::string url;
  bool isLooping = false;
  bool playOnAwake = false;
  VideoRenderMode renderMode = VideoRenderMode::MaterialOverride;
  // Receives every frame: a Texture2D gets the pixels; a RenderTexture is filled by the renderer
  // from texture() (see blitToRenderTexture).
  std::shared_ptr<Texture> targetTexture;
  // The renderer whose material shows the video in the material-override mode (this object's own
  // renderer when unset) and the texture property it goes into.
  Ref<MeshRenderer> targetMaterialRenderer;
  std::string targetMaterialProperty = "_MainTex";

  // Fired on the main thread when the video reaches its end (also when it loops).
  Event<VideoPlayer*> loopPointReached;
  // Fired on the main thread when the url cannot be opened or holds no video; playback stops.
  Event<VideoPlayer*, const std::string&> errorReceived;

  // Starts playback (or resumes it after Pause). A changed url starts from its beginning.
  void Play();
  void Pause();
  // Ends playback and releases the decoder; the next Play starts from the beginning.
  void Stop();
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return session_ != nullptr && !playing_; }

  // Headers sent with http(s) requests (for example the session's authorisation). Kept out of the
  // field declaration so they are never copied into other objects nor dumped.
  void SetHttpHeaders(std::map<std::string, std::string> headers) { httpHeaders_ = std::move(headers); }

  // The texture holding the frame shown now (the target when it is a Texture2D).
  std::shared_ptr<Texture2D> texture() const;
  // Seconds into the current pass of the video.
  double time() const { return clock_ - passStart_; }
  // Frames shown since Play.
  int64_t frameCount() const { return shownFrames_; }
  int width() const;
  int height() const;
  double frameRate() const;

  // Installed by a renderer that can copy a frame into a render texture; unset in headless runs.
  static inline void (*blitToRenderTexture)(const Texture2D& frame, RenderTexture& target) = nullptr;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void VisitFields(Fields& f) override {
    f("url", url)("isLooping", isLooping)("playOnAwake", playOnAwake)("renderMode", renderMode)(
        "targetTexture", targetTexture)("targetMaterialRenderer", targetMaterialRenderer)("targetMaterialProperty",
                                                                                          targetMaterialProperty);
  }

 private:
  void StartSession();
  void EndSession();
  void Show(int w, int h, std::vector<uint8_t> rgba);

  std::shared_ptr<VideoSession> session_;
  std::string sessionUrl_;
  std::map<std::string, std::string> httpHeaders_;
  std::shared_ptr<Texture2D> ownTexture_;
  bool playing_ = false;
  bool started_ = false;  // the first frame of the session has been shown
  bool waiting_ = false;  // no decoded frame was at hand: the clock waits for the next one
  double waitDue_ = 0;    // while waiting: the time at which the missing frame is due
  double clock_ = 0;      // playback time of the session, seconds
  double passStart_ = 0;  // when the current pass of a looping video began
  double lastShown_ = 0;  // time of the frame shown now
  int64_t shownFrames_ = 0;
};

}  // namespace engine
