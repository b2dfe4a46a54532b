/*
 * Creates the silent default player and relies on the current context to hold, hand out and
 * replace players.
 */
#include "engine/platform/Audio.h"

namespace engine {

std::unique_ptr<Service> AudioPlayer::makeDefault() {
    return std::make_unique<SilentAudioPlayer>();
}

AudioPlayer& audio() {
    return Context::current().get<AudioPlayer>();
}

void setAudioPlayer(std::unique_ptr<AudioPlayer> player) {
    Context::current().exchange<AudioPlayer>(std::move(player));
}

}  // namespace engine
