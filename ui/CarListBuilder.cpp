/*
 * Builds the tab as a tree of nodes and wires the parts into one CarList. BuildCarList makes the
 * pane, the two button rows, the cards' column, the empty message and an inactive holder for the
 * templates, and sets the list's references to them. The tab's events then drive the list: it is
 * filled before showing and emptied after hiding. The caller gets pointers to the tab and the
 * list.
 */
#include "ui/CarListBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "ui/CarList.h"
#include "ui/PanelParts.h"
#include "ui/Tabs.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

const Color kPanel{0.08f, 0.09f, 0.11f, 0.9f};
const Color kAccent{0.85f, 0.62f, 0.24f, 1};

// A horizontally scrolling row of buttons; returns the row's content.
Transform* ButtonRow(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax) {
  RectTransform* view = parts::Pane(parent, name, anchorMin, anchorMax);
  view->gameObject()->AddComponent<RectMask2D>();
  Fill(view, {0, 0, 0, 0.01f});
  RectTransform* content = Node("Content", view->gameObject());
  // Anchored and pivoted at the left edge with no width of its own; the fitter below sets the
  // width, so the row grows to the right.
  content->Set({0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0.5f});
  auto* layout = content->gameObject()->AddComponent<HorizontalLayoutGroup>();
  // Buttons keep their own width: three of 240 with spacing 12 make a row of 3 x 240 + 2 x 12 =
  // 744.
  layout->childControlWidth = false;
  layout->childForceExpandWidth = false;
  layout->spacing = 12;
  content->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->vertical = false;
  scroll->content.Reset(content);
  return content->transform();
}

CarListButton* ButtonTemplate(GameObject* idle) {
  RectTransform* rt = Node("ListButton", idle);
  rt->Set({0, 0.5f}, {0, 0.5f}, {0, 0}, {240, 76});
  Image* back = Fill(rt, {1, 1, 1, 0.1f});
  auto* button = rt->gameObject()->AddComponent<Button>();
  button->targetGraphic.Reset(back);
  auto* b = rt->gameObject()->AddComponent<CarListButton>();
  b->button.Reset(button);
  b->btntext.Reset(parts::Label(rt->gameObject(), "Label", {0.04f, 0}, {0.96f, 1}, 26, TextAnchor::MiddleCenter));
  return b;
}

CarListView* CardTemplate(GameObject* idle) {
  RectTransform* rt = Node("Card", idle);
  // Takes the column's full width, is 300 high and hangs from its top edge.
  rt->Set({0, 1}, {1, 1}, {0, 0}, {0, 300}, {0.5f, 1});
  rt->gameObject()->AddComponent<CanvasGroup>();
  Image* back = Fill(rt, {1, 1, 1, 0.06f});
  auto* button = rt->gameObject()->AddComponent<Button>();
  button->targetGraphic.Reset(back);
  auto* page = rt->gameObject()->AddComponent<Kit::UI::Page>();
  page->fadeTime = 0.2f;
  auto* card = rt->gameObject()->AddComponent<CarListView>();
  card->button.Reset(button);
  card->page.Reset(page);
  card->image.Reset(parts::Picture(rt->gameObject(), "Photo", {0.02f, 0.05f}, {0.45f, 0.95f}));
  auto* tag = parts::Pane(rt->gameObject(), "InfoTag", {0.48f, 0.08f}, {0.98f, 0.92f})
                  ->gameObject()
                  ->AddComponent<CarInfoTag>();
  // The three texts share the tag's height: name above 0.5, price from 0.22 to 0.5, type text
  // below.
  tag->carName.Reset(
      parts::Label(tag->gameObject(), "Name", {0, 0.5f}, {1, 1}, 36, TextAnchor::UpperLeft, FontStyle::Bold));
  tag->price.Reset(parts::Label(tag->gameObject(), "Price", {0, 0.22f}, {1, 0.5f}, 34, TextAnchor::MiddleLeft));
  tag->price->SetColor(kAccent);
  tag->tag.Reset(parts::Label(tag->gameObject(), "Tag", {0, 0}, {1, 0.22f}, 26, TextAnchor::LowerLeft));
  card->carInfo.Reset(tag);
  return card;
}

}  // namespace

CarListTab BuildCarList(GameObject* bar) {
  CarListTab out;
  // Starts at 0.08, which leaves the lowest strip of the bar free.
  RectTransform* rt = parts::Pane(bar, "AvailableCars", {0, 0.08f}, {0.78f, 1});
  rt->gameObject()->AddComponent<CanvasGroup>();
  Frosted(rt, kPanel);
  auto* tab = rt->gameObject()->AddComponent<Kit::UI::NavbarTab>();
  // Repeats the pane's right anchor; change both together.
  tab->widthPercentage = 0.78f;
  tab->fadeTime = 0.25f;
  GameObject* go = rt->gameObject();
  auto* list = go->AddComponent<CarList>();

  parts::Label(go, "Title", {0.05f, 0.94f}, {0.95f, 0.99f}, 44, TextAnchor::MiddleLeft, FontStyle::Bold)
      ->SetText("Vozy skladem");
  list->buttons.Reset(ButtonRow(go, "Brands", {0.05f, 0.87f}, {0.95f, 0.93f}));
  list->brandTypesParent.Reset(ButtonRow(go, "Models", {0.05f, 0.80f}, {0.95f, 0.86f}));

  RectTransform* view = parts::Pane(go, "Cards", {0.05f, 0.02f}, {0.95f, 0.79f});
  view->gameObject()->AddComponent<RectMask2D>();
  Fill(view, {0, 0, 0, 0.01f});
  RectTransform* content = Node("Content", view->gameObject());
  // Pinned to the top of the view with a top pivot, so added cards extend the column downwards.
  content->Set({0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  content->gameObject()->AddComponent<CanvasGroup>();
  auto* layout = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  // Cards keep their height of 300: two with spacing 16 make a column of 616.
  layout->childControlHeight = false;
  layout->childForceExpandHeight = false;
  layout->childControlWidth = true;
  layout->spacing = 16;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* cardsPage = content->gameObject()->AddComponent<Kit::UI::Page>();
  // CarList::AfterFade also waits this long before it swaps the cards.
  cardsPage->fadeTime = 0.3f;
  // LoadCars shows the page once it has cards.
  cardsPage->hiddenOnStart = true;
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->viewport.Reset(view);
  scroll->content.Reset(content);
  list->carsPage.Reset(cardsPage);
  list->scrollRect.Reset(scroll);

  RectTransform* none = parts::Pane(go, "NoCars", {0.05f, 0.4f}, {0.95f, 0.6f});
  none->gameObject()->AddComponent<CanvasGroup>();
  parts::Label(none->gameObject(), "Message", {0, 0}, {1, 1}, 36, TextAnchor::MiddleCenter)
      ->SetText("Žádné vozy nejsou k dispozici");
  auto* nonePage = none->gameObject()->AddComponent<Kit::UI::Page>();
  nonePage->hiddenOnStart = true;
  nonePage->fadeTime = 0.2f;
  list->noCarsAvailText.Reset(nonePage);

  GameObject* idle = GameObject::Create("Idle", go);
  // Inactive, so neither the templates nor the cards parked here are drawn; CarList activates its
  // button copies itself.
  idle->SetActive(false);
  list->disabledCars.Reset(idle->transform());
  list->buttonTemplate.Reset(ButtonTemplate(idle));
  list->carView.Reset(CardTemplate(idle));

  // The raw pointer lives as long as the tab that calls it, since both sit on one game object.
  tab->preShow.Add([list] { list->InitializeView(); });
  tab->postHide.Add([list] { list->DeactivateView(); });
  out.tab = tab;
  out.list = list;
  return out;
}

}  // namespace ui
