#pragma once
// A still picture of the screen beneath one node, standing in for all its
// parent draws beneath it (Node::setStandInBeneath): a busy screen under a
// popup then costs one opaque picture a frame, and stands still meanwhile.
//
// The picture is the screen as it is drawn up to that node, at the screen's
// own pixels, with the nodes it includes drawn over it where they lie on the
// screen (shown or not: a popup's dimming layer, hidden while the still
// darkens in its place). It is taken at the first draw, and again when the
// screen's size changes or its pixels went with the device. Where no picture can be
// made, or the screen draws with another renderer than the picture's, the
// parent draws itself as usual.
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace eng {

class RenderTexture;
class Sprite;

class Still : public StandIn {
public:
    static Still* create();
    ~Still() override;

    // Draws `node` onto the picture, now if it is taken and at every take.
    void include(Node* node);
    // A fresh picture at the next draw, of the screen alone.
    void retake();

    bool drawInPlace(Renderer& renderer, Node& owner, const Node& child) override;

private:
    Still() = default;
    bool take(Node& owner, const Node& child, int width, int height, float pixelsPerUnit);
    void drawIncluded(Renderer& renderer, Node& node) const;

    RefPtr<RenderTexture> picture;
    RefPtr<Sprite> shown;
    std::vector<RefPtr<Node>> included;
    float takenPixelsPerUnit = 0;
    Size failedSize;
    bool taken = false;
};

}  // namespace eng
