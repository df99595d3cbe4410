/*
 * Paints the overlays of one OverlayState onto the SDL renderer. draw() works out a fresh layout
 * from the screen size, then draws what the state shows from back to front, the notice last. Each
 * overlay is built from fill, frame, closeControl and text, and stacks its lines by adding up the
 * heights text() returns. Text passes through two caches, fonts by point size and white textures
 * by line and size, and gets its colour only when drawn. Without a font, text() still returns a
 * height and the shapes are drawn as usual.
 */
#include "host/desktop/OverlayPainter.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Texts change rarely (the countdown has a handful of values); a long
// session with many notices must not pile textures up.
constexpr size_t kMaxCachedTexts = 64;

SDL_FRect toSdl(const PixelBox& b) { return {b.x, b.y, b.w, b.h}; }

}  // namespace

// The font file is looked for before SDL_ttf is started, with an error code so that a failing
// lookup does not throw. If either step fails, textReady stays false and textTexture() returns
// null for every line.
OverlayPainter::OverlayPainter(SDL_Renderer* r) : renderer(r) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(kFontPath, code)) return;
    textReady = TTF_Init() == 0;
}

// The order matters: fonts must be closed while SDL_ttf is still running, so TTF_Quit comes last.
// It is called only when TTF_Init succeeded; otherwise there are no fonts to close either, since
// fontOfSize() is reached only with textReady set.
OverlayPainter::~OverlayPainter() {
    dropTextTextures();
    for (auto& [points, font] : fonts)
        if (font) TTF_CloseFont(font);
    if (textReady) TTF_Quit();
}

void OverlayPainter::draw(const OverlayState& state, float width, float height) {
    const OverlayLayout layout = OverlayLayout::forScreen(width, height);
    // The shapes use translucent colours; without blending their alpha would be ignored and they
    // would cover the game. Text textures carry a blend mode of their own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    if (state.banner) drawBanner(layout);
    if (state.rectangleBanner) drawRectangle(layout, *state.rectangleBanner);
    if (state.interstitial) drawInterstitial(layout);
    if (state.video.open) drawVideo(layout, state.video);
    if (state.notice.secondsLeft > 0) drawNotice(layout, state.notice);
}

// --- The overlays ---------------------------------------------------------

void OverlayPainter::drawBanner(const OverlayLayout& l) {
    const float s = l.scale;
    const PixelBox& b = l.banner;
    fill(b, {38, 50, 72, 240});
    frame(b, {255, 210, 80, 255});
    text("Ad", 14 * s, b.x + 10 * s, b.y + 6 * s, 40 * s, Align::Left, {255, 210, 80, 255});
    // The text starts 50 units in and ends 30 before the close control. At scale 1 with a 640
    // pixel banner the control starts at 594, so the width is 514 and the text ends at 564.
    float textWidth = l.bannerClose.x - b.x - 80 * s;
    float top = b.y + 8 * s;
    top += text("Banner advertisement", 22 * s, b.x + 50 * s, top, textWidth, Align::Left);
    text("desktop stand-in for the ad SDK's top banner", 14 * s, b.x + 50 * s, top + 2 * s, textWidth,
         Align::Left, {200, 210, 230, 255});
    closeControl(l.bannerClose);
}

// The code appears only in the label; the box stays where the layout put it, whatever the code.
void OverlayPainter::drawRectangle(const OverlayLayout& l, int code) {
    const float s = l.scale;
    const PixelBox& b = l.rectangle;
    fill(b, {60, 40, 78, 240});
    frame(b, {255, 210, 80, 255});
    float centre = b.x + b.w / 2, maxWidth = b.w - 24 * s;
    float top = b.y + b.h * 0.3f;
    top += text("Rectangle ad", 26 * s, centre, top, maxWidth, Align::Centre);
    top += text("300 x 250", 16 * s, centre, top + 8 * s, maxWidth, Align::Centre, {210, 200, 230, 255});
    text("position " + std::to_string(code), 16 * s, centre, top + 14 * s, maxWidth, Align::Centre,
         {210, 200, 230, 255});
    closeControl(l.rectangleClose);
}

void OverlayPainter::drawInterstitial(const OverlayLayout& l) {
    const float s = l.scale;
    const PixelBox& screen = l.screen;
    fill(screen, {18, 22, 34, 245});
    float centre = screen.w / 2, maxWidth = screen.w - 80 * s;
    float top = screen.h * 0.36f;
    // Only text heights are added to `top`, not the gaps, so each offset counts from the first
    // line on: 24 and then 34 leave 10 units between the second and third lines.
    top += text("Interstitial advertisement", 44 * s, centre, top, maxWidth, Align::Centre);
    top += text("The game is paused underneath.", 22 * s, centre, top + 24 * s, maxWidth, Align::Centre,
                {200, 210, 230, 255});
    text("Close it with the X at the top right, or with Esc.", 22 * s, centre, top + 34 * s, maxWidth,
         Align::Centre, {200, 210, 230, 255});
    closeControl(l.fullScreenClose);
}

void OverlayPainter::drawVideo(const OverlayLayout& l, const OverlayState::Video& video) {
    const float s = l.scale;
    const PixelBox& screen = l.screen;
    fill(screen, {8, 34, 40, 248});
    float centre = screen.w / 2, maxWidth = screen.w - 80 * s;
    text("Rewarded video", 44 * s, centre, screen.h * 0.3f, maxWidth, Align::Centre);

    const PixelBox& bar = l.videoBar;
    // A video without a length counts as fully watched, which also avoids dividing by zero. The
    // clamp keeps the bar inside its frame when more was watched than the length.
    double progress = video.length > 0 ? std::clamp(video.watched / video.length, 0.0, 1.0) : 1.0;
    fill(bar, {255, 255, 255, 50});
    fill({bar.x, bar.y, static_cast<float>(bar.w * progress), bar.h}, {90, 210, 120, 255});
    frame(bar, {255, 255, 255, 160});

    std::string line;
    if (video.rewarded) {
        line = "Reward earned. Close the video to go back to the game.";
    } else {
        // Rounds up, so 2.3 seconds left reads as 3. The tiny subtraction absorbs rounding error
        // in the sum: 1.0000000001 left would otherwise show as 2.
        int secondsLeft = static_cast<int>(std::ceil(video.length - video.watched - 1e-9));
        line = "Reward in " + std::to_string(std::max(secondsLeft, 0)) + " s. Closing early earns nothing.";
    }
    text(line, 22 * s, centre, bar.y + bar.h + 24 * s, maxWidth, Align::Centre, {200, 230, 220, 255});
    closeControl(l.fullScreenClose);
}

void OverlayPainter::drawNotice(const OverlayLayout& l, const OverlayState::Notice& notice) {
    const float s = l.scale;
    const PixelBox& b = l.notice;
    // The last quarter second fades out.
    auto alpha = static_cast<unsigned char>(std::clamp(notice.secondsLeft / 0.25, 0.0, 1.0) * 225);
    fill(b, {0, 0, 0, alpha});
    // The text never drops below alpha 30, even when the box behind it has faded further. With
    // 0.125 seconds left both are at 112.
    auto white = static_cast<unsigned char>(std::max<int>(alpha, 30));
    float top = b.y + 12 * s, maxWidth = b.w - 32 * s;
    top += text(notice.title, 24 * s, b.x + b.w / 2, top, maxWidth, Align::Centre, {255, 255, 255, white});
    text(notice.detail, 18 * s, b.x + b.w / 2, top + 6 * s, maxWidth, Align::Centre, {220, 220, 220, white});
}

// --- Shapes -----------------------------------------------------------------

void OverlayPainter::fill(const PixelBox& box, Colour c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_FRect r = toSdl(box);
    SDL_RenderFillRectF(renderer, &r);
}

void OverlayPainter::frame(const PixelBox& box, Colour c) {
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_FRect r = toSdl(box);
    SDL_RenderDrawRectF(renderer, &r);
}

// A light square with a thick X: drawn as lines, so it shows without a font.
void OverlayPainter::closeControl(const PixelBox& box) {
    fill(box, {255, 255, 255, 70});
    frame(box, {255, 255, 255, 200});
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    // The X keeps 28% clear on each side and fills the middle 44% of the box.
    float inset = box.w * 0.28f;
    float x0 = box.x + inset, y0 = box.y + inset, x1 = box.x + box.w - inset, y1 = box.y + box.h - inset;
    float thickness = std::max(1.0f, box.w / 14);
    // The stroke is made of parallel lines half a pixel apart, shifted sideways. A 48 pixel box
    // has a thickness of about 3.4, which gives seven lines for each diagonal.
    for (float d = -thickness / 2; d <= thickness / 2; d += 0.5f) {
        SDL_RenderDrawLineF(renderer, x0 + d, y0, x1 + d, y1);
        SDL_RenderDrawLineF(renderer, x0 + d, y1, x1 + d, y0);
    }
}

// --- Text -------------------------------------------------------------------

float OverlayPainter::text(const std::string& line, float points, float x, float y, float maxWidth, Align align,
                           Colour c) {
    // Fonts and textures are cached by whole point size, so the scaled size is rounded: 28.6
    // becomes 29.
    int size = std::max(6, static_cast<int>(std::lround(points)));
    int w = 0, h = 0;
    SDL_Texture* texture = line.empty() ? nullptr : textTexture(line, size, w, h);
    // With no texture the nominal size stands in for the height, so lines below keep roughly their
    // places.
    if (!texture) return static_cast<float>(size);
    // Both sides shrink by the same factor: 800 pixels of text in a width of 600 is drawn at 0.75.
    // A maxWidth of zero or less means no limit.
    float shrink = maxWidth > 0 && w > maxWidth ? maxWidth / static_cast<float>(w) : 1.0f;
    SDL_FRect target{x, y, w * shrink, h * shrink};
    if (align == Align::Centre) target.x = x - target.w / 2;
    // The cached texture is white, so the modulation gives exactly the wanted colour and one
    // texture serves all colours and the notice's fade. It must be set on each draw, because the
    // texture keeps the last values.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_RenderCopyF(renderer, texture, nullptr, &target);
    return target.h;
}

TTF_Font* OverlayPainter::fontOfSize(int points) {
    auto found = fonts.find(points);
    if (found != fonts.end()) return found->second;
    // A font that does not open is remembered as null and not tried again.
    TTF_Font* font = TTF_OpenFont(kFontPath, points);
    fonts[points] = font;
    return font;
}

// Returns null when the text cannot be rendered, leaving width and height untouched. The texture
// belongs to the cache and is valid only until the next dropTextTextures().
SDL_Texture* OverlayPainter::textTexture(const std::string& line, int points, int& width, int& height) {
    if (!textReady) return nullptr;
    auto key = std::make_pair(line, points);
    auto found = textCache.find(key);
    if (found == textCache.end()) {
        TTF_Font* font = fontOfSize(points);
        if (!font) return nullptr;
        // A full cache is emptied as a whole, before the new texture is made. text() draws its
        // texture before it asks for another, so it holds none that goes away here.
        if (textCache.size() >= kMaxCachedTexts) dropTextTextures();
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
        Rendered rendered{texture, surface->w, surface->h};
        SDL_FreeSurface(surface);
        // A failed texture is not cached, so the next draw tries again.
        if (!texture) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        found = textCache.emplace(key, rendered).first;
    }
    width = found->second.width;
    height = found->second.height;
    return found->second.texture;
}

void OverlayPainter::dropTextTextures() {
    for (auto& [key, rendered] : textCache) SDL_DestroyTexture(rendered.texture);
    textCache.clear();
}
