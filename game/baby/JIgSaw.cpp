#include "game/baby/JIgSaw.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "game/baby/BabyPlaying.h"
#include "game/baby/PieceOrder.h"
#include "game/shell/Globals.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

namespace {

constexpr int kPlacedTag = 1;
const Vec2 kParked{100000, 100000};

// The side panel's slots, top to bottom.
constexpr Vec2 kThumbSlots[4] = {{205.57f, 528.96f}, {205.57f, 418.96f}, {205.57f, 308.96f}, {205.57f, 198}};

// Where each piece lies on the board: a 4 x 4 grid, row by row from the top
// left (the pieces' knobs make the rows uneven).
constexpr Vec2 kPieceTargets[16] = {
    {406.65f, 556.52f}, {542.61f, 576.88f}, {679.71f, 556.52f}, {792.81f, 576.88f},
    {428.36f, 441.51f}, {543.75f, 441.51f}, {679.71f, 440.31f}, {812.24f, 441.51f},
    {406.65f, 306.13f}, {544.89f, 306.13f}, {679.71f, 304.93f}, {792.81f, 306.13f},
    {428.36f, 168.36f}, {543.75f, 189.92f}, {678.56f, 167.16f}, {814.52f, 191.12f},
};

// A picture of this stage: pictureOf("BP_JigSaw%d_Use%d.png", 2, 5).
std::string pictureOf(const char* pattern, int stage, int piece = 0) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, stage, piece);
    return name;
}

// The picture of the stage being played (a stray stage counter shows the first).
int currentStage() { return std::clamp(babyPlayingItem, 1, 3); }

}  // namespace

bool JIgSaw::init() {
    if (!Layer::init()) return false;
    selectedPiece = -1;
    offeredCount = 3;
    addDimBackdrop(this, 150)->setContentSize({2600, 975.36f});
    int stage = currentStage();
    board = createSprite(this, pictureOf("BP_JigSaw%d_Back.png", stage), {611, 373});
    topPanel = createSprite(this, "BP_Jigsaw_penal-top.png", {608.87f, 399.58f});
    holdTimer = topPanel;
    sidePanel = createSprite(this, "BP_side-penal.png", {207, 381});
    std::copy(std::begin(kThumbSlots), std::end(kThumbSlots), thumbSlots.begin());
    std::copy(std::begin(kPieceTargets), std::end(kPieceTargets), pieceTargets.begin());
    pieceOrder = shuffledPieceOrder(16);
    addPieces(stage);
    scheduleTouchRegister(2.0f);
    Nudge::addTo(this, [this] { return nextStep(); }, Nudge::kNoHintsSeconds);
    return true;
}

// Every piece waits hidden; the first four of the order fill the side panel.
void JIgSaw::addPieces(int stage) {
    for (int p = 0; p < 16; ++p) {
        pieceThumbs[p] = createSprite(this, pictureOf("BP_JIgSaw%d_Thumb%d.png", stage, p + 1), thumbSlots[p], 1);
        pieceThumbs[p]->setScale(0);
        pieces[p] = createSprite(this, pictureOf("BP_JigSaw%d_Use%d.png", stage, p + 1), kParked, 10);
    }
    for (int slot = 0; slot < 4; ++slot) {
        Sprite* thumb = pieceThumbs[pieceOrder[slot]];
        thumb->setScale(1);
        thumb->setPosition(thumbSlots[slot]);
    }
}

// --- Touches --------------------------------------------------------------

bool JIgSaw::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    if (isHeld()) return true;
    for (int p = 0; p < 16; ++p) {
        if (!canPick(p)) continue;
        TapSound();
        selectedPiece = p;
    }
    return true;
}

std::optional<NudgeStep> JIgSaw::nextStep() const {
    return nextPieceStep(pieceThumbs, pieceTargets, pieceOrder, selectedPiece, kPlacedTag);
}

// Only an offered thumb still in the panel can be taken.
bool JIgSaw::canPick(int piece) const {
    const Sprite* thumb = pieceThumbs[piece];
    return thumb->getBoundingBox().containsPoint(touchLocation) && thumb->getScaleX() > 0 &&
           thumb->getTag() != kPlacedTag && thumb->getOpacity() == 255;
}

void JIgSaw::onTouchMoved(Touch* touch, Event*) {
    if (selectedPiece == -1) return;
    touchLocation = touchInLayer(touch);
    Sprite* piece = pieces[selectedPiece];
    piece->setPosition(touchLocation + Vec2{0, 100});
    piece->setLocalZOrder(10);
    pieceThumbs[selectedPiece]->setOpacity(0);
    // It snaps as soon as it covers its place; the finger need not lift.
    if (piece->getBoundingBox().containsPoint(pieceTargets[selectedPiece])) placePiece(selectedPiece);
}

void JIgSaw::placePiece(int p) {
    Sprite* thumb = pieceThumbs[p];
    thumb->setTag(kPlacedTag);
    pieces[p]->setLocalZOrder(1);
    pieces[p]->setPosition(pieceTargets[p]);
    AddParticle(this, pieceTargets[p], false, true, 100, true);
    AppriciationSound(this);
    ++offeredCount;
    if (offeredCount <= 15) {
        // The next piece takes the slot just freed.
        Sprite* next = pieceThumbs[pieceOrder[offeredCount]];
        next->setScale(1);
        next->setPosition(thumb->getPosition());
    }
    if (offeredCount == 19) showWholePicture(currentStage());
    selectedPiece = -1;
}

// All sixteen in place: the finished picture, then the next stage.
void JIgSaw::showWholePicture(int stage) {
    board->setTexture(pictureOf("BP_JigSaw%d_Front.png", stage));
    for (Sprite* piece : pieces) piece->runAction(FadeOut::create(1));
    HoldTouchOFF(1);
    topPanel->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([this] {
                                             ++babyPlayingItem;
                                             handBackTo<BabyPlaying>([](BabyPlaying& room) { room.ResetLevel(1); });
                                         })));
}

// Let go anywhere but on its place: the piece goes back to its thumb.
void JIgSaw::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    if (selectedPiece == -1) return;
    Sprite* thumb = pieceThumbs[selectedPiece];
    Sprite* piece = pieces[selectedPiece];
    thumb->stopAllActions();
    piece->stopAllActions();
    piece->setLocalZOrder(1);
    piece->setPosition(kParked);
    thumb->setOpacity(255);
    selectedPiece = -1;
}
