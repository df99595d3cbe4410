#pragma once
// The number tracing's pictures, made once at the page's size and handed
// from one stage to the next: the drawing the child scratches, a spare of
// the same size the drawing is flattened into when the colour changes, and
// the stamp the strokes cut with; it also keeps the tracing's pictures.
// Making them costs far more than a frame (render targets on the device,
// decoded and uploaded pictures), so the game makes one paper for all its
// stages.
//
// The pictures cover the page and a transparent margin around it, so the
// page's edges blend with the screen as they would on a larger picture.
// Their pixel (0, 0) lies at `origin()` of the tracing's own coordinates.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Texture2D.h"
#include "engine/core/Types.h"

namespace eng {
class RenderTexture;
}

class TracingPaper : public eng::Ref {
public:
    // Pictures for a page of `pageBox` (the tracing's coordinates) showing
    // `page`, and the stamp made from `brush`.
    static TracingPaper* create(const eng::Rect& pageBox, eng::Texture2D* page, eng::Texture2D* brush);

    eng::RenderTexture* drawing() const { return drawingTexture.get(); }
    eng::RenderTexture* spare() const { return spareTexture.get(); }
    // The brush's picture with its colour weighted by its coverage; null when
    // the brush cannot be decoded (the strokes then stamp the brush itself).
    eng::Texture2D* stamp() const { return stampPicture.get(); }
    eng::Vec2 origin() const { return bottomLeft; }
    // Whether the page's picture has no see-through pixel.
    bool isPageOpaque() const { return pageOpaque; }
    // Whether it covers a page of `pageBox` (another page needs its own paper).
    bool fits(const eng::Rect& pageBox) const;
    // Keeps `picture` decoded and uploaded with the paper: the engine drops
    // every picture nothing holds at each scene switch, and a stage opening
    // in a later visit of the playroom would decode them all again.
    void keep(eng::Texture2D* picture);
    // The pictures kept, the stamp among them.
    std::vector<eng::RefPtr<eng::Texture2D>> pictures() const;

private:
    TracingPaper() = default;

    eng::RefPtr<eng::RenderTexture> drawingTexture, spareTexture;
    eng::RefPtr<eng::Texture2D> stampPicture;
    std::vector<eng::RefPtr<eng::Texture2D>> keptPictures;
    eng::Vec2 bottomLeft;
    int pixelsWide = 0, pixelsHigh = 0;
    bool pageOpaque = false;
};
