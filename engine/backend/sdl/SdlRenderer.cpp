#include "engine/backend/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Transition.h"
#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Text textures unused for this many frames are dropped, so changing labels (scores,
// countdowns) do not pile up.
constexpr std::uint64_t kTextCacheFrames = 120;
constexpr int kMaxFontPixels = 512;
constexpr int kMaxPrescaledPixels = 4096;
// SDL's software triangles overflow their fixed-point arithmetic on a textured triangle that
// is large beside its texture (past about 2^30 for the longest side squared times the
// texture's larger side) and read far outside the texture: larger ones are cut in four, with
// a wide margin.
constexpr double kSoftwareTriangleLimit = 1 << 27;
constexpr int kMaxTriangleCuts = 6;

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    return SDL_Vertex{
        SDL_FPoint{(a.position.x + b.position.x) * 0.5f, (a.position.y + b.position.y) * 0.5f},
        a.color,
        SDL_FPoint{(a.tex_coord.x + b.tex_coord.x) * 0.5f, (a.tex_coord.y + b.tex_coord.y) * 0.5f}};
}

double squaredLength(const SDL_FPoint& a, const SDL_FPoint& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Appends triangle abc cut `cuts` times into four by its sides' midpoints (which keeps the
// texture's mapping exact). Neighbours cut the same number of times meet vertex for vertex, so
// no crack opens along a shared side.
void appendTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int cuts,
                    std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    if (cuts > 0) {
        const SDL_Vertex ab = midpoint(a, b);
        const SDL_Vertex bc = midpoint(b, c);
        const SDL_Vertex ca = midpoint(c, a);
        appendTriangle(a, ab, ca, cuts - 1, vertices, indices);
        appendTriangle(ab, b, bc, cuts - 1, vertices, indices);
        appendTriangle(ca, bc, c, cuts - 1, vertices, indices);
        appendTriangle(ab, bc, ca, cuts - 1, vertices, indices);
        return;
    }
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

SDL_BlendMode toSdl(DrawBlend blend) {
    switch (blend) {
        case DrawBlend::Additive:
            return SDL_BLENDMODE_ADD;
        case DrawBlend::Opaque:
            return SDL_BLENDMODE_NONE;
        case DrawBlend::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

// The smallest rectangle outside which the picture is transparent: a turned picture damages
// only the box of that part (a clock hand in a large square picture).
SDL_Rect opaqueRect(SDL_Surface* surface) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) {
        return whole;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
        return whole;
    }
    int x0 = argb->w;
    int y0 = argb->h;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          std::ptrdiff_t{y} * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            if ((row[x] >> 24) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    SDL_FreeSurface(argb);
    if (x1 < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    // A margin of transparent texels stays, so a filtered edge still fades into it.
    constexpr int kMargin = 2;
    x0 = std::max(0, x0 - kMargin);
    y0 = std::max(0, y0 - kMargin);
    x1 = std::min(surface->w - 1, x1 + kMargin);
    y1 = std::min(surface->h - 1, y1 + kMargin);
    return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_FPoint apply(const AffineTransform& t, float x, float y) {
    return SDL_FPoint{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    vertices_.reserve(4096);
    indices_.reserve(6144);
}

SdlRenderer::~SdlRenderer() {
    lose(Lost::AllTextures);
}

void SdlRenderer::lose(Lost what) {
    // Between frames the batch is empty; whatever it holds would name a texture that goes.
    vertices_.clear();
    indices_.clear();
    batch_ = Batch{};
    // Render targets: the picture copies scaled for the software renderer; the outgoing scene's
    // target is drawn anew every frame of a transition, so only a device reset takes it.
    for (auto& [path, p] : prescaled_) {
        SDL_DestroyTexture(p.texture);
    }
    prescaled_.clear();
    // The kept and scratch frames are render targets too: drawn whole again.
    for (SDL_Texture** frame : {&kept_, &scratch_, &under_}) {
        if (*frame != nullptr) {
            SDL_DestroyTexture(*frame);
            *frame = nullptr;
        }
    }
    lastValid_ = false;
    underValid_ = false;
    last_.clear();
    if (what == Lost::TargetContents) {
        return;
    }
    for (auto& [path, t] : textures_) {
        if (t.texture != nullptr) {
            SDL_DestroyTexture(t.texture);
        }
    }
    textures_.clear();
    opaque_.clear();
    listPicturePath_ = nullptr;
    listPicture_ = nullptr;
    for (auto& [key, t] : texts_) {
        SDL_DestroyTexture(t.texture);
    }
    texts_.clear();
    if (outTarget_ != nullptr) {
        SDL_DestroyTexture(outTarget_);
        outTarget_ = nullptr;
    }
}

std::string SdlRenderer::defaultFontPath() {
    return FileUtils::getInstance()->fullPathForFilename("fonts/DejaVuSans.ttf");
}

// --- frame ------------------------------------------------------------------------------------

void SdlRenderer::render(Scene* running) {
    stats_ = {};
    ++frame_;
    if (frame_ % 60 == 0) {
        sweepTextCache();  // before the frame: what it draws must outlive it
    }
    auto* transition = dynamic_cast<TransitionScene*>(running);
    SDL_Texture* kept = damageTracking_ && !targetKeeps_ ? keptFrame() : nullptr;
    if (targetKeeps_ || kept == nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        if (w != keptW_ || h != keptH_) {
            lastValid_ = false;  // a new surface: nothing of the old one is kept
            keptW_ = w;
            keptH_ = h;
        }
    }
    const bool tracked = damageTracking_ && (kept != nullptr || targetKeeps_);
    if (!tracked || transition != nullptr) {
        // Drawn whole: into the kept frame when there is one, so that damage can go on from it.
        if (kept != nullptr) {
            SDL_SetRenderTarget(renderer_, kept);
        }
        renderWhole(running);
        if (kept != nullptr) {
            SDL_SetRenderTarget(renderer_, nullptr);
            showKeptFrame();
        }
        lastValid_ = false;
        changed_ = true;
        damage_ = SDL_Rect{0, 0, keptW_, keptH_};
        return;
    }
    frameRecord_.clear();
    recording_ = true;
    clips_.clear();
    if (running != nullptr) {
        drawScene(running);
    }
    flush();
    recording_ = false;
    damage_ = lastValid_ ? damage() : SDL_Rect{0, 0, keptW_, keptH_};
    const std::size_t same = lastValid_ ? samePrefix() : 0;
    changed_ = damage_.w > 0 && damage_.h > 0;
    if (!changed_) {
        return;
    }
    if (kept != nullptr) {
        SDL_SetRenderTarget(renderer_, kept);
    }
    if (!replay(damage_, same)) {
        // No scratch frame: the whole frame, drawn again from the scene.
        renderWhole(running);
        damage_ = SDL_Rect{0, 0, keptW_, keptH_};
    }
    if (kept != nullptr) {
        SDL_SetRenderTarget(renderer_, nullptr);
        showKeptFrame();
    }
    std::swap(last_, frameRecord_);
    lastValid_ = true;
}

void SdlRenderer::renderWhole(Scene* running) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
    SDL_RenderClear(renderer_);
    if (running != nullptr) {
        if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
            drawTransition(transition);
        } else {
            drawScene(running);
        }
    }
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::setDamageTracking(bool on) {
    damageTracking_ = on;
    lastValid_ = false;
}

SDL_Texture* SdlRenderer::keptFrame() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (kept_ != nullptr && (w != keptW_ || h != keptH_)) {
        SDL_DestroyTexture(kept_);
        kept_ = nullptr;
    }
    if (kept_ == nullptr && w > 0 && h > 0) {
        kept_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        keptW_ = w;
        keptH_ = h;
        lastValid_ = false;
        if (kept_ != nullptr) {
            // Copied pixel for pixel, replacing what the window held.
            SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(kept_, SDL_ScaleModeNearest);
        }
    }
    return kept_;
}

void SdlRenderer::showKeptFrame() {
    if (kept_ == nullptr || SDL_GetRenderTarget(renderer_) != nullptr) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
}

namespace {

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) {
        return b;
    }
    if (b.w <= 0 || b.h <= 0) {
        return a;
    }
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// The pixels a triangle or a batch may touch: its vertices' box, widened by a pixel for the
// rasteriser's rounding and filtering.
template <typename It>
SDL_Rect boundsOf(It first, It last) {
    float x0 = 1e30f;
    float y0 = 1e30f;
    float x1 = -1e30f;
    float y1 = -1e30f;
    for (It it = first; it != last; ++it) {
        x0 = std::min(x0, it->x);
        y0 = std::min(y0, it->y);
        x1 = std::max(x1, it->x);
        y1 = std::max(y1, it->y);
    }
    if (x0 > x1) {
        return SDL_Rect{0, 0, 0, 0};
    }
    const int left = static_cast<int>(std::floor(x0)) - 1;
    const int top = static_cast<int>(std::floor(y0)) - 1;
    return SDL_Rect{left, top, static_cast<int>(std::ceil(x1)) + 1 - left,
                    static_cast<int>(std::ceil(y1)) + 1 - top};
}

bool sameVertex(const SDL_Vertex& a, const SDL_Vertex& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

}  // namespace

void SdlRenderer::stampClip(Op& op) const {
    op.clipped = !clips_.empty();
    if (op.clipped) {
        op.clip = clips_.back();
        SDL_Rect inside;
        op.bounds = SDL_IntersectRect(&op.bounds, &op.clip, &inside) == SDL_TRUE
                        ? inside
                        : SDL_Rect{0, 0, 0, 0};
    }
}

bool SdlRenderer::sameShape(const Op& a, const Op& b) {
    return a.copy == b.copy && a.texture == b.texture && a.blend == b.blend &&
           a.clipped == b.clipped && (!a.clipped || sameRect(a.clip, b.clip));
}

bool SdlRenderer::sameCopy(const Op& a, const Op& b) {
    return sameRect(a.src, b.src) && a.dst.x == b.dst.x && a.dst.y == b.dst.y &&
           a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.angle == b.angle && a.flip == b.flip &&
           a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
           a.color.a == b.color.a;
}

SDL_Rect SdlRenderer::damage() const {
    const Recording& was = last_;
    const Recording& now = frameRecord_;
    // Two calls are paired when all but their vertices agree; then their triangles are
    // compared one by one. Calls that match from the start and from the end are paired; what
    // lies between (calls that came, went or changed kind) is damaged whole.
    SDL_Rect out{0, 0, 0, 0};
    const auto pair = [&](const Op& a, const Op& b) {
        if (a.copy) {
            if (!sameCopy(a, b)) {
                out = unite(out, unite(a.bounds, b.bounds));
            }
            return;
        }
        // Triangle by triangle, in order: a fan that gained or lost a triangle at its end
        // damages that triangle only.
        const int* ia = was.indices.data() + a.firstIndex;
        const int* ib = now.indices.data() + b.firstIndex;
        const SDL_Vertex* va = was.vertices.data() + a.firstVertex;
        const SDL_Vertex* vb = now.vertices.data() + b.firstVertex;
        const std::size_t ta = a.indexCount / 3;
        const std::size_t tb = b.indexCount / 3;
        const auto clipped = [&](SDL_Rect r) {
            SDL_Rect inside;
            if (a.clipped) {
                return SDL_IntersectRect(&r, &a.clip, &inside) == SDL_TRUE ? inside
                                                                           : SDL_Rect{0, 0, 0, 0};
            }
            return r;
        };
        for (std::size_t k = 0; k < std::max(ta, tb); ++k) {
            SDL_FPoint corners[6];
            int count = 0;
            if (k < ta && k < tb) {
                const int* pa = ia + 3 * k;
                const int* pb = ib + 3 * k;
                if (sameVertex(va[pa[0]], vb[pb[0]]) && sameVertex(va[pa[1]], vb[pb[1]]) &&
                    sameVertex(va[pa[2]], vb[pb[2]])) {
                    continue;
                }
            }
            if (k < ta) {
                for (int j = 0; j < 3; ++j) {
                    corners[count++] = va[ia[3 * k + j]].position;
                }
            }
            if (k < tb) {
                for (int j = 0; j < 3; ++j) {
                    corners[count++] = vb[ib[3 * k + j]].position;
                }
            }
            out = unite(out, clipped(boundsOf(corners, corners + count)));
        }
    };
    const std::size_t n = was.ops.size();
    const std::size_t m = now.ops.size();
    std::size_t head = 0;
    while (head < n && head < m && sameShape(was.ops[head], now.ops[head])) {
        pair(was.ops[head], now.ops[head]);
        ++head;
    }
    std::size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           sameShape(was.ops[n - 1 - tail], now.ops[m - 1 - tail])) {
        pair(was.ops[n - 1 - tail], now.ops[m - 1 - tail]);
        ++tail;
    }
    for (std::size_t i = head; i < n - tail; ++i) {
        out = unite(out, was.ops[i].bounds);
    }
    for (std::size_t i = head; i < m - tail; ++i) {
        out = unite(out, now.ops[i].bounds);
    }
    const SDL_Rect frame{0, 0, keptW_, keptH_};
    SDL_Rect inside;
    return SDL_IntersectRect(&out, &frame, &inside) == SDL_TRUE ? inside : SDL_Rect{0, 0, 0, 0};
}

SDL_Texture* SdlRenderer::frameSized(SDL_Texture*& slot, int& w, int& h) {
    if (slot != nullptr && (w != keptW_ || h != keptH_)) {
        SDL_DestroyTexture(slot);
        slot = nullptr;
    }
    if (slot == nullptr) {
        slot = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 keptW_, keptH_);
        w = keptW_;
        h = keptH_;
        if (slot != nullptr) {
            SDL_SetTextureBlendMode(slot, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(slot, SDL_ScaleModeNearest);
        }
    }
    return slot;
}

std::size_t SdlRenderer::samePrefix() const {
    const Recording& was = last_;
    const Recording& now = frameRecord_;
    const auto alike = [&](const Op& a, const Op& b) {
        if (!sameShape(a, b)) {
            return false;
        }
        if (a.copy) {
            return sameCopy(a, b);
        }
        if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount ||
            a.quadsOnly != b.quadsOnly) {
            return false;
        }
        const SDL_Vertex* va = was.vertices.data() + a.firstVertex;
        const SDL_Vertex* vb = now.vertices.data() + b.firstVertex;
        for (std::uint32_t i = 0; i < a.vertexCount; ++i) {
            if (!sameVertex(va[i], vb[i])) {
                return false;
            }
        }
        return std::equal(was.indices.begin() + a.firstIndex,
                          was.indices.begin() + a.firstIndex + a.indexCount,
                          now.indices.begin() + b.firstIndex);
    };
    std::size_t k = 0;
    while (k < was.ops.size() && k < now.ops.size() && alike(was.ops[k], now.ops[k])) {
        ++k;
    }
    return k;
}

bool SdlRenderer::replay(const SDL_Rect& damage, std::size_t same) {
    // A picture stretched over a rectangle is sampled from where its rectangle begins, and a
    // clip that cuts the rectangle moves that start (SDL's software copies): such calls are
    // drawn uncut, into a scratch frame, so each pixel of the damage comes out exactly as in
    // a whole frame; then only the damage is copied, pixel for pixel, onto the kept frame.
    SDL_Texture* destination = SDL_GetRenderTarget(renderer_);
    SDL_Texture* scratch = frameSized(scratch_, scratchW_, scratchH_);
    if (scratch == nullptr) {
        return false;
    }
    // The calls that stayed alike over two frames are drawn once, whole, into a layer of their
    // own (again when more of them come to stay alike); from then on their part of the damage is
    // copied from it (a card behind a turning clock hand is not drawn again every frame).
    if (underValid_ && underCount_ > same) {
        underValid_ = false;
    }
    if ((!underValid_ || underCount_ < same) && same > 0 && same == lastSame_ &&
        frameSized(under_, underW_, underH_) != nullptr &&
        SDL_SetRenderTarget(renderer_, under_) == 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
        SDL_RenderClear(renderer_);
        drawOps(0, same, nullptr);
        underCount_ = same;
        underValid_ = true;
    }
    lastSame_ = same;
    if (SDL_SetRenderTarget(renderer_, scratch) != 0) {
        SDL_SetRenderTarget(renderer_, destination);
        return false;
    }
    SDL_RenderSetClipRect(renderer_, &damage);
    std::size_t first = 0;
    if (underValid_) {
        SDL_RenderCopy(renderer_, under_, &damage, &damage);
        first = underCount_;
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
        // SDL_RenderClear ignores the clip rectangle.
        SDL_RenderFillRect(renderer_, &damage);
    }
    drawOps(first, frameRecord_.ops.size(), &damage);
    SDL_SetRenderTarget(renderer_, destination);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, scratch, &damage, &damage);
    return true;
}

void SdlRenderer::drawOps(std::size_t first, std::size_t last, const SDL_Rect* damage) {
    const SDL_Rect whole{0, 0, keptW_, keptH_};
    const SDL_Rect& area = damage != nullptr ? *damage : whole;
    const Recording& r = frameRecord_;
    const auto touches = [&area](const SDL_Rect& box) {
        return SDL_HasIntersection(&box, &area) == SDL_TRUE;
    };
    for (std::size_t i = first; i < last; ++i) {
        const Op& op = r.ops[i];
        if (!touches(op.bounds)) {
            continue;
        }
        // Solid colours and fans' triangles (sampled texel by texel) come out exactly under any
        // clip; stretched pictures keep their own clip only.
        SDL_Rect clip = op.clipped ? op.clip : SDL_Rect{0, 0, keptW_, keptH_};
        if (!op.copy && (op.texture == nullptr || op.fansOnly)) {
            SDL_Rect inside;
            if (SDL_IntersectRect(&clip, &area, &inside) != SDL_TRUE) {
                continue;
            }
            clip = inside;
        }
        SDL_RenderSetClipRect(renderer_, &clip);
        if (op.copy) {
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_RenderCopyExF(renderer_, op.texture, &op.src, &op.dst, op.angle, nullptr, op.flip);
            SDL_SetTextureColorMod(op.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(op.texture, 255);
            continue;
        }
        const int* indices = r.indices.data() + op.firstIndex;
        int indexCount = static_cast<int>(op.indexCount);
        if (op.quadsOnly && op.texture != nullptr && damage != nullptr) {
            // Whole quads that touch the damage, in their order: the rest changes no pixel.
            const SDL_Vertex* v = r.vertices.data() + op.firstVertex;
            replayIndices_.clear();
            for (std::uint32_t q = 0; q + 6 <= op.indexCount; q += 6) {
                SDL_FPoint corners[6];
                for (int j = 0; j < 6; ++j) {
                    corners[j] = v[indices[q + j]].position;
                }
                if (touches(boundsOf(std::begin(corners), std::end(corners)))) {
                    replayIndices_.insert(replayIndices_.end(), indices + q, indices + q + 6);
                }
            }
            indices = replayIndices_.data();
            indexCount = static_cast<int>(replayIndices_.size());
            if (indexCount == 0) {
                continue;
            }
        }
        if (op.texture != nullptr) {
            SDL_SetTextureBlendMode(op.texture, op.blend);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        }
        if (SDL_RenderGeometry(renderer_, op.texture, r.vertices.data() + op.firstVertex,
                               static_cast<int>(op.vertexCount), indices, indexCount) != 0 &&
            !reportedDrawError_) {
            std::fprintf(stderr, "render: %s\n", SDL_GetError());
            reportedDrawError_ = true;
        }
    }
}

void SdlRenderer::recordCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                             double angle, SDL_RendererFlip flip, SDL_Color color,
                             SDL_BlendMode blend) {
    Op op;
    op.copy = true;
    op.texture = texture;
    op.blend = blend;
    op.src = src;
    op.dst = dst;
    op.angle = angle;
    op.flip = flip;
    op.color = color;
    // The box of the turned rectangle, or of the part of it the picture is not transparent in.
    SDL_Rect part = src;
    if (auto it = opaque_.find(texture); it != opaque_.end()) {
        SDL_Rect inside;
        part = SDL_IntersectRect(&src, &it->second, &inside) == SDL_TRUE ? inside
                                                                         : SDL_Rect{0, 0, 0, 0};
    }
    if (part.w <= 0 || part.h <= 0 || src.w <= 0 || src.h <= 0) {
        op.bounds = SDL_Rect{0, 0, 0, 0};
    } else {
        const float cx = dst.x + dst.w / 2;
        const float cy = dst.y + dst.h / 2;
        const double radians = angle * M_PI / 180.0;
        const auto c = static_cast<float>(std::cos(radians));
        const auto sn = static_cast<float>(std::sin(radians));
        const float sx = dst.w / static_cast<float>(src.w);
        const float sy = dst.h / static_cast<float>(src.h);
        SDL_FPoint corners[4];
        for (int i = 0; i < 4; ++i) {
            const float u = static_cast<float>(part.x - src.x + (i & 1) * part.w) * sx;
            float v = static_cast<float>(part.y - src.y + (i >> 1) * part.h) * sy;
            if ((flip & SDL_FLIP_VERTICAL) != 0) {
                v = dst.h - v;
            }
            // About the centre, clockwise on screen (y down).
            const float x = u - dst.w / 2;
            const float y = v - dst.h / 2;
            corners[i] = SDL_FPoint{cx + x * c - y * sn, cy + x * sn + y * c};
        }
        op.bounds = boundsOf(std::begin(corners), std::end(corners));
    }
    stampClip(op);
    frameRecord_.ops.push_back(op);
}

void SdlRenderer::drawScene(Node* scene) {
    // Nothing is drawn on the letterbox bars.
    const PixelRect box = mapping_.letterbox();
    clips_.clear();
    pushClip(SDL_Rect{box.x, box.y, box.w, box.h});
    // World (design, y up) to drawable pixels (y down).
    AffineTransform worldToPixel;
    worldToPixel.a = mapping_.pixelsPerUnitX();
    worldToPixel.d = -mapping_.pixelsPerUnitY();
    const Vec2 origin = mapping_.designToPixel({0, 0});
    worldToPixel.tx = origin.x;
    worldToPixel.ty = origin.y;
    drawNode(scene, worldToPixel, 255, Color3B::WHITE, false, false);
    flush();
    popClip();
}

SDL_Texture* SdlRenderer::outSceneTexture() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (outTarget_ != nullptr && (w != outTargetW_ || h != outTargetH_)) {
        SDL_DestroyTexture(outTarget_);
        outTarget_ = nullptr;
    }
    if (outTarget_ == nullptr) {
        outTarget_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        outTargetW_ = w;
        outTargetH_ = h;
    }
    return outTarget_;
}

void SdlRenderer::drawTransition(TransitionScene* transition) {
    if (Scene* in = transition->getInScene()) {
        drawScene(in);
    }
    Scene* out = transition->getOutScene();
    if (out == nullptr) {
        return;
    }
    SDL_Texture* target = outSceneTexture();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (target == nullptr || SDL_SetRenderTarget(renderer_, target) != 0) {
        // No render targets: the outgoing scene is simply not drawn over the incoming one.
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, 255);
    SDL_RenderClear(renderer_);
    drawScene(out);
    flush();
    SDL_SetRenderTarget(renderer_, previous);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Tiles are copied texel for texel: nothing to filter.
    SDL_SetTextureScaleMode(target, SDL_ScaleModeNearest);

    // Every tile is a whole piece of the outgoing picture in its own place, at its opacity,
    // copied with whole-pixel rectangles: texture coordinates a rounding step short of a
    // pixel edge moved tiles by a row on the software renderer. Edges are shared with the
    // neighbours, so no seam opens between tiles.
    const PixelRect box = mapping_.letterbox();
    const int columns = std::max(1, transition->getGridColumns());
    const int rows = std::max(1, transition->getGridRows());
    const auto edge = [](int origin, int length, int index, int count) {
        return origin + static_cast<int>(std::lround(static_cast<double>(length) * index / count));
    };
    for (int r = 0; r < rows; ++r) {
        // Row 0 is the bottom row, drawn lowest on screen (largest y).
        const int y0 = edge(box.y, box.h, rows - 1 - r, rows);
        const int y1 = edge(box.y, box.h, rows - r, rows);
        for (int c = 0; c < columns; ++c) {
            const float a = std::clamp(transition->getOutTileOpacity(c, r), 0.0f, 1.0f);
            const auto alpha = static_cast<Uint8>(std::lround(255.0f * a));
            const int x0 = edge(box.x, box.w, c, columns);
            const int x1 = edge(box.x, box.w, c + 1, columns);
            if (alpha == 0 || x1 <= x0 || y1 <= y0) {
                continue;
            }
            const SDL_Rect tile{x0, y0, x1 - x0, y1 - y0};
            // A whole tile replaces what is under it: blending, the target's alpha (a hair
            // under opaque where text was blended into it) would tint the copy.
            SDL_SetTextureBlendMode(target,
                                    alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(target, alpha);
            if (SDL_RenderCopy(renderer_, target, &tile, &tile) != 0 && !reportedDrawError_) {
                std::fprintf(stderr, "render: %s\n", SDL_GetError());
                reportedDrawError_ = true;
            }
        }
    }
    SDL_SetTextureAlphaMod(target, 255);
}

// --- the tree ---------------------------------------------------------------------------------

void SdlRenderer::drawNode(Node* node, const AffineTransform& parentToPixel,
                           std::uint8_t parentOpacity, Color3B parentColor,
                           bool parentCascadesOpacity, bool parentCascadesColor) {
    if (!node->isVisible()) {
        return;
    }
    const AffineTransform toPixel = node->getNodeToParentTransform().concat(parentToPixel);
    // The same rule as Node::getDisplayedOpacity/Color, carried down instead of walked up.
    const std::uint8_t opacity = parentCascadesOpacity
                                     ? multiplyChannel(node->getOpacity(), parentOpacity)
                                     : node->getOpacity();
    const Color3B color =
        parentCascadesColor ? tintColor(node->getColor(), parentColor) : node->getColor();
    list_.clear();
    node->draw(list_, DrawTint{color, opacity});
    if (!list_.empty()) {
        drawList(toPixel);
    }

    const auto& children = node->getChildren();
    if (children.empty()) {
        return;
    }
    bool clipped = false;
    if (node->isClippingChildren()) {
        const Size size = node->getContentSize();
        const Rect bounds = toPixel.applyToRect({0, 0, size.width, size.height});
        const int x0 = static_cast<int>(std::lround(bounds.minX()));
        const int y0 = static_cast<int>(std::lround(bounds.minY()));
        pushClip(SDL_Rect{x0, y0, static_cast<int>(std::lround(bounds.maxX())) - x0,
                          static_cast<int>(std::lround(bounds.maxY())) - y0});
        clipped = true;
    }
    const bool cascadeOpacity = node->isCascadeOpacityEnabled();
    const bool cascadeColor = node->isCascadeColorEnabled();
    for (Node* child : children) {
        drawNode(child, toPixel, opacity, color, cascadeOpacity, cascadeColor);
    }
    if (clipped) {
        popClip();
    }
}

void SdlRenderer::drawList(const AffineTransform& toPixel) {
    listPicturePath_ = nullptr;
    for (const DrawCommand& command : list_.commands()) {
        switch (command.type) {
            case DrawCommand::Type::Quad:
                drawQuad(command, toPixel);
                break;
            case DrawCommand::Type::Fan:
                drawFan(command, toPixel);
                break;
            case DrawCommand::Type::Text:
                drawText(command, toPixel);
                break;
        }
    }
}

void SdlRenderer::drawQuad(const DrawCommand& command, const AffineTransform& toPixel) {
    SDL_Texture* t = nullptr;
    Rect uv = command.uv;
    if (command.picture != nullptr) {
        const CachedTexture* picture = listPicture(command.picture);
        using IfMissing = DrawCommand::IfMissing;
        if (command.ifMissing == IfMissing::SolidInstead) {
            if (picture != nullptr) {
                return;
            }
        } else if (picture == nullptr) {
            if (command.ifMissing == IfMissing::Skip) {
                return;
            }
        } else {
            t = picture->texture;
            if (command.uvInTexels) {
                const float pw = static_cast<float>(picture->width);
                const float ph = static_cast<float>(picture->height);
                uv = Rect{uv.origin.x / pw, uv.origin.y / ph, uv.size.width / pw,
                          uv.size.height / ph};
            }
        }
    }
    quad(t, command.hasTransform ? command.transform.concat(toPixel) : toPixel, command.rect, uv,
         toSdl(command.color), toSdl(command.blend));
}

const SdlRenderer::CachedTexture* SdlRenderer::listPicture(const std::string* path) {
    // The pieces of a nine-sliced picture and the glyphs of a label name one string of their
    // node: looked up once. (Only within one list: another node's string may take its place.)
    if (path != listPicturePath_) {
        listPicturePath_ = path;
        listPicture_ = cachedTexture(*path);
    }
    return listPicture_;
}

void SdlRenderer::drawFan(const DrawCommand& command, const AffineTransform& toPixel) {
    if (command.vertexCount < 3 || command.picture == nullptr) {
        return;
    }
    SDL_Texture* t = texture(*command.picture);
    if (t == nullptr) {
        return;
    }
    if (filterInSoftware_) {
        // The fan's triangles are sampled at the nearest texel: from the picture scaled
        // (filtered) to the size it covers on screen, that is nearly one to one.
        const Size size = command.rect.size;
        const auto side = [](float units, float x, float y) {
            return std::clamp(static_cast<int>(std::ceil(units * std::hypot(x, y))), 1,
                              kMaxPrescaledPixels);
        };
        t = prescaled(t, *command.picture, side(size.width, toPixel.a, toPixel.b),
                      side(size.height, toPixel.c, toPixel.d));
    }
    useBatch(t, toSdl(command.blend));
    const SDL_Color c = toSdl(command.color);
    const DrawVertex* fan = list_.vertices().data() + command.firstVertex;
    const auto vertex = [&](std::uint32_t i) {
        const DrawVertex& v = fan[i];
        // Clamped as in quad(): the fan's coordinates come from sines and cosines.
        return SDL_Vertex{
            apply(toPixel, v.position.x, v.position.y), c,
            SDL_FPoint{std::clamp(v.texCoord.x, 0.0f, 1.0f), std::clamp(v.texCoord.y, 0.0f, 1.0f)}};
    };
    const SDL_Vertex centre = vertex(0);
    // Every triangle of the fan is cut as often as its largest needs.
    int cuts = 0;
    if (filterInSoftware_) {
        int w = 1;
        int h = 1;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        const double maxSquaredSide = kSoftwareTriangleLimit / std::max({w, h, 1});
        double longest = 0.0;
        for (std::uint32_t i = 1; i + 1 < command.vertexCount; ++i) {
            const SDL_Vertex rim = vertex(i);
            const SDL_Vertex next = vertex(i + 1);
            longest = std::max({longest, squaredLength(centre.position, rim.position),
                                squaredLength(rim.position, next.position),
                                squaredLength(next.position, centre.position)});
        }
        // Each cut halves the sides: a quarter of the squared length.
        while (longest > maxSquaredSide && cuts < kMaxTriangleCuts) {
            longest /= 4.0;
            ++cuts;
        }
    }
    batchHasFan_ = true;
    const std::size_t before = indices_.size();
    for (std::uint32_t i = 1; i + 1 < command.vertexCount; ++i) {
        appendTriangle(centre, vertex(i), vertex(i + 1), cuts, vertices_, indices_);
    }
    stats_.triangles += static_cast<int>((indices_.size() - before) / 3);
}

void SdlRenderer::drawText(const DrawCommand& command, const AffineTransform& toPixel) {
    // Rasterised at the size it covers on screen, so text stays sharp at any scale.
    const float unitsToPixels = std::sqrt(toPixel.c * toPixel.c + toPixel.d * toPixel.d);
    const int px = std::clamp(static_cast<int>(std::lround(command.fontSize * unitsToPixels)), 1,
                              kMaxFontPixels);
    const bool defaultFont = command.font == nullptr || command.font->empty();
    if (defaultFont && !defaultFontResolved_) {
        // Looked up once: the lookup stats a file in every search path.
        defaultFont_ = defaultFontPath();
        defaultFontResolved_ = true;
    }
    if (SDL_Texture* t =
            textTexture(defaultFont ? defaultFont_ : *command.font, px, *command.text)) {
        quad(t, toPixel, command.rect, DrawList::kWholePicture, toSdl(command.color),
             toSdl(command.blend));
    }
}

// --- batching ---------------------------------------------------------------------------------

void SdlRenderer::useBatch(SDL_Texture* texture, SDL_BlendMode blend) {
    if (texture != batch_.texture || blend != batch_.blend) {
        flush();
        batch_.texture = texture;
        batch_.blend = blend;
    }
}

void SdlRenderer::quad(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                       const Rect& uv, SDL_Color color, SDL_BlendMode blend) {
    useBatch(texture, blend);
    const float x0 = local.minX();
    const float x1 = local.maxX();
    const float y0 = local.minY();
    const float y1 = local.maxY();
    // SDL refuses a whole batch for a coordinate one rounding step outside [0, 1].
    const float u0 = std::clamp(uv.minX(), 0.0f, 1.0f);
    const float u1 = std::clamp(uv.maxX(), 0.0f, 1.0f);
    const float v0 = std::clamp(uv.minY(), 0.0f, 1.0f);
    const float v1 = std::clamp(uv.maxY(), 0.0f, 1.0f);
    if (filterInSoftware_ &&
        copyTurned(texture, t, local, SDL_FRect{u0, v0, u1 - u0, v1 - v0}, color, blend)) {
        return;
    }
    const int base = static_cast<int>(vertices_.size());
    // Local y is up and texture v is down: the bottom edge takes v1.
    SDL_Vertex corners[4] = {{apply(t, x0, y0), color, SDL_FPoint{u0, v1}},
                             {apply(t, x1, y0), color, SDL_FPoint{u1, v1}},
                             {apply(t, x1, y1), color, SDL_FPoint{u1, v0}},
                             {apply(t, x0, y1), color, SDL_FPoint{u0, v0}}};
    // The software renderer copies an upright quad as a rectangle of whole pixels, each side
    // rounded its own way: two quads meeting at a fractional pixel (the rows of a nine-sliced
    // panel) left a one-pixel seam between them. Edges snapped to whole pixels meet exactly.
    if (std::fabs(t.b) <= 1e-6f && std::fabs(t.c) <= 1e-6f) {
        for (SDL_Vertex& corner : corners) {
            corner.position.x = std::round(corner.position.x);
            corner.position.y = std::round(corner.position.y);
        }
    }
    vertices_.insert(vertices_.end(), std::begin(corners), std::end(corners));
    batchHasQuad_ = true;
    // The software renderer copies an upright quad split from its bottom-left to its top-right
    // corner one texel row and column short (the underscore of small text vanished): split it
    // from the top-left (smallest x + y on screen) to the bottom-right instead.
    const auto sum = [&](int i) { return corners[i].position.x + corners[i].position.y; };
    const bool evenDiagonal = std::min(sum(0), sum(2)) <= std::min(sum(1), sum(3));
    static constexpr int kSplits[2][6] = {{0, 1, 2, 0, 2, 3}, {1, 2, 3, 1, 3, 0}};
    for (int i : kSplits[evenDiagonal ? 0 : 1]) {
        indices_.push_back(base + i);
    }
    stats_.triangles += 2;
}

bool SdlRenderer::copyTurned(SDL_Texture* texture, const AffineTransform& t, const Rect& local,
                             const SDL_FRect& uv, SDL_Color color, SDL_BlendMode blend) {
    const float sx = std::hypot(t.a, t.b);
    const float sy = std::hypot(t.c, t.d);
    if (texture == nullptr || sx <= 0.0f || sy <= 0.0f) {
        return false;
    }
    // Upright quads are copied (and filtered) by SDL itself; a sheared one cannot be copied.
    const bool upright = std::fabs(t.b) <= 1e-4f * sx && std::fabs(t.c) <= 1e-4f * sy;
    const bool sheared = std::fabs(t.a * t.c + t.b * t.d) > 1e-3f * sx * sy;
    if (upright || sheared) {
        return false;
    }
    int tw = 0;
    int th = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0) {
        return false;
    }
    const int x0 = static_cast<int>(std::lround(uv.x * tw));
    const int y0 = static_cast<int>(std::lround(uv.y * th));
    const SDL_Rect src{x0, y0, static_cast<int>(std::lround((uv.x + uv.w) * tw)) - x0,
                       static_cast<int>(std::lround((uv.y + uv.h) * th)) - y0};
    if (src.w <= 0 || src.h <= 0) {
        return false;
    }
    // The quad's own rectangle in pixels, turned about its centre by the direction its x axis
    // takes on screen (clockwise, y down). Local y is up: a transform that keeps it up on screen
    // (a positive determinant, y down) mirrors the picture vertically.
    const float w = sx * local.size.width;
    const float h = sy * local.size.height;
    const SDL_FPoint centre = apply(t, local.midX(), local.midY());
    SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    const double angle = std::atan2(t.b, t.a) * 180.0 / M_PI;
    const SDL_RendererFlip flip = t.a * t.d - t.b * t.c > 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    // Only the part of the picture that is not transparent is turned (SDL turns the whole
    // source rectangle on every copy): a clock hand in a large square picture stays cheap.
    SDL_Rect part = src;
    if (auto it = opaque_.find(texture); it != opaque_.end()) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&src, &it->second, &inside) != SDL_TRUE) {
            return true;  // nothing to see
        }
        part = inside;
    }
    if (part.w != src.w || part.h != src.h) {
        const float kx = w / static_cast<float>(src.w);
        const float ky = h / static_cast<float>(src.h);
        const float pw = static_cast<float>(part.w) * kx;
        const float ph = static_cast<float>(part.h) * ky;
        float top = static_cast<float>(part.y - src.y) * ky;
        if ((flip & SDL_FLIP_VERTICAL) != 0) {
            top = h - top - ph;
        }
        const float ox = static_cast<float>(part.x - src.x) * kx + pw / 2 - w / 2;
        const float oy = top + ph / 2 - h / 2;
        const double radians = angle * M_PI / 180.0;
        const auto c = static_cast<float>(std::cos(radians));
        const auto sn = static_cast<float>(std::sin(radians));
        const SDL_FPoint mid{centre.x + ox * c - oy * sn, centre.y + ox * sn + oy * c};
        dst = SDL_FRect{mid.x - pw / 2, mid.y - ph / 2, pw, ph};
    }
    flush();  // what is batched so far lies beneath
    if (recording_) {
        recordCopy(texture, part, dst, angle, flip, color, blend);
        ++stats_.copies;
        return true;
    }
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, blend);
    const bool copied =
        SDL_RenderCopyExF(renderer_, texture, &part, &dst, angle, nullptr, flip) == 0;
    // Batched geometry carries its colour in the vertices.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    if (copied) {
        ++stats_.copies;
    }
    return copied;
}

void SdlRenderer::flush() {
    if (indices_.empty()) {
        vertices_.clear();
        batchHasFan_ = false;
        batchHasQuad_ = false;
        return;
    }
    ++stats_.geometryCalls;
    if (recording_) {
        Op op;
        op.texture = batch_.texture;
        op.blend = batch_.blend;
        op.quadsOnly = !batchHasFan_;
        op.fansOnly = batchHasFan_ && !batchHasQuad_;
        Recording& r = frameRecord_;
        op.firstVertex = static_cast<std::uint32_t>(r.vertices.size());
        op.vertexCount = static_cast<std::uint32_t>(vertices_.size());
        op.firstIndex = static_cast<std::uint32_t>(r.indices.size());
        op.indexCount = static_cast<std::uint32_t>(indices_.size());
        r.vertices.insert(r.vertices.end(), vertices_.begin(), vertices_.end());
        r.indices.insert(r.indices.end(), indices_.begin(), indices_.end());
        std::vector<SDL_FPoint>& points = boundsScratch_;
        points.clear();
        for (const SDL_Vertex& v : vertices_) {
            points.push_back(v.position);
        }
        op.bounds = boundsOf(points.begin(), points.end());
        stampClip(op);
        r.ops.push_back(op);
        vertices_.clear();
        indices_.clear();
        batchHasFan_ = false;
        batchHasQuad_ = false;
        return;
    }
    if (batch_.texture != nullptr) {
        SDL_SetTextureBlendMode(batch_.texture, batch_.blend);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, batch_.blend);
    }
    if (SDL_RenderGeometry(renderer_, batch_.texture, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size())) != 0 &&
        !reportedDrawError_) {
        // Said once: a renderer that refuses geometry would say it every frame.
        std::fprintf(stderr, "render: %s\n", SDL_GetError());
        reportedDrawError_ = true;
    }
    vertices_.clear();
    indices_.clear();
    batchHasFan_ = false;
    batchHasQuad_ = false;
}

void SdlRenderer::pushClip(const SDL_Rect& rect) {
    flush();
    SDL_Rect r = rect;
    if (!clips_.empty()) {
        SDL_Rect out;
        if (SDL_IntersectRect(&clips_.back(), &rect, &out) == SDL_TRUE) {
            r = out;
        } else {
            r = SDL_Rect{clips_.back().x, clips_.back().y, 0, 0};
        }
    }
    clips_.push_back(r);
    applyClip();
}

void SdlRenderer::popClip() {
    flush();
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (recording_) {
        return;  // each recorded call carries its clip
    }
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r = clips_.back();
    if (r.w <= 0 || r.h <= 0) {
        // An empty clip rectangle means "no clipping" to SDL; clip to one pixel off-screen.
        r = SDL_Rect{-2, -2, 1, 1};
    }
    SDL_RenderSetClipRect(renderer_, &r);
}

// --- caches -----------------------------------------------------------------------------------

const SdlRenderer::CachedTexture* SdlRenderer::cachedTexture(const std::string& fullPath) {
    auto it = textures_.find(fullPath);
    if (it == textures_.end()) {
        CachedTexture entry;
        if (SDL_Surface* surface = IMG_Load(fullPath.c_str())) {
            entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            entry.width = surface->w;
            entry.height = surface->h;
            if (entry.texture != nullptr) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
                opaque_[entry.texture] = opaqueRect(surface);
            }
            SDL_FreeSurface(surface);
        }
        // A picture that cannot be read is remembered as such and not tried every frame.
        it = textures_.emplace(fullPath, entry).first;
    }
    return it->second.texture != nullptr ? &it->second : nullptr;
}

SDL_Texture* SdlRenderer::texture(const std::string& fullPath) {
    const CachedTexture* t = cachedTexture(fullPath);
    return t != nullptr ? t->texture : nullptr;
}

SDL_Texture* SdlRenderer::textTexture(const std::string& fontPath, int pixelSize,
                                      const std::string& text) {
    std::string key = fontPath;
    key += '\n';
    key += std::to_string(pixelSize);
    key += '\n';
    key += text;
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    TTF_Font* f = faces_.face(fontPath, pixelSize);
    if (f == nullptr) {
        return nullptr;
    }
    // White glyphs, tinted by the vertex colour like every other picture.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (t == nullptr) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    texts_.emplace(std::move(key), CachedText{t, frame_});
    return t;
}

SDL_Texture* SdlRenderer::prescaled(SDL_Texture* source, const std::string& path, int width,
                                    int height) {
    // One scaled copy per picture: a picture shown at a changing size is scaled anew.
    auto it = prescaled_.find(path);
    if (it != prescaled_.end()) {
        if (it->second.width == width && it->second.height == height) {
            return it->second.texture;
        }
        SDL_DestroyTexture(it->second.texture);
        prescaled_.erase(it);
    }
    SDL_Texture* scaled = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height);
    if (scaled == nullptr) {
        return source;
    }
    flush();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, scaled) != 0) {
        SDL_DestroyTexture(scaled);
        return source;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // Copied as it stands, alpha included; SDL scales it with the picture's linear filter.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, source, nullptr, nullptr);
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
    applyClip();
    SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_BLEND);
    prescaled_.emplace(path, CachedTexture{scaled, width, height});
    return scaled;
}

void SdlRenderer::sweepTextCache() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kTextCacheFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// A screenshot goes to a regular file only: a FIFO would block the game until something read
// it, and a device would get the picture. The file is opened without blocking and checked
// before anything is written or truncated.
SDL_RWops* openScreenshotFile(const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = "not a regular file";
        return nullptr;
    }
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = "not a regular file";
        return nullptr;
    }
    std::FILE* file = nullptr;
    if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0 ||
        (file = ::fdopen(fd, "wb")) == nullptr) {
        *error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* out = SDL_RWFromFP(file, SDL_TRUE);
    if (out == nullptr) {
        *error = SDL_GetError();
        std::fclose(file);
    }
    return out;
}

}  // namespace

bool SdlRenderer::writeScreenshot(const std::string& path, std::string* error) {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        *error = SDL_GetError();
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        *error = SDL_GetError();
        return false;
    }
    // The kept frame holds the last one drawn even after the window's was presented away.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const bool fromKept = damageTracking_ && kept_ != nullptr && keptW_ == w && keptH_ == h;
    if (fromKept) {
        SDL_SetRenderTarget(renderer_, kept_);
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                   surface->pitch) == 0;
    if (fromKept) {
        SDL_SetRenderTarget(renderer_, previous);
    }
    if (ok) {
        // Screens are opaque; a target read back without alpha must not save as transparent.
        auto* px = static_cast<Uint32*>(surface->pixels);
        for (int y = 0; y < h; ++y) {
            Uint32* row = reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(px) +
                                                    std::ptrdiff_t{y} * surface->pitch);
            for (int x = 0; x < w; ++x) {
                row[x] |= 0xFF000000u;
            }
        }
        SDL_RWops* out = openScreenshotFile(path, error);
        if (out == nullptr) {
            SDL_FreeSurface(surface);
            return false;
        }
        ok = IMG_SavePNG_RW(surface, out, 1) == 0;
    }
    if (!ok) {
        *error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine
