// One exchange of a value for another (a price for what it buys, a battery for a game, a box
// for its prize, a whole reset): what the preferences set while it is open reaches the store
// only at commit(), in one flush, so a process killed at any moment keeps both sides or
// neither.
//
//   Exchange exchange(prefs);
//   prefs.addOrSubstractNeurons(-price);
//   prefs.addPurchasedEnergy(1);
//   exchange.commit();
//
// While one is open, every PlayerPrefs on the same store reads what was set inside it, and no
// setter writes or flushes; a flush of the store by anyone else cannot carry half of it either,
// as nothing of it is in the store yet. Leaving the scope without commit() (an early return, an
// exception) drops everything set inside. Opened inside another on the same store, commit()
// hands its values to the enclosing exchange, which commits them with its own; leaving it
// without commit() drops only its own. Main thread only, like the preferences.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class PlayerPrefs;

namespace engine {
class SettingsStore;
}

class Exchange {
  public:
    explicit Exchange(PlayerPrefs& prefs);
    explicit Exchange(engine::SettingsStore& store);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    Exchange(Exchange&&) = delete;
    Exchange& operator=(Exchange&&) = delete;

    // Outermost: sets every value in the store and flushes once; false when the store could not
    // write (it keeps the values and writes them at its next flush). Nested: hands the values
    // to the enclosing exchange. Either way the exchange is closed: later sets go on as if it
    // had not been opened. A second call does nothing.
    bool commit();
    bool isOpen() const { return open_; }

    // What the preferences keep of a value set inside an exchange.
    struct Value {
        bool isBool = false;
        int value = 0;
    };
    // The innermost open exchange on store, nullptr when none: where a set on it goes.
    static Exchange* innermostOn(const engine::SettingsStore& store);
    // The value last set for key in the open exchanges on store, nullptr when none was.
    static const Value* find(const engine::SettingsStore& store, std::string_view key);
    void set(std::string_view key, Value value);

  private:
    void close();

    engine::SettingsStore* store_;
    Exchange* below_;  // the exchange that was innermost (on any store) when this one opened
    std::map<std::string, Value, std::less<>> values_;
    bool open_ = true;
};
