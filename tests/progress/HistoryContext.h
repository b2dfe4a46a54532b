// A context whose store carries the history's tables, for the tests of progress/.
#pragma once

#include "engine/core/Context.h"
#include "progress/HistorySchema.h"

inline engine::GameIdentity identityWithHistory() {
    engine::GameIdentity identity = engine::Context::current().identity();
    identity.storeSchema = historySchema();
    return identity;
}
