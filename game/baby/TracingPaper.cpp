#include "game/baby/TracingPaper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Image.h"
#include "engine/widgets/RenderTexture.h"

using namespace eng;

namespace {

// Transparent pixels around the page, on every side.
constexpr float kMargin = 2;

}  // namespace

TracingPaper* TracingPaper::create(const Rect& pageBox, Texture2D* page, Texture2D* brush) {
    auto* paper = new TracingPaper();
    paper->autorelease();
    // Whole pixels, so the pictures' pixels fall where they would on a
    // picture of the whole design area.
    paper->bottomLeft = {std::floor(pageBox.getMinX() - kMargin), std::floor(pageBox.getMinY() - kMargin)};
    paper->pixelsWide = static_cast<int>(std::ceil(pageBox.getMaxX() + kMargin) - paper->bottomLeft.x);
    paper->pixelsHigh = static_cast<int>(std::ceil(pageBox.getMaxY() + kMargin) - paper->bottomLeft.y);
    paper->drawingTexture = RenderTexture::create(paper->pixelsWide, paper->pixelsHigh);
    paper->spareTexture = RenderTexture::create(paper->pixelsWide, paper->pixelsHigh);
    // Drawn into the drawing at the drawing's own pixels.
    paper->spareTexture->setPosition(paper->pixelsWide * 0.5f, paper->pixelsHigh * 0.5f);

    // Where a picture is fully see-through its stored colour is whatever
    // the painting program left (often white); the erasing blend reads the
    // colour, not the coverage, so such pixels would wipe a black square
    // around the disc. The stamps use the picture with its colour weighted
    // by its coverage.
    Image picture = brush ? brush->decode() : Image{};
    if (!picture.empty()) {
        picture.premultiplyAlpha();
        paper->stampPicture = Texture2D::createWithImage(brush->getName(), std::move(picture));
    }
    Image pagePicture = page ? page->decode() : Image{};
    paper->pageOpaque = !pagePicture.empty();
    for (size_t i = 3; paper->pageOpaque && i < pagePicture.rgba.size(); i += 4)
        paper->pageOpaque = pagePicture.rgba[i] == 255;
    return paper;
}

bool TracingPaper::fits(const Rect& pageBox) const {
    return pageBox.getMinX() - kMargin >= bottomLeft.x && pageBox.getMinY() - kMargin >= bottomLeft.y &&
           pageBox.getMaxX() + kMargin <= bottomLeft.x + pixelsWide &&
           pageBox.getMaxY() + kMargin <= bottomLeft.y + pixelsHigh;
}

void TracingPaper::keep(Texture2D* picture) {
    auto same = [picture](const RefPtr<Texture2D>& kept) { return kept.get() == picture; };
    if (picture && std::none_of(keptPictures.begin(), keptPictures.end(), same)) keptPictures.emplace_back(picture);
}

std::vector<RefPtr<Texture2D>> TracingPaper::pictures() const {
    std::vector<RefPtr<Texture2D>> all = keptPictures;
    if (stampPicture) all.push_back(stampPicture);
    return all;
}
