#pragma once
// A bar that shows part of a sprite's picture: the loading bar, the juice in
// a glass, the gel in a tube. The percentage (0 to 100) sets how much shows;
// the bar change rate says which axes grow ((0, 1) the height only, (1, 0)
// the width only) and the midpoint where on each axis the bar grows from
// (0 bottom/left, 0.5 the centre, 1 top/right). So midpoint (0.5, 0) with
// rate (0, 1) fills a glass from the bottom and empties it from the top.
//
// The timer has the sprite's size, is centred on its position, and draws with
// its own opacity, so fades act on it like on any node. ProgressTo drives it.
#include <string>

#include "engine/actions/ProgressTo.h"
#include "engine/core/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    // Bars are the only kind the game shows.
    enum class Type { BAR };

    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type t) { type = t; }
    Type getType() const { return type; }
    void setMidpoint(const Vec2& m) { midpoint = m; }
    const Vec2& getMidpoint() const { return midpoint; }
    void setBarChangeRate(const Vec2& r) { barChangeRate = r; }
    const Vec2& getBarChangeRate() const { return barChangeRate; }

    // Clamped to 0..100.
    void setPercentage(float percent) override;
    float getPercentage() const override { return percentage; }

    // The picture shown; the timer takes its size.
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite; }

    // The part of the content rectangle that shows, in the timer's own space.
    Rect getVisibleRect() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
    // The sprite's image name.
    std::string getResourceName() const override;

protected:
    ProgressTimer();

private:
    Sprite* sprite = nullptr;
    Type type = Type::BAR;
    Vec2 midpoint{0.5f, 0.5f};
    Vec2 barChangeRate{1, 1};
    float percentage = 0;
};

}  // namespace eng
