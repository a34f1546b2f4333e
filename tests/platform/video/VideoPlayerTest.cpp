/*
 * Tests video playback from end to end on clips the tests make themselves. Each test encodes a
 * short clip of flat grey frames, plays it while stepping the player by hand, and reads the centre
 * pixel of the shown texture to tell which frame is on screen. Decoding runs on another thread, so
 * tests wait for conditions through a stepping loop with a real-time limit instead of counting
 * steps. The order of frames, their timing, looping, stopping, error reports and playback over
 * HTTP are all judged this way.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/video/VideoPlayer.h"
#include "tools/contentgen/Video.h"
#include "tools/devserver/DevServer.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Six frames at 10 a second make a clip of 0.6 seconds, and one step of kDt covers one frame's
// time.
constexpr int kFps = 10;
constexpr int kFrames = 6;
constexpr float kDt = 1.0f / kFps;

// Grey level of frame i; frames are told apart by it after lossy coding.
int Level(int i) { return 20 + 40 * i; }

// Encodes `frames` frames of flat grey at `fps` into an MPEG-4 AVI file.
bool WriteVideo(const fs::path& path, int frames, int fps, int w = 32, int h = 32) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, "avi", path.c_str()) < 0 || !oc) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* st = codec ? avformat_new_stream(oc, nullptr) : nullptr;
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  bool ok = st && c;
  if (ok) {
    c->width = w;
    c->height = h;
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // With each frame a keyframe and no B-frames, packets leave the encoder in display order and
    // no frame depends on another.
    c->gop_size = 1;
    c->max_b_frames = 0;
    c->bit_rate = 800000;
    // Some containers keep the codec's setup data in the file header instead of the stream. The
    // flag has to be set before the encoder is opened, because opening is what produces that data
    // for the parameter copy below.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(c, codec, nullptr) >= 0 && avcodec_parameters_from_context(st->codecpar, c) >= 0;
  }
  if (ok) {
    // This is only a request: writing the header may replace the stream's time base, which is why
    // packets are rescaled before they are written.
    st->time_base = c->time_base;
    ok = avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  SwsContext* sws =
      sws_getContext(w, h, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // Writes out the packets the encoder has ready and stops when it wants more input or has ended.
  // Timestamps go from the encoder's time base to the stream's, since the two may differ once the
  // header is written.
  auto drain = [&] {
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(oc, pkt);
    }
  };
  if (ok) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = w;
    frame->height = h;
    ok = av_frame_get_buffer(frame, 0) >= 0;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int i = 0; ok && i < frames; ++i) {
      for (size_t p = 0; p < rgba.size(); p += 4) {
        rgba[p] = rgba[p + 1] = rgba[p + 2] = uint8_t(Level(i));
        rgba[p + 3] = 255;
      }
      // The encoder may still hold a reference to the previous picture's buffer, so writing into
      // it without this call could alter a frame already sent.
      av_frame_make_writable(frame);
      const uint8_t* src[1] = {rgba.data()};
      int srcStride[1] = {w * 4};
      sws_scale(sws, src, srcStride, 0, h, frame->data, frame->linesize);
      // Timestamps count in units of 1/fps, so at 10 fps frame 3 is due at 0.3 seconds.
      frame->pts = i;
      ok = avcodec_send_frame(c, frame) >= 0;
      drain();
    }
    // A null frame tells the encoder that input is over, so it gives up any packets it still
    // holds. They must be written before the trailer closes the file.
    avcodec_send_frame(c, nullptr);
    drain();
    av_write_trailer(oc);
  }
  // Cleanup runs on failure too, after any of the steps above. The file handle is closed before
  // the format context that points to it is freed.
  sws_freeContext(sws);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&c);
  if (oc && oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok;
}

// Which frame a texture shows, from its grey level; -1 when it shows none.
int FrameShown(const VideoPlayer& vp) {
  auto t = vp.texture();
  if (!t || t->width() == 0) return -1;
  const int level = t->GetPixel32(t->width() / 2, t->height() / 2).r;
  // Undoes Level with rounding, so coding loss of less than 20 grey levels does no harm: a pixel
  // of 97 gives 77 / 40 = 1.925, which is frame 2.
  return int(std::lround((level - 20) / 40.0));
}

class Video : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    // The process id and the test name keep the directory apart from those of other tests, even
    // when several test processes run at once.
    dir_ = fs::temp_directory_path() / ("vellmora_video_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    file_ = dir_ / "clip.avi";
    ASSERT_TRUE(WriteVideo(file_, kFrames, kFps));
  }
  void TearDown() override {
    Player::Reset();
    fs::remove_all(dir_);
  }

  // Steps frames of dt until pred holds; the decoder runs on its own thread, so between steps the
  // test yields to it. Fails after a generous real-time limit.
  bool StepUntil(const std::function<bool()>& pred, float dt = kDt, double limitSeconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    // The condition is checked before the first step and once after each later one. Callers rely
    // on this to record what is on screen from inside the condition.
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Player::Step(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  VideoPlayer* NewPlayer() {
    auto* vp = GameObject::Create("screen")->AddComponent<VideoPlayer>();
    vp->url = file_.string();
    // The object has no renderer, so tests read the picture straight from the player's texture.
    vp->renderMode = VideoRenderMode::APIOnly;
    return vp;
  }

  fs::path dir_, file_;
};

TEST_F(Video, FramesArriveInOrderAtTheVideoRateAndTheEndStopsPlayback) {
  auto* go = GameObject::Create("panel");
  auto* renderer = go->AddComponent<MeshRenderer>();
  auto screen = std::make_shared<Material>();
  screen->name = "screen";
  renderer->SetSharedMaterial(screen);
  auto* vp = go->AddComponent<VideoPlayer>();
  vp->url = file_.string();
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer* p) {
    EXPECT_EQ(p, vp);
    ++ends;
  });
  Player::Step();
  vp->Play();
  EXPECT_TRUE(vp->isPlaying());

  // 60 steps per second: each frame is on screen for about six of them.
  std::vector<int> seen;
  std::vector<double> firstAt;
  double stepped = 0;
  ASSERT_TRUE(StepUntil(
      [&] {
        // A frame is noted only when it differs from the last one noted, so the steps during which
        // it stays on screen count once. The clock starts with the first visible frame, which
        // leaves the decoder's start-up time out of the measurement.
        const int f = FrameShown(*vp);
        if (f >= 0 && (seen.empty() || seen.back() != f)) {
          seen.push_back(f);
          firstAt.push_back(stepped);
        }
        if (!seen.empty()) stepped += 1.0 / 60;
        return !vp->isPlaying();
      },
      1.0f / 60));
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // Frames may come late but not early: frame 3 must appear at least 0.3 seconds, or 18 steps,
  // after frame 0. The small slack absorbs rounding in the sums.
  for (size_t i = 1; i < firstAt.size(); ++i) EXPECT_GE(firstAt[i] - firstAt[0], i * kDt - 1e-3) << i;
  // The last frame also gets its full time: six frames of 0.1 seconds mean the end comes no sooner
  // than 0.6.
  EXPECT_GE(stepped, kFrames * kDt - 1e-3);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(vp->width(), 0);      // the decoder is released at the end
  EXPECT_EQ(FrameShown(*vp), 5);  // the last frame stays

  // The renderer's own copy of its material shows the video; the shared asset does not.
  EXPECT_EQ(renderer->sharedMaterials()[0]->GetTexture("_MainTex"), vp->texture());
  EXPECT_EQ(screen->GetTexture("_MainTex"), nullptr);
  EXPECT_EQ(vp->texture()->width(), 32);

  // Playing again starts from the beginning.
  vp->Play();
  // The texture still holds frame 5 from the finished run, so the frame count is what tells that
  // the new run has delivered a picture.
  ASSERT_TRUE(StepUntil([&] { return vp->frameCount() > 0; }));
  EXPECT_EQ(FrameShown(*vp), 0);
}

TEST_F(Video, LoopingVideoStartsAgainAndReportsEachEnd) {
  auto* vp = NewPlayer();
  // The target starts at 2 by 2, so finding it 32 wide later shows that the player resized it to
  // the video.
  auto target = std::make_shared<Texture2D>(2, 2, false);
  vp->targetTexture = target;
  vp->isLooping = true;
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
  vp->Play();
  std::vector<int> seen;
  ASSERT_TRUE(StepUntil([&] {
    const int f = FrameShown(*vp);
    if (f >= 0 && (seen.empty() || seen.back() != f)) seen.push_back(f);
    // Fourteen entries are two full passes of six frames plus frames 0 and 1 of a third. The jump
    // from 5 back to 0 is a change like any other and is noted.
    return ends >= 2 && seen.size() >= 14;
  }));
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_EQ(vp->texture(), target);  // frames go into the target texture
  EXPECT_EQ(target->width(), 32);
  const std::vector<int> expected = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1};
  EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 14), expected);

  // Switching looping off lets the current pass run out.
  vp->isLooping = false;
  ASSERT_TRUE(StepUntil([&] { return !vp->isPlaying(); }));
  EXPECT_GE(ends, 3);
}

TEST_F(Video, StopEndsPlaybackAndPlayStartsOver) {
  auto* vp = NewPlayer();
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
  vp->Play();
  ASSERT_TRUE(StepUntil([&] { return FrameShown(*vp) >= 2; }));
  vp->Stop();
  EXPECT_FALSE(vp->isPlaying());
  // Twenty steps of 0.1 seconds are over three times the clip's length, so an end would be
  // reported if playback were still running.
  Player::StepFrames(20, kDt);
  EXPECT_EQ(ends, 0);
  EXPECT_EQ(FrameShown(*vp), 2);

  vp->Play();
  ASSERT_TRUE(StepUntil([&] { return vp->frameCount() > 0; }));
  EXPECT_EQ(FrameShown(*vp), 0);

  // Pause holds the picture; Play resumes where it was.
  ASSERT_TRUE(StepUntil([&] { return FrameShown(*vp) >= 1; }));
  vp->Pause();
  const int held = FrameShown(*vp);
  Player::StepFrames(10, kDt);
  EXPECT_EQ(FrameShown(*vp), held);
  EXPECT_TRUE(vp->isPaused());
  vp->Play();
  // Reaching the frame after the held one shows that playback went on from there; the wait is for
  // that exact frame.
  ASSERT_TRUE(StepUntil([&] { return FrameShown(*vp) == held + 1; }));

  // Destroying a playing player releases its decoder.
  Object::DestroyImmediate(vp->gameObject());

  // An end handler may stop a looping player.
  auto* looping = NewPlayer();
  looping->isLooping = true;
  int stops = 0;
  looping->loopPointReached.Add([&](VideoPlayer* p) {
    ++stops;
    p->Stop();
  });
  looping->Play();
  ASSERT_TRUE(StepUntil([&] { return !looping->isPlaying(); }));
  Player::StepFrames(10, kDt);
  // The handler runs at the end of a pass and its Stop must win over the loop. Ten steps last 1
  // second, longer than a 0.6 second pass, so a restarted loop would have reported a second end.
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(looping->isPaused());
}

TEST_F(Video, UnplayableSourcesAreReportedAndStopPlayback) {
  {
    // The inner scope closes the stream, so the bytes are on disk before a player opens the file.
    std::ofstream junk(dir_ / "junk.avi", std::ios::binary);
    junk << "this is not a video at all";
  }
  struct Case {
    std::string url;
  } cases[] = {{(dir_ / "missing.avi").string()}, {(dir_ / "junk.avi").string()}};
  for (const Case& c : cases) {
    auto* vp = NewPlayer();
    vp->url = c.url;
    std::string reported;
    vp->errorReceived.Add([&](VideoPlayer*, const std::string& why) { reported = why; });
    LogCapture cap;
    vp->Play();
    ASSERT_TRUE(StepUntil([&] { return !vp->isPlaying(); })) << c.url;
    EXPECT_FALSE(reported.empty()) << c.url;
    // The log line must carry the same reason that the error handler received.
    EXPECT_TRUE(cap.Has(LogLevel::Error, "VideoPlayer: cannot play " + c.url + ": " + reported)) << c.url;
    EXPECT_EQ(vp->texture(), nullptr);
  }
  auto* vp = NewPlayer();
  vp->url.clear();
  LogCapture cap;
  vp->Play();
  // No stepping is needed here: an empty url is turned down within Play itself, unlike the sources
  // above, whose failure arrives while stepping.
  EXPECT_FALSE(vp->isPlaying());
  EXPECT_TRUE(cap.Has(LogLevel::Error, "VideoPlayer: no url to play"));

  // Only files and http(s): other FFmpeg protocols are refused before anything is opened.
  for (const std::string& url : {"concat:" + file_.string() + "|" + file_.string(), "subfile:" + file_.string()}) {
    vp->url = url;
    vp->Play();
    EXPECT_FALSE(vp->isPlaying()) << url;
    EXPECT_TRUE(
        cap.Has(LogLevel::Error, "VideoPlayer: refused url " + url + ": only files and http(s) addresses play"));
  }
  vp->url = "file://" + file_.string();
  vp->Play();
  ASSERT_TRUE(StepUntil([&] { return vp->frameCount() > 0; }));
}

TEST_F(Video, PlaysFromTheDevserverWithTheSessionHeader) {
  fs::create_directories(dir_ / "media");
  // The server's content directory is the test's own, and the clip is stored without an extension,
  // under the name that the request asks for.
  fs::copy_file(file_, dir_ / "media" / "vip_showcase");
  devserver::DevServer server({.contentDir = dir_});
  ASSERT_TRUE(server.Start());
  const std::string url = server.BaseUrl() + "api/cars/media?name=vip_showcase";

  // The same address without the header must fail, which shows that the success below depends on
  // the token.
  auto* refused = NewPlayer();
  refused->url = url;
  bool failed = false;
  refused->errorReceived.Add([&](VideoPlayer*, const std::string&) { failed = true; });
  refused->Play();
  ASSERT_TRUE(StepUntil([&] { return failed; }));

  auto* vp = NewPlayer();
  vp->url = url;
  vp->SetHttpHeaders({{"Authorization", "Bearer " + server.IssueToken()}});
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
  vp->Play();
  ASSERT_TRUE(StepUntil([&] { return ends == 1; }));
  EXPECT_EQ(FrameShown(*vp), 5);
  EXPECT_FALSE(vp->isPlaying());
}

}  // namespace

namespace {

// The demo content's VIP clip plays to its end at its own size.
TEST_F(Video, TheGeneratedShowcaseClipPlays) {
  const fs::path clip = dir_ / "vip_showcase";
  contentgen::WriteShowcaseVideo(clip, 160, 90, 12, 1);
  auto* vp = NewPlayer();
  vp->url = clip.string();
  int ends = 0;
  vp->loopPointReached.Add([&](VideoPlayer*) { ++ends; });
  vp->Play();
  ASSERT_TRUE(StepUntil([&] { return ends == 1; }, 1.0f / 12));
  EXPECT_EQ(vp->texture()->width(), 160);
  EXPECT_EQ(vp->texture()->height(), 90);
  EXPECT_GE(vp->frameCount(), 12);
}

}  // namespace
