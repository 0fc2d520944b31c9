// audio_system.h: turns the audio components into sound each frame: the background music, the dash sound on the
// frame a dash starts, the break sound on a frame tiles break, and footsteps at a steady cadence while walking.
// Files are loaded the first time they are due.
#pragma once

#include "ecs/registry.h"

#include <string>

class ResourceManager;

// Serves the first enabled music component, plays dash and footstep sounds, then feeds every music stream.
// Does nothing at all while the AudioManager has no device. dt in seconds.
void AudioSystem(ecs::Registry& registry, float dt);

namespace audio_system_detail
{

// Whether `id` is cached on return. A missing file is never cached, so it is looked for again next time.
bool EnsureMusicLoaded(ResourceManager& resources, const std::string& id, const std::string& path);
bool EnsureSoundLoaded(ResourceManager& resources, const std::string& id, const std::string& path);

} // namespace audio_system_detail
