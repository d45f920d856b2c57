#pragma once
// The physics world as scripts need it, and the objects that link it and
// its bodies to their script objects.
//
// PhysicsWorld is Box2D's world with the two fields scripts rely on (the
// drawing scale and the link to the world's script object) and the body
// teardown of the older library: a body's joints say goodbye and go, its
// touching contacts are reported as ended, its fixtures go, and only then
// is its script object told (the body goodbye). The world is never changed
// while it steps nor while a body's teardown reports its ended contacts:
// `locked` is true then, and callers refuse or skip what would change it.
// A body destruction asked for from such a report waits until the teardown
// in progress ends (it is not lost). Finishing the world destroys every
// body through the same teardown, so every link object goes exactly once.
//
// WorldEx links the world to its script object without keeping it alive:
// the object is told where it moved (the class's move notification) and
// the world goes with it when the collector finalizes it. BodyEx keeps its
// body's script object as a collector root for as long as the body lives;
// deleting it clears the object's native pointer, which leaves the object
// disposed. JointLink is what a joint's user data holds: the joint side
// learns through it that the library is about to free the joint.
#include <memory>
#include <vector>

#include "engine/nolvek.h"
#include "physics/box2d_compat.h"

class PhysicsWorld;

class WorldEx {
 public:
  WorldEx(PhysicsWorld* world, nolvek_vm* vm) : world(world), vm(vm) {}
  virtual ~WorldEx() = default;
  WorldEx(const WorldEx&) = delete;
  WorldEx& operator=(const WorldEx&) = delete;

  PhysicsWorld* world;
  nolvek_vm* vm;
  // The world's script object, kept current by the class's move
  // notification; not a collector root.
  nolvek_value object = 0;
};

class BodyEx {
 public:
  // Links the body (its user data) and pins the object.
  BodyEx(b2Body* body, nolvek_vm* vm, nolvek_value object);
  // Clears the object's native pointer and unpins it.
  virtual ~BodyEx();
  BodyEx(const BodyEx&) = delete;
  BodyEx& operator=(const BodyEx&) = delete;

  // The link of a body, or null.
  static BodyEx* fromBody(const b2Body* body) { return body ? b2compat::body_link<BodyEx>(*body) : nullptr; }

  nolvek::pinned object;
  b2Body* body;
};

class JointLink {
 public:
  virtual ~JointLink() = default;
  // The library is about to free the joint (with a body, or the world).
  virtual void jointGone(b2Joint* joint) = 0;
  static JointLink* fromJoint(const b2Joint* joint) {
    return joint ? b2compat::joint_link<JointLink>(*joint) : nullptr;
  }
};

// What the joint side does before a body is torn down: gear joints that
// couple the body's joints go first, so the library never frees a joint a
// gear still uses. Null until the joint side installs it.
using body_teardown_hook = void (*)(PhysicsWorld& world, b2Body* body);
extern body_teardown_hook before_body_teardown;

class PhysicsWorld : public b2World {
 public:
  PhysicsWorld(b2Vec2 gravity, bool doSleep);
  // Destroys every body first (their links go), then the library's world.
  ~PhysicsWorld();

  // Pixels per world unit, for debug drawing.
  float scale = 0;
  // The world's link to its script object (owned), or null.
  std::unique_ptr<WorldEx> owner;

  // True while the world steps or a body's teardown reports its contacts.
  bool locked() const { return IsLocked() || teardown_depth_ > 0; }
  bool stepping() const { return IsLocked(); }

  enum class teardown { done, deferred, refused };
  // Destroys the body in the older library's order. Refused while the world
  // steps; deferred, when asked for while another teardown reports its
  // contacts, until that teardown ends. `counted` bodies count the body
  // counter down when they go.
  teardown destroyBody(b2Body* body, bool counted);
  // Every body, from the head of the list (the world's end).
  void destroyAllBodies();
  // One step; false (nothing done) while the world is locked.
  bool step(float timeStep, int velocityIterations, int positionIterations);

  // The contact listener is the world's: made on request, kept to its end.
  void setContactListener(std::unique_ptr<b2ContactListener> listener);

  // A pending teardown whose body went another way is forgotten.
  void forgetPending(BodyEx* link);

 private:
  void tearDown(b2Body* body, bool counted);

  std::unique_ptr<b2ContactListener> contacts_;
  int teardown_depth_ = 0;
  struct pending {
    BodyEx* link;
    bool counted;
  };
  std::vector<pending> pending_;
};
