/*
 * Turns a picture name into a path and a pixel size, converts that size to design units and queues
 * the picture for drawing.
 */
#include "engine/ui/Picture.h"

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/ResourceProvider.h"

namespace engine {

Picture Picture::load(std::string_view file) {
    Picture picture;
    picture.file = std::string(file);
    if (file.empty()) {
        return picture;
    }
    picture.path = FileUtils::getInstance()->fullPathForFilename(file);
    if (!picture.path.empty()) {
        // An unknown size leaves pixelSize at zero but keeps the path, so the picture can still be
        // drawn at a size given by the caller.
        if (auto size = resourceProvider().pictureSize(picture.path)) {
            picture.pixelSize = *size;
        }
    }
    return picture;
}

Size Picture::designSize() const {
    // 200 x 100 pixels at a factor of 2 give 100 x 50.
    return pixelSize / contentScaleFactor();
}

void Picture::draw(DrawList& list, const Size& size, const DrawTint& tint) const {
    if (tint.opacity == 0 || path.empty()) {
        return;
    }
    list.picture(path, Rect{0, 0, size.width, size.height}, Color4B{tint.color, tint.opacity});
}

float contentScaleFactor() {
    const float f = Director::getInstance()->getContentScaleFactor();
    // NaN fails the test too and becomes 1, so designSize() has a usable divisor.
    return f > 0.0f ? f : 1.0f;
}

}  // namespace engine
