#pragma once
// Level 1's fruit bowl: the child cuts a cucumber, a strawberry, a banana and
// a tomato with a knife, in that order, one cut at a time; after each fruit
// the pieces fly into a serving bowl that slides in and out. When the last
// fruit is in the bowl the popup hands it back to the mother's scene.
#include <array>
#include <vector>

#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class FiniteTimeAction;
class Sprite;
}  // namespace eng
class HintAnimation;

class Burger : public ListenerLayer {
public:
    bool init() override;
    // The knife is let go, or a cut is over: it goes home.
    void toolTouchEnd();

private:
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addBoardFruits();
    void addFruitBowl();
    void chooseFruit(int fruit);
    void showFruitOnBoard(int fruit);
    // The arrow at the next cut of the fruit; nothing when none is left.
    void ShowArrowHint(int fruit);

    // Pieces of a fruit in cut order, and the first one not yet cut.
    const std::vector<eng::Sprite*>& piecesOf(int fruit) const;
    int nextCut(int fruit) const;
    // The knife to the next cut of the fruit on the board, else the fruit to cut.
    std::optional<NudgeStep> nextStep() const;
    void cut(int fruit, int k);
    void cutCucumber(int k, bool last);
    void cutStrawberry();
    void cutBanana(int k, bool last);
    void cutTomato(int k, bool last);
    void fruitDone(int fruit);
    eng::FiniteTimeAction* afterBowlLayerGrown(int fruit);
    void offerPanelFruit(int n);

    HintAnimation* hint = nullptr;
    eng::Sprite* background = nullptr;
    eng::Sprite* sideBoard = nullptr;
    // kOpenToTouch may be chosen, kShownButClosed chosen, 100 not yet or done.
    std::array<eng::Sprite*, 4> panelFruits{};
    eng::Sprite* knife = nullptr;
    eng::Vec2 knifeHome{875, 400};
    int knifeSelected = 0;
    // 0 cucumber, 1 strawberry, 2 banana, 3 tomato; -1 before the first.
    int selectedFruit = -1;
    eng::Sprite* fruitBowl = nullptr;
    std::array<eng::Sprite*, 4> bowlFruits{};
    eng::Vec2 bowlHome{988, 294};
    // Tag 1 marks a cut piece.
    std::vector<eng::Sprite*> cucumberPieces;
    eng::Sprite* cucumberCut = nullptr;
    std::vector<eng::Sprite*> strawberryHalves;
    std::vector<eng::Sprite*> bananaPieces;
    std::vector<eng::Sprite*> tomatoParts;
    // Its tag counts the tomato's cuts.
    eng::Sprite* tomatoCut = nullptr;
};
