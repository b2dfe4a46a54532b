#include "app/main/LayoutPreview.h"

#include "ui/Screen.h"

namespace velomind {

namespace {

// The screen skeleton with no handles of its own: the common adaptation and colouring only.
class LayoutPreview : public Screen {
  public:
    explicit LayoutPreview(const std::string& layoutFile)
        : Screen(layoutFile, LayoutLoad::AtCreation) {}

  protected:
    void setGUIPointers() override {}
};

}  // namespace

engine::Scene* createLayoutPreviewScene(const std::string& layoutFile) {
    return Screen::createScene<LayoutPreview>(layoutFile);
}

}  // namespace velomind
