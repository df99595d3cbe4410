// Drawing on the real device (SDL's opengles2 renderer on Mesa, offscreen):
// where geometry lands, blend functions, render textures, screenshots,
// batching and the refusal of SDL's software renderer. A machine that cannot
// open the device fails these tests rather than skipping them.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Image.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture2D.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/render/sdl/RenderDevice.h"
#include "engine/render/sdl/SdlRenderer.h"
#include "engine/widgets/RenderTexture.h"
#include "engine/widgets/Still.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// kClear and kBlack differ only in alpha, so a comparison tells an untouched transparent pixel
// from an opaque black one. kGreen stays below full brightness, which makes a result such as half
// of 200 easy to recognise.
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kGreen{0, 200, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kClear{0, 0, 0, 0};
constexpr Color4B kBlack{0, 0, 0, 255};

// to_string widens the byte channels to int, so they print as numbers and not as characters.
std::string describe(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

::testing::AssertionResult pixelIs(const Image& image, int x, int y, Color4B expected, int tolerance = 2) {
    // The range is checked before the pixel is read, so a wrong coordinate or an empty image gives
    // a readable failure instead of a read outside the buffer.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is outside the image";
    Color4B c = image.at(x, y);
    // The tolerance applies to each channel separately. With the default of 2, a blend that rounds
    // to 127 still matches an expected 128, while 131 does not.
    auto near = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(c.r, expected.r) && near(c.g, expected.g) && near(c.b, expected.b) && near(c.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << describe(c) << ", expected "
                                         << describe(expected);
}

// A node that clips its children, as a scroll view does.
class ClipNode : public Node {
public:
    // The autorelease pool holds the new node, so a caller that wants to keep it adds it to a
    // parent or takes a reference before the pool drains.
    static ClipNode* create(const Rect& clip) {
        auto* n = new ClipNode();
        n->autorelease();
        n->clip = clip;
        return n;
    }
    // The rectangle goes to the renderer as it is, without parentToWorld, so it is in the units of
    // the target and does not follow the node. The pop after the children pairs with the push;
    // without it, whatever is drawn next would be clipped too.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        renderer.pushClipRect(clip);
        Node::visit(renderer, parentToWorld);
        renderer.popClipRect();
    }

private:
    Rect clip;
};

// Gives each test an open device and a display of known size. Tests draw into a render texture or
// a window frame, read the pixels back as an Image with row 0 at the top, and compare single
// pixels, while node positions count upwards from the bottom. Most expected rows are therefore the
// target's height minus y. The device stays open from one test to the next unless a test closes
// it.
class RenderTest : public ::testing::Test {
protected:
    static inline fs::path dir;

    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("cradle-render-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // A fatal failure in SetUp keeps the test body from running, so no test works with a renderer
    // from a device that failed to open.
    void SetUp() override {
        resetDisplay();
        std::string error;
        ASSERT_TRUE(device().ensureOpen(&error)) << error;
        renderer = device().getRenderer();
    }
    // Nodes and textures made through the create functions are not freed by hand in the tests;
    // ending the director clears what the test left there. The display is reset after that, since
    // several tests change the frame size.
    void TearDown() override {
        Director::getInstance()->end();
        resetDisplay();
    }
    // Frame and design size are equal here, which makes one unit one pixel. Tests that need
    // another scale change the frame size alone and keep the design height of 768.
    static void resetDisplay() {
        Director::getInstance()->setFrameSize(1300, 768);
        Director::getInstance()->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
    }
    static RenderDevice& device() { return RenderDevice::instance(); }

    // Writes a PNG and loads it as a texture, like an asset.
    Texture2D* makeImage(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& pixel) {
        // RGBA32 names the byte order in memory, red first, whatever the machine's endianness.
        // That is what lets the loop below write the four channels by index.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y) {
            // Rows are found by the surface's pitch, not by w * 4, because SDL may pad the end of
            // a row. The callback gets y counted from the top of the picture.
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                Color4B c = pixel(x, y);
                uint8_t* p = row + x * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        // The name decides the file, so two different pictures in one test need two names or the
        // second overwrites the first.
        std::string path = (dir / (name + ".png")).string();
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return Texture2D::createFromFile(path, name);
    }
    // 16 x 16: red above, blue below, to tell upright from upside down.
    Texture2D* twoTone() {
        return makeImage("two-tone", 16, 16, [](int, int y) { return y < 8 ? kRed : kBlue; });
    }
    Texture2D* solid(const std::string& name, Color4B c) {
        return makeImage(name, 8, 8, [c](int, int) { return c; });
    }
    // With the anchor at the lower left corner, the position is that corner and scaling grows the
    // sprite up and to the right. An 8 x 8 picture at 20 with scale 2 covers 20..36.
    static Sprite* cornerSprite(Texture2D* t, float x, float y) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setAnchorPoint({0, 0});
        s->setPosition(x, y);
        return s;
    }
    // readPixels fills only the bytes, so the size is added from the texture, in pixels. The check
    // is a non-fatal one because the fatal kind cannot be used in a function that returns a value.
    static Image read(RenderTexture* rt) {
        Image image;
        EXPECT_TRUE(rt->readPixels(image.rgba));
        image.width = rt->getPixelsWide();
        image.height = rt->getPixelsHigh();
        return image;
    }
    // A PNG's pixels and its colour type (2 = RGB, 6 = RGBA).
    static Image loadPng(const std::string& path, int& colourType) {
        // In a PNG the 8 byte signature is followed by the header chunk's length and type (4 + 4),
        // then width and height (4 + 4) and the bit depth (1). That is 25 bytes, so the colour
        // type is at index 25. It is read from the file because the decoded surface is converted
        // and no longer shows it.
        std::ifstream in(path, std::ios::binary);
        char head[26] = {};
        in.read(head, sizeof head);
        colourType = static_cast<uint8_t>(head[25]);
        Image image;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            ADD_FAILURE() << "cannot load " << path << ": " << IMG_GetError();
            return image;
        }
        // Whatever format the file decodes to, the pixels are converted to four bytes each, so an
        // RGB picture comes back with alpha 255 and can be compared with the same colours as the
        // rest.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        image.width = rgba->w;
        image.height = rgba->h;
        image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
        // Copied row by row, since the surface may pad its rows while Image holds them without
        // gaps.
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&image.rgba[static_cast<size_t>(y) * rgba->w * 4],
                        static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(rgba->w) * 4);
        SDL_FreeSurface(rgba);
        return image;
    }

    // Not owned, and tied to the device that was open when it was fetched. A test that opens the
    // device anew has to fetch it again before drawing through it.
    SdlRenderer* renderer = nullptr;
};

// --- Where things land ------------------------------------------------

TEST_F(RenderTest, SpriteLandsUprightWithYUpInARenderTexture) {
    RenderTexture* rt = RenderTexture::create(64, 48);
    Sprite* s = cornerSprite(twoTone(), 10, 20);  // covers x 10..26, y 20..36
    rt->beginWithClear(0, 0, 0, 0);
    s->visit();
    rt->end();
    Image image = read(rt);
    ASSERT_EQ(image.rgba.size(), 64u * 48 * 4);
    // Row = 48 - y: the red upper half (y 28..36) is rows 12..19.
    EXPECT_TRUE(pixelIs(image, 17, 14, kRed));
    // Row 25 is y 23, in the lower half of the sprite. The next two points are its first and last
    // covered pixels, and the four after them lie one pixel outside the left, right, top and
    // bottom edges, so a shift by a single pixel fails.
    EXPECT_TRUE(pixelIs(image, 17, 25, kBlue));
    EXPECT_TRUE(pixelIs(image, 10, 12, kRed));
    EXPECT_TRUE(pixelIs(image, 25, 27, kBlue));
    EXPECT_TRUE(pixelIs(image, 9, 20, kClear));
    EXPECT_TRUE(pixelIs(image, 26, 20, kClear));
    EXPECT_TRUE(pixelIs(image, 17, 11, kClear));
    EXPECT_TRUE(pixelIs(image, 17, 28, kClear));
}

TEST_F(RenderTest, VisitDrawsByTheParentRelativeTransform) {
    struct Case {
        const char* name;
        bool attached;  // under a moved and scaled layer, which must not count
        float scale;
        Rect expected;  // where the picture lands, in texture units
    } cases[] = {
        {"detached", false, 1, {10, 20, 16, 16}},
        {"attached", true, 1, {10, 20, 16, 16}},
        {"scaled itself", true, 2, {10, 20, 32, 32}},
    };
    Texture2D* texture = twoTone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node carries the position and scale under test and the sprite sits at its origin.
        // visit() without arguments has to apply the node's own transform but not that of its
        // ancestors.
        Node* node = Node::create();
        node->setPosition(10, 20);
        node->setScale(c.scale);
        node->addChild(cornerSprite(texture, 0, 0));
        Layer* layer = Layer::create();
        if (c.attached) {
            // If the layer's move and scale counted, the picture would start at x 300 + 3 * 10 =
            // 330, far outside the 64 pixel texture, and the red and blue checks would find only
            // clear pixels.
            layer->setPosition(300, 200);
            layer->setScale(3);
            layer->addChild(node);
        }
        RenderTexture* rt = RenderTexture::create(64, 64);
        rt->beginWithClear(0, 0, 0, 0);
        node->visit();
        rt->end();
        Image image = read(rt);
        const Rect& e = c.expected;
        int midX = static_cast<int>(e.getMidX());
        // Three quarters up the picture is the middle of its red half, one quarter up the middle
        // of the blue. For the unscaled case that is 64 - (20 + 12) = row 32 and 64 - (20 + 4) =
        // row 40. The last two checks look 2 pixels past the right and bottom edges.
        EXPECT_TRUE(pixelIs(image, midX, static_cast<int>(64 - (e.getMinY() + e.size.height * 0.75f)), kRed));
        EXPECT_TRUE(pixelIs(image, midX, static_cast<int>(64 - (e.getMinY() + e.size.height * 0.25f)), kBlue));
        EXPECT_TRUE(pixelIs(image, static_cast<int>(e.getMaxX()) + 2, static_cast<int>(64 - e.getMidY()), kClear));
        EXPECT_TRUE(pixelIs(image, midX, static_cast<int>(64 - e.getMinY()) + 2, kClear));
    }
}

TEST_F(RenderTest, RenderTextureDrawnIntoAnotherStaysUpright) {
    RenderTexture* inner = RenderTexture::create(16, 16);
    Sprite* picture = cornerSprite(twoTone(), 0, 0);
    inner->beginWithClear(0, 0, 0, 0);
    picture->visit();
    inner->end();

    // Drawing one render texture into another takes its pixels through a second pass, where a
    // wrong idea of which row comes first would turn the picture over. Position is the centre for
    // a render texture, unlike for the corner sprites. The picture covers rows 64 - 48 = 16 up to
    // 64 - 32 = 32.
    RenderTexture* outer = RenderTexture::create(64, 64);
    inner->setPosition(32, 40);  // centred on it: x 24..40, y 32..48
    outer->beginWithClear(0, 0, 0, 0);
    inner->visit();
    outer->end();
    EXPECT_EQ(Renderer::current(), nullptr);
    Image image = read(outer);
    EXPECT_TRUE(pixelIs(image, 32, 20, kRed));   // y 44: the upper half
    EXPECT_TRUE(pixelIs(image, 32, 28, kBlue));  // y 36: the lower half
    EXPECT_TRUE(pixelIs(image, 32, 14, kClear));
    EXPECT_TRUE(pixelIs(image, 32, 34, kClear));
    EXPECT_TRUE(pixelIs(image, 22, 24, kClear));
}

TEST_F(RenderTest, NestedRenderTexturesRestoreTheOuterTarget) {
    RenderTexture* outer = RenderTexture::create(32, 32);
    RenderTexture* inner = RenderTexture::create(32, 32);
    LayerColor* green = LayerColor::create(kGreen, 32, 32);
    // Targets nest like a stack: the inner begin sets the outer texture aside, and the inner end
    // gives it back. Begin and end have to pair up in that order. The clear to white touches only
    // the inner texture, which the last check confirms.
    outer->beginWithClear(0, 0, 0, 0);
    inner->beginWithClear(1, 1, 1, 1);
    EXPECT_EQ(Renderer::current(), renderer);
    inner->end();
    // Drawing goes to the outer texture again.
    green->visit();
    outer->end();
    EXPECT_EQ(Renderer::current(), nullptr);
    // The device is back at a depth of 1 once both textures have ended. The null renderer, further
    // down, rests at 0.
    EXPECT_EQ(renderer->getTargetDepth(), 1u);
    EXPECT_TRUE(pixelIs(read(outer), 16, 16, kGreen));
    EXPECT_TRUE(pixelIs(read(inner), 16, 16, kWhite));
}

// --- Blending -----------------------------------------------------------

TEST_F(RenderTest, BlendFunctionsComposeColourAndAlphaAlike) {
    // The alpha of 128 is 128 / 255, about 0.502. For the default, red gives 255 * 0.502 = 128 and
    // blue keeps 255 * 0.498 = 127. Additive leaves the blue whole and adds the 128 of red. Erase
    // scales each destination channel by one minus the source's: red 1 - 1 = 0, blue 1 - 0 = 1,
    // alpha 1 - 0.502, which leaves 127.
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B expected;  // half-transparent red over opaque blue
    } cases[] = {
        // The default keeps the destination opaque, as SDL's own blend does.
        {"default", BlendFunc::ALPHA_NON_PREMULTIPLIED, {128, 0, 127, 255}},
        {"additive", BlendFunc::ADDITIVE, {128, 0, 255, 255}},
        {"disable", BlendFunc::DISABLE, {255, 0, 0, 128}},
        // Red removes only red, and the destination's alpha drops too.
        {"erase", BlendFunc::ERASE, {0, 0, 255, 127}},
        // Alpha with the colour's own factors: 0.5 * 0.5 + 1 * 0.
        {"source only", {BlendFactor::SrcAlpha, BlendFactor::Zero}, {128, 0, 0, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = RenderTexture::create(32, 32);
        LayerColor* patch = LayerColor::create({255, 0, 0, 128}, 16, 16);
        patch->setBlendFunc(c.blend);
        // The clear takes channels from 0 to 1, so this is opaque blue. The patch covers the lower
        // left 16 x 16, which is rows 16..31; the second check is at the upper right, where the
        // background must not change.
        rt->beginWithClear(0, 0, 1, 1);
        patch->visit();
        rt->end();
        Image image = read(rt);
        EXPECT_TRUE(pixelIs(image, 8, 24, c.expected));
        EXPECT_TRUE(pixelIs(image, 24, 8, kBlue));
    }
}

TEST_F(RenderTest, EraseStampCutsATransparentHole) {
    RenderTexture* rt = RenderTexture::create(64, 64);
    LayerColor* paint = LayerColor::create(kGreen, 64, 64);
    Sprite* stamp = cornerSprite(solid("white", kWhite), 20, 20);
    stamp->setScale(2);  // 20..36
    stamp->setBlendFunc(BlendFunc::ERASE);
    rt->beginWithClear(0, 0, 0, 0);
    paint->visit();
    stamp->visit();
    rt->end();
    Image image = read(rt);
    // The stamp covers y 20..36, which is rows 28..43, and columns 20..35. The points are inside
    // it near its edges and have to be cleared exactly, so the tolerance is 0. Those in the next
    // loop are outside, two of them only a few pixels from an edge.
    for (int y : {29, 34, 43})
        for (int x : {21, 28, 35}) EXPECT_TRUE(pixelIs(image, x, y, kClear, 0));
    for (auto [x, y] : {std::pair{10, 10}, {50, 50}, {18, 35}, {28, 46}}) EXPECT_TRUE(pixelIs(image, x, y, kGreen, 0));
}

// A picture stores some colour even where it is fully see-through; the
// erasing blend reads colour, not coverage, so a see-through white rim
// wipes the colour under it (leaving opaque black), and only a picture
// whose colour is weighted by its coverage cuts just its visible shape.
TEST_F(RenderTest, EraseStampCutsItsShapeOnceItsColourIsWeightedByCoverage) {
    // 16 x 16: an opaque white 8 x 8 middle, see-through white around it.
    Image stamp = Image::blank(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) stamp.set(x, y, {255, 255, 255, uint8_t(x >= 4 && x < 12 && y >= 4 && y < 12 ? 255 : 0)});
    struct Case {
        const char* name;
        bool weighted;
        Color4B outsideTheShape;
    } cases[] = {{"as stored", false, kBlack}, {"weighted", true, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy for each case, because the weighting changes the picture in place and must not
        // carry over to the stored one.
        Image picture = stamp;
        // Weighting turns a see-through white pixel (255, 255, 255, 0) into (0, 0, 0, 0). One
        // minus zero is one, so the erasing blend then leaves what lies under it as it was.
        if (c.weighted) picture.premultiplyAlpha();
        Sprite* s = cornerSprite(Texture2D::createWithImage("stamp", picture), 8, 8);  // covers 8..24
        s->setBlendFunc(BlendFunc::ERASE);
        RenderTexture* rt = RenderTexture::create(32, 32);
        LayerColor* paint = LayerColor::create(kGreen, 32, 32);
        rt->beginWithClear(0, 0, 0, 0);
        paint->visit();
        s->visit();
        rt->end();
        Image image = read(rt);
        EXPECT_TRUE(pixelIs(image, 16, 16, kClear, 0));  // the shape: y 12..20
        // Row 22 is y 10: inside the sprite's 8..24 but outside the shape's 12..20. As stored, the
        // white colour wipes green to 0 while the alpha of 0 keeps the target opaque, hence black.
        EXPECT_TRUE(pixelIs(image, 10, 22, c.outsideTheShape, 0));  // the see-through rim
        EXPECT_TRUE(pixelIs(image, 28, 28, kGreen, 0));
    }
}

// --- Clipping -----------------------------------------------------------

TEST_F(RenderTest, ClipRectanglesIntersectAndPop) {
    // Rectangles are x, y, width and height, and a nested one narrows the one around it. 10..30
    // and 20..50 leave 20..30, so (15, 15) and (35, 35) each fall outside one of the two. The
    // disjoint pair leaves nothing, which has to mean no drawing at all rather than no clipping.
    struct Case {
        const char* name;
        std::vector<Rect> clips;  // nested, outermost first
        std::vector<Vec2> painted, untouched;
    } cases[] = {
        {"one", {{10, 10, 20, 20}}, {{12, 12}, {28, 28}}, {{8, 20}, {32, 20}, {20, 32}}},
        {"nested", {{10, 10, 20, 20}, {20, 20, 30, 30}}, {{22, 22}, {28, 28}}, {{15, 15}, {35, 35}, {15, 25}}},
        {"disjoint", {{0, 0, 10, 10}, {40, 40, 10, 10}}, {}, {{5, 5}, {45, 45}, {25, 25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* rt = RenderTexture::create(64, 64);
        LayerColor* paint = LayerColor::create(kGreen, 64, 64);
        LayerColor* after = LayerColor::create(kBlue, 8, 8);
        after->setPosition(56, 56);
        rt->beginWithClear(0, 0, 0, 0);
        for (const Rect& r : c.clips) renderer->pushClipRect(r);
        paint->visit();
        // One pop for each push. The blue patch drawn afterwards sits outside all the rectangles
        // and appears only if the last pop really lifted the clipping.
        for (size_t i = 0; i < c.clips.size(); ++i) renderer->popClipRect();
        after->visit();  // unclipped again
        rt->end();
        Image image = read(rt);
        // Turns a point in units into the pixel that covers it: y 12 lies in row 64 - 1 - 12 = 51.
        // The extra 1 is needed because a point names the lower edge of its pixel row.
        auto at = [&](Vec2 p) { return std::pair{static_cast<int>(p.x), 64 - 1 - static_cast<int>(p.y)}; };
        for (Vec2 p : c.painted) EXPECT_TRUE(pixelIs(image, at(p).first, at(p).second, kGreen, 0));
        for (Vec2 p : c.untouched) EXPECT_TRUE(pixelIs(image, at(p).first, at(p).second, kClear, 0));
        EXPECT_TRUE(pixelIs(image, 60, 3, kBlue, 0));
    }
}

// --- The window, screenshots and files ----------------------------------

TEST_F(RenderTest, WindowFrameMapsUnitsToPixelsAndReadsBeforePresent) {
    std::string error;
    RenderDeviceOptions small;
    small.width = 320;
    small.height = 192;
    // The fixture has already opened the device at its usual size. Opening it with other options
    // replaces the renderer, so the pointer is fetched again on the next line.
    ASSERT_TRUE(device().open(small, &error)) << error;
    renderer = device().getRenderer();
    Director* d = Director::getInstance();
    d->setFrameSize(320, 192);  // a quarter pixel per unit
    Scene* scene = Scene::create();
    Sprite* s = cornerSprite(twoTone(), 400, 200);
    s->setScale(10);  // 160 units = 40 pixels: x 100..140, rows 102..142
    scene->addChild(s);
    d->runWithScene(scene);

    renderer->beginFrame({0, 0, 0, 1});
    d->drawScene(*renderer);
    Image image;
    // The pixels are read between drawing and endFrame, since SDL does not promise what the back
    // buffer holds once it has been presented.
    ASSERT_TRUE(renderer->readPixels(image.rgba, image.width, image.height));
    renderer->endFrame();
    EXPECT_EQ(renderer->getStats().geometryCalls, 1u);
    device().close();  // the next test opens at the default size again

    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 192);
    // The sprite fills rows 102..142 with its colours meeting at row 122, so 108 is red and 136
    // blue. The two black points are 3 pixels outside its left and bottom edges.
    EXPECT_TRUE(pixelIs(image, 120, 108, kRed));
    EXPECT_TRUE(pixelIs(image, 120, 136, kBlue));
    EXPECT_TRUE(pixelIs(image, 97, 120, kBlack));
    EXPECT_TRUE(pixelIs(image, 120, 145, kBlack));
}

// A page drawing fewer pixels: the whole frame goes into the smaller
// buffer at the matching scale, and all of the output again once it is
// given back.
TEST_F(RenderTest, AWindowBufferOfFewerPixelsHoldsTheWholeFrameScaled) {
    std::string error;
    RenderDeviceOptions small;
    small.width = 320;
    small.height = 192;
    ASSERT_TRUE(device().open(small, &error)) << error;
    renderer = device().getRenderer();
    Director* d = Director::getInstance();
    d->setFrameSize(320, 192);
    Scene* scene = Scene::create();
    Sprite* s = cornerSprite(twoTone(), 400, 200);
    s->setScale(10);  // x 100..140, rows 102..142 of the frame
    scene->addChild(s);
    d->runWithScene(scene);

    // Draws one whole frame and reads it before it is presented. The buffer size is set between
    // frames, never inside one, and the width and height come from the renderer, so the test sees
    // the size that was really used.
    auto frame = [&](Image& image) {
        renderer->beginFrame({0, 0, 0, 1});
        d->drawScene(*renderer);
        bool read = renderer->readPixels(image.rgba, image.width, image.height);
        renderer->endFrame();
        return read;
    };
    Image half, whole;
    renderer->setWindowBuffer(160, 96);
    ASSERT_TRUE(frame(half));
    // Zero by zero gives the buffer back, and the next frame has the full 320 x 192 again.
    renderer->setWindowBuffer(0, 0);
    ASSERT_TRUE(frame(whole));
    // Closed before the size checks, so that a failing one still leaves the next test to open the
    // device at its default size.
    device().close();

    ASSERT_EQ(half.width, 160);
    ASSERT_EQ(half.height, 96);
    // The same places as in the full frame at half the coordinates: (120, 108) becomes (60, 54). A
    // buffer that cropped the frame instead of scaling it would not have the sprite here.
    EXPECT_TRUE(pixelIs(half, 60, 54, kRed));  // x 50..70, rows 51..71
    EXPECT_TRUE(pixelIs(half, 60, 68, kBlue));
    EXPECT_TRUE(pixelIs(half, 47, 60, kBlack));
    EXPECT_TRUE(pixelIs(half, 60, 74, kBlack));
    ASSERT_EQ(whole.width, 320);
    ASSERT_EQ(whole.height, 192);
    EXPECT_TRUE(pixelIs(whole, 120, 108, kRed));
    EXPECT_TRUE(pixelIs(whole, 120, 136, kBlue));
    EXPECT_TRUE(pixelIs(whole, 97, 120, kBlack));
}

TEST_F(RenderTest, ScreenshotIsAnOpaquePngOfTheFrameSize) {
    Director* d = Director::getInstance();
    d->setFrameSize(650, 384);  // half a pixel per unit
    Scene* scene = Scene::create();
    Sprite* s = cornerSprite(twoTone(), 200, 100);
    s->setScale(6.25f);  // 100 units = 50 pixels: x 100..150, rows 284..334
    scene->addChild(s);
    LayerColor* halfTransparent = LayerColor::create({0, 200, 0, 128}, 100, 100);
    halfTransparent->setPosition(1000, 500);  // x 500..550, rows 84..134
    scene->addChild(halfTransparent);
    d->runWithScene(scene);

    std::string path = (dir / "shot.png").string();
    // No frame is begun here: the screenshot draws the running scene itself. The check after it
    // makes sure that no temporary file stays beside the finished picture.
    ASSERT_TRUE(renderer->saveScreenshot(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    int colourType = -1;
    Image image = loadPng(path, colourType);
    EXPECT_EQ(colourType, 2) << "expected an RGB PNG without alpha";
    ASSERT_EQ(image.width, 650);
    ASSERT_EQ(image.height, 384);
    EXPECT_TRUE(pixelIs(image, 125, 295, kRed));
    EXPECT_TRUE(pixelIs(image, 125, 322, kBlue));
    EXPECT_TRUE(pixelIs(image, 125, 280, kBlack));
    EXPECT_TRUE(pixelIs(image, 5, 5, kBlack));
    // The half-transparent green is blended over black before the alpha is dropped: 200 * 128 /
    // 255 is about 100. Saving the layer's own colour would give 200.
    EXPECT_TRUE(pixelIs(image, 525, 110, {0, 100, 0, 255}));
}

TEST_F(RenderTest, RenderTextureSavesAnUprightOpaquePng) {
    RenderTexture* rt = RenderTexture::create(40, 30);
    Sprite* s = cornerSprite(twoTone(), 4, 6);
    rt->beginWithClear(0, 0, 0, 0);
    s->visit();
    rt->end();
    std::string path = (dir / "rt.png").string();
    ASSERT_TRUE(rt->saveToFile(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    int colourType = -1;
    Image image = loadPng(path, colourType);
    EXPECT_EQ(colourType, 2) << "expected an RGB PNG without alpha";
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    EXPECT_TRUE(pixelIs(image, 12, 10, kRed));   // y 20: the upper half
    EXPECT_TRUE(pixelIs(image, 12, 18, kBlue));  // y 12: the lower half
    EXPECT_TRUE(pixelIs(image, 30, 5, kBlack));  // transparent becomes black
}

// --- Batching -------------------------------------------------------------

TEST_F(RenderTest, ConsecutiveGeometryWithOneTextureAndBlendIsOneCall) {
    // Kept across the cases, each of which ends the director and drains the pool.
    RefPtr<Texture2D> keepA = solid("batch-a", kRed), keepB = solid("batch-b", kBlue);
    Texture2D *a = keepA.get(), *b = keepB.get();
    constexpr int n = 50;
    // Builds a row of sprites 10 units apart, each taking its texture and blend from its index.
    // They do not overlap, and the order in which they are added is the order that decides where
    // one batch ends and the next begins.
    auto row = [](Node* parent, int count, const std::function<Texture2D*(int)>& texture,
                  const std::function<BlendFunc(int)>& blend) {
        for (int i = 0; i < count; ++i) {
            Sprite* s = cornerSprite(texture(i), 10.0f * i, 100);
            s->setBlendFunc(blend(i));
            parent->addChild(s);
        }
    };
    // Makes an index function that ignores the index. With {} it gives the default blend.
    auto always = [](BlendFunc f) { return [f](int) { return f; }; };
    struct Case {
        const char* name;
        std::function<void(Scene*)> build;
        uint64_t calls;
    } cases[] = {
        {"one texture", [&](Scene* s) { row(s, n, [&](int) { return a; }, always({})); }, 1},
        {"alternating textures", [&](Scene* s) { row(s, n, [&](int i) { return i % 2 ? a : b; }, always({})); }, n},
        {"alternating blends",
         [&](Scene* s) {
             row(s, n, [&](int) { return a; }, [](int i) { return i % 2 ? BlendFunc::ADDITIVE : BlendFunc{}; });
         },
         n},
        {"a clipped run between two",
         [&](Scene* s) {
             // All thirty sprites use one texture and one blend, so the change of clipping is the
             // only thing that can split them: 10 before, 10 inside the clip and 10 after it make
             // 3 calls.
             row(s, 10, [&](int) { return a; }, always({}));
             ClipNode* clip = ClipNode::create({0, 0, 600, 768});
             s->addChild(clip);
             row(clip, 10, [&](int) { return a; }, always({}));
             Node* last = Node::create();
             s->addChild(last);
             row(last, 10, [&](int) { return a; }, always({}));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Director* d = Director::getInstance();
        Scene* scene = Scene::create();
        c.build(scene);
        d->runWithScene(scene);
        d->mainLoop(1.0f / 60);
        renderer->beginFrame({0, 0, 0, 1});
        d->drawScene(*renderer);
        renderer->endFrame();
        EXPECT_EQ(renderer->getStats().geometryCalls, c.calls);
        // The same scene goes through the counting renderer, which must split it just as the
        // device does. Tests that measure batches without a device depend on this agreement.
        NullRenderer counter;
        d->drawScene(counter);
        EXPECT_EQ(counter.getBatchCount(), c.calls);
        // Ends the scene before the next case builds its own. The two textures live on through the
        // references taken at the top.
        d->end();
    }
}

// --- The device -----------------------------------------------------------

TEST_F(RenderTest, SoftwareRendererIsRefusedWithAClearMessage) {
    // The fixture has opened the real driver already, so it is closed first to make the next call
    // choose a driver afresh.
    device().close();
    RenderDeviceOptions options;
    options.forcedDriver = "software";
    std::string error;
    EXPECT_FALSE(device().open(options, &error));
    EXPECT_FALSE(device().isOpen());
    EXPECT_NE(error.find("needs OpenGL ES 2"), std::string::npos) << error;
    EXPECT_NE(error.find("got software"), std::string::npos) << error;
    EXPECT_EQ(device().getLastError(), error);

    // The ordinary lazy open still gets the real driver afterwards.
    ASSERT_TRUE(device().ensureOpen(&error)) << error;
    // Asks SDL itself which driver is running, so the check does not rest on what the device class
    // reports. It shows that the earlier refusal and its forced driver do not stick.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(device().getSdlRenderer(), &info);
    EXPECT_STREQ(info.name, "opengles2");
}

TEST_F(RenderTest, HeadlessDeviceOpensOnlyWhenPixelsAreNeeded) {
    // Closes what SetUp opened, so the test starts as a run without a window would. Loading a
    // texture and stepping the main loop must leave the device closed; creating a render texture
    // is what opens it.
    device().close();
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(Sprite::createWithTexture(twoTone()));
    d->runWithScene(scene);
    for (int i = 0; i < 3; ++i) d->mainLoop(1.0f / 60);
    EXPECT_FALSE(device().isOpen());
    RenderTexture::create(8, 8);
    EXPECT_TRUE(device().isOpen());
}

TEST_F(RenderTest, TexturesAndRenderTexturesWorkAgainAfterTheDeviceReopens) {
    Texture2D* texture = twoTone();
    Sprite* s = cornerSprite(texture, 0, 0);
    RenderTexture* rt = RenderTexture::create(16, 16);
    rt->beginWithClear(0, 0, 0, 0);
    s->visit();
    rt->end();
    // Proves that the texture had really been uploaded. Without that there would be nothing for
    // the closing device to take away and the second half would prove little.
    ASSERT_NE(texture->getBackendTexture(), nullptr);

    device().close();
    std::string error;
    ASSERT_TRUE(device().ensureOpen(&error)) << error;
    // The same sprite, texture and render texture are drawn again after the reopening. What they
    // held on the old device is gone with it, so they have to get new backing by themselves.
    rt->beginWithClear(0, 0, 0, 0);
    s->visit();
    rt->end();
    Image image = read(rt);
    EXPECT_TRUE(pixelIs(image, 8, 3, kRed));
    EXPECT_TRUE(pixelIs(image, 8, 12, kBlue));
}

// Pixels kept before the device went (the game in the background) show at
// once when it is back, and the render texture draws on from them.
TEST_F(RenderTest, KeptRenderTexturePixelsOutliveTheDevice) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    // A render texture is placed by its centre, so (8, 8) makes it cover the 16 x 16 view exactly.
    rt->setPosition(8, 8);
    rt->beginWithClear(0, 0, 0, 0);
    cornerSprite(twoTone(), 0, 0)->visit();
    rt->end();
    // This has to come before the device closes, as the pixels can be read only while it is open.
    RenderTexture::keepAllPixels();

    device().close();
    std::string error;
    ASSERT_TRUE(device().ensureOpen(&error)) << error;
    RenderTexture* view = RenderTexture::create(16, 16);
    view->beginWithClear(0, 0, 0, 0);
    rt->visit();
    view->end();
    Image shown = read(view);
    EXPECT_TRUE(pixelIs(shown, 8, 3, kRed));
    EXPECT_TRUE(pixelIs(shown, 8, 12, kBlue));

    // Begun without a clear, so the kept picture must still be there under anything drawn next. An
    // empty begin and end is enough to show it.
    rt->begin();
    rt->end();
    Image drawnOn = read(rt);
    EXPECT_TRUE(pixelIs(drawnOn, 8, 3, kRed));
    EXPECT_TRUE(pixelIs(drawnOn, 8, 12, kBlue));
}

// --- The counting renderer ------------------------------------------------

TEST(NullRendererTest, KeepsWorldGeometryAndSplitsBatchesLikeTheDevice) {
    NullRenderer r;
    r.setKeepGeometry(true);
    // The corners go lower left, lower right, upper left, upper right. The second texture
    // coordinate is 1 at the bottom and 0 at the top, as picture rows count downwards.
    Vertex quad[4] = {{{0, 0}, {}, {0, 1}}, {{10, 0}, {}, {1, 1}}, {{0, 10}, {}, {0, 0}}, {{10, 10}, {}, {1, 0}}};
    r.drawQuad(nullptr, quad, {});
    r.drawQuad(nullptr, quad, {});
    r.pushClipRect({0, 0, 5, 5});
    r.drawQuad(nullptr, quad, {});
    r.popClipRect();
    r.drawQuad(nullptr, quad, BlendFunc::ADDITIVE);
    const uint16_t tri[3] = {0, 1, 2};
    r.drawTriangles(nullptr, quad, 3, tri, 3, BlendFunc::ADDITIVE);
    // The first two quads share a batch of 2 * 6 = 12 indices. The clipped quad stands alone. The
    // additive quad and the triangle merge, with 4 + 3 = 7 vertices. In total 8 + 4 + 7 = 19
    // vertices are kept, and number 17 is the triangle's second corner, at (10, 0).
    ASSERT_EQ(r.getBatchCount(), 3u);
    EXPECT_EQ(r.getBatches()[0].indexCount, 12u);
    EXPECT_EQ(r.getBatches()[2].vertexCount, 7u);
    EXPECT_EQ(r.getCounts().quads, 4u);
    EXPECT_EQ(r.getCounts().triangleCalls, 1u);
    ASSERT_EQ(r.getVertices().size(), 19u);
    EXPECT_EQ(r.getVertices()[17].position, Vec2(10, 0));
    r.reset();
    EXPECT_EQ(r.getBatchCount(), 0u);
    EXPECT_TRUE(r.getVertices().empty());
}

// --- Render textures on either back end -----------------------------------

// What a render texture promises through the Renderer interface alone, on
// the device and on the null renderer alike: a fresh texture is transparent,
// clear fills it inside or outside begin/end, nested textures give the
// drawing back to the outer one, and read back is the picture's own size.
TEST_F(RenderTest, RenderTexturesBeginClearAndReadBackOnBothRenderers) {
    NullRenderer null;
    struct Case {
        const char* name;
        Renderer* chosen;  // null: the SDL device
    } cases[] = {{"device", nullptr}, {"null renderer", &null}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen before the textures are created, so that they belong to the renderer under test.
        // A null choice goes back to the SDL device.
        Renderer::useForRenderTextures(c.chosen);
        Renderer* expected = c.chosen ? c.chosen : static_cast<Renderer*>(renderer);
        RenderTexture* outer = RenderTexture::create(24, 12);
        RenderTexture* inner = RenderTexture::create(8, 8);
        Image fresh = read(outer);
        ASSERT_EQ(fresh.rgba.size(), 24u * 12 * 4);
        EXPECT_TRUE(pixelIs(fresh, 23, 11, kClear, 0));

        outer->clear(0, 0, 1, 1);  // outside begin/end
        inner->beginWithClear(1, 0, 0, 1);
        EXPECT_EQ(Renderer::current(), expected);
        // The outer texture is begun while the inner one is being drawn, the reverse of what the
        // names suggest. Its second clear replaces the blue from outside begin and end, so the
        // final read shows green: 0.5 * 255 is 127.5, within the tolerance of 128.
        outer->begin();  // nested, then the inner one is current again
        outer->clear(0, 0.5f, 0, 1);
        outer->end();
        EXPECT_EQ(Renderer::current(), expected);
        inner->end();
        EXPECT_EQ(Renderer::current(), nullptr);
        EXPECT_TRUE(pixelIs(read(outer), 3, 3, {0, 128, 0, 255}));
        EXPECT_TRUE(pixelIs(read(inner), 3, 3, kRed));
    }
    // The choice is global while the null renderer lives on this function's stack, so it has to be
    // undone before returning.
    Renderer::useForRenderTextures(nullptr);
}

TEST(NullRendererTest, RenderTextureGeometryLandsInTheTexturesUnits) {
    NullRenderer null;
    null.setKeepGeometry(true);
    Renderer::useForRenderTextures(&null);
    {
        RefPtr<RenderTexture> rt = RenderTexture::create(64, 64);
        RefPtr<Layer> moved = Layer::create();  // its own move and scale must not count
        moved->setPosition(300, 200);
        moved->setScale(3);
        LayerColor* patch = LayerColor::create(kGreen, 10, 5);
        patch->setPosition(4, 6);
        moved->addChild(patch);
        // Visiting the patch alone applies its own position and leaves out its parent's. The
        // corners therefore run from (4, 6) to (4 + 10, 6 + 5) = (14, 11). With the layer counted,
        // the first would be at (312, 218).
        rt->begin();
        patch->visit();
        rt->end();
        ASSERT_EQ(null.getVertices().size(), 4u);
        EXPECT_EQ(null.getVertices()[0].position, Vec2(4, 6));
        EXPECT_EQ(null.getVertices()[3].position, Vec2(14, 11));
        EXPECT_EQ(null.getTargetDepth(), 0u);

        // A texture of another renderer is refused rather than drawn into.
        NullRenderer other;
        std::shared_ptr<BackendTexture> foreign = other.createTarget(4, 4);
        EXPECT_FALSE(null.beginTarget(*foreign));
        EXPECT_EQ(null.getTargetDepth(), 0u);
    }
    Renderer::useForRenderTextures(nullptr);
    // Drained while the null renderer still exists, because objects left in the pool may hold
    // targets that it made.
    AutoreleasePool::instance().drain();
}

// --- Frames and stills -------------------------------------------------

// 40 x 30, a 6-pixel border in shades that tell every pixel apart, and a
// see-through middle.
Image framePicture() {
    // The largest shades are 39 * 6 = 234 and 29 * 8 = 232, so they fit a byte without wrapping.
    // Red tells the columns apart and green the rows.
    Image image = Image::blank(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 6 || x >= 34 || y < 6 || y >= 24)
                image.set(x, y, {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), 200, 255});
    return image;
}

TEST(ClearMiddleTest, FindsTheSeeThroughMiddleOfAFrameOnly) {
    Image opaqueMiddle = framePicture();
    opaqueMiddle.set(20, 15, kRed);
    Image thinFrame = Image::blank(40, 30);
    thinFrame.fill(kRed);
    // Cuts an 8 x 6 hole in a solid picture. It is fully see-through, yet the result has to be an
    // empty rectangle, because a hole of this size is not worth leaving out.
    for (int y = 12; y < 18; ++y)
        for (int x = 16; x < 24; ++x) thinFrame.set(x, y, kClear);
    struct Case {
        const char* name;
        Image image;
        Rect middle;
    } cases[] = {
        // Less a pixel on every side of the see-through 28 x 18.
        {"a frame", framePicture(), {7, 7, 26, 16}},
        {"a frame with an opaque centre", opaqueMiddle, {}},
        {"a hole too small to matter", thinFrame, {}},
        {"all see-through", Image::blank(40, 30), {1, 1, 38, 28}},
        {"no pixels", Image{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.clearMiddle(), c.middle);
    }
}

TEST_F(RenderTest, AFrameDrawsTheSamePixelsWithoutItsMiddle) {
    Texture2D* frame = Texture2D::createWithImage("frame", framePicture());
    // The odd position, scale and turn put the edges between pixels, where a seam between the
    // strips or a different rounding would show.
    auto drawFrame = [&](BlendFunc blend) {
        RenderTexture* rt = RenderTexture::create(64, 64);
        Sprite* sprite = Sprite::createWithTexture(frame);
        sprite->setPosition(31.3f, 30.6f);
        sprite->setScale(1.37f, 1.21f);
        sprite->setRotation(7);
        sprite->setBlendFunc(blend);
        rt->beginWithClear(0.1f, 0.5f, 0.3f, 1);
        sprite->visit();
        rt->end();
        return read(rt);
    };
    drawFrame(BlendFunc::ALPHA_NON_PREMULTIPLIED);  // uploads it, and finds its middle
    ASSERT_EQ(frame->getClearMiddle(), (Rect{7, 7, 26, 16}));
    for (BlendFunc blend : {BlendFunc::ALPHA_NON_PREMULTIPLIED, BlendFunc::ADDITIVE}) {
        Image strips = drawFrame(blend);
        Rect middle = frame->getClearMiddle();
        // An empty middle makes the sprite draw as one quad, which gives the picture to compare
        // with. The real middle is put back for the next blend.
        frame->setClearMiddle({});
        Image whole = drawFrame(blend);
        frame->setClearMiddle(middle);
        // Differences are added up and checked once, so a broken frame gives one failure instead
        // of up to 4096.
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) differ += !pixelIs(strips, x, y, whole.at(x, y), 1);
        EXPECT_EQ(differ, 0);
    }

    // Four strips; one quad where see-through pixels change the target.
    NullRenderer counter;
    // The counts add up over both visits: four strips for the default blend, then one more quad
    // for the erasing one. Erasing reads colour even where alpha is 0, so its middle may not be
    // left out.
    Sprite* sprite = Sprite::createWithTexture(frame);
    sprite->visit(counter, AffineTransform::identity());
    EXPECT_EQ(counter.getCounts().quads, 4u);
    sprite->setBlendFunc(BlendFunc::ERASE);
    sprite->visit(counter, AffineTransform::identity());
    EXPECT_EQ(counter.getCounts().quads, 5u);
}

TEST_F(RenderTest, AStillShowsTheScreenBeneathAsItWasUntilTheScreenChanges) {
    Director* director = Director::getInstance();
    director->setFrameSize(200, 100);
    director->setDesignResolutionSize(200, 100, ResolutionPolicy::FIXED_HEIGHT);
    Scene* scene = Scene::create();
    Node* room = Node::create();
    scene->addChild(room);
    room->addChild(LayerColor::create(kBlue, 200, 100));
    Sprite* mover = cornerSprite(solid("mover", kRed), 20, 20);
    room->addChild(mover);
    Node* popup = Node::create();
    LayerColor* dim = LayerColor::create({0, 0, 0, 150}, 200, 100);
    popup->addChild(dim);
    Sprite* card = cornerSprite(solid("card", kGreen), 150, 50);
    popup->addChild(card);
    room->addChild(popup);
    // Draws the whole scene into a texture of the frame's size and reads it back. It asks for the
    // size on each call, because the test changes the frame later on.
    auto screen = [&] {
        Size frame = director->getFrameSize();
        RenderTexture* rt = RenderTexture::create(static_cast<int>(frame.width), static_cast<int>(frame.height));
        rt->beginWithClear(0, 0, 0, 1);
        scene->visit();
        rt->end();
        return read(rt);
    };
    // A black layer with alpha 150 leaves 255 - 150 = 105 of a full channel.
    const Color4B dimmedBlue{0, 0, 105, 255};
    // Taken before the still is set, as the picture the still has to match.
    Image live = screen();

    RefPtr<Still> still = Still::create();
    room->setStandInBeneath(popup, still.get());
    Image first = screen();
    int differ = 0;
    for (int y = 0; y < live.height; ++y)
        for (int x = 0; x < live.width; ++x) differ += !pixelIs(first, x, y, live.at(x, y), 1);
    EXPECT_EQ(differ, 0) << "the still shows the screen as it was drawn";

    // What lies beneath stands still; the popup does not.
    mover->setPosition(100, 20);
    card->setPosition(150, 10);
    Image moved = screen();
    // Row 75 is y 25, inside the red square's 20..28. Dimmed red still stands at its old place and
    // blue where it moved to, so the picture beneath was not taken again. The card has left row 45
    // for row 85, since the popup is drawn live over the still.
    EXPECT_TRUE(pixelIs(moved, 24, 75, {105, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(moved, 104, 75, dimmedBlue));
    EXPECT_TRUE(pixelIs(moved, 154, 85, kGreen));
    EXPECT_TRUE(pixelIs(moved, 154, 45, dimmedBlue));

    // The dimming layer goes into the picture: the same screen, the layer
    // hidden.
    still->include(dim);
    // Now the dimming comes from the picture alone, and the values stay at 105. Darkening twice
    // would bring them down to about 43.
    dim->setVisible(false);
    Image dimmedStill = screen();
    EXPECT_TRUE(pixelIs(dimmedStill, 24, 75, {105, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(dimmedStill, 104, 75, dimmedBlue));

    // A screen of another size takes it again, as things are now.
    director->setFrameSize(300, 100);
    director->setDesignResolutionSize(200, 100, ResolutionPolicy::FIXED_HEIGHT);
    Image wider = screen();
    EXPECT_TRUE(pixelIs(wider, 104, 75, {105, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(wider, 24, 75, dimmedBlue));

    // A renderer that only records geometry gets the screen itself.
    NullRenderer counter;
    scene->visit(counter, AffineTransform::identity());
    // Drawn live, the scene gives the blue layer, the red square and the card, with the dimming
    // layer hidden. A still in place of the room would leave fewer than three quads.
    EXPECT_GE(counter.getCounts().quads, 3u);
}

// Records geometry, and can make no render target.
class NoTargets : public NullRenderer {
public:
    // Counts the requests and refuses each one, so the test can see both that the still falls back
    // to live drawing and how often it tries.
    std::shared_ptr<BackendTexture> createTarget(int, int) override {
        ++asked;
        return nullptr;
    }
    int asked = 0;
};

TEST(StillTest, AStillThatCannotBeMadeLeavesTheScreenLiveAndIsNotRetriedEveryFrame) {
    NoTargets renderer;
    Renderer::useForRenderTextures(&renderer);
    Director* director = Director::getInstance();
    {
        director->setFrameSize(200, 100);
        director->setDesignResolutionSize(200, 100, ResolutionPolicy::FIXED_HEIGHT);
        RefPtr<Node> room = Node::create();
        room->addChild(LayerColor::create(kBlue, 200, 100));
        Node* popup = Node::create();
        room->addChild(popup);
        RefPtr<Still> still = Still::create();
        room->setStandInBeneath(popup, still.get());
        // The room draws one quad, its blue layer, and the popup is empty. Three frames therefore
        // give 3 quads if the room is drawn live in each.
        for (int frame = 0; frame < 3; ++frame) room->visit(renderer, AffineTransform::identity());
        EXPECT_EQ(renderer.getCounts().quads, 3u) << "the room is drawn live every frame";
        int askedAtOneSize = renderer.asked;
        // One or two requests over three frames show that the failure is remembered; asking again
        // in every frame would give at least 3.
        EXPECT_GE(askedAtOneSize, 1);
        EXPECT_LE(askedAtOneSize, 2);
        director->setFrameSize(300, 100);
        room->visit(renderer, AffineTransform::identity());
        EXPECT_GT(renderer.asked, askedAtOneSize) << "another size tries again";
    }
    // Frees what the frames left to the end of the frame.
    director->end();
    // The renderer is a local variable, so the global choice is withdrawn before it goes. The
    // display is then restored by hand, because this test does not use the fixture that would do
    // it.
    Renderer::useForRenderTextures(nullptr);
    director->setFrameSize(1300, 768);
    director->setDesignResolutionSize(1300, 768, ResolutionPolicy::FIXED_HEIGHT);
}

}  // namespace
