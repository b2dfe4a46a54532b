// The engine's renderer on SDL_Renderer: draws the running scene (both scenes of a transition)
// as batched textured triangles through SDL_RenderGeometry.
//
// It walks the tree (children in draw order, full affine transforms, colour tint and cascaded
// opacity, clipping) and asks each node for its draw list (Node::draw, DrawList.h): quads of a
// picture or a colour, triangle fans, runs of text. It knows no node kind: pictures become
// cached textures, text runs textures of SDL2_ttf rasterised at the size they cover on
// screen. Consecutive quads share one SDL_RenderGeometry call until the texture, the blend
// mode or the clip rectangle changes.
//
// Clipping (clipping panels, scroll views) uses SDL_RenderSetClipRect: exact for clippers that
// are not rotated; a rotated clipper clips to its axis-aligned bounding box.
//
// Transitions: the incoming scene is drawn into the frame, the outgoing one once into a target
// texture over the clear colour; then the transition's grid of tiles is laid over the frame,
// each tile a whole piece of the outgoing picture at the tile's opacity (Transition.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/ScreenMapping.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/DrawList.h"
#include "engine/core/Renderer.h"
#include "engine/core/Types.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Node;
class Scene;
class TransitionScene;

class SdlRenderer : public Renderer {
  public:
    struct Stats {
        int geometryCalls = 0;  // SDL_RenderGeometry calls in the last frame
        int triangles = 0;
        int copies = 0;  // turned pictures copied one by one (setFilterInSoftware)
    };

    // Does not own the SDL renderer. Initialises SDL_ttf for system-font labels while it lives.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void setMapping(const ScreenMapping& mapping) { mapping_ = mapping; }
    const ScreenMapping& getMapping() const { return mapping_; }
    // Software renderers sample triangles at the nearest texel, so turned pictures and radial
    // timers show stair-stepped edges where a GPU renderer filters them. On, each turned
    // (rotated, not sheared) picture is copied on its own with SDL_RenderCopyEx, which scales
    // and turns it filtered, at the price of batching; a radial timer's fan samples its picture
    // scaled (filtered) to the size it covers. Upright quads SDL copies filtered by itself.
    // Off by default; the host turns it on for software renderers.
    void setFilterInSoftware(bool on) { filterInSoftware_ = on; }
    // The colour behind every scene and of the letterbox bars.
    void setClearColor(Color3B color) { clearColor_ = color; }

    // Clears the current target and draws `running` into it; the caller presents.
    void render(Scene* running) override;
    const Stats& getStats() const { return stats_; }

    // Writes the current target (after render, before present) as a PNG.
    bool writeScreenshot(const std::string& path, std::string* error);

    // What the system took from the renderer (SDL_RENDER_TARGETS_RESET: the contents of
    // render targets; SDL_RENDER_DEVICE_RESET: every texture). The textures concerned are let
    // go and made again when next drawn.
    enum class Lost { TargetContents, AllTextures };
    void lose(Lost what);

    // The texture of a picture file by full path, loaded once; nullptr when it cannot be read.
    SDL_Texture* texture(const std::string& fullPath);
    // The TTF used for labels without a font of their own.
    static std::string defaultFontPath();

  private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct Batch {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    };

    void drawScene(Node* scene);
    void drawTransition(TransitionScene* transition);
    SDL_Texture* outSceneTexture();
    void drawNode(Node* node, const AffineTransform& parentToPixel, std::uint8_t parentOpacity,
                  Color3B parentColor, bool parentCascadesOpacity, bool parentCascadesColor);
    // The commands of list_, in a node placed by toPixel.
    void drawList(const AffineTransform& toPixel);
    void drawQuad(const DrawCommand& command, const AffineTransform& toPixel);
    // The picture of a command of list_, or nullptr when it cannot be loaded.
    const CachedTexture* listPicture(const std::string* path);
    void drawFan(const DrawCommand& command, const AffineTransform& toPixel);
    void drawText(const DrawCommand& command, const AffineTransform& toPixel);

    // Quads in a node's local space (y up); uv in texture space (v down, 0..1).
    void quad(SDL_Texture* texture, const AffineTransform& toPixel, const Rect& local,
              const Rect& uv, SDL_Color color, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // Draws a turned quad with SDL_RenderCopyEx; false (nothing drawn) when it cannot be.
    bool copyTurned(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                    const SDL_FRect& uv, SDL_Color color, SDL_BlendMode blend);
    void useBatch(SDL_Texture* texture, SDL_BlendMode blend);
    void flush();
    void pushClip(const SDL_Rect& rect);
    void popClip();
    void applyClip();

    const CachedTexture* cachedTexture(const std::string& fullPath);
    SDL_Texture* textTexture(const std::string& fontPath, int pixelSize, const std::string& text);
    void sweepTextCache();
    // `source` scaled to width x height into a texture of its own (kept per picture path);
    // `source` itself when that cannot be made.
    SDL_Texture* prescaled(SDL_Texture* source, const std::string& path, int width, int height);

    SDL_Renderer* renderer_;
    ScreenMapping mapping_;
    Color3B clearColor_ = Color3B::BLACK;
    Stats stats_;
    std::uint64_t frame_ = 0;
    bool reportedDrawError_ = false;
    bool filterInSoftware_ = false;

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    Batch batch_;
    std::vector<SDL_Rect> clips_;
    DrawList list_;                                 // the node being drawn, reused
    const std::string* listPicturePath_ = nullptr;  // the last picture of list_ looked up
    const CachedTexture* listPicture_ = nullptr;

    std::unordered_map<std::string, CachedTexture> textures_;
    std::unordered_map<std::string, CachedText> texts_;
    std::unordered_map<std::string, CachedTexture> prescaled_;
    TtfFaces faces_;
    std::string defaultFont_;  // defaultFontPath(), from the first label that needs it
    bool defaultFontResolved_ = false;
    SDL_Texture* outTarget_ = nullptr;
    int outTargetW_ = 0, outTargetH_ = 0;
};

}  // namespace engine
