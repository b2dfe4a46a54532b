// The short text about a finished game and the two share links built from it: the
// short-message page and the feed dialog, opened in the system browser. Nothing is posted
// from the game; the pages do the rest.
#pragma once

#include <string>

namespace ScoreSharing {

// What a share says about the game that just ended.
struct SharedResult {
    int finalScore = 0;
    int levelReached = 0;
    bool adventureMode = false;
    int worldNumber = 0;  // adventure only
    int worldLevel = 0;   // adventure only
};

// The localised result phrase both networks share, e.g. "I scored 950 points in level 2 - 5"
// or "I reached level 7 (1250 points) in Quick Game".
std::string resultPhrase(const SharedResult& result);

// The short-message page with the phrase, the invitation, the hashtag and the game's address
// as its one query value.
std::string messageLink(const SharedResult& result);

// The feed dialog: the application id, the phrase as caption, the game's address and the
// redirect page, each query value encoded on its own.
std::string feedLink(const SharedResult& result);

// The same two links for a phrase written elsewhere (the day's challenge).
std::string messageLinkFor(const std::string& phrase);
std::string feedLinkFor(const std::string& phrase);

}  // namespace ScoreSharing
