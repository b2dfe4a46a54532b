// A radial progress timer: the part of a picture swept clockwise from twelve o'clock by the
// percentage (0 to 100) is shown. Made in code it does not cascade colour and opacity.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/DrawList.h"
#include "engine/core/Node.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Image.h"

namespace engine {

class ProgressTimer : public Node, public Percentage, public Cloneable {
  public:
    // One vertex of the swept fan: local position (design units, y up) and texture
    // coordinates in [0, 1] (v down, 0 at the picture's top edge).
    using FanVertex = DrawVertex;

    // Shows sprite's picture; a null sprite gives an empty timer.
    static ProgressTimer* create(Sprite* sprite);
    static ProgressTimer* create(std::string_view pictureFile);
    ProgressTimer();

    const char* kindName() const override { return "ProgressTimer"; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }

    // Clamped to [0, 100].
    void setPercentage(float percentage) override;
    float getPercentage() const override { return percentage_; }

    void setContentSize(const Size& size) override;
    void draw(DrawList& list, const DrawTint& tint) const override;

    // The swept part as a triangle fan, the centre first, then the boundary clockwise from
    // twelve o'clock to the end of the sweep. Empty at 0 % (and without a picture).
    const std::vector<FanVertex>& fanVertices() const { return fan_; }

  protected:
    Node* newCopy() const override;

  private:
    void rebuildFan();

    RefPtr<Sprite> sprite_;
    float percentage_ = 0.0f;
    std::vector<FanVertex> fan_;
};

}  // namespace engine
