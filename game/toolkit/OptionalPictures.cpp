/*
 * Puts pictures on layers only after asking FileUtils whether the file exists, so an absent one
 * costs a log line instead of a failed load. A name from pictureName can go to
 * createLayerFromEither to make the layer, or to putOnPicture to change it.
 */
#include "game/toolkit/OptionalPictures.h"

#include <cstdio>

#include "engine/core/Sprite.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "game/toolkit/Helpers.h"

using namespace eng;

// The pattern must take exactly two ints. Numbers 3 and 2 turn "DV_UseItem_%d_%d.png" into
// "DV_UseItem_3_2.png"; a result over 127 characters is cut.
std::string pictureName(const char* pattern, int first, int second) {
    char name[128];
    std::snprintf(name, sizeof name, pattern, first, second);
    return name;
}

bool pictureExists(const std::string& file) { return FileUtils::instance().isFileExist(file); }

Sprite* createLayerFromEither(Node* parent, const std::string& first, const std::string& second, Vec2 position,
                              int z) {
    if (pictureExists(first)) return createSprite(parent, first, position, z);
    if (!second.empty() && pictureExists(second)) return createSprite(parent, second, position, z);
    if (second.empty())
        log("missing picture: %s, the layer starts empty", first.c_str());
    else
        log("missing picture: %s and %s, the layer starts empty", first.c_str(), second.c_str());
    Sprite* empty = Sprite::create();
    empty->setPosition(position);
    parent->addChild(empty, z);
    return empty;
}

bool putOnPicture(Sprite* layer, const std::string& file) {
    // Checked before the layer is touched, so a hidden layer stays hidden.
    if (!pictureExists(file)) {
        log("missing picture: %s, the layer stays as it was", file.c_str());
        return false;
    }
    layer->setVisible(true);
    layer->setTexture(file);
    return true;
}
