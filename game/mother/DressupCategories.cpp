/*
 * Keeps one scrolling list of item thumbs per category and shows one at a time by moving it to the
 * middle of the panel, while the others lie parked far away. Lists are numbered in the order
 * addList() makes them, so a list must be added before open() or a query names it. Whether a list
 * has been opened is kept in its own node name, which open() sets and isOpened() reads.
 */
#include "game/mother/DressupCategories.h"

#include "engine/actions/Actions.h"
#include "game/toolkit/Helpers.h"
#include "game/toolkit/OptionalPictures.h"

using namespace eng;

namespace {

constexpr int kMaxItems = 15;
constexpr Vec2 kParked{100000, 100000};
// A list carries this name once its category has been opened.
const char* const kOpened = "isFirst";

}  // namespace

void DressupCategories::addList(Size view, const char* pattern, const Place& place,
                                const std::function<Size()>& content, const Button::TouchCallback& onTap) {
    int category = static_cast<int>(lists.size());
    ScrollView* list = ScrollView::create();
    lists.push_back(list);
    categoryThumbs.emplace_back();
    panel->addChild(list);
    list->setAnchorPoint({0.5f, 0.5f});
    list->setDirection(direction);
    list->setContentSize(view);
    list->setBounceEnabled(true);
    list->setScrollBarEnabled(false);
    list->setPosition(kParked);
    for (int j = 0; j < kMaxItems; ++j) {
        // Pictures count categories from 1 but items from 0, so the first list looks for (1, 0) to
        // (1, 14). A missing picture is skipped before place() runs, so it uses up no room.
        std::string file = pictureName(pattern, category + 1, j);
        if (!pictureExists(file)) continue;
        Button* thumb = Button::create(file, file, file);
        categoryThumbs.back().push_back(thumb);
        thumb->setPosition(place(*thumb));
        list->addChild(thumb);
        thumb->setTag(j);
        thumb->addTouchEventListener(onTap);
    }
    list->setInnerContainerSize(content());
}

void DressupCategories::open(int category, float toEndSeconds, float backAfter) {
    selectedCategory = category;
    for (ScrollView* list : lists) list->setPosition(kParked);
    ScrollView* list = lists[size_t(category)];
    list->setPosition(centreOf(panel));
    if (isOpened(category)) return;
    list->setName(kOpened);
    bool vertical = direction == Direction::VERTICAL;
    if (vertical)
        list->scrollToBottom(toEndSeconds, true);
    else
        list->scrollToRight(toEndSeconds, true);
    // The wait starts together with the scroll out, so 0.2 s out and 0.5 s until back leaves about
    // 0.3 s at the far end. The callback holds the list itself, so it scrolls the right one even
    // if another category is selected by then.
    timer->runAction(Sequence::create(DelayTime::create(backAfter), CallFunc::create([list, vertical] {
                                          if (vertical)
                                              list->scrollToTop(1.0f, true);
                                          else
                                              list->scrollToLeft(1.0f, true);
                                      })));
}

bool DressupCategories::isOpened(int category) const { return lists[size_t(category)]->getName() == kOpened; }

int DressupCategories::openedCount() const {
    int opened = 0;
    for (size_t c = 0; c < lists.size(); ++c)
        if (isOpened(static_cast<int>(c))) ++opened;
    return opened;
}

std::optional<NudgeStep> DressupCategories::tapOnShownItem(const Node* screen) const {
    return tapOnFirstIn(screen, lists[size_t(selectedCategory)], thumbs(selectedCategory));
}
