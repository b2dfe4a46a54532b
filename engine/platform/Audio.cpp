#include "engine/platform/Audio.h"

namespace engine {
namespace {

std::unique_ptr<AudioPlayer>& installed() {
    static std::unique_ptr<AudioPlayer> player = std::make_unique<SilentAudioPlayer>();
    return player;
}

}  // namespace

AudioPlayer& audio() {
    return *installed();
}

void setAudioPlayer(std::unique_ptr<AudioPlayer> player) {
    installed() = player ? std::move(player) : std::make_unique<SilentAudioPlayer>();
}

}  // namespace engine
