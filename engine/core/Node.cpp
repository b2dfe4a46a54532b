/*
 * Keeps a tree of retained nodes in draw order, composes their transforms and colours along the
 * parent chain, and passes stage events down to children. The addChild overloads check with
 * canTakeChild and then hand over to insertChild, which links the child and, under a running
 * parent, enters it at once. Removal runs the exit events and optional cleanup first and unlinks
 * afterwards, so handlers still see the child in place. Entering, leaving and pausing change flags
 * that holdTimers folds into held_ and passes to the scheduler. Actions and timers live in
 * managers reached through the Director; the node's methods mostly forward to them.
 */
#include "engine/core/Node.h"

#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Events.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {

// Shared by all nodes. The constructor, insertChild and setLocalZOrder each take the next value,
// so no two nodes hold the same number and a larger one means a later arrival.
std::uint64_t gNextArrival = 0;

bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    }
    return false;  // equal z: insertion order, kept by the stable algorithms below
}

// Treats 255 as one, so multiplying by 255 changes nothing. Adding 127 rounds to the nearest value
// instead of down: 3 * 128 = 384, and (384 + 127) / 255 gives 2, where plain division would give
// 1.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127) / 255);
}

// Handlers of stage events may change the children; walk a retained snapshot.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

}  // namespace

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::Node() : orderOfArrival_(++gNextArrival) {}

Node::~Node() {
    for (Node* child : children_) {
        // A child that something else retains outlives this node, so its back pointer must not
        // dangle. It is cleared before release(), which may destroy the child.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    for (const RefPtr<EventListener>& listener : listeners_) {
        // Listeners are reference-counted and can outlive the node too, so their back pointer is
        // cleared as well.
        listener->node_ = nullptr;
    }
    // peekInstance() may give null, in which case there is no manager left to tell. Otherwise the
    // managers must drop their entries for this node before its memory goes.
    if (Director* director = Director::peekInstance()) {
        if (!actions_.empty()) {
            director->getActionManager()->forgetTarget(this);
        }
        if (!timers_.empty()) {
            director->getScheduler()->unscheduleAll(this);
        }
    }
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
}

Color3B Node::getDisplayedColor() const {
    // It is the parent's flag that decides, not the node's own. The recursion climbs until it
    // meets a parent that does not cascade, or the root, and multiplies on the way back down.
    if (parent_ == nullptr || !parent_->cascadeColor_) {
        return color_;
    }
    const Color3B p = parent_->getDisplayedColor();
    return {multiply(color_.r, p.r), multiply(color_.g, p.g), multiply(color_.b, p.b)};
}

std::uint8_t Node::getDisplayedOpacity() const {
    if (parent_ == nullptr || !parent_->cascadeOpacity_) {
        return opacity_;
    }
    return multiply(opacity_, parent_->getDisplayedOpacity());
}

// --- geometry ---------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    AffineTransform t;
    // Clockwise rotation with y up, after scaling.
    t.a = cosine * scaleX_;
    // The minus sits on b because y points up: at 90 degrees a is 0 and b is -1, so the node's x
    // axis points down in the parent, which is a clockwise turn.
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    const float ax = anchorPoint_.x * contentSize_.width;
    const float ay = anchorPoint_.y * contentSize_.height;
    // The translation is whatever puts the anchor point on position_. With size 100x50, anchor
    // (0.5, 0.5), scale 2, no rotation and position (200, 100), the anchor is (50, 25) and tx, ty
    // become 100, 50; the anchor then maps to 2 * 50 + 100 = 200 and 2 * 25 + 50 = 100.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    // Nothing is cached: each call recomputes the node's transform and those of its ancestors up
    // to the root, so the result is current but costs more the deeper the node sits.
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

bool Node::containsWorldPoint(Vec2 worldPoint) const {
    // Testing in node space keeps the rectangle axis-aligned, so rotated and scaled nodes need no
    // special case.
    return Rect({}, contentSize_).containsPoint(convertToNodeSpace(worldPoint));
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        {0.0f, 0.0f, contentSize_.width, contentSize_.height});
}

// --- the tree ---------------------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    // Setting the same z keeps the node's place among its equals; only a real change moves it
    // behind them.
    if (z == localZOrder_) {
        return;
    }
    localZOrder_ = z;
    // With A, B, C all at z 0, moving A to 1 and back to 0 leaves the order B, C, A, because A now
    // has the newest number.
    orderOfArrival_ = ++gNextArrival;
    if (parent_ != nullptr) {
        parent_->sortChildren();
    }
}

void Node::sortChildren() {
    // std::sort is not stable, so equal z must be settled by arrival number. The list has to stay
    // ascending in z, because insertChild finds its place by binary search.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) {
            return a->localZOrder_ < b->localZOrder_;
        }
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
}

bool Node::canTakeChild(const Node* child) const {
    if (child == nullptr) {
        programmingError("addChild: the child is null");
        return false;
    }
    if (child->parent_ != nullptr) {
        programmingError("addChild: the node already has a parent");
        return false;
    }
    // Starts at this node, so adding a node to itself is caught too. A child with a parent was
    // refused above, so the only ancestor that can still match is the root of this chain.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == child) {
            programmingError("addChild: a node cannot be added to itself or its descendant");
            return false;
        }
    }
    return true;
}

void Node::insertChild(Node* child, int localZOrder) {
    // The container may redirect again; the recursion ends at a node that names itself. The
    // child's parent_ is then that holder, not the node addChild was called on.
    if (Node* holder = childContainer(); holder != this) {
        holder->insertChild(child, localZOrder);
        return;
    }
    // children_ owns one reference per entry, given back in removeChild,
    // removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = ++gNextArrival;
    // The newest arrival goes after every child of the same z.
    const auto at = std::upper_bound(children_.begin(), children_.end(), child, drawsBefore);
    children_.insert(at, child);
    if (!running_ && frozen_) {
        child->freeze();  // joins a covered screen: frozen with it until it is shown again
    }
    if (running_) {
        child->onEnter();
        // If this node's own transition is still going on, the child is not told now; it gets the
        // event when onEnterTransitionDidFinish walks the children.
        if (transitionFinished_ && child->parent_ == this) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::addChild(Node* child) {
    if (canTakeChild(child)) {
        insertChild(child, child->localZOrder_);
    }
}

void Node::addChild(Node* child, int localZOrder) {
    if (canTakeChild(child)) {
        insertChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (canTakeChild(child)) {
        // Set only after the check, so a refused child keeps its old tag, and before insertion, so
        // the child's onEnter already sees the new one.
        child->tag_ = tag;
        insertChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (canTakeChild(child)) {
        child->name_ = name;
        insertChild(child, localZOrder);
    }
}

Node* Node::getChildByName(std::string_view name) const {
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    // Null and nodes that are not direct children are ignored without an error. removeChildByName
    // and removeChildByTag rely on this when their lookup finds nothing.
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    // The handlers below may drop the last other reference; this one keeps the child alive until
    // the method returns.
    RefPtr<Node> keep(child);
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the actions and timers stay attached. A child that left the stage is frozen
    // by onExit, and they can go on once a later onEnter thaws it.
    if (cleanup) {
        child->cleanup();
    }
    // The exit handlers may have moved the child already.
    if (child->parent_ != this) {
        return;
    }
    // Looked up only now, since the handlers may have changed children_ and shifted positions.
    const auto it = std::find(children_.begin(), children_.end(), child);
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByName(std::string_view name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    removeChild(getChildByTag(tag), cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    const std::vector<RefPtr<Node>> removed = snapshot(children_);
    for (const RefPtr<Node>& child : removed) {
        // An earlier sibling's handler may already have removed this child or moved it elsewhere.
        if (child->parent_ != this) {
            continue;
        }
        if (running_ && child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
    }
    // One pass instead of one erase per child; children added by the handlers stay.
    std::vector<const Node*> gone;
    gone.reserve(removed.size());
    for (const RefPtr<Node>& child : removed) {
        gone.push_back(child.get());
    }
    // Sorted by address only so that the binary search below works; draw order comes from
    // children_, and kept preserves it.
    std::sort(gone.begin(), gone.end());
    std::vector<Node*> kept;
    for (Node* child : children_) {
        if (std::binary_search(gone.begin(), gone.end(), child)) {
            child->parent_ = nullptr;
            // The snapshot still holds a reference, so no child is destroyed inside this loop.
            // That can happen only when removed goes out of scope, after children_ has its new
            // contents.
            child->release();
        } else {
            kept.push_back(child);
        }
    }
    children_.swap(kept);
}

// --- stage events -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk: a child added by a handler meanwhile is entered by insertChild, and the
    // running_ test below keeps it from being entered twice.
    running_ = true;
    frozen_ = false;
    holdTimers();
    transitionFinished_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk so that a child added by a handler, which the snapshot lacks, gets the
    // event from insertChild.
    transitionFinished_ = true;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExitTransitionDidStart();
        }
    }
}

void Node::onExit() {
    // Both flags change before the children are told, so a child added by an exit handler is not
    // entered but frozen along with this node.
    running_ = false;
    frozen_ = true;
    holdTimers();
    transitionFinished_ = false;
    for (const RefPtr<Node>& child : snapshot(children_)) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

void Node::pause() {
    paused_ = true;
    holdTimers();
}

void Node::resume() {
    paused_ = false;
    holdTimers();
}

void Node::holdTimers() {
    // Keeping two causes apart lets each end on its own: a node paused by game code and then taken
    // off stage has both set, and onEnter clears only frozen_, so held_ stays true.
    held_ = paused_ || frozen_;
    if (!timers_.empty()) {
        getScheduler()->setHeld(this, held_);
    }
}

void Node::freeze() {
    frozen_ = true;
    holdTimers();
    // Calls no overridable handlers, so the list cannot change during the walk and no snapshot is
    // needed.
    for (Node* child : children_) {
        child->freeze();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (const RefPtr<Node>& child : snapshot(children_)) {
        child->cleanup();
    }
}

// --- actions ----------------------------------------------------------------------------------

ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        programmingError("runAction: the action is null");
        return nullptr;
    }
    // The test does not look at the target, so an action running on another node is refused as
    // well.
    if (action->entry_ != Action::kNoEntry) {
        programmingError("runAction: the action is already running");
        return nullptr;
    }
    getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    // Without the owner check, this would stop an action that belongs to another node.
    if (action != nullptr && getActionManager()->ownerOf(action) == this) {
        getActionManager()->removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    getActionManager()->removeAllActionsByTag(tag, this);
}

void Node::stopAllActions() {
    // The emptiness tests here and in the unschedule methods spare a trip through the Director,
    // which adds up when cleanup() visits a large subtree.
    if (!actions_.empty()) {
        getActionManager()->removeAllActionsFromTarget(this);
    }
}

Action* Node::getActionByTag(int tag) const {
    for (Action* action : actions_) {
        // Places in actions_ can be null until the manager compacts them, so they are skipped here
        // and left out of the count below, which is why size() would not do.
        if (action != nullptr && action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

std::size_t Node::getNumberOfRunningActions() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](Action* a) { return a != nullptr; }));
}

// --- timers -----------------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> callback, const std::string& key, float interval,
                    unsigned repeat, float delay) {
    getScheduler()->schedule(this, std::move(callback), key, interval, repeat, delay);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), key, interval, kRepeatForever, 0.0f);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Repeat 0 means a single firing. With delay 0 the first firing falls back to the interval,
    // also 0, and so comes on a tick without further waiting.
    schedule(std::move(callback), key, 0.0f, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (!timers_.empty()) {
        getScheduler()->unschedule(this, key);
    }
}

void Node::unscheduleAllCallbacks() {
    if (!timers_.empty()) {
        getScheduler()->unscheduleAll(this);
    }
}

double Node::getTimerElapsed(const std::string& key) const {
    for (const Timer* timer : timers_) {
        if (timer->key == key) {
            return getScheduler()->elapsedOf(timer);
        }
    }
    return -1.0;
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&key](const Timer* t) { return t->key == key; });
}

}  // namespace engine
