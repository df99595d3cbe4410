#include "game/baby/V1Tracing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Sprite.h"
#include "engine/services/Random.h"
#include "engine/widgets/ParticleSystem.h"
#include "engine/widgets/RenderTexture.h"
#include "game/baby/BabyPlaying.h"
#include "game/shell/Globals.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

namespace {

// Colour 0 is black, the page's colour before any thumb is chosen.
const Color3B kColours[6] = {
    {0, 0, 0}, {250, 0, 0}, {250, 108, 0}, {58, 178, 0}, {0, 125, 176}, {212, 157, 0},
};

// The playroom's play area that holds the tracing.
constexpr int kTracingArea = 3;

const Vec2 kPanelItemSpots[3] = {{300, 550}, {300, 450}, {300, 350}};
const Vec2 kParked{100000, 100000};
// The brush's size for the pen and for the brush.
constexpr float kToolScale[3] = {0, 0.3f, 1};

// "V1_ThumbColor1_Front.png", "V1_ThumbColor2_Top.png", ...
std::string thumbPicture(int tool, const char* part) {
    return "V1_ThumbColor" + std::to_string(tool) + "_" + part + ".png";
}

// The scale-down-and-back of a tapped item or thumb.
FiniteTimeAction* pressedBounce() {
    return Sequence::create(ScaleTo::create(0.1f, 0.9f), ScaleTo::create(0.1f, 1.0f), nullptr);
}

}  // namespace

bool V1Tracing::init() {
    if (!Layer::init()) return false;
    addDimBackdrop(this, 150);
    background = createSprite(this, "BP_TBg.png", {664, 461}, 5);
    CreateAll();
    scheduleTouchRegister(2.0f);

    // Never shown: the stamps copy its picture, blend and size.
    brush = createSprite(this, "brush.png", kParked, -100);
    brush->setBlendFunc(BlendFunc::ERASE);
    brush->setScale(kToolScale[Pen]);
    brush->setOpacity(0);
    brush->runAction(RepeatForever::create(RotateBy::create(0.1f, 360)));

    doneButton = createSprite(this, "Done_btn.png", {991.61f, 630.62f}, 15);
    doneButton->setOpacity(0);

    selectedTool = Pen;
    colourIndex = 0;
    drawingEnabled = true;
    takePaper();
    keepPictures(this);
    reSetDraw();
    GenerateTmpRand();  // tints the page underneath black and shows it
    setScale(0.8f);
    Nudge::addTo(this, [this] { return nextStep(); });
    return true;
}

std::vector<RefPtr<Texture2D>> V1Tracing::makePaperAhead() {
    // A stage never shown: making it makes the paper and keeps its pictures.
    RefPtr<V1Tracing> stage = createLayer<V1Tracing>();
    return stage ? stage->paper->pictures() : std::vector<RefPtr<Texture2D>>{};
}

void V1Tracing::keepPictures(Node* node) {
    for (Node* child : node->getChildren()) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) paper->keep(sprite->getTexture());
        keepPictures(child);
    }
}

// The paper the stages before drew on (in this visit of the playroom or an
// earlier one), or a new one for the first; it is cleared below.
void V1Tracing::takePaper() {
    // Never freed: kept for the game's life, like the pictures it draws with.
    static auto* kept = new eng::RefPtr<TracingPaper>();
    Rect page = pageImage->getBoundingBox();
    if (!*kept || !(*kept)->fits(page))
        *kept = TracingPaper::create(page, pageImage->getTexture(), brush->getTexture());
    paper = *kept;
    drawingTexture = paper->drawing();
    // A stage still closing lets its drawing go to the one that opens.
    drawingTexture->removeFromParent();
    Vec2 size{static_cast<float>(drawingTexture->getPixelsWide()), static_cast<float>(drawingTexture->getPixelsHigh())};
    drawingTexture->setPosition(paper->origin() + size * 0.5f);
    addChild(drawingTexture, 3);
    // The tinted page of the same picture lies over it from here on: an
    // opaque page would only be drawn over. It is still what a blank
    // drawing copies.
    pageImage->setVisible(!paper->isPageOpaque());
}

void V1Tracing::CreateAll() {
    pageImage = createSprite(this, "V1_Page1.png", {673, 440}, 1);
    numberSprite = createSprite(this, numbered("BP_T_Number", babyPlayingItem), {661, 440}, 10);
    colourPage = createSprite(this, "V1_Page1.png", {673, 440}, 1);
    colourPage->setOpacity(0);

    toolPanel = createSprite(this, "Tracing_MainPanel.png", {304, 448}, 14);
    for (int i = 0; i < 3; ++i) panelItems[i] = createSprite(this, numbered("V1_PanelItem", i + 1), kPanelItemSpots[i], 14);
    addColourTray();
}

// The tray lies on its side left of the Done button: a layer turned by -90
// degrees about its centre.
void V1Tracing::addColourTray() {
    colourLayer = Layer::create();
    // The design area's size, not the screen's, so the tray turns about the
    // same centre and lands in the same place on every screen shape.
    colourLayer->setContentSize({1300, 768});
    addChild(colourLayer, 14);
    createSprite(colourLayer, "BP_Tracingcolor-penal.png", {671, 112});
    colourLayer->setRotation(-90);
    colourLayer->setPosition(100, 180);

    for (int tool = Pen; tool <= Brush; ++tool) {
        for (int c = 1; c <= 5; ++c) {
            Sprite* thumb = createSprite(colourLayer, thumbPicture(tool, "Front"), kParked, 4);
            Sprite* top = createSprite(thumb, thumbPicture(tool, "Top"), centreOf(thumb));
            top->setColor(kColours[c]);
            if (tool == Brush) thumb->setScale(0);
            thumb->setPosition(461 + 100 * (c - 1), 106);
            colourThumbs[tool][c] = thumb;
        }
    }
}

// --- Touches ----------------------------------------------------------------

bool V1Tracing::onTouchBegan(Touch* touch, Event*) {
    touchLocation = touchInLayer(touch);
    // A tap on a colour thumb is a colour, even where the Done button lies
    // over the thumb: a child aiming at a colour must not end the stage.
    if (doneButton->getOpacity() == 255 && doneButton->getBoundingBox().containsPoint(touchLocation) &&
        colourThumbAt(touch) == 0) {
        finishStage();
    }
    for (int i = 0; i < 3; ++i) {
        Sprite* item = panelItems[i];
        if (!item->getBoundingBox().containsPoint(touchLocation) || item->getNumberOfRunningActions() > 0) continue;
        TapButtonSound();
        item->runAction(pressedBounce());
        selectedTool = i + 1;
        if (selectedTool == Clear) {
            clearPage();
        } else {
            chooseTool(selectedTool);
        }
    }
    return true;
}

void V1Tracing::onTouchMoved(Touch* touch, Event*) {
    if (!drawingEnabled) return;
    drawTexture(touch, {0, 0});
    if (doneButton->getOpacity() == 0) doneButton->setOpacity(255);
}

void V1Tracing::onTouchEnded(Touch* touch, Event* event) {
    ListenerLayer::onTouchEnded(touch, event);
    if (selectedTool != Clear) {
        int c = colourThumbAt(touch);
        if (c != 0 && colourThumbs[selectedTool][c]->getNumberOfRunningActions() == 0) chooseColour(c);
    }
    if (background->getNumberOfRunningActions() == 0 && colourPage->getBoundingBox().containsPoint(touchLocation)) {
        background->runAction(DelayTime::create(0.2f));
        addSparkle(touchLocation);
    }
}

// The back key only starts a short idle delay.
void V1Tracing::onKeyReleased(KeyCode key, Event*) {
    if (key != KeyCode::KEY_BACK) return;
    if (background->getNumberOfRunningActions() == 0) background->runAction(DelayTime::create(2.0f));
}

// --- What the touches do ----------------------------------------------------

void V1Tracing::finishStage() {
    TapButtonSound();
    HoldTouchOFF(1);
    ++babyPlayingItem;
    background->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { handBack(); }), nullptr));
}

void V1Tracing::handBack() {
    handBackTo<BabyPlaying>([](BabyPlaying& playroom) { playroom.ResetLevel(kTracingArea); });
}

// Pen or brush: the tray comes back and shows that tool's five thumbs.
void V1Tracing::chooseTool(int tool) {
    if (colourLayer->getPositionY() != 0) {
        colourLayer->stopAllActions();
        colourLayer->runAction(MoveTo::create(0.5f, {0, 0}));
    }
    brush->setBlendFunc(BlendFunc::ERASE);
    brush->setScale(kToolScale[tool]);
    for (int t = Pen; t <= Brush; ++t) {
        for (int c = 1; c <= 5; ++c) {
            colourThumbs[t][c]->stopAllActions();
            colourThumbs[t][c]->setScale(0);
        }
    }
    for (int c = 1; c <= 5; ++c) colourThumbs[tool][c]->runAction(ScaleTo::create(0.2f, 1));
}

// The tray slides away and drawing stops until a colour is chosen again.
void V1Tracing::clearPage() {
    colourLayer->stopAllActions();
    colourLayer->runAction(MoveTo::create(0.5f, {0, -1000}));
    drawingEnabled = false;
    colourPage->setOpacity(0);
    reSetDraw();
    GenerateTmpRand();
}

int V1Tracing::colourThumbAt(Touch* touch) const {
    if (selectedTool == Clear) return 0;
    Vec2 inTray = colourLayer->convertTouchToNodeSpace(touch);
    for (int c = 1; c <= 5; ++c) {
        Sprite* thumb = colourThumbs[selectedTool][c];
        if (thumb->getScaleX() > 0 && thumb->getBoundingBox().containsPoint(inTray)) return c;
    }
    return 0;
}

void V1Tracing::chooseColour(int c) {
    drawingEnabled = true;
    TapButtonSound();
    colourThumbs[selectedTool][c]->runAction(pressedBounce());
    colourIndex = c;
    if (c != lastColour) {
        lastColour = c;
        GenerateTmpRand();
    }
}

void V1Tracing::addSparkle(Vec2 at) {
    ParticleSystem* sparkle = nullptr;
    if (Random::shared().uniform() < 0.5f) {
        sparkle = ParticleSystem::create("ToolCompletion.plist");
        sparkle->setScale(0.5f);
        const Color4F white{1, 1, 1, 1};
        sparkle->setStartColor(white);
        sparkle->setStartColorVar(white);
        sparkle->setEndColor(white);
        sparkle->setEndColorVar(white);
    } else {
        sparkle = ParticleSystem::create("ToolFinish_phase1.plist");
        sparkle->setScale(0.2f);
    }
    // Gone once its burst is over, so a long session does not pile them up.
    sparkle->setAutoRemoveOnFinish(true);
    sparkle->setPosition(at);
    addChild(sparkle, 20);
}

// --- The drawing ------------------------------------------------------------

void V1Tracing::drawTexture(Touch* touch, Vec2 offset) {
    if (toolPanel->getNumberOfRunningActions() == 0) {
        PlaySound("color paint.mp3");
        toolPanel->runAction(DelayTime::create(0.73f));
    }
    Vec2 a = convertToNodeSpace(touch->getLocation());
    Vec2 b = convertToNodeSpace(touch->getPreviousLocation());
    float d = a.distance(b);
    // A move of a unit or less leaves no mark, and the picture is not touched.
    if (d <= 1) return;

    // One stamp, moved along the segment a unit at a time. It is drawn at
    // full opacity: the brush itself is invisible, and a stamp at opacity 0
    // would cut nothing. The brush stays parked, since even at opacity 0
    // its erasing blend would cut into the screen.
    Sprite* stamp = Sprite::createWithTexture(paper->stamp() ? paper->stamp() : brush->getTexture());
    stamp->setBlendFunc(brush->getBlendFunc());
    stamp->setScale(brush->getScaleX(), brush->getScaleY());
    Vec2 start = offset + a - paper->origin();
    drawingBlank = false;
    drawingTexture->begin();
    for (int i = 0; i < d; ++i) {
        stamp->setPosition(start + (b - a) * (static_cast<float>(i) / d));
        stamp->visit();
    }
    drawingTexture->end();
}

void V1Tracing::drawOntoPaper(Node* node) const {
    Vec2 at = node->getPosition();
    bool shown = node->isVisible();
    node->setPosition(at - paper->origin());
    node->setVisible(true);
    node->visit();
    node->setVisible(shown);
    node->setPosition(at);
}

void V1Tracing::GenerateTmpRand() {
    // A blank drawing over an opaque page flattens to itself.
    if (!drawingBlank || !paper->isPageOpaque()) flattenDrawing();
    colourPage->setColor(kColours[colourIndex]);
    colourPage->setOpacity(255);
}

void V1Tracing::flattenDrawing() {
    RenderTexture* flattened = paper->spare();
    flattened->beginWithClear(0, 0, 0, 0);
    drawOntoPaper(colourPage);
    drawOntoPaper(drawingTexture);
    flattened->end();

    drawingTexture->beginWithClear(0, 0, 0, 0);
    flattened->visit();
    drawingTexture->end();
}

void V1Tracing::reSetDraw() {
    drawingBlank = true;
    drawingTexture->beginWithClear(0, 0, 0, 0);
    drawOntoPaper(pageImage);
    drawingTexture->end();
}

// --- The nudge --------------------------------------------------------------

namespace {

// How each number is written, in fractions of its picture (x right, y up).
const std::vector<Vec2> kNumberStrokes[3] = {
    {{0.37f, 0.76f}, {0.54f, 0.88f}, {0.54f, 0.12f}},
    {{0.24f, 0.71f}, {0.42f, 0.88f}, {0.67f, 0.84f}, {0.71f, 0.63f}, {0.24f, 0.12f}, {0.80f, 0.12f}},
    {{0.24f, 0.80f}, {0.50f, 0.88f}, {0.71f, 0.76f}, {0.46f, 0.50f}, {0.76f, 0.29f}, {0.50f, 0.12f}, {0.24f, 0.20f}},
};

}  // namespace

std::optional<NudgeStep> V1Tracing::nextStep() const {
    if (doneButton->getOpacity() == 255) return tapOn(this, doneButton);
    // After a clear: the pen, then a colour, before anything draws again.
    if (!drawingEnabled)
        return selectedTool == Clear ? tapOn(this, panelItems[Pen - 1]) : tapOn(this, colourThumbs[selectedTool][1]);
    NudgeStep step;
    step.thing = numberSprite;
    Size size = numberSprite->getContentSize();
    Rect box = numberSprite->getBoundingBox();
    Vec2 origin{box.getMinX(), box.getMinY()};
    for (Vec2 f : kNumberStrokes[std::clamp(babyPlayingItem, 1, 3) - 1])
        step.stroke.push_back(origin + Vec2{f.x * size.width * numberSprite->getScaleX(), f.y * size.height * numberSprite->getScaleY()});
    step.tap = step.stroke.front();
    return step;
}
