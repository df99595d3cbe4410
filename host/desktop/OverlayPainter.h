#pragma once
// Draws the desktop host's overlays (DesktopHost) with SDL's renderer, over
// the game's frame and before it is presented. Text comes from SDL_ttf with
// the DejaVu Sans font of Debian's fonts-dejavu-core; without that font the
// boxes are drawn without text.
#include <map>
#include <string>
#include <utility>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/OverlayLayout.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

class OverlayPainter {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit OverlayPainter(SDL_Renderer* renderer);
    // Frees its textures and fonts: destroy it before the renderer goes.
    ~OverlayPainter();
    OverlayPainter(const OverlayPainter&) = delete;
    OverlayPainter& operator=(const OverlayPainter&) = delete;

    bool hasText() const { return textReady; }
    // Draws `state` over a screen of the given pixel size.
    void draw(const OverlayState& state, float width, float height);

private:
    struct Colour {
        unsigned char r, g, b, a;
    };
    enum class Align { Left, Centre };

    void fill(const PixelBox& box, Colour colour);
    void frame(const PixelBox& box, Colour colour);
    void closeControl(const PixelBox& box);
    // Draws one line of text with its top at `y`; returns its height. Text
    // wider than `maxWidth` is scaled down to fit.
    float text(const std::string& line, float points, float x, float y, float maxWidth, Align align,
               Colour colour = {255, 255, 255, 255});

    void drawBanner(const OverlayLayout& layout);
    void drawRectangle(const OverlayLayout& layout, int code);
    void drawInterstitial(const OverlayLayout& layout);
    void drawVideo(const OverlayLayout& layout, const OverlayState::Video& video);
    void drawNotice(const OverlayLayout& layout, const OverlayState::Notice& notice);

    TTF_Font* fontOfSize(int points);
    SDL_Texture* textTexture(const std::string& line, int points, int& width, int& height);
    void dropTextTextures();

    SDL_Renderer* renderer;
    bool textReady = false;
    std::map<int, TTF_Font*> fonts;
    struct Rendered {
        SDL_Texture* texture;
        int width, height;
    };
    std::map<std::pair<std::string, int>, Rendered> textCache;
};
