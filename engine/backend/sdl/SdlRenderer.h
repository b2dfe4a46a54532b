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
// Damage: a frame is first recorded (the batches and single copies it would draw, in pixels),
// then compared with the frame drawn last. Only the rectangle covering every triangle or copy
// that differs (where it was and where it is) is drawn again, clipped, over the kept frame (a
// target texture), which is then copied to the window; a frame that differs in nothing draws
// nothing (frameChanged() is false and the host does not present). Transitions, a new size, a
// new mapping or lost textures draw the whole frame.
//
// Transitions: the incoming scene is drawn into the frame, the outgoing one once into a target
// texture over the clear colour; then the transition's grid of tiles is laid over the frame,
// each tile a whole piece of the outgoing picture at the tile's opacity (Transition.h).
#pragma once

#include <SDL.h>

#include <cstddef>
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

    void setMapping(const ScreenMapping& mapping) {
        mapping_ = mapping;
        lastValid_ = false;
    }
    const ScreenMapping& getMapping() const { return mapping_; }
    // Software renderers sample triangles at the nearest texel, so turned pictures and radial
    // timers show stair-stepped edges where a GPU renderer filters them. On, each turned
    // (rotated, not sheared) picture is copied on its own with SDL_RenderCopyEx, which scales
    // and turns it filtered, at the price of batching; a radial timer's fan samples its picture
    // scaled (filtered) to the size it covers. Upright quads SDL copies filtered by itself.
    // Off by default; the host turns it on for software renderers.
    void setFilterInSoftware(bool on) { filterInSoftware_ = on; }
    // The colour behind every scene and of the letterbox bars.
    void setClearColor(Color3B color) {
        clearColor_ = color;
        lastValid_ = false;
    }

    // Draws `running` into the window's target (through the kept frame while damage is
    // tracked); the caller presents when frameChanged().
    void render(Scene* running) override;
    // On by default. Off, every frame is cleared and drawn whole straight into the window (the
    // reference damage is checked against).
    void setDamageTracking(bool on);
    // The window's own target keeps what was drawn into it between frames (a software
    // renderer's surface in memory): damage is drawn straight into it, with no kept texture.
    void setTargetKeepsFrame(bool keeps) {
        targetKeeps_ = keeps;
        lastValid_ = false;
    }
    // The last render() drew something new.
    bool frameChanged() const { return changed_; }
    // The pixels drawn again by the last render() (empty when nothing changed).
    const SDL_Rect& getLastDamage() const { return damage_; }
    // The kept frame copied to the window again (its contents were lost: exposed, presented).
    void showKeptFrame();
    const Stats& getStats() const { return stats_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }

    // Writes the frame last rendered as a PNG (the kept frame, or the window's target after
    // render and before present).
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
    // One recorded draw call: a batch of triangles (its vertices and indices in the frame's
    // arrays) or a picture copied on its own; `clip` in force, `bounds` the pixels it touches.
    struct Op {
        bool copy = false;
        bool quadsOnly = true;  // a batch of whole quads (6 indices each), no fan
        bool fansOnly = false;  // a batch of fans' triangles only, none of them a quad
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Rect clip{0, 0, 0, 0};
        bool clipped = false;
        SDL_Rect bounds{0, 0, 0, 0};
        std::uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        SDL_Rect src{0, 0, 0, 0};
        SDL_FRect dst{0, 0, 0, 0};
        double angle = 0.0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{255, 255, 255, 255};
    };
    struct Recording {
        std::vector<Op> ops;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void clear() {
            ops.clear();
            vertices.clear();
            indices.clear();
        }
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
    // The kept frame at the output's size (made anew, and the last recording forgotten, when
    // the size changes); nullptr when the renderer has no target textures.
    SDL_Texture* keptFrame();
    void renderWhole(Scene* running);
    // The rectangle covering what differs between the last frame drawn and the recording.
    SDL_Rect damage() const;
    // Calls alike but for their vertices; single copies alike in every respect.
    static bool sameShape(const Op& a, const Op& b);
    static bool sameCopy(const Op& a, const Op& b);
    // How many calls from the start the recording and the last frame have exactly alike.
    std::size_t samePrefix() const;
    // Draws the recording's damage onto the current target; false without a scratch frame.
    // `same` calls from the start are known to draw as they did in the last frame.
    bool replay(const SDL_Rect& damage, std::size_t same);
    // The recording's calls [first, last) onto the current target, each uncut by the damage
    // (solid fills excepted); all of them, and whole, when `damage` is null.
    void drawOps(std::size_t first, std::size_t last, const SDL_Rect* damage);
    // A target texture of the kept frame's size in `slot` (made anew when the size changed).
    SDL_Texture* frameSized(SDL_Texture*& slot, int& w, int& h);
    void recordCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, double angle,
                    SDL_RendererFlip flip, SDL_Color color, SDL_BlendMode blend);
    void stampClip(Op& op) const;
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
    std::unordered_map<SDL_Texture*, SDL_Rect> opaque_;  // pictures' non-transparent parts
    std::unordered_map<std::string, CachedTexture> prescaled_;
    TtfFaces faces_;
    std::string defaultFont_;  // defaultFontPath(), from the first label that needs it
    bool defaultFontResolved_ = false;
    bool damageTracking_ = true;
    bool targetKeeps_ = false;
    bool recording_ = false;  // flush() and single copies record instead of drawing
    bool changed_ = false;
    bool lastValid_ = false;  // last_ is what the kept frame shows
    SDL_Rect damage_{0, 0, 0, 0};
    Recording frameRecord_;
    Recording last_;
    std::vector<SDL_FPoint> boundsScratch_;
    SDL_Texture* kept_ = nullptr;
    SDL_Texture* scratch_ = nullptr;
    int scratchW_ = 0, scratchH_ = 0;
    // The whole frame as drawn by its first underCount_ calls alone, while they stay unchanged:
    // the still part beneath something small that moves, copied instead of drawn again.
    SDL_Texture* under_ = nullptr;
    int underW_ = 0, underH_ = 0;
    std::size_t underCount_ = 0;
    bool underValid_ = false;
    std::size_t lastSame_ = 0;
    std::vector<int> replayIndices_;
    bool batchHasFan_ = false;
    bool batchHasQuad_ = false;
    int keptW_ = 0, keptH_ = 0;
    SDL_Texture* outTarget_ = nullptr;
    int outTargetW_ = 0, outTargetH_ = 0;
};

}  // namespace engine
