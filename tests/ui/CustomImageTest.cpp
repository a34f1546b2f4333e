/*
 * Loads pictures from a loopback devserver into an image widget and checks what is visible at each
 * stage. The fixture wires a picture and a loading indicator by hand, and the tests then step real
 * frames while downloads run. The widget's one-pixel starting texture serves as the sign that
 * nothing has been shown. The cases cover resizing, overtaken loads, loads abandoned by
 * deactivation and bytes that cannot be decoded.
 */
#include "MediaFixture.h"
#include "platform/ui/UITween.h"
#include "ui/CustomImage.h"

namespace uiapp {
namespace {

class CustomImage : public MediaTest {
 protected:
  UI_CustomImage* Make() {
    GameObject* go = GameObject::Create("Picture", canvasGo);
    RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {640, 400});
    GameObject* pictureGo = GameObject::Create("Image", go);
    RectTransform::Of(pictureGo)->Stretch();
    pictureCanvas = pictureGo->AddComponent<CanvasGroup>();
    picture = pictureGo->AddComponent<RawImage>();
    GameObject* loaderGo = GameObject::Create("Loading", go);
    loaderCanvas = loaderGo->AddComponent<CanvasGroup>();
    auto* w = go->AddComponent<UI_CustomImage>();
    w->img.Reset(picture);
    w->imgCanvas.Reset(pictureCanvas);
    w->loadingCanvas.Reset(loaderCanvas);
    // Shorter than the 0.2 seconds Settled adds, so the fade is over when alphas are compared.
    w->fadeDuration = 0.1f;
    return w;
  }
  bool Settled(UI_CustomImage* w) {
    // The extra steps run only once the picture is shown; the comma then yields true, so a timeout
    // is still reported as false.
    return StepUntil([&] { return w->IsShown(); }) && (StepFor(0.2), true);
  }
  RawImage* picture = nullptr;
  CanvasGroup* pictureCanvas = nullptr;
  CanvasGroup* loaderCanvas = nullptr;
};

TEST_F(CustomImage, ShowsABackendPhotoAtItsOwnSizeAfterTheLoadingIndicator) {
  UI_CustomImage* w = Make();
  // The first frame lets the widget create its own texture, which the next lines rely on.
  Player::Step(0.01f);
  ASSERT_TRUE(w->internalTexture);
  EXPECT_EQ(w->internalTexture->width(), 1);
  LogCapture cap;
  w->LoadImg("thumb_" + FirstPhoto());
  Player::Step(0.2f);
  EXPECT_FLOAT_EQ(loaderCanvas->alpha(), 1);
  EXPECT_FALSE(picture->enabled());
  ASSERT_TRUE(Settled(w));
  EXPECT_TRUE(cap.Has("[UI] Image downloaded"));
  EXPECT_EQ(w->internalTexture->width(), 200);
  EXPECT_EQ(w->internalTexture->height(), 125);
  EXPECT_EQ(picture->texture(), w->internalTexture);
  EXPECT_TRUE(picture->enabled());
  EXPECT_FLOAT_EQ(pictureCanvas->alpha(), 1);
  EXPECT_FLOAT_EQ(loaderCanvas->alpha(), 0);

  // A larger picture takes its own size in the same texture.
  auto texture = w->internalTexture;
  w->LoadImg(FirstPhoto());
  ASSERT_TRUE(Settled(w));
  // The texture object is reused and resized from 200x125 to 640x400, so whoever holds it sees the
  // new picture.
  EXPECT_EQ(w->internalTexture, texture);
  EXPECT_EQ(texture->width(), 640);
  EXPECT_EQ(texture->height(), 400);
}

TEST_F(CustomImage, OnlyTheLastOfTwoQuickLoadsIsShown) {
  UI_CustomImage* w = Make();
  Player::Step(0.01f);
  // The panorama is far larger than the thumbnail and arrives last.
  w->LoadImg("thumb_" + FirstPhoto());
  const std::string pano = "pano_" + Stock()["Car_Group_Data"][0]["Car_Data"][0]["car_id"].get<std::string>();
  w->LoadImg(pano);
  w->LoadImg("thumb_" + FirstPhoto());
  ASSERT_TRUE(Settled(w));
  // Leaves time for an overtaken answer to arrive late and wrongly replace the thumbnail.
  StepFor(0.5);
  EXPECT_EQ(w->internalTexture->width(), 200);
  EXPECT_EQ(w->currentId(), "thumb_" + FirstPhoto());
}

TEST_F(CustomImage, AWidgetReturnedToThePoolNeverShowsTheLoadItHadRunning) {
  UI_CustomImage* w = Make();
  Player::Step(0.01f);
  LogCapture cap;
  // Returned before the request is even registered, then taken again.
  w->LoadImg(FirstPhoto());
  // No frame runs between the load and this call, so the load is dropped before its request
  // exists. Activating again must not revive it.
  w->DeActivate();
  w->Activate();
  StepFor(0.6);
  EXPECT_FALSE(w->IsShown());
  EXPECT_FALSE(cap.Has("[UI] Image downloaded"));
  EXPECT_EQ(w->internalTexture->width(), 1);
  EXPECT_FALSE(picture->enabled());

  // Returned while the answer is on its way.
  w->LoadImg("thumb_" + FirstPhoto());
  // A set `cancle` marks the request as running, which makes this the second window for a return
  // to the pool.
  StepUntil([&] { return static_cast<bool>(w->cancle); });
  w->DeActivate();
  w->Activate();
  StepFor(0.6);
  EXPECT_FALSE(w->IsShown());
  EXPECT_EQ(w->internalTexture->width(), 1);
}

TEST_F(CustomImage, BytesThatAreNotAPictureLeaveTheLoadingIndicator) {
  UI_CustomImage* w = Make();
  Player::Step(0.01f);
  LogCapture cap;
  w->LoadImg("translation_manifest");
  // Waiting for the error line proves the load has ended, so the indicator still showing is its
  // final state and not a download in progress.
  ASSERT_TRUE(StepUntil([&] { return cap.Has(LogLevel::Error, "[UI] Error loading custom image"); }));
  StepFor(0.2);
  EXPECT_FALSE(w->IsShown());
  EXPECT_FLOAT_EQ(loaderCanvas->alpha(), 1);
  EXPECT_EQ(w->internalTexture->width(), 1);
}

}  // namespace
}  // namespace uiapp
