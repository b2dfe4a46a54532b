// The static operations every screen shares: fitting layouts to the screen, node lookup and
// traversal, number texts and URL encoding, the colour tags, sound effects and the energy
// countdown text.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "progress/Energy.h"
#include "progress/GUIColor.h"

namespace engine {
class BitmapText;
}

// The game's name for a bitmap-font label.
using TextBMFont = engine::BitmapText;

class Utilities : public GUIColorTheme {
  public:
    Utilities() = delete;

    // --- screen adaptation ------------------------------------------------------------------
    // The design size of every layout.
    static constexpr engine::Size designRes{640.0f, 1136.0f};
    // Visible design height / design height; -1 until the start-up sets it.
    static float designToRealScaleRatio;

    // Stretches one node of a loaded layout to the visible height: containers grow
    // vertically and vertical positions follow, labels and pictures are re-fitted to their
    // parents' widths instead. Apply it to a whole tree with callFunctionOnChildren.
    static void adaptToScreenResolution(engine::Node* node);
    // Scales node so that its width fits its parent's width less margin per cent. A node
    // wider than that shrinks; a narrower one grows only when grow is set. Multiline bitmap
    // labels wrap at the parent's width first, and a bitmap label taller than its parent
    // shrinks in steps of 0.9 (at most ten). A node of width 0 keeps its scale.
    static void stretchNodeToFitParent(engine::Node* node, float margin, bool grow);
    // Replaces the label's user data with its font size in design units; it takes effect at
    // the next adaptToScreenResolution.
    static void setBMFontSize(TextBMFont* label, float size);
    // Sets the text of a label (bitmap-font or system-font) after the layout was adapted and
    // fits it again as the adaptation does: its font size, then its parent's width. Its place
    // stays where the adaptation put it.
    static void setFittedText(engine::Node* label, const std::string& text);

    // The node's StringObject text, "" when it has none.
    static std::string getStringObjectData(const engine::Node* node);
    static bool isMarkedAsDoNotAdapt(const engine::Node* node);
    static bool isMarkedAsMultiline(const TextBMFont* label);

    // --- lookup and traversal ---------------------------------------------------------------
    // A descendant of that name: a direct child first, then each child's subtree in order,
    // the shallower match first within one child. nullptr when there is none. The flag has
    // no effect.
    static engine::Node* getChildByNameRecursive(engine::Node* node, std::string_view name,
                                                 bool recursive = true);

    // Calls function(Node*) on node itself when includeSelf is set, then on every descendant
    // in depth-first pre-order (a child before its own children, children in draw order).
    // The function may add nodes; it must not remove the node it is given.
    template <class Function>
    static void callFunctionOnChildren(engine::Node* node, Function&& function, bool includeSelf) {
        if (node == nullptr) {
            return;
        }
        if (includeSelf) {
            function(node);
        }
        // By index: a function that adds children must not invalidate the walk.
        for (std::size_t i = 0; i < node->getChildren().size(); ++i) {
            callFunctionOnChildren(node->getChildren()[i], function, true);
        }
    }

    // --- texts ------------------------------------------------------------------------------
    // What a standard output stream writes with default formatting, independent of the
    // global locale: 1250, -3, 0.5, 533.5, 1e+07.
    template <class T>
    static std::string to_string(T value) {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }
    // Percent-encodes every byte except A-Z a-z 0-9 - _ . ~ (lower-case hexadecimal).
    static std::string url_encode(std::string_view text);

    // --- colours ----------------------------------------------------------------------------
    // Tag 1 takes the primary colour of colorsInForce(), tag 2 the secondary, tag 3 keeps its
    // colours, any other tag pure white. Panels take it as background colour, system-font
    // labels as text colour, every other node as its tint.
    static void setGUIColorByTag(engine::Node* node);
    // The colour of the opposite tag (1 and 2 swap): the pressed look of buttons.
    static void invertGUIColorsByTag(engine::Node* node);
    // What a button shows itself in: the colour of its first part in a theme colour (tag 1 or
    // 2) that is drawn, the button first, then its contents; the primary when none is.
    static engine::Color3B colourOfButton(const engine::Node& button);

    // --- sound ------------------------------------------------------------------------------
    // The one way the game plays an effect: nothing with sound off; otherwise the file found
    // along the search paths, once, at pitch 1, pan 0 and gain 1, then effects volume 1.1.
    static void playEffect(const std::string& file);
    // The main menu's music and its volume: the menu plays it, and the screens that lead back
    // to it (the box, the options' sound switch) start it again.
    static constexpr const char* kMenuMusic = "musica_vlm_tamu_Ok_02.wav";
    static constexpr float kMenuMusicVolume = 1.4f;
    // kMenuMusic found along the search paths ("" when it is missing).
    static std::string menuMusicPath();

    // --- energy -----------------------------------------------------------------------------
    static constexpr int mSegundosCuentaAtrasNuevaPila = Energy::kSecondsPerBattery;
    // "M:S:N": minutes and seconds of the countdown and the batteries earned (see Energy).
    static std::string timerToNewBattery();
};
