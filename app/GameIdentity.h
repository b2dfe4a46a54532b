// What the game tells the engine about itself: its design size, window title, data folder, log
// prefix and the tables it keeps beside the settings. The executable starts its engine
// context with it; the tests run with it too.
#pragma once

#include "engine/core/Context.h"
#include "progress/HistorySchema.h"
#include "ui/Utilities.h"

inline engine::GameIdentity gameIdentity() {
    engine::GameIdentity identity;
    identity.designSize = Utilities::designRes;
    identity.title = "Velomind";
    identity.dataFolder = "velomind";
    identity.logPrefix = "velomind";
    identity.storeSchema = historySchema();
    return identity;
}
