// The node properties a script can `expect`, read as text.
//
//   exists visible enabled touchable opacity displayedOpacity text x y worldX worldY width
//   height scaleX scaleY rotation tag kind color children percentage
//
// Booleans read "true"/"false", colours "R,G,B", numbers without trailing zeros.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Node;

bool isNodeProperty(std::string_view name);

// Nothing when the node's kind does not have the property (text of a panel).
std::optional<std::string> readNodeProperty(const Node* node, std::string_view name);

// Numbers match within 0.01, anything else as the same text.
bool propertyValueMatches(const std::string& actual, const std::string& expected);

std::string formatNumber(float value);

}  // namespace engine
