#pragma once
// The item lists of the dress-up's categories, in the level and in its face
// popup: one list at a time shows at the middle of the item panel. A list
// counts as opened once it has been shown, and its first showing scrolls it
// to its far end and back, so the child sees that it scrolls.
#include <functional>
#include <optional>
#include <vector>

#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "game/toolkit/Nudge.h"

class DressupCategories {
public:
    using Direction = eng::ScrollView::Direction;
    // Where the next thumb goes, given the thumb; it moves on past it.
    using Place = std::function<eng::Vec2(const eng::Button& thumb)>;

    // The lists lie in `panel` and scroll along `direction`; `timer` runs
    // the delayed scroll back of a first showing.
    DressupCategories(eng::Node* listPanel, Direction from, eng::Node* scheduler)
        : panel(listPanel), direction(from), timer(scheduler) {}

    // The next category's list, `view` large, parked off screen: the item
    // thumbs `pattern` numbered (category, item) for items 0 to 14 that
    // exist, each tagged with its item, placed by `place` and tapped to
    // `onTap`. `content` is the scrolled size, once every thumb is placed.
    void addList(eng::Size view, const char* pattern, const Place& place, const std::function<eng::Size()>& content,
                 const eng::Button::TouchCallback& onTap);

    // Shows the list of `category` and parks the others; a first showing
    // runs to the far end in `toEndSeconds` and back `backAfter` seconds on.
    void open(int category, float toEndSeconds, float backAfter);
    bool isOpened(int category) const;
    int openedCount() const;
    int selected() const { return selectedCategory; }
    const std::vector<eng::Button*>& thumbs(int category) const { return categoryThumbs[size_t(category)]; }
    // An item of the open list that shows in it, for a nudge.
    std::optional<NudgeStep> tapOnShownItem(const eng::Node* screen) const;

private:
    eng::Node* panel;
    Direction direction;
    eng::Node* timer;
    int selectedCategory = 0;
    std::vector<eng::ScrollView*> lists;
    std::vector<std::vector<eng::Button*>> categoryThumbs;
};
