// Menus, buttons and scroll views: what fires on a tap, what a hidden or
// disabled widget ignores, and how a list scrolls and hands a drag over
// from a button to scrolling.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Texture2D.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/services/FileUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ScrollView.h"
#include "tests/engine/SceneTest.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Phase = EventDispatcher::TouchPhase;
using Type = Button::TouchEventType;

// Pictures of chosen sizes, written once per test process.
fs::path imageFolder() {
    // The process id in the name keeps two test processes that run at the same time from sharing
    // pictures, or from deleting each other's when one of them finishes.
    static fs::path folder = fs::temp_directory_path() / ("cradle-widgets-" + std::to_string(getpid()));
    return folder;
}

// Deletes the picture folder once, after the last test of the process. It can't be done per test,
// because image() reuses the files from one test to the next.
class ImageFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        // With an error code passed in, remove_all reports failure instead of throwing, so a
        // folder that was never made or can't be removed doesn't fail the run.
        std::error_code ignored;
        fs::remove_all(imageFolder(), ignored);
    }
};
// The variable exists for its initialiser, which registers the environment during static
// initialisation, before the tests are run. Googletest owns the object from then on, so nothing
// here may delete it.
[[maybe_unused]] auto* const imageFolderCleanup = ::testing::AddGlobalTestEnvironment(new ImageFolderCleanup);

// The name of a w x h picture; `look` tells pictures of one size apart.
std::string image(int w, int h, const std::string& look = "normal") {
    // The same arguments give the same name, for example image(100, 50) gives
    // "widgets-test-100x50-normal.png". The tests rely on this when they call image() again to get
    // the name they expect in a drawing or a resource name.
    std::string name = "widgets-test-" + std::to_string(w) + "x" + std::to_string(h) + "-" + look + ".png";
    fs::path path = imageFolder() / name;
    // An existing file is reused, so a picture is written on the first call that asks for it and
    // later calls just return its name.
    if (!fs::exists(path)) {
        fs::create_directories(imageFolder());
        // No pixels are painted: the tests look at picture sizes and names, not at colours.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
    }
    return name;
}

// Records what is drawn (texture names) and the clip rectangles.
class Recorder : public Renderer {
public:
    // Quads and clip calls share one list, so a test can check their order as well as their
    // presence.
    std::vector<std::string> events;
    std::vector<Rect> clips;
    void drawQuad(Texture2D* t, const Vertex (&)[4], BlendFunc) override {
        // A quad without a texture is recorded as "colour", so it still shows up in a comparison
        // instead of crashing on the null pointer.
        events.push_back(t ? t->getName() : "colour");
    }
    // Triangles leave no trace in `events`; a test that needs to see them must record them here
    // first.
    void drawTriangles(Texture2D*, const Vertex*, size_t, const uint16_t*, size_t, BlendFunc) override {}
    void pushClipRect(const Rect& r) override {
        clips.push_back(r);
        events.push_back("push");
    }
    void popClipRect() override { events.push_back("pop"); }
};

// Calls a function when the action manager first steps it.
class CallNow : public ActionInstant {
public:
    explicit CallNow(std::function<void()> f) : fn(std::move(f)) {}
    // The progress value is ignored; being stepped is the whole signal.
    void update(float) override { fn(); }
    CallNow* clone() const override { return makeAutoreleased<CallNow>(fn); }

private:
    std::function<void()> fn;
};

// Base of the widget tests. It makes the generated pictures findable, puts a counting listener
// under the widgets, and sends touches given in world units straight to the dispatcher, with no
// frame run in between.
class WidgetTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // FileUtils is one shared instance, so the paths are saved before the picture folder is
        // added and put back in TearDown; otherwise the folder would stay in the search paths of
        // later tests.
        savedSearchPaths = FileUtils::instance().searchPaths();
        FileUtils::instance().addSearchPath(imageFolder().string(), true);
        // Whatever reaches the scene itself: what the widgets did not swallow.
        auto* below = EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++belowBegan;
            // Returning false leaves the touch unclaimed. The listener counts touches that get
            // this far and takes no further part in them.
            return false;
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(below, scene);
    }
    void TearDown() override {
        SceneTest::TearDown();
        FileUtils::instance().setSearchPaths(savedSearchPaths);
    }

    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    // Touches in world units, sent as view pixels.
    static void touch(Phase phase, Vec2 world) {
        // Finger id 0 is used throughout, so these tests cover a single finger.
        dispatcher()->dispatchTouch(phase, 0, Director::getInstance()->convertToUI(world));
    }
    // No frame runs between the two events, so whatever a tap fires has to come from the dispatch
    // itself, not from a later update.
    static void tap(Vec2 world) {
        touch(Phase::Began, world);
        touch(Phase::Ended, world);
    }
    static Vec2 worldCentre(const Node* n) {
        // The point is taken in the node's own space, where (0, 0) is its lower left corner, so
        // anchor, position and parent offsets are all left to the conversion.
        return n->convertToWorldSpace({n->getContentSize().width / 2, n->getContentSize().height / 2});
    }

    // Counts Began events that reached the scene. It isn't reset between the cases of a test, so
    // loops set it to 0 themselves.
    int belowBegan = 0;
    std::vector<std::string> savedSearchPaths;
};

// --- Menu ---------------------------------------------------------------

class MenuTest : public WidgetTest {
protected:
    // A 100 x 50 item centred on `pos`; its tag goes to `fired` when it fires.
    MenuItemImage* item(Vec2 pos, int tag) {
        // The callback stores the tag at the moment of firing, so `fired` shows which items fired,
        // how often and in what order.
        auto* it = MenuItemImage::create(image(100, 50), image(100, 50, "selected"),
                                         [this](MenuItem* sender) { fired.push_back(sender->getTag()); });
        it->setPosition(pos);
        it->setTag(tag);
        return it;
    }
    std::vector<int> fired;
};

// The items cover x 150..250 and 450..550, both at y 275..325. The edges belong to the item, so
// (250, 325) fires while 250.5 is already outside. What counts is that the touch begins and ends
// on the same item; where it wandered in between doesn't matter.
TEST_F(MenuTest, ItemFiresWhenTheTouchEndsOnIt) {
    struct Case {
        const char* what;
        Vec2 began;
        std::vector<Vec2> moves;
        Vec2 ended;
        std::vector<int> fired;
    } cases[] = {
        {"tap", {200, 300}, {}, {200, 300}, {1}},
        {"corners count", {150, 275}, {}, {250, 325}, {1}},
        {"ends beside it", {200, 300}, {}, {250.5f, 300}, {}},
        {"slides off and back", {200, 300}, {{400, 300}, {210, 300}}, {210, 300}, {1}},
        {"slides off", {200, 300}, {{600, 300}}, {600, 300}, {}},
        {"begins beside it", {100, 100}, {}, {200, 300}, {}},
        {"ends on another item", {200, 300}, {}, {500, 300}, {}},
    };
    Menu* menu = Menu::create(item({200, 300}, 1), item({500, 300}, 2));
    scene->addChild(menu);
    frames(1);
    for (const Case& c : cases) {
        // One menu serves all the cases, so the record of the case before has to go first.
        fired.clear();
        touch(Phase::Began, c.began);
        for (Vec2 m : c.moves) touch(Phase::Moved, m);
        touch(Phase::Ended, c.ended);
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(MenuTest, PressedItemShowsItsSelectedPictureWhileTheFingerIsOnIt) {
    MenuItemImage* it = item({200, 300}, 1);
    scene->addChild(Menu::create(it));
    frames(1);
    // A new Recorder for each call keeps the list to a single draw. Comparing it with a list of
    // one name also shows that the normal and selected pictures are not drawn together.
    auto drawn = [&] {
        Recorder r;
        Director::getInstance()->drawScene(r);
        return r.events;
    };
    std::string normal = image(100, 50), selected = image(100, 50, "selected");
    EXPECT_EQ(drawn(), std::vector<std::string>{normal});
    touch(Phase::Began, {200, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{selected});
    touch(Phase::Moved, {400, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{normal});
    touch(Phase::Moved, {200, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{selected});
    touch(Phase::Ended, {200, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{normal});
}

// Runs each change either before the press or between press and release. The first kind must leave
// the touch to the scene; in the second the menu has already claimed it, so nothing fires and the
// scene sees nothing either.
TEST_F(MenuTest, HiddenOrDisabledItemsNeverFireAndDoNotSwallow) {
    struct Parts {
        Layer* holder;
        Menu* menu;
        MenuItemImage* item;
    };
    struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        bool duringPress;
        bool fires;
    } cases[] = {
        {"shown and enabled", [](Parts&) {}, false, true},
        {"item hidden", [](Parts& p) { p.item->setVisible(false); }, false, false},
        {"item disabled", [](Parts& p) { p.item->setEnabled(false); }, false, false},
        {"menu hidden", [](Parts& p) { p.menu->setVisible(false); }, false, false},
        {"menu disabled", [](Parts& p) { p.menu->setEnabled(false); }, false, false},
        {"holder hidden", [](Parts& p) { p.holder->setVisible(false); }, false, false},
        {"item disabled during the press", [](Parts& p) { p.item->setEnabled(false); }, true, false},
        {"holder hidden during the press", [](Parts& p) { p.holder->setVisible(false); }, true, false},
    };
    for (const Case& c : cases) {
        // The changes stick to the nodes, so every case builds its own layer, menu and item.
        Parts p{Layer::create(), nullptr, item({200, 300}, 1)};
        p.menu = Menu::create(p.item);
        p.holder->addChild(p.menu);
        scene->addChild(p.holder);
        frames(1);
        fired.clear();
        belowBegan = 0;
        if (!c.duringPress) c.change(p);
        touch(Phase::Began, {200, 300});
        // Began has been claimed by now. This shows that the state is looked at again on release,
        // not just when the finger goes down.
        if (c.duringPress) c.change(p);
        touch(Phase::Ended, {200, 300});
        EXPECT_EQ(fired.size(), c.fires ? 1u : 0u) << c.what;
        // A touch the menu did not take goes on to what lies below.
        EXPECT_EQ(belowBegan, c.fires || c.duringPress ? 0 : 1) << c.what;
        // Without this the next case's item would lie over the old one at the same place, and an
        // old menu could take a touch meant for the scene.
        p.holder->removeFromParent();
    }
}

// The items cover x 150..250 and 170..270, so x 210 lies on both. The one passed last to
// Menu::create is on top. `fired` is not cleared between the taps, hence 2 followed by 1 at the
// end.
TEST_F(MenuTest, TopItemTakesTheTouchAndHiddenOnesAreSkipped) {
    MenuItemImage* low = item({200, 300}, 1);
    MenuItemImage* top = item({220, 300}, 2);
    scene->addChild(Menu::create(low, top));
    frames(1);
    tap({210, 300});
    EXPECT_EQ(fired, std::vector<int>{2});
    top->setVisible(false);
    tap({210, 300});
    EXPECT_EQ(fired, (std::vector<int>{2, 1}));
}

TEST_F(MenuTest, TouchIsMeasuredInTheMenusOwnSpace) {
    // The level panel shifts its layer; the menu inside stays at (0, 0).
    Layer* panel = Layer::create();
    panel->setPosition(-40, -35);
    scene->addChild(panel);
    // The item's centre lands at world (70 - 40, 648 - 35) = (30, 613), so it covers x -20..80 and
    // y 588..638. A tap at x 100 is 20 past its right edge.
    panel->addChild(Menu::create(item({70, 648}, 1)));
    frames(1);
    tap({100, 613});  // over the item's unshifted place only
    EXPECT_TRUE(fired.empty());
    tap({30, 613});
    EXPECT_EQ(fired, std::vector<int>{1});
}

// The item is centred on x 200. At 100 wide it ends at x 250 and misses a tap at 330; at 300 wide
// it covers 50..350 and takes it. Size and resource name must follow the normal picture too.
TEST_F(MenuTest, ReplacingTheNormalPictureMovesTheHitArea) {
    MenuItemImage* it = item({200, 300}, 1);
    scene->addChild(Menu::create(it));
    frames(1);
    tap({330, 300});
    EXPECT_TRUE(fired.empty());
    it->setNormalImage(Sprite::create(image(300, 50)));
    it->setSelectedImage(Sprite::create(image(300, 50)));
    EXPECT_EQ(it->getContentSize(), Size(300, 50));
    EXPECT_EQ(it->getResourceName(), image(300, 50));
    tap({330, 300});
    EXPECT_EQ(fired, std::vector<int>{1});
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    // The callback needs the menu and the menu needs the item, so the lambda captures this
    // variable by reference and it is filled in below. It must be set before the first tap,
    // because the callback uses it without a null check.
    Menu* menu = nullptr;
    auto* it = MenuItemImage::create(image(100, 50), image(100, 50), [&](MenuItem* sender) {
        fired.push_back(sender->getTag());
        menu->removeFromParent();
        sender->setVisible(false);  // the sender is still alive
    });
    it->setPosition(200, 300);
    it->setTag(1001);
    menu = Menu::create(it);
    scene->addChild(menu);
    frames(1);
    tap({200, 300});
    frames(1);  // frees the menu
    // The spot is empty now, so this touch goes through to the scene. The first one was swallowed,
    // which makes the count below exactly 1.
    tap({200, 300});
    EXPECT_EQ(fired, std::vector<int>{1001});
    EXPECT_EQ(belowBegan, 1);
}

// --- Button -------------------------------------------------------------

class ButtonTest : public WidgetTest {
protected:
    // A 100 x 50 button whose touch events go to `events`. The parent's own
    // type is kept: a scroll view takes children into its content.
    template <class Parent>
    Button* button(Parent* parent, Vec2 pos) {
        Button* b = Button::create(image(100, 50), image(100, 50, "pressed"), image(100, 50, "disabled"));
        b->setPosition(pos);
        // The listener records the type alone, so a test can compare a whole press as a list such
        // as BEGAN, MOVED, ENDED.
        b->addTouchEventListener([this](Ref*, Type t) { events.push_back(t); });
        parent->addChild(b);
        return b;
    }
    std::vector<Type> events;
};

// The button covers x 150..250 and y 275..325. Once pressed it reports MOVED even for points off
// it; whether the press closes with ENDED or CANCELED depends on where the finger lifts. A touch
// that begins elsewhere stays unreported, even if it slides onto the button.
TEST_F(ButtonTest, EndedOnlyWhenTheTouchEndsOnTheButton) {
    struct Case {
        const char* what;
        Vec2 began;
        std::vector<Vec2> moves;
        Vec2 ended;
        std::vector<Type> events;
    } cases[] = {
        {"tap", {200, 300}, {}, {200, 300}, {Type::BEGAN, Type::ENDED}},
        {"moves on it", {200, 300}, {{240, 320}}, {240, 320}, {Type::BEGAN, Type::MOVED, Type::ENDED}},
        {"ends off it", {200, 300}, {{400, 300}}, {400, 300}, {Type::BEGAN, Type::MOVED, Type::CANCELED}},
        {"off and back", {200, 300}, {{400, 300}, {200, 310}}, {200, 310},
         {Type::BEGAN, Type::MOVED, Type::MOVED, Type::ENDED}},
        {"begins off it", {100, 100}, {{200, 300}}, {200, 300}, {}},
    };
    Button* b = button(scene, {200, 300});
    frames(1);
    for (const Case& c : cases) {
        events.clear();
        touch(Phase::Began, c.began);
        for (Vec2 m : c.moves) touch(Phase::Moved, m);
        touch(Phase::Ended, c.ended);
        EXPECT_EQ(events, c.events) << c.what;
        // Checked after every case, since a button left highlighted by a cancelled press would go
        // on showing its pressed picture.
        EXPECT_FALSE(b->isHighlighted()) << c.what;
    }
}

TEST_F(ButtonTest, PicturesFollowPressAndEnabledState) {
    Button* b = button(scene, {200, 300});
    frames(1);
    auto drawn = [&] {
        Recorder r;
        Director::getInstance()->drawScene(r);
        return r.events;
    };
    EXPECT_EQ(drawn(), std::vector<std::string>{image(100, 50)});
    touch(Phase::Began, {200, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{image(100, 50, "pressed")});
    // Off the button the normal picture returns while the press is still going on, before any
    // release.
    touch(Phase::Moved, {400, 300});
    EXPECT_EQ(drawn(), std::vector<std::string>{image(100, 50)});
    touch(Phase::Ended, {400, 300});
    b->setEnabled(false);
    EXPECT_EQ(drawn(), std::vector<std::string>{image(100, 50, "disabled")});
    // One picture for all three states, as the dressing lists use.
    Button* single = Button::create(image(60, 60), image(60, 60), image(60, 60));
    EXPECT_EQ(single->getContentSize(), Size(60, 60));
    EXPECT_EQ(single->getResourceName(), image(60, 60));
}

TEST_F(ButtonTest, WhatTheButtonTakesAndWhatPassesBelow) {
    struct Case {
        const char* what;
        std::function<void(Button*)> change;
        std::vector<Type> events;
        int below;
    } cases[] = {
        {"plain", [](Button*) {}, {Type::BEGAN, Type::ENDED}, 0},
        {"not swallowing", [](Button* b) { b->setSwallowTouches(false); }, {Type::BEGAN, Type::ENDED}, 1},
        {"disabled", [](Button* b) { b->setEnabled(false); }, {}, 1},
        {"touch disabled", [](Button* b) { b->setTouchEnabled(false); }, {}, 1},
        {"parent hidden", [](Button* b) { b->getParent()->setVisible(false); }, {}, 1},
    };
    for (const Case& c : cases) {
        // The "parent hidden" case hides the button's parent. A holder of its own keeps that from
        // hiding the scene, whose listener has to count the touch.
        Node* holder = Node::create();
        scene->addChild(holder);
        Button* b = button(holder, {200, 300});
        frames(1);
        events.clear();
        belowBegan = 0;
        // No frame runs between the change and the tap, so a change must take effect on the very
        // next touch.
        c.change(b);
        tap({200, 300});
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_EQ(belowBegan, c.below) << c.what;
        holder->removeFromParent();
    }
}

TEST_F(ButtonTest, ListenerMayRemoveTheButton) {
    Button* b = button(scene, {200, 300});
    // This replaces the listener that button() set. If both were called, BEGAN and ENDED would be
    // recorded twice and the final comparison would fail.
    b->addTouchEventListener([&](Ref* sender, Type t) {
        events.push_back(t);
        if (t == Type::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    frames(1);
    tap({200, 300});
    frames(1);
    // The button is gone, so this tap must add nothing to `events`.
    tap({200, 300});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED}));
}

// --- Scroll view --------------------------------------------------------

class ScrollViewTest : public ButtonTest {
protected:
    // A 200 x 300 view centred on the screen, (650, 384); world
    // x 550..750, y 234..534. The content is 900 long on the axis.
    ScrollView* view(ScrollView::Direction d = ScrollView::Direction::VERTICAL) {
        ScrollView* v = ScrollView::create();
        v->setDirection(d);
        v->setAnchorPoint({0.5f, 0.5f});
        v->setPosition(650, 384);
        v->setContentSize({200, 300});
        // Without bounce the content stops dead at its ends, so the tests can compare offsets
        // exactly. Tests about bouncing switch it on themselves.
        v->setBounceEnabled(false);
        v->setScrollBarEnabled(false);
        v->setClippingEnabled(true);
        // Fixes the numbers used below. A vertical view scrolls 900 - 300 = 600: offset -600 shows
        // the top and 0 the bottom. A horizontal one scrolls 900 - 200 = 700: offset 0 shows the
        // left end and -700 the right.
        v->setInnerContainerSize(d == ScrollView::Direction::VERTICAL ? Size(200, 900) : Size(900, 300));
        scene->addChild(v);
        return v;
    }
    // Where the content is, along the view's axis.
    static float offset(ScrollView* v) {
        Vec2 p = v->getInnerContainer()->getPosition();
        return v->getDirection() == ScrollView::Direction::VERTICAL ? p.y : p.x;
    }
    // The finger goes the whole way in one Moved event with no frame run, so the result shows what
    // the touch handling does, without any time passing.
    void drag(Vec2 from, Vec2 to) {
        touch(Phase::Began, from);
        touch(Phase::Moved, to);
        touch(Phase::Ended, to);
    }
};

TEST_F(ScrollViewTest, ChildrenAddedThroughANodePointerScrollWithTheContent) {
    ScrollView* v = ScrollView::create();
    Node* asNode = v;
    Node* child = Node::create();
    // The call goes through Node's interface, so this holds just as long as addChild is virtual
    // and the view overrides it. The inner container itself must still be a direct child of the
    // view, as the last check shows.
    asNode->addChild(child, 3);
    EXPECT_EQ(child->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getInnerContainer()->getParent(), v);
}

// Each axis gets the larger of the requested and the view size: (100, 900) in a 200 x 300 view
// becomes (200, 900), placed at y 300 - 900 = -600. With the inner size set first, the limit has
// to be applied again when the view gets its size.
TEST_F(ScrollViewTest, InnerSizeIsAtLeastTheViewSize) {
    struct Case {
        Size requested;
        bool innerFirst;  // set before the view size
        Size expected;
    } cases[] = {
        {{0, 0}, false, {200, 300}},
        {{100, 900}, false, {200, 900}},
        {{500, 100}, false, {500, 300}},
        {{0, 0}, true, {200, 300}},
        {{200, 900}, true, {200, 900}},
    };
    for (const Case& c : cases) {
        ScrollView* v = ScrollView::create();
        if (c.innerFirst) v->setInnerContainerSize(c.requested);
        v->setContentSize({200, 300});
        if (!c.innerFirst) v->setInnerContainerSize(c.requested);
        EXPECT_EQ(v->getInnerContainerSize(), c.expected) << c.requested.width << "x" << c.requested.height;
        // Top-aligned whatever the order.
        EXPECT_EQ(v->getInnerContainer()->getPositionY(), 300 - c.expected.height);
    }
}

TEST_F(ScrollViewTest, ContentStartsAtItsTopOrLeftEnd) {
    for (auto d : {ScrollView::Direction::VERTICAL, ScrollView::Direction::HORIZONTAL}) {
        ScrollView* v = view(d);
        // Larger than the view on both axes. The inner container then starts at y 300 - 900 =
        // -600, so its top edge is at world y 234 - 600 + 900 = 534, the view's own top.
        v->setInnerContainerSize({900, 900});
        Node* inner = v->getInnerContainer();
        // The content's top-left corner sits on the view's top-left corner.
        Vec2 corner = inner->convertToWorldSpace({0, inner->getContentSize().height});
        EXPECT_EQ(corner, Vec2(550, 534));
        EXPECT_EQ(v->getScrolledPercentVertical(), 0);
        EXPECT_EQ(v->getScrolledPercentHorizontal(), 0);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, DragIsClampedToTheEndsWithoutBounce) {
    ScrollView* v = view();
    frames(1);
    // Up by 1000 shows the bottom end; down by 2000 the top end again.
    touch(Phase::Began, {650, 384});
    // Every move adds its step to the clamped offset, and what went past an end is forgotten. From
    // 0, the 2000 down stops at -600, and the next 200 up gives -400. If the overshoot were
    // remembered, the content would still be stuck at -600.
    touch(Phase::Moved, {650, 884});
    touch(Phase::Moved, {650, 1384});
    EXPECT_EQ(offset(v), 0);
    touch(Phase::Moved, {650, -616});
    EXPECT_EQ(offset(v), -600);
    touch(Phase::Moved, {650, -416});
    EXPECT_EQ(offset(v), -400);  // follows the finger back at once
    touch(Phase::Ended, {650, -416});
    // A second of frames after the release: the content must neither slide on nor drift.
    frames(60);
    EXPECT_EQ(offset(v), -400);
    EXPECT_EQ(belowBegan, 0);  // the view swallowed its drag
}

TEST_F(ScrollViewTest, WithBounceTheContentGoesPastTheEndAndSpringsBack) {
    ScrollView* v = view();
    v->setBounceEnabled(true);
    frames(1);
    touch(Phase::Began, {650, 300});
    touch(Phase::Moved, {650, 1000});  // 600 to the bottom end, then 100 more
    float past = offset(v);
    EXPECT_GT(past, 0);
    EXPECT_LT(past, 100);  // it lags behind the finger past the end
    // The finger rests here longer than the 4 still frames that are enough to prevent a slide in
    // the flick test, so what follows the release is the spring alone.
    frames(5);
    touch(Phase::Ended, {650, 1000});
    frames(12);
    EXPECT_GT(offset(v), 0);
    EXPECT_LT(offset(v), past / 2);  // the spring slows down near the end
    frames(12);  // 0.4 s after release
    EXPECT_EQ(offset(v), 0);
    // Half a second more, to see that the content stays at the end and doesn't swing past it.
    frames(30);
    EXPECT_EQ(offset(v), 0);
}

TEST_F(ScrollViewTest, QuickFlickSlidesOnAndStopsAtTheEnd) {
    struct Case {
        int stillFrames;  // the finger rests before it lifts
        bool slides;
    } cases[] = {{0, true}, {4, false}};
    for (const Case& c : cases) {
        ScrollView* v = view();
        frames(1);
        touch(Phase::Began, {650, 300});
        for (int i = 1; i <= 3; ++i) {  // 40 units a frame: 2400 units/s
            // Three moves of 40 bring the content from -600 to -480. A frame after each one lets
            // time pass between them, which gives the finger a speed.
            touch(Phase::Moved, {650, 300 + 40.0f * i});
            frames(1);
        }
        frames(c.stillFrames);
        touch(Phase::Ended, {650, 420});
        EXPECT_EQ(offset(v), -480);
        // One frame is enough to tell the cases apart: a quick release has already moved on from
        // -480, a rested one has not.
        frames(1);
        EXPECT_EQ(offset(v) > -480, c.slides) << c.stillFrames;
        // Four seconds, long enough for the slide to run all the way to the bottom end at 0 and be
        // stopped there.
        frames(240);
        EXPECT_EQ(offset(v), c.slides ? 0 : -480) << c.stillFrames;
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollToAnEndLandsOnItInTimeAndAttenuatedStartsFast) {
    struct Case {
        bool attenuated;
        float halfTimeShareMin, halfTimeShareMax;
    } cases[] = {{true, 0.8f, 0.95f}, {false, 0.49f, 0.51f}};
    for (const Case& c : cases) {
        ScrollView* v = view();
        frames(1);
        v->scrollToBottom(0.5f, c.attenuated);
        frames(15);
        // The part of the way covered, from 0 at -600 to 1 at 0. After 15 of the 30 frames an even
        // scroll is at 0.5, or offset -300; an attenuated one has to be between 0.8 and 0.95, or
        // -120 to -30.
        float share = (offset(v) + 600) / 600;
        EXPECT_GT(share, c.halfTimeShareMin) << c.attenuated;
        EXPECT_LT(share, c.halfTimeShareMax) << c.attenuated;
        // Frame 29 must still be short of the end and frame 30 exactly on it, which pins the
        // duration to 0.5 s to the frame.
        frames(14);
        EXPECT_LT(offset(v), 0);
        frames(1);
        EXPECT_EQ(offset(v), 0);
        EXPECT_FLOAT_EQ(v->getScrolledPercentVertical(), 100);
        v->scrollToTop(1.0f, true);
        frames(60);
        EXPECT_EQ(offset(v), -600);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ScrollStartedByAnActionCountsFromTheNextFrame) {
    ScrollView* v = view();
    frames(1);
    // A call at the end of a delay, as the dressing lists are shown.
    v->runAction(makeAutoreleased<CallNow>([v] { v->scrollToBottom(0.5f, true); }));
    // The action starts the scroll within this frame, and the frame must not count towards it. The
    // scroll therefore needs 30 more frames and lands on the 31st, not the 30th.
    frames(1);
    EXPECT_EQ(offset(v), -600);
    frames(29);
    EXPECT_LT(offset(v), 0);
    frames(1);
    EXPECT_EQ(offset(v), 0);
}

TEST_F(ScrollViewTest, JumpsGoStraightToTheEnds) {
    struct Case {
        ScrollView::Direction direction;
        void (ScrollView::*jump)();
        Vec2 position;
        float percentVertical, percentHorizontal;
    } cases[] = {
        {ScrollView::Direction::VERTICAL, &ScrollView::jumpToBottom, {0, 0}, 100, 0},
        {ScrollView::Direction::VERTICAL, &ScrollView::jumpToTop, {0, -600}, 0, 0},
        {ScrollView::Direction::HORIZONTAL, &ScrollView::jumpToRight, {-700, 0}, 0, 100},
        {ScrollView::Direction::HORIZONTAL, &ScrollView::jumpToLeft, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        ScrollView* v = view(c.direction);
        // Going to the far ends first gives jumpToTop and jumpToLeft something to undo; from the
        // starting position they would pass without doing anything. On the axis where content and
        // view are the same size, these calls must change nothing.
        v->jumpToBottom();
        v->jumpToRight();
        (v->*c.jump)();
        EXPECT_EQ(v->getInnerContainer()->getPosition(), c.position);
        EXPECT_FLOAT_EQ(v->getScrolledPercentVertical(), c.percentVertical);
        // In a vertical view the content is as wide as the view, so there is no horizontal way to
        // go. The percentage is expected to be 0 there, not the result of dividing by zero.
        EXPECT_FLOAT_EQ(v->getScrolledPercentHorizontal(), c.percentHorizontal);
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheView) {
    ScrollView* v = view();
    button(v, {100, 750});
    EXPECT_EQ(v->getChildrenCount(), 1u);  // the content, not the inner container
    EXPECT_EQ(v->getClippingRectInWorld(), Rect(550, 234, 200, 300));
    // The button at content (100, 750) is at world (650, 384), the middle of the view, so it is
    // drawn with clipping on and off. The clip has to be pushed before it and popped after it.
    Recorder r;
    Director::getInstance()->drawScene(r);
    EXPECT_EQ(r.events, (std::vector<std::string>{"push", image(100, 50), "pop"}));
    EXPECT_EQ(r.clips, std::vector<Rect>{Rect(550, 234, 200, 300)});
    v->setClippingEnabled(false);
    Recorder plain;
    Director::getInstance()->drawScene(plain);
    EXPECT_EQ(plain.events, std::vector<std::string>{image(100, 50)});
}

// The button's centre is at world y 234 - 600 + 880 = 514, so it covers 489..539 while the view
// ends at 534. A tap at 537 is on the button but outside the view and counts just when clipping is
// off; 530 is inside both.
TEST_F(ScrollViewTest, ButtonPartOutsideTheClipAreaIsIgnored) {
    for (bool clipping : {true, false}) {
        ScrollView* v = view();
        v->setClippingEnabled(clipping);
        // The content's top is at world y 534; this button reaches 5 above it.
        button(v, {100, 880});
        frames(1);
        events.clear();
        tap({650, 537});
        EXPECT_EQ(events.empty(), clipping) << clipping;
        events.clear();
        tap({650, 530});
        EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::ENDED})) << clipping;
        v->removeFromParent();
    }
}

// A move of 25 along the axis starts a scroll, and the content then moves by the full 25. The
// button gets CANCELED once and nothing on release. A short move, or one across the axis, leaves
// the press with the button; those points are all still on it, so it closes with ENDED.
TEST_F(ScrollViewTest, DragAlongTheAxisCancelsThePressAndScrolls) {
    using D = ScrollView::Direction;
    struct Case {
        const char* what;
        D direction;
        Vec2 move;
        std::vector<Type> events;
        float scrolled;
    } cases[] = {
        {"up a vertical list", D::VERTICAL, {0, 25}, {Type::BEGAN, Type::CANCELED}, 25},
        {"within the threshold", D::VERTICAL, {0, 10}, {Type::BEGAN, Type::MOVED, Type::ENDED}, 0},
        {"across a vertical list", D::VERTICAL, {25, 0}, {Type::BEGAN, Type::MOVED, Type::ENDED}, 0},
        {"along a horizontal list", D::HORIZONTAL, {-25, 0}, {Type::BEGAN, Type::CANCELED}, -25},
        {"across a horizontal list", D::HORIZONTAL, {0, 20}, {Type::BEGAN, Type::MOVED, Type::ENDED}, 0},
    };
    for (const Case& c : cases) {
        ScrollView* v = view(c.direction);
        // At the centre of the view as the content starts.
        Button* b = button(v, c.direction == D::VERTICAL ? Vec2(100, 750) : Vec2(100, 150));
        frames(1);
        EXPECT_EQ(worldCentre(b), Vec2(650, 384)) << c.what;
        float start = offset(v);
        events.clear();
        touch(Phase::Began, {650, 384});
        touch(Phase::Moved, Vec2(650, 384) + c.move);
        // Read while the finger is still down, because it is about the drag in progress.
        EXPECT_EQ(v->isScrolling(), c.scrolled != 0) << c.what;
        touch(Phase::Ended, Vec2(650, 384) + c.move);
        EXPECT_EQ(events, c.events) << c.what;
        EXPECT_FALSE(b->isHighlighted()) << c.what;
        EXPECT_EQ(offset(v) - start, c.scrolled) << c.what;
        v->removeFromParent();
    }
}

TEST_F(ScrollViewTest, TouchDisabledViewDoesNotScrollButItsButtonsWork) {
    ScrollView* v = view();
    v->setTouchEnabled(false);
    button(v, {100, 750});
    frames(1);
    touch(Phase::Began, {650, 384});
    // The 20 up stays on the button, which reaches y 409, so the press closes with ENDED.
    touch(Phase::Moved, {650, 404});
    touch(Phase::Ended, {650, 404});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::MOVED, Type::ENDED}));
    EXPECT_EQ(offset(v), -600);
    // Beside the button the view takes nothing: the touch goes below.
    drag({720, 300}, {720, 500});
    EXPECT_EQ(offset(v), -600);
    // The button swallowed the first touch, so the one counted here is the drag at x 720, which is
    // 20 to the right of the button.
    EXPECT_EQ(belowBegan, 1);
}

TEST_F(ScrollViewTest, ButtonThatLetsTouchesThroughScrollsTheListOnce) {
    ScrollView* v = view();
    button(v, {100, 750})->setSwallowTouches(false);
    frames(1);
    drag({650, 384}, {650, 409});
    EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELED}));
    // Button and view both receive this touch. The 25 must be applied once, from -600 to -575;
    // applied twice it would give -550.
    EXPECT_EQ(offset(v), -575);
}

// The button that started the drag is removed while the finger is down, once by its own CANCELED
// handler and once from outside. The view must finish the drag without it, return to its end and
// accept a new drag.
TEST_F(ScrollViewTest, ButtonRemovedDuringADragLeavesTheViewUsable) {
    for (bool byItsOwnHandler : {true, false}) {
        ScrollView* v = view();
        v->setBounceEnabled(true);
        Button* b = button(v, {100, 750});
        // The flag is captured by value because the loop variable ends with its round, while the
        // listener lives as long as the button keeps it.
        b->addTouchEventListener([&, byItsOwnHandler](Ref* sender, Type t) {
            events.push_back(t);
            if (t == Type::CANCELED && byItsOwnHandler) static_cast<Node*>(sender)->removeFromParent();
        });
        frames(1);
        events.clear();
        touch(Phase::Began, {650, 384});
        touch(Phase::Moved, {650, 344});  // down: scrolling starts, past the top end if the button stays
        if (!byItsOwnHandler) {
            EXPECT_LT(offset(v), -600);
            b->removeFromParent();  // a timer, say, while the finger is down
        }
        // The rest of the touch arrives with the button gone. `events` must not grow any more, and
        // the release still has to let the content spring back.
        touch(Phase::Moved, {650, 300});
        touch(Phase::Ended, {650, 300});
        frames(30);
        EXPECT_EQ(events, (std::vector<Type>{Type::BEGAN, Type::CANCELED})) << byItsOwnHandler;
        EXPECT_EQ(offset(v), -600) << byItsOwnHandler;  // back at the end, not stuck past it
        // The same spot again, now empty: the view drags.
        drag({650, 384}, {650, 484});
        // A drag of 100 from the top end gives -600 + 100 = -500. It works just if no part of the
        // earlier touch is left behind in the view.
        EXPECT_EQ(offset(v), -500) << byItsOwnHandler;
        v->removeFromParent();
    }
}

}  // namespace
