// Every frame of a headless run drawn twice, by damage over the kept frame (the session's
// renderer, as a window draws) and whole into a second hidden window, and the two compared
// pixel for pixel: the proof that drawing only what changed loses nothing visible.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Renderer.h"

namespace engine {

class SdlRenderer;

class DamageCheck final : public Renderer {
  public:
    // `tracked` (not owned) draws by damage; the reference is made here at the same size and
    // mapping. ready() is false when SDL cannot give the second window.
    explicit DamageCheck(SdlRenderer& tracked);
    ~DamageCheck() override;
    DamageCheck(const DamageCheck&) = delete;
    DamageCheck& operator=(const DamageCheck&) = delete;

    bool ready() const { return reference_ != nullptr; }
    void render(Scene* running) override;

    // Frames compared so far, and the frames that were drawn by damage at all.
    std::uint64_t getFrames() const { return frames_; }
    std::uint64_t getDamagedFrames() const { return damaged_; }
    // The first frame that differed, described in one line ("" while none has).
    const std::string& getFailure() const { return failure_; }

  private:
    bool read(SDL_Renderer* renderer, std::vector<Uint32>& pixels);

    SdlRenderer& tracked_;
    SDL_Renderer* trackedSdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> reference_;
    std::vector<Uint32> trackedPixels_;
    std::vector<Uint32> referencePixels_;
    int width_ = 0;
    int height_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t damaged_ = 0;
    std::string failure_;
};

}  // namespace engine
