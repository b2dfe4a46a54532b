/*
 * Keeps the open exchanges of all stores on one stack, each with its own map of values waiting to
 * be written. Lookups go from the innermost outwards and skip other stores. A commit leaves the
 * stack first, then passes its values to the next exchange on the same store or, without one, to
 * the store itself.
 */
#include "progress/Exchange.h"

#include <cassert>

#include "engine/platform/SettingsStore.h"
#include "progress/PlayerPrefs.h"

namespace {

// The open exchanges, innermost on top, linked through below_. Main thread only.
Exchange* top = nullptr;

}  // namespace

Exchange::Exchange(PlayerPrefs& prefs) : Exchange(prefs.store()) {}

Exchange::Exchange(engine::SettingsStore& store) : store_(&store), below_(top) {
    top = this;
}

Exchange::~Exchange() {
    // Not committed: what was set inside is dropped with values_.
    close();
}

void Exchange::close() {
    if (!open_) {
        return;
    }
    open_ = false;
    // Scoped use closes the innermost first; anything else would hand values to the wrong one.
    assert(top == this);
    // Searches the chain instead of just moving top, so an exchange closed out of order is still
    // unlinked where the assert is compiled out.
    for (Exchange** link = &top; *link != nullptr; link = &(*link)->below_) {
        if (*link == this) {
            *link = below_;
            break;
        }
    }
}

Exchange* Exchange::innermostOn(const engine::SettingsStore& store) {
    for (Exchange* e = top; e != nullptr; e = e->below_) {
        if (e->store_ == &store) {
            return e;
        }
    }
    return nullptr;
}

const Exchange::Value* Exchange::find(const engine::SettingsStore& store, std::string_view key) {
    for (Exchange* e = top; e != nullptr; e = e->below_) {
        if (e->store_ != &store) {
            continue;
        }
        // An inner value hides the outer one for the same key; a key not set inside is looked for
        // further out.
        if (auto it = e->values_.find(key); it != e->values_.end()) {
            return &it->second;
        }
    }
    return nullptr;
}

void Exchange::set(std::string_view key, Value value) {
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

bool Exchange::commit() {
    if (!open_) {
        return true;
    }
    // Must come first: while still on the stack, this exchange would be found as its own enclosing
    // one.
    close();
    if (Exchange* enclosing = innermostOn(*store_)) {
        for (const auto& [key, value] : values_) {
            enclosing->set(key, value);
        }
        values_.clear();
        return true;
    }
    for (const auto& [key, value] : values_) {
        if (value.isBool) {
            store_->setBoolForKey(key, value.value != 0);
        } else {
            store_->setIntegerForKey(key, value.value);
        }
    }
    values_.clear();
    return store_->flush();
}
