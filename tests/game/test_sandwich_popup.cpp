// Level 1's sandwich popup on a scene of its own (its hand-back goes
// nowhere): the knife spreads the cheese once.
#include "GameSceneTest.h"
#include "game/mother/Sandwitch_Popup.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/HintAnimation.h"

using namespace eng;

namespace {

constexpr Vec2 kFirstButton{420, 90.48f}, kSecondButton{535, 90};
constexpr Vec2 kKnifeHome{791.67f, 361.24f};
constexpr Vec2 kBread{644.28f, 469.2f};

class SandwichPopupTest : public GameSceneTest {
protected:
    void SetUp() override {
        GameSceneTest::SetUp();
        Scene* scene = Scene::create();
        popup = createLayer<Sandwitch_Popup>();
        scene->addChild(popup);
        start(scene);
        wait(2.1f);  // touches start 2 s after the popup is made
    }
    HintAnimation* hint() const {
        for (Node* child : popup->getChildren())
            if (auto* layer = dynamic_cast<HintAnimation*>(child)) return layer;
        return nullptr;
    }
    Sandwitch_Popup* popup = nullptr;
};

// Once the cheese is spread the knife leaves; pressed on its way out it
// does not come back, and the hand stays on the next button.
TEST_F(SandwichPopupTest, TheLeavingKnifeCannotBeTakenAgain) {
    tap(kFirstButton);
    wait(1.1f);
    touch(Phase::Began, kKnifeHome);
    touch(Phase::Moved, kBread);
    rub(kBread, 240);
    touch(Phase::Ended, kBread);
    ASSERT_EQ(findSprite("ME_cheese.png")->getOpacity(), 255);

    Sprite* knife = findSprite("ME_knife.png");
    frames(6);
    touch(Phase::Began, knife->getPosition());
    touch(Phase::Moved, {600, 300});
    touch(Phase::Ended, {600, 300});
    wait(1.5f);
    EXPECT_EQ(knife->getPosition(), Vec2(100000, 100000));
    ASSERT_TRUE(hint()->isTapHandShowing());
    EXPECT_EQ(hint()->tapHandPoint(), kSecondButton);
}

}  // namespace
