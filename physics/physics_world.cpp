#include "physics/physics_world.h"

#include <algorithm>

#include "physics/physics_counters.h"

body_teardown_hook before_body_teardown = nullptr;

namespace {

// Fixtures need no goodbye; joints tell their link, which tells the joint's
// script objects that the joint is gone. One listener serves every world.
class LinkGoodbyes final : public b2DestructionListener {
 public:
  void SayGoodbye(b2Joint* joint) override {
    if (JointLink* link = JointLink::fromJoint(joint)) link->jointGone(joint);
  }
  void SayGoodbye(b2Fixture*) override {}
};

LinkGoodbyes physics_destruction_listener;

// Counts a teardown in progress for its whole extent.
class depth_hold {
 public:
  explicit depth_hold(int& depth) : depth_(depth) { ++depth_; }
  ~depth_hold() { --depth_; }
  depth_hold(const depth_hold&) = delete;
  depth_hold& operator=(const depth_hold&) = delete;

 private:
  int& depth_;
};

}  // namespace

BodyEx::BodyEx(b2Body* body, nolvek_vm* vm, nolvek_value obj) : body(body) {
  object.attach(vm);
  object.set(obj);
  b2compat::set_body_link(*body, this);
}

BodyEx::~BodyEx() {
  if (object.is_set()) nolvek::put_native_data(object.get(), nullptr);
  object.detach();
}

PhysicsWorld::PhysicsWorld(b2Vec2 gravity, bool doSleep) : b2World(gravity) {
  b2compat::set_sleeping(*this, doSleep);
  SetDestructionListener(&physics_destruction_listener);
}

PhysicsWorld::~PhysicsWorld() {
  // Nothing is reported while the world ends: its script object is gone.
  SetContactListener(nullptr);
  destroyAllBodies();
  pending_.clear();
}

void PhysicsWorld::setContactListener(std::unique_ptr<b2ContactListener> listener) {
  contacts_ = std::move(listener);
  SetContactListener(contacts_.get());
}

void PhysicsWorld::forgetPending(BodyEx* link) {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [&](const pending& p) { return p.link == link; }),
                 pending_.end());
}

void PhysicsWorld::tearDown(b2Body* body, bool counted) {
  BodyEx* link = BodyEx::fromBody(body);
  if (before_body_teardown) before_body_teardown(*this, body);
  {
    depth_hold hold(teardown_depth_);
    b2World::DestroyBody(body);
  }
  // The body goodbye comes last, after its joints, contacts and fixture.
  if (link) {
    forgetPending(link);
    delete link;
  }
  if (counted) b2body_instances.down();
}

PhysicsWorld::teardown PhysicsWorld::destroyBody(b2Body* body, bool counted) {
  if (!body || IsLocked()) return teardown::refused;
  if (teardown_depth_ > 0) {
    BodyEx* link = BodyEx::fromBody(body);
    if (!link) return teardown::refused;
    pending_.push_back({link, counted});
    return teardown::deferred;
  }
  tearDown(body, counted);
  while (!pending_.empty()) {
    pending next = pending_.front();
    pending_.erase(pending_.begin());
    tearDown(next.link->body, next.counted);
  }
  return teardown::done;
}

void PhysicsWorld::destroyAllBodies() {
  while (b2Body* body = GetBodyList()) tearDown(body, false);
}

bool PhysicsWorld::step(float timeStep, int velocityIterations, int positionIterations) {
  if (locked()) return false;
  Step(timeStep, velocityIterations, positionIterations);
  return true;
}
