/*
 * Turns the result of a finished game into a localised sentence and wraps that sentence in the two
 * share addresses. The functions taking a result only build the phrase and pass it to those taking
 * a phrase, so both routes give the same kind of link.
 */
#include "screens/gameover/ScoreSharing.h"

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "ui/Utilities.h"

namespace ScoreSharing {

namespace {

std::string text(const char* key) {
    return LanguageManager::getString(key);
}

std::string number(int value) {
    return Utilities::to_string<int>(value);
}

}  // namespace

std::string resultPhrase(const SharedResult& result) {
    if (result.adventureMode) {
        // The title text runs straight into the number, so its translation has to bring any space
        // between them; the later joins add their own.
        return text("titleFacebookIOS2") + number(result.finalScore) + " " + text("points") + " " +
               text("in") + " " + text("levelLow") + " " + number(result.worldNumber) + " - " +
               number(result.worldLevel);
    }
    return text("titleFacebookIOS") + number(result.levelReached) + " (" +
           number(result.finalScore) + " " + text("points") + ") " + text("in") + " " +
           text("QuickGame");
}

std::string messageLink(const SharedResult& result) {
    return messageLinkFor(resultPhrase(result));
}

std::string feedLink(const SharedResult& result) {
    return feedLinkFor(resultPhrase(result));
}

std::string messageLinkFor(const std::string& phrase) {
    // The message is put together first and encoded as a whole: a raw "&" or "#" inside it would
    // cut the query value short.
    const std::string message =
        phrase + ". " + text("Download") + text("#Velomind") + " " + text("webGameURL");
    return std::string(Config::shareMessageUrl) + "?text=" + Utilities::url_encode(message);
}

std::string feedLinkFor(const std::string& phrase) {
    return std::string(Config::shareFeedUrl) +
           "?app_id=" + Utilities::url_encode(Config::socialAppId) +
           "&display=popup&caption=" + Utilities::url_encode(phrase) +
           "&link=" + Utilities::url_encode(text("webGameURL")) +
           "&redirect_uri=" + Utilities::url_encode(text("webOurGamesURL"));
}

}  // namespace ScoreSharing
