/*
 * Takes touches, keys, focus changes and scroll steps, finds the widgets, layers and listeners
 * they concern by walking a scene from the top-most node down, and calls their handlers. A touch
 * lives in touches_ from its begin: began offers it around and records who accepted as claims,
 * deliver sends later phases to those claims, and askAncestors lets a container take a claim over
 * from a child. Handlers may change the tree, the listeners or the touches, so receivers are
 * gathered into retaining lists before the first call and checked again before their own. A move
 * or end whose id has no stored touch is ignored.
 */
#include "engine/core/Events.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Scene.h"
#include "engine/core/Widget.h"

#include <algorithm>

namespace engine {
namespace {

// Calls `visit(node)` for every node of the tree in reverse draw order: children drawn over a
// node (z >= 0) come before it, from the top-most down, children drawn beneath it (z < 0)
// after it. `enterChildren(node)` decides whether a node's subtree is walked at all.
template <class EnterChildren, class Visit>
void walkTopMostFirst(Node* node, const EnterChildren& enterChildren, const Visit& visit) {
    // Held by reference during the whole walk, so `visit` must not add or remove children. The
    // order relies on the children being sorted by local z, lowest first.
    const std::vector<Node*>& children = node->getChildren();
    const bool enter = enterChildren(node);
    // Both loops share this index: the second resumes where the first stopped. Children with z -1,
    // 0 and 2 are walked as 2, 0, then the node itself, then -1.
    std::size_t i = children.size();
    if (enter) {
        for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i) {
            walkTopMostFirst(children[i - 1], enterChildren, visit);
        }
    }
    // The node is visited even when its subtree is not entered, so callbacks that care about
    // visibility must test it themselves.
    visit(node);
    if (enter) {
        for (; i > 0; --i) {
            walkTopMostFirst(children[i - 1], enterChildren, visit);
        }
    }
}

// Walks the subtrees a point can reach: visible ones, clipped to their clipping nodes.
template <class Visit>
void walkTopMostFirstAt(Node* node, Vec2 point, const Visit& visit) {
    walkTopMostFirst(
        node,
        [point](Node* n) {
            // Pausing is not tested here, because children of a paused node may still take the
            // touch.
            return n->isVisible() && (!n->isClippingChildren() || n->containsWorldPoint(point));
        },
        visit);
}

}  // namespace

// Repeats the search of a beginning touch without calling handlers: each listener that could claim
// is taken to do so. The pointers returned are not retained, so they are good only while the nodes
// live.
std::vector<Node*> EventDispatcher::receiversAt(Scene* scene, Vec2 point) {
    std::vector<Node*> found;
    if (scene == nullptr) {
        return found;
    }
    bool swallowed = false;
    walkTopMostFirst(
        scene,
        [point, &swallowed](Node* node) {
            return !swallowed && node->isVisible() &&
                   (!node->isClippingChildren() || node->containsWorldPoint(point));
        },
        [point, &found, &swallowed](Node* node) {
            // After a swallow no further subtree is entered, but the nodes whose children are
            // being walked are still visited on the way back up, so the flag is tested here too.
            if (swallowed || !node->isVisible() || node->isPaused() || !node->isRunning()) {
                return;
            }
            if (auto* widget = dynamic_cast<Widget*>(node);
                widget != nullptr && widget->isTouchable() && widget->isPointInside(point)) {
                found.push_back(node);
                // The widget comes before its own node's listeners, and when it swallows, the loop
                // below skips them all.
                swallowed = widget->isSwallowTouches();
            }
            for (const RefPtr<EventListener>& listener : node->listeners_) {
                auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener.get());
                if (swallowed || touch == nullptr || !touch->isEnabled() || !touch->onTouchBegan) {
                    continue;
                }
                // A node is listed once even if its widget and several listeners qualify. It is
                // visited only once, so comparing with the last entry is enough.
                if (found.empty() || found.back() != node) {
                    found.push_back(node);
                }
                // Reached only while `swallowed` is false, so the assignment cannot undo an
                // earlier swallow.
                swallowed = touch->isSwallowTouches();
            }
        });
    return found;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return makeAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return makeAutoreleased<EventListenerKeyboard>();
}

EventListenerFocus* EventListenerFocus::create() {
    return makeAutoreleased<EventListenerFocus>();
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (listener == nullptr || node == nullptr) {
        programmingError("addEventListenerWithSceneGraphPriority: null listener or node");
        return;
    }
    if (listener->node_ != nullptr) {
        programmingError("addEventListenerWithSceneGraphPriority: the listener is attached");
        return;
    }
    // The node owns the listener and the listener points back with a plain pointer, so the two do
    // not keep each other alive.
    listener->node_ = node;
    node->listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (listener == nullptr || listener->node_ == nullptr) {
        return;
    }
    auto& own = listener->node_->listeners_;
    // Cleared before the erase, which may drop the last reference and destroy the listener. A null
    // node_ also tells a dispatch in progress to skip it.
    listener->node_ = nullptr;
    // Claims of touches in progress keep the listener alive while it is being called.
    std::erase_if(own, [listener](const RefPtr<EventListener>& l) { return l == listener; });
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (node == nullptr) {
        return;
    }
    std::vector<RefPtr<EventListener>> removed;
    // The node's list is emptied first, and the listeners are released only when `removed` goes
    // out of scope, after their back pointers are cleared.
    removed.swap(node->listeners_);
    for (const RefPtr<EventListener>& listener : removed) {
        listener->node_ = nullptr;
    }
}

// --- touches ----------------------------------------------------------------------------------

EventDispatcher::ActiveTouch* EventDispatcher::findTouch(int id) {
    // The pointer returned goes stale as soon as touches_ grows or shrinks, so look it up again
    // after anything that may run a handler.
    const auto it = std::find_if(touches_.begin(), touches_.end(),
                                 [id](const ActiveTouch& t) { return t.touch.id == id; });
    return it != touches_.end() ? &*it : nullptr;
}

void EventDispatcher::eraseTouch(int id) {
    std::erase_if(touches_, [id](const ActiveTouch& t) { return t.touch.id == id; });
}

void EventDispatcher::dispatchTouch(Scene* scene, TouchPhase phase, int id, Vec2 location) {
    if (phase == TouchPhase::Began) {
        if (findTouch(id) != nullptr) {
            // A begin without the end of the previous touch of that id: close that one.
            deliver(id, TouchPhase::Cancelled);
            eraseTouch(id);
        }
        if (scene == nullptr) {
            return;
        }
        ActiveTouch active;
        // All three locations start equal, so the delta is zero until the first move.
        active.touch = Touch{id, location, location, location};
        touches_.push_back(std::move(active));
        began(scene, id);
        // A handler may have cancelled the touch meanwhile. A touch nobody claimed is dropped, and
        // its later phases then return early below.
        ActiveTouch* started = findTouch(id);
        if (started != nullptr && started->claims.empty()) {
            eraseTouch(id);
        }
        return;
    }
    ActiveTouch* active = findTouch(id);
    if (active == nullptr) {
        return;
    }
    // The old location must be saved before it is overwritten, since getDelta() is their
    // difference: from (10, 10) to (14, 10) it gives (4, 0).
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    deliver(id, phase);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        eraseTouch(id);
    }
}

// Takes the front touch anew each time instead of iterating, because cancel handlers may
// themselves add or remove touches. The id is copied because the entry is gone after the erase.
void EventDispatcher::cancelAllTouches() {
    while (!touches_.empty()) {
        const int id = touches_.front().touch.id;
        deliver(id, TouchPhase::Cancelled);
        eraseTouch(id);
    }
}

void EventDispatcher::began(Scene* scene, int id) {
    // The touch must already be in touches_: the lookup is not checked. The point is copied
    // because the entry may move once handlers run.
    const Vec2 point = findTouch(id)->touch.location;
    // Candidates are collected first so that handlers may change the tree freely.
    std::vector<Claim> candidates;
    walkTopMostFirstAt(scene, point, [point, &candidates](Node* node) {
        if (!node->isVisible() || node->isPaused()) {
            return;
        }
        if (auto* widget = dynamic_cast<Widget*>(node);
            widget != nullptr && widget->isTouchEnabled() && widget->isEnabled() &&
            widget->hitTest(point)) {
            candidates.push_back({RefPtr<Node>(node), nullptr});
        }
        // Listeners are collected whatever their state; whether they are enabled and have a begin
        // handler is decided just before the call, as an earlier handler may change it.
        for (const RefPtr<EventListener>& listener : node->listeners_) {
            if (auto* touch = dynamic_cast<EventListenerTouchOneByOne*>(listener.get())) {
                candidates.push_back({RefPtr<Node>(node), RefPtr(touch)});
            }
        }
    });

    // One event is shared by all candidates, so stopPropagation() in one handler keeps the touch
    // from the next. The claim of the handler that stopped it is still recorded.
    Event event(Event::Type::Touch);
    for (const Claim& candidate : candidates) {
        ActiveTouch* active = findTouch(id);
        if (active == nullptr || event.isStopped()) {
            return;
        }
        Node* node = candidate.node.get();
        // An earlier candidate's handler may have removed or paused this node; the claim's
        // reference keeps it alive but not running.
        if (!node->isRunning() || node->isPaused()) {
            continue;
        }
        bool swallow = false;
        if (EventListenerTouchOneByOne* listener = candidate.listener.get()) {
            if (listener->getNode() != node || !listener->isEnabled() || !listener->onTouchBegan) {
                continue;
            }
            // Handlers get a copy, so what they write to it does not reach the stored touch, and
            // the pointer stays good if touches_ changes during the call.
            Touch touch = active->touch;
            if (!listener->onTouchBegan(&touch, &event)) {
                continue;
            }
            swallow = listener->isSwallowTouches();
        } else {
            auto* widget = static_cast<Widget*>(node);
            if (!widget->isTouchable() || !widget->isPointInside(point)) {
                continue;
            }
            Touch touch = active->touch;
            if (!widget->onTouchBegan(&touch, &event)) {
                continue;
            }
            swallow = widget->isSwallowTouches();
        }
        // The handler may have cancelled this touch or started another, which can move the
        // entries, so the old pointer must not be used for the claim.
        active = findTouch(id);
        if (active == nullptr) {
            return;
        }
        active->claims.push_back(candidate);
        if (candidate.listener == nullptr) {
            // Tells intercepting ancestors that a child claimed the touch, so they can follow it
            // from the start. The result can be ignored: nothing is taken over in this phase.
            askAncestors(id, static_cast<Widget*>(node), TouchPhase::Began);
        }
        if (swallow) {
            return;
        }
    }
}

void EventDispatcher::deliver(int id, TouchPhase phase) {
    ActiveTouch* active = findTouch(id);
    if (active == nullptr) {
        return;
    }
    // Claims in the order they were made; a take-over may change the list while we walk it.
    const std::vector<Claim> claims = active->claims;
    Event event(Event::Type::Touch);
    for (const Claim& claim : claims) {
        active = findTouch(id);
        if (active == nullptr) {
            return;
        }
        // Skips claims dropped or handed over by an earlier handler in this round. Node and
        // listener are both compared, since a node can hold a widget claim and listener claims at
        // once.
        const auto still =
            std::find_if(active->claims.begin(), active->claims.end(), [&claim](const Claim& c) {
                return c.node == claim.node && c.listener == claim.listener;
            });
        if (still == active->claims.end()) {
            continue;
        }
        Node* node = claim.node.get();
        Touch touch = active->touch;
        if (EventListenerTouchOneByOne* listener = claim.listener.get()) {
            // Only removal and leaving the running tree are tested. A listener disabled after its
            // claim still gets the rest of the touch, so it can finish what it began.
            if (listener->getNode() == nullptr || !node->isRunning()) {
                continue;
            }
            const auto& handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                                  : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                               : listener->onTouchCancelled;
            if (handler) {
                handler(&touch, &event);
            }
            continue;
        }
        auto* widget = static_cast<Widget*>(node);
        if (!widget->isRunning()) {
            continue;
        }
        // Ancestors are asked before the widget gets the phase, so on a take-over it sees a cancel
        // and not the move as well.
        if (askAncestors(id, widget, phase)) {
            continue;  // taken over: the child got cancelled, the container got the move
        }
        switch (phase) {
            case TouchPhase::Moved:
                widget->onTouchMoved(&touch, &event);
                break;
            case TouchPhase::Ended:
                widget->onTouchEnded(&touch, &event);
                break;
            // Began is handled by began() and is not sent through here; it is listed to complete
            // the switch.
            case TouchPhase::Began:
            case TouchPhase::Cancelled:
                widget->onTouchCancelled(&touch, &event);
                break;
        }
    }
}

bool EventDispatcher::askAncestors(int id, Widget* child, TouchPhase phase) {
    // Asks from the nearest ancestor outwards and stops at the first that takes the touch. True
    // also means the touch vanished during a call; either way the caller must not pass the phase
    // to the child.
    for (Node* node = child->getParent(); node != nullptr; node = node->getParent()) {
        auto* container = dynamic_cast<Widget*>(node);
        if (container == nullptr || !container->isInterceptingChildTouches() ||
            !container->isTouchable()) {
            continue;
        }
        ActiveTouch* active = findTouch(id);
        if (active == nullptr) {
            return true;
        }
        // The interception handler may remove either widget from the tree, and both are still used
        // after it returns.
        RefPtr<Widget> keepContainer(container);
        RefPtr<Widget> keepChild(child);
        Touch touch = active->touch;
        const bool take = container->interceptTouchFromChild(phase, child, &touch);
        // Only a move can be taken over. In the other phases the ancestors are merely informed,
        // their answer is ignored and the child still gets its own call.
        if (!take || phase != TouchPhase::Moved) {
            continue;
        }
        active = findTouch(id);
        if (active == nullptr) {
            return true;
        }
        auto& claims = active->claims;
        const auto mine = [](Node* n) {
            return [n](const Claim& c) { return c.listener == nullptr && c.node == n; };
        };
        const bool containerClaims = std::any_of(claims.begin(), claims.end(), mine(container));
        const auto childClaim = std::find_if(claims.begin(), claims.end(), mine(child));
        // A container with its own claim just loses the child's, or it would get later phases
        // twice. Otherwise the child's claim is rewritten in place and keeps its turn: [child,
        // listener] becomes [container, listener]. This comes before the cancel call, whose
        // handler could invalidate the iterator.
        if (childClaim != claims.end()) {
            if (containerClaims) {
                claims.erase(childClaim);
            } else {
                childClaim->node = container;
            }
        }
        Event event(Event::Type::Touch);
        Touch cancelled = touch;
        child->onTouchCancelled(&cancelled, &event);
        // deliver() walks a copy that does not contain a claim just rewritten, so the container
        // gets this move here. If it already had a claim, the move reaches it through that one.
        if (!containerClaims) {
            Touch moved = touch;
            container->onTouchMoved(&moved, &event);
        }
        return true;
    }
    return false;
}

// --- keys -------------------------------------------------------------------------------------

void EventDispatcher::dispatchFocus(Scene* scene, bool gained) {
    if (scene == nullptr) {
        return;
    }
    std::vector<RefPtr<EventListenerFocus>> receivers;
    // The whole tree is walked, hidden and clipped nodes included, so listeners on invisible nodes
    // hear of focus changes too.
    walkTopMostFirst(
        scene, [](Node*) { return true; },
        [&receivers](Node* node) {
            for (const RefPtr<EventListener>& listener : node->listeners_) {
                if (auto* focus = dynamic_cast<EventListenerFocus*>(listener.get())) {
                    receivers.emplace_back(focus);
                }
            }
        });
    for (const RefPtr<EventListenerFocus>& listener : receivers) {
        Node* node = listener->getNode();
        // A listener called earlier may have removed or disabled this one, or taken its node out
        // of the running scene.
        if (node == nullptr || !node->isRunning() || !listener->isEnabled()) {
            continue;
        }
        const auto& handler = gained ? listener->onFocusGained : listener->onFocusLost;
        if (handler) {
            handler();
        }
    }
}

void EventDispatcher::dispatchKey(Scene* scene, KeyCode code, bool released) {
    if (scene == nullptr) {
        return;
    }
    struct Receiver {
        RefPtr<Node> node;
        RefPtr<EventListenerKeyboard> listener;  // null for a layer
    };
    std::vector<Receiver> receivers;
    // Visibility, clipping and pausing play no part for keys. A layer's own handler is queued
    // ahead of the listeners attached to that same layer.
    walkTopMostFirst(
        scene, [](Node*) { return true; },
        [&receivers](Node* node) {
            if (auto* layer = dynamic_cast<Layer*>(node);
                layer != nullptr && layer->isKeyboardEnabled()) {
                receivers.push_back({RefPtr<Node>(node), nullptr});
            }
            for (const RefPtr<EventListener>& listener : node->listeners_) {
                if (auto* keys = dynamic_cast<EventListenerKeyboard*>(listener.get())) {
                    receivers.push_back({RefPtr<Node>(node), RefPtr(keys)});
                }
            }
        });

    Event event(Event::Type::Keyboard);
    for (const Receiver& receiver : receivers) {
        // Tested before each receiver, so a handler that stops the event keeps the key from those
        // beneath it.
        if (event.isStopped()) {
            return;
        }
        if (!receiver.node->isRunning()) {
            continue;
        }
        if (EventListenerKeyboard* listener = receiver.listener.get()) {
            if (listener->getNode() == nullptr || !listener->isEnabled()) {
                continue;
            }
            const auto& handler = released ? listener->onKeyReleased : listener->onKeyPressed;
            if (handler) {
                handler(code, &event);
            }
            continue;
        }
        auto* layer = static_cast<Layer*>(receiver.node.get());
        // An earlier receiver may have switched this layer's keyboard off since the list was made.
        if (!layer->isKeyboardEnabled()) {
            continue;
        }
        if (released) {
            layer->onKeyReleased(code, &event);
        } else {
            layer->onKeyPressed(code, &event);
        }
    }
}

// --- scrolling --------------------------------------------------------------------------------

bool EventDispatcher::dispatchScroll(Scene* scene, Vec2 location, Vec2 steps) {
    if (scene == nullptr || (steps.x == 0.0f && steps.y == 0.0f)) {
        return false;
    }
    // The widgets a touch here would begin on, top-most first.
    std::vector<RefPtr<Widget>> candidates;
    walkTopMostFirstAt(scene, location, [location, &candidates](Node* node) {
        if (auto* widget = dynamic_cast<Widget*>(node);
            widget != nullptr && widget->isTouchable() && widget->isPointInside(location)) {
            candidates.emplace_back(widget);
        }
    });
    for (const RefPtr<Widget>& candidate : candidates) {
        if (!candidate->isTouchable()) {
            continue;
        }
        // Starts with the candidate itself and climbs: if a button in a list declines the steps,
        // the list around it is asked next. Ancestors that are not touchable are passed over, but
        // the climb goes on.
        for (Node* node = candidate.get(); node != nullptr; node = node->getParent()) {
            auto* widget = dynamic_cast<Widget*>(node);
            if (widget != nullptr && widget->isTouchable() && widget->onScroll(steps)) {
                return true;
            }
        }
        // Reached when neither the candidate nor its ancestors took the steps. One that does not
        // swallow lets the next candidate beneath try, and an ancestor common to both is then
        // asked again.
        if (candidate->isSwallowTouches()) {
            return false;  // what lies beneath it is covered
        }
    }
    return false;
}

}  // namespace engine
