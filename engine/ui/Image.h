// Pictures: Image is the widget (made by layouts, cascades colour and opacity into its
// children), Sprite the plain picture node (does not cascade unless switched on). Both take
// the picture's pixel size divided by the content scale factor as their size; the renderer
// stretches the picture over the content size. Both are anchored at their centre.
#pragma once

#include <string_view>

#include "engine/core/Widget.h"
#include "engine/ui/Clone.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/Picture.h"

namespace engine {

class Image : public Widget, public Cloneable {
  public:
    // A missing file gives an image without a picture and of size zero.
    static Image* create(std::string_view file = {});

    const char* kindName() const override { return "Image"; }

    void loadTexture(std::string_view file);
    const std::string& getTextureFile() const { return picture_.file; }
    // The full path the renderer draws; empty when there is no picture.
    const std::string& getTexturePath() const { return picture_.path; }
    const Picture& getPicture() const { return picture_; }

    // Stretched to a size other than the picture's, the picture is nine-sliced by these
    // (zero, the default: stretched whole).
    void setCapInsets(const CapInsets& insets) { capInsets_ = insets; }
    const CapInsets& getCapInsets() const { return capInsets_; }
    // The picture's quads over the content size; none without a picture.
    NineSlice slices() const;

    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    Picture picture_;
    CapInsets capInsets_;
};

class Sprite : public Node, public Cloneable {
  public:
    static Sprite* create(std::string_view file = {});
    Sprite();

    const char* kindName() const override { return "Sprite"; }

    void setTexture(std::string_view file);
    const std::string& getTextureFile() const { return picture_.file; }
    const std::string& getTexturePath() const { return picture_.path; }
    const Picture& getPicture() const { return picture_; }

    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    Picture picture_;
};

}  // namespace engine
