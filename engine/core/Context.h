// The engine's services and the game's identity, owned in one place. A context makes each
// service when it is first asked for (or takes the one a backend or a test installs) and, when
// it is cleared or destroyed, shuts every service down and destroys it in the reverse order
// of the slots below, so that nothing outlives what it uses.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Application;
class WallClock;

// What the game tells the engine about itself; the engine writes none of it on its own.
struct GameIdentity {
    // The design resolution the game's layouts are made for; also the shape of a window or a
    // headless frame nobody asked a size for.
    Size designSize{720.0f, 1280.0f};
    // The window title.
    std::string title = "Game";
    // The folder name of the player's data ($XDG_DATA_HOME/NAME), of an installed game's
    // resources (PREFIX/share/NAME) and of the data folder's lock file (NAME.lock).
    std::string dataFolder = "game";
    // The first word of every line the engine prints ("NAME: ...").
    std::string logPrefix = "game";
    // The game's own tables in the settings store's database, as steps of SQL: step i brings
    // a database from version i + 1 to i + 2 (SQLite's user_version; version 1 holds the
    // settings alone). Steps are only ever appended: a store of a version above the last step
    // was written by a newer game and is left as it is.
    std::vector<std::string> storeSchema;
};

// Every service a context owns derives from this.
class Service {
  public:
    virtual ~Service() = default;
    // Called on every service, in the reverse order of the slots, before any is destroyed: a
    // service ends its work here while the others are still there to be used.
    virtual void shutDown() {}
};

// The slots, in the order the services depend on one another: each may use the ones above
// it, so they go from the bottom up. A service type names its slot as `kSlot` and makes its
// default with `makeDefault()`.
enum class ServiceSlot : std::size_t {
    Files,      // FileUtils
    Store,      // SettingsStore
    Resources,  // ResourceProvider: picture and font sizes
    Audio,      // AudioPlayer
    UrlOpener,  // UrlOpener
    Director,   // Director: scenes, actions, timers, events
    Ads,        // Ads: its desktop form draws nodes over the running scene
    Count,
};

class Context {
  public:
    // The new context is the current one until it is destroyed.
    explicit Context(GameIdentity identity = {});
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The innermost context alive, else the process's own, made on first use and never
    // destroyed (engine objects released at exit may still ask for it).
    static Context& current();

    const GameIdentity& identity() const { return identity_; }
    void setIdentity(GameIdentity identity) { identity_ = std::move(identity); }

    // The shared random engine, one 32-bit Mersenne Twister (docs/engine.md, Randomness and the
    // wall clock).
    std::mt19937& random() { return random_; }

    // The wall clock: the system's unless one was installed (not owned; nullptr restores the
    // system's).
    const WallClock& clock() const;
    void setClock(const WallClock* clock) { clock_ = clock; }

    // The application object alive, if any (not owned; it registers itself).
    Application* application() const { return application_; }
    void setApplication(Application* application) { application_ = application; }

    // The service of T's slot, made by T::makeDefault() when there is none.
    template <class T>
    T& get() {
        std::unique_ptr<Service>& slot = slots_[index(T::kSlot)];
        if (!slot) {
            slot = T::makeDefault();
        }
        return static_cast<T&>(*slot);
    }
    // The service of T's slot without making one.
    template <class T>
    T* peek() const {
        return static_cast<T*>(slots_[index(T::kSlot)].get());
    }
    // Installs service in T's slot (nullptr: the default is made on next use) and returns the
    // one it replaces, or nullptr when the slot was empty.
    template <class T>
    std::unique_ptr<T> exchange(std::unique_ptr<T> service) {
        std::unique_ptr<Service> previous = std::move(slots_[index(T::kSlot)]);
        slots_[index(T::kSlot)] = std::move(service);
        return std::unique_ptr<T>(static_cast<T*>(previous.release()));
    }
    // Shuts the service of T's slot down and destroys it; the next get() makes a default.
    template <class T>
    void reset() {
        resetSlot(T::kSlot);
    }

    // Every service shuts down, then is destroyed, both in the reverse order of the slots;
    // the autorelease pool is drained. The identity, random engine, clock and application
    // stay.
    void clear();

  private:
    static constexpr std::size_t index(ServiceSlot slot) { return static_cast<std::size_t>(slot); }
    void resetSlot(ServiceSlot slot);

    GameIdentity identity_;
    std::mt19937 random_{std::mt19937::default_seed};
    const WallClock* clock_ = nullptr;
    Application* application_ = nullptr;
    std::array<std::unique_ptr<Service>, static_cast<std::size_t>(ServiceSlot::Count)> slots_;
    Context* previous_ = nullptr;
};

// The current context's log prefix, for lines on stderr: fprintf(stderr, "%s: ...", logPrefix()).
const char* logPrefix();

}  // namespace engine
