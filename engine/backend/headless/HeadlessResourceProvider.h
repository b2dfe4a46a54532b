// The picture and text measures moved to engine/backend/sdl/SdlResourceProvider.h (both hosts
// use them). This path stays only while SdlRenderer.h includes it; include the new one.
#pragma once

#include "engine/backend/sdl/SdlResourceProvider.h"
