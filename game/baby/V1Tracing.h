#pragma once
// V1Tracing: play area 3 of the playroom. A page with a big number outline
// (stage 1, 2 and 3); the child colours it with a thin pen or a thick brush
// in one of five colours from a tray turned on its side, or clears the page.
// A Done button shows as soon as the child has drawn, and tapping it
// finishes the stage.
//
// Colouring scratches paint off a blank page: the drawing texture shows the
// white page, and under it lies a second page tinted with the current
// colour. The brush stamps cut transparent holes into the drawing, so the
// colour shows through along the stroke. Choosing another colour first bakes
// the picture as it looks (strokes keep their old colour), then re-tints the
// page underneath. The pictures cover the page only (TracingPaper), made by
// the first stage of the game and reused by every later one.
#include <array>
#include <vector>

#include "engine/core/Ref.h"
#include "game/baby/TracingPaper.h"
#include "game/toolkit/ActivityFrame.h"
#include "game/toolkit/Nudge.h"

namespace eng {
class RenderTexture;
class Sprite;
}  // namespace eng

class V1Tracing : public ListenerLayer {
public:
    bool init() override;
    // Makes the paper the stages draw on, as the first stage would, and
    // gives the pictures a stage shows, for the playroom to upload ahead of
    // the first opening. Not while a stage is open: it would take its paper.
    static std::vector<eng::RefPtr<eng::Texture2D>> makePaperAhead();
    // The page, the number, the tool panel and the colour tray.
    void CreateAll();
    // One stroke segment, from the touch's previous place to its current one.
    void drawTexture(eng::Touch* touch, eng::Vec2 offset);
    // The bake: flattens what shows (coloured strokes over the blank page)
    // back into the drawing, then tints the page underneath anew.
    void GenerateTmpRand();
    // The drawing back to the blank page.
    void reSetDraw();

private:
    enum Tool { Pen = 1, Brush = 2, Clear = 3 };

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::KeyCode key, eng::Event* event) override;

    void addColourTray();
    void finishStage();
    // The playroom closes this stage and opens the next, or ticks the area.
    void handBack();
    void chooseTool(int tool);
    void clearPage();
    // The shown thumb of the chosen tool under the touch (0 for none).
    int colourThumbAt(eng::Touch* touch) const;
    void chooseColour(int colour);
    void addSparkle(eng::Vec2 at);
    // The hand tracing the number, then Done once something is drawn.
    std::optional<NudgeStep> nextStep() const;
    // Coloured strokes over the blank page, back into the drawing.
    void flattenDrawing();
    void takePaper();
    // The pictures of `node`'s sprites go with the paper, for the next visit.
    void keepPictures(eng::Node* node);
    // Draws `node` (shown or not) into the picture being drawn, where it lies
    // on the page.
    void drawOntoPaper(eng::Node* node) const;

    eng::Sprite* background = nullptr;
    eng::Sprite* pageImage = nullptr;
    eng::Sprite* colourPage = nullptr;
    eng::Sprite* toolPanel = nullptr;
    eng::Sprite* doneButton = nullptr;
    std::array<eng::Sprite*, 3> panelItems{};
    // [tool][colour]: tools 1 and 2, colours 1..5.
    std::array<std::array<eng::Sprite*, 6>, 3> colourThumbs{};
    eng::Sprite* numberSprite = nullptr;
    eng::Layer* colourLayer = nullptr;
    // The paper's drawing, shown on the page.
    eng::RenderTexture* drawingTexture = nullptr;
    eng::Sprite* brush = nullptr;
    eng::RefPtr<TracingPaper> paper;

    int selectedTool = Pen;
    // 0 is black, before any colour is chosen.
    int colourIndex = 0;
    bool drawingEnabled = true;
    // Nothing drawn since the page was last cleared.
    bool drawingBlank = true;
    int lastColour = 0;
};
