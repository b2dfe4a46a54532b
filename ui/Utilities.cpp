/*
 * Fits layout nodes to the real screen, paints them in the theme colours, and offers helpers for
 * finding nodes, encoding URLs and playing sounds. Nodes carry their own instructions: the user
 * object holds text with a font size or markers, and the tag selects the theme colour.
 * adaptToScreenResolution() treats one node at a time and leaves width fitting to
 * stretchNodeToFitParent(), which setFittedText() also uses when a label's text changes. Colour
 * inversion goes through setGUIColorByTag() with the tag swapped for the moment, so both looks
 * follow the same rules.
 */
#include "ui/Utilities.h"

#include <charconv>
#include <optional>

#include "engine/core/DecimalParse.h"
#include "engine/platform/Audio.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "progress/PlayerPrefs.h"
#include "ui/StringObject.h"

// Has to be set before adaptToScreenResolution() runs: heights and y positions are multiplied by
// it, and the initial -1 would turn them negative.
float Utilities::designToRealScaleRatio = -1.0f;

namespace {

constexpr const char* kDoNotAdapt = "doNotAdapt";
constexpr const char* kMultiline = "multiline";
// Margins are percentages of the parent's width. In a parent 300 wide a one-line bitmap label may
// take 240, a plain text 270 and a picture 240.
constexpr float kLabelMargin = 20.0f;
constexpr float kTextMargin = 10.0f;
constexpr float kImageMargin = 20.0f;
// Ten steps of 0.9 multiply to about 0.35, so a label too tall for its parent loses at most about
// two thirds of its scale before the loop gives up.
constexpr float kShrinkStep = 0.9f;
constexpr int kMaxShrinkSteps = 10;
constexpr float kEffectsVolume = 1.1f;
// Tags 1 and 2 are each other's inverse. Tag 3 keeps a node out of the colouring, and a node with
// another tag is painted white.
constexpr int kPrimaryTag = 1;
constexpr int kSecondaryTag = 2;
constexpr int kKeepColoursTag = 3;

void markDoNotAdapt(engine::Node* node) {
    // Takes the place of the whole user object, so a font size or another marker stored there is
    // lost.
    node->setUserObject(StringObject::create(kDoNotAdapt));
}

// The leading decimal number of a label's user data: its font size, 0 without one. Only
// digits and a point start a number: a word such as "info" or "nan" is no size.
float fontSizeOf(const engine::Node* label) {
    const std::string data = Utilities::getStringObjectData(label);
    // Text after the number does not matter: "36 multiline" gives 36, while "multiline" and "-5"
    // are turned away here and give 0.
    if (data.empty() || !((data[0] >= '0' && data[0] <= '9') || data[0] == '.')) {
        return 0.0f;
    }
    float size = 0.0f;
    const auto [end, error] = engine::parseDecimal(data.data(), data.data() + data.size(), size);
    (void)end;
    return error == std::errc() ? size : 0.0f;
}

void scaleBy(engine::Node* node, float factor) {
    // Each axis is multiplied by itself, so a node with unequal scales keeps its proportions.
    node->setScale(node->getScaleX() * factor, node->getScaleY() * factor);
}

// Lays a bitmap label out again at the parent's width at its current scale.
void rewrap(engine::BitmapText* label, const engine::Node* parent) {
    // The line width is in unscaled units, hence the division: at scale 0.5 in a parent 300 wide,
    // a line may be 600 long and is drawn 300 wide.
    label->setMaxLineWidth(parent->getContentSize().width / label->getScaleX());
    label->setString(std::string(label->getString()));
}

// Applying it twice gives the first tag back, which invertGUIColorsByTag() relies on.
int oppositeTag(int tag) {
    if (tag == kPrimaryTag) {
        return kSecondaryTag;
    }
    if (tag == kSecondaryTag) {
        return kPrimaryTag;
    }
    return tag;
}

// A bitmap label at its font size, then shrunk to its parent's width.
void fitBitmapLabel(engine::BitmapText* label) {
    const float fontSize = fontSizeOf(label);
    const float lineHeight = label->getLineHeight();
    // The font size is reached through the scale: size 30 with a line height of 60 gives 0.5.
    // Without a usable size or line height the scale is 1. It is set outright, not multiplied, so
    // fitting a label repeatedly does not shrink it further each time.
    label->setScale(fontSize > 0.0f && lineHeight > 0.0f ? fontSize / lineHeight : 1.0f);
    Utilities::stretchNodeToFitParent(label, kLabelMargin, false);
}

}  // namespace

// Null and nodes of other kinds are ignored. A bitmap label gets its starting scale back in
// fitBitmapLabel(), a plain text here.
void Utilities::setFittedText(engine::Node* label, const std::string& text) {
    if (auto* bitmap = dynamic_cast<engine::BitmapText*>(label)) {
        bitmap->setString(text);
        fitBitmapLabel(bitmap);
    } else if (auto* plain = dynamic_cast<engine::Text*>(label)) {
        plain->setString(text);
        plain->setScale(1.0f);  // a shorter text may take its full size again
        stretchNodeToFitParent(plain, kTextMargin, false);
    }
}

// Not repeatable: with a ratio of 1.2 a plain node of height 100 at y 50 becomes 120 high at y 60,
// and a second call would stretch it again. A parent has to be adapted before its children,
// because bitmap labels are fitted to its height and pictures are centred in its stretched frame.
void Utilities::adaptToScreenResolution(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    const float r = designToRealScaleRatio;
    const engine::Size size = node->getContentSize();
    bool adapted = false;

    if (dynamic_cast<engine::ScrollView*>(node) != nullptr) {
        node->setContentSize({size.width, size.height * r});
        // The view's own marker makes the check further down return before its y is multiplied.
        markDoNotAdapt(node);
        callFunctionOnChildren(
            node,
            [](engine::Node* descendant) {
                // Bitmap labels are passed over because the marker would overwrite the font size
                // they may hold in their user object.
                if (dynamic_cast<engine::BitmapText*>(descendant) == nullptr) {
                    markDoNotAdapt(descendant);
                }
            },
            false);
        adapted = true;
    } else if (auto* label = dynamic_cast<engine::BitmapText*>(node)) {
        label->setAnchorPoint({0.5f, 0.5f});
        fitBitmapLabel(label);
        adapted = true;
    } else if (dynamic_cast<engine::Text*>(node) != nullptr) {
        node->setAnchorPoint({0.5f, 0.5f});
        stretchNodeToFitParent(node, kTextMargin, false);
        adapted = true;
    } else if (dynamic_cast<engine::Image*>(node) != nullptr) {
        node->setAnchorPoint({0.5f, 0.5f});
        stretchNodeToFitParent(node, kImageMargin, false);
        if (const engine::Node* parent = node->getParent()) {
            const engine::Size p = parent->getContentSize();
            node->setPosition(p.width * 0.5f, p.height * 0.5f);
        }
        // Placed in the parent's already stretched frame: stretching its y again would move
        // it off the centre.
        return;
    }

    const engine::Node* parent = node->getParent();
    // Looks at the grandparent; a null one casts to null and counts as no scroll view. Labels and
    // texts have already been fitted by now, so only the height and y changes are skipped.
    if (parent != nullptr && dynamic_cast<const engine::ScrollView*>(parent->getParent())) {
        return;  // content of a scroll view keeps the layout's places
    }
    if (isMarkedAsDoNotAdapt(node)) {
        return;
    }
    // Labels and texts got their size from the fitting, and stretching their height as well would
    // undo the match.
    if (!adapted) {
        node->setContentSize({size.width, size.height * r});
    }
    node->setPositionY(node->getPositionY() * r);
}

// Scales the node to the parent's width less the margin, only downwards unless grow is set. The
// bounding box already includes the present scale, so the factor is relative: a node 360 wide in a
// parent 300 wide with margin 20 has a target of 240 and is scaled by 0.667.
void Utilities::stretchNodeToFitParent(engine::Node* node, float margin, bool grow) {
    if (node == nullptr || node->getParent() == nullptr) {
        return;
    }
    const engine::Node* parent = node->getParent();
    const float parentWidth = parent->getBoundingBox().size.width;
    float target = parentWidth * (100.0f - margin) / 100.0f;
    float width = node->getBoundingBox().size.width;

    if (auto* label = dynamic_cast<engine::BitmapText*>(node)) {
        const bool multiline = isMarkedAsMultiline(label);
        if (multiline) {
            label->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::CENTER);
            label->setLineBreakWithoutSpace(false);
            rewrap(label, parent);
            // The lines were wrapped at the parent's full width. Keeping the margin in the target
            // would shrink text that already fits.
            target = parentWidth;
        }
        const float parentHeight = parent->getBoundingBox().size.height;
        // Height comes first: a one-line label 130 high in a parent 100 high goes through 117 and
        // 105.3 to 94.8, three steps. A wrapping label also gets longer lines at each smaller
        // scale, so it may need fewer of them.
        for (int step = 0;
             step < kMaxShrinkSteps && label->getBoundingBox().size.height > parentHeight; ++step) {
            scaleBy(label, kShrinkStep);
            // Only a wrapping label is laid out anew: a one-line caption stays on one line.
            if (multiline) {
                rewrap(label, parent);
            }
        }
        // Shrinking and wrapping have changed the width read at the top.
        width = label->getBoundingBox().size.width;
    }

    if (width <= 0.0f) {
        return;  // nothing to fit: an empty label or picture keeps its scale
    }
    const float factor = target / width;
    if (factor < 1.0f || grow) {
        scaleBy(node, factor);
    }
}

// Only records the size; the scale changes the next time the label is fitted. The record replaces
// what the user object held, a multiline marker included.
void Utilities::setBMFontSize(TextBMFont* label, float size) {
    if (label != nullptr) {
        label->setUserObject(StringObject::create(to_string(size)));
    }
}

std::string Utilities::getStringObjectData(const engine::Node* node) {
    if (node == nullptr) {
        return {};
    }
    // No user object, or one of another type, reads as empty text: no marker and no font size.
    const auto* object = dynamic_cast<const StringObject*>(node->getUserObject());
    return object != nullptr ? object->getString() : std::string();
}

bool Utilities::isMarkedAsDoNotAdapt(const engine::Node* node) {
    return getStringObjectData(node).find(kDoNotAdapt) != std::string::npos;
}

bool Utilities::isMarkedAsMultiline(const TextBMFont* label) {
    // A substring search, so the marker can share the text with a font size.
    return getStringObjectData(label).find(kMultiline) != std::string::npos;
}

// Goes depth first: a direct child wins, then each child's whole branch is searched before the
// next sibling. With duplicate names, a deep match in an early branch therefore comes before a
// shallower one in a later branch.
engine::Node* Utilities::getChildByNameRecursive(engine::Node* node, std::string_view name,
                                                 bool recursive) {
    if (node == nullptr) {
        return nullptr;
    }
    if (engine::Node* found = node->getChildByName(name)) {
        return found;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = child->getChildByName(name)) {
            return found;
        }
        if (engine::Node* found = getChildByNameRecursive(child, name, recursive)) {
            return found;
        }
    }
    return nullptr;
}

// Works on bytes, not characters: a space becomes %20, and an accented letter that takes two bytes
// in UTF-8 becomes two escapes.
std::string Utilities::url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and byte >> 4 no valid index
        // into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

namespace {
// The colour a node in a theme colour is drawn in, nothing when it draws no colour of its own.
std::optional<engine::Color3B> drawnThemeColour(const engine::Node& node) {
    if (!node.isVisible() || node.getOpacity() == 0 ||
        (node.getTag() != kPrimaryTag && node.getTag() != kSecondaryTag)) {
        return std::nullopt;
    }
    if (const auto* panel = dynamic_cast<const engine::Panel*>(&node)) {
        // A panel shows its colour through its background fill, so without a fill, or with a
        // transparent one, it has none to report.
        if (panel->getBackGroundColorType() == engine::Panel::BackGroundColorType::NONE ||
            panel->getBackGroundColorOpacity() == 0) {
            return std::nullopt;
        }
        return panel->getBackGroundColor();
    }
    if (const auto* text = dynamic_cast<const engine::Text*>(&node)) {
        const engine::Color4B c = text->getTextColor();
        return engine::Color3B{c.r, c.g, c.b};
    }
    return node.getColor();
}

std::optional<engine::Color3B> firstThemeColour(const engine::Node& node) {
    // An invisible node ends the search of its whole branch. A visible node that merely has no
    // theme colour of its own still has its children searched, in order.
    if (!node.isVisible()) {
        return std::nullopt;
    }
    if (auto colour = drawnThemeColour(node)) {
        return colour;
    }
    for (const engine::Node* child : node.getChildren()) {
        if (auto colour = firstThemeColour(*child)) {
            return colour;
        }
    }
    return std::nullopt;
}
}  // namespace

// Reads the colour as painted, so during a press it is the inverted one. The theme's primary
// colour stands in when nothing in the button shows a theme colour.
engine::Color3B Utilities::colourOfButton(const engine::Node& button) {
    return firstThemeColour(button).value_or(currentColors.primary);
}

void Utilities::setGUIColorByTag(engine::Node* node) {
    // Tag 3 also survives inversion, since oppositeTag() returns it unchanged.
    if (node == nullptr || node->getTag() == kKeepColoursTag) {
        return;
    }
    engine::Color3B colour = engine::Color3B::WHITE;
    if (node->getTag() == kPrimaryTag) {
        colour = colorsInForce().primary;
    } else if (node->getTag() == kSecondaryTag) {
        colour = colorsInForce().secondary;
    }
    // Panels and texts take the theme colour in a property of their own, the one
    // drawnThemeColour() reads back, and their general node colour is set to white.
    if (auto* panel = dynamic_cast<engine::Panel*>(node)) {
        panel->setBackGroundColor(colour);
        panel->setColor(engine::Color3B::WHITE);
    } else if (auto* text = dynamic_cast<engine::Text*>(node)) {
        text->setTextColor(engine::Color4B(colour, 255));
        text->setColor(engine::Color3B::WHITE);
    } else {
        node->setColor(colour);
    }
}

void Utilities::invertGUIColorsByTag(engine::Node* node) {
    if (node == nullptr) {
        return;
    }
    // Tag 1 is 2 during the painting, so the node gets the secondary colour and ends with tag 1
    // again. A second call therefore paints the same inverted colours instead of switching back.
    node->setTag(oppositeTag(node->getTag()));
    setGUIColorByTag(node);
    node->setTag(oppositeTag(node->getTag()));
}

std::string Utilities::menuMusicPath() {
    return engine::FileUtils::getInstance()->fullPathForFilename(kMenuMusic);
}

void Utilities::playEffect(const std::string& file) {
    // The setting is asked for at each call, before any file lookup.
    if (!PlayerPrefs().getSound()) {
        return;
    }
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        return;  // a missing sound file plays nothing
    }
    engine::audio().playEffect(path, false, 1.0f, 0.0f, 1.0f);
    engine::audio().setEffectsVolume(kEffectsVolume);
}

std::string Utilities::timerToNewBattery() {
    PlayerPrefs prefs;
    return Energy::format(Energy::timerToNewBattery(prefs));
}
