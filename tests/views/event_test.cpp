// Events keep their type inline or on the heap and compare only with their
// own text; sinks get process-wide IDs and are found again only while they
// live; tags come and go by tag.
#include <gtest/gtest.h>

#include <string>

#include "tests/case_name.h"
#include "views/sk_event.h"
#include "views/sk_event_sink.h"

namespace {

// One row of the table: `name` becomes the test's name, `type` the event's text, and `inlineType`
// says whether that text must be kept inside the event. "key" with its three bytes is inline,
// while "click" with five and the four bytes of "ab\xc3\xa9", two of them with the top bit set,
// are not.
struct type_case {
  const char* name;
  std::string type;
  bool inlineType;
};

class EventTypeTest : public ::testing::TestWithParam<type_case> {};

TEST_P(EventTypeTest, StorageAndComparison) {
  const type_case& c = GetParam();
  SkEvent e(c.type.data(), c.type.size());
  EXPECT_EQ(e.isInlineType(), c.inlineType);
  EXPECT_TRUE(e.hasType(c.type.data(), c.type.size()));
  // "clic" and "clicks" are one byte short of and one byte past "click", so a comparison that
  // stops at the shorter text would fail here. The list also holds the row's own text in some
  // cases, hence the check before the expectation.
  for (const char* other : {kKeyDownEventType, kKeyUpEventType, kCharEventType, "click", "key", "clic", "clicks"}) {
    std::string o(other);
    if (o != c.type) EXPECT_FALSE(e.hasType(o.data(), o.size())) << o;
  }
  EXPECT_EQ(e.getFast32(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, EventTypeTest,
                         ::testing::Values(type_case{"KeyDown", kKeyDownEventType, true},
                                           type_case{"KeyUp", kKeyUpEventType, true},
                                           type_case{"Char", kCharEventType, true},
                                           type_case{"Click", "click", false},
                                           type_case{"ThreeBytes", "key", true},
                                           type_case{"TopBitSet", "ab\xc3\xa9", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second value set for "x" is the one found, 4 and not 2.5, and "y", set in between, keeps its
// own.
TEST(EventTest, ScalarsAreFoundByName) {
  SkEvent e("click");
  float v = -1;
  EXPECT_FALSE(e.findScalar("x", &v));
  e.setScalar("x", 2.5f);
  e.setScalar("y", 3.0f);
  e.setScalar("x", 4.0f);
  ASSERT_TRUE(e.findScalar("x", &v));
  EXPECT_EQ(v, 4.0f);
  ASSERT_TRUE(e.findScalar("y", &v));
  EXPECT_EQ(v, 3.0f);
}

// Keeps the count of events and the number carried by the latest, so that a test can tell which of
// several events arrived.
class counting_sink final : public SkEventSink {
 public:
  bool handleEvent(const SkEvent& e) override {
    ++handled;
    last = e.getFast32();
    return true;
  }
  int handled = 0;
  int last = 0;
};

TEST(EventSinkTest, IdsIncreaseAndDeadSinksAreNotFound) {
  auto* a = new counting_sink();
  auto* b = new counting_sink();
  EXPECT_EQ(b->getSinkID(), a->getSinkID() + 1);
  EXPECT_EQ(SkEventSink::findByID(a->getSinkID()), a);
  // The ID is copied first, because the unref gives up the sole reference and destroys the sink.
  uint32_t gone = a->getSinkID();
  a->unref();
  EXPECT_EQ(SkEventSink::findByID(gone), nullptr);
  EXPECT_EQ(SkEventSink::findByID(0), nullptr);
  auto* c = new counting_sink();
  // The ID freed by `a` is not handed out again, so an old ID cannot reach a newer sink.
  EXPECT_GT(c->getSinkID(), b->getSinkID());
  b->unref();
  c->unref();
}

// Each call takes one event off the queue and tells whether more are waiting, not whether one was
// delivered: with three posted the answers are true, true, false, though the third call does
// deliver number 3.
TEST(EventSinkTest, QueuedEventsReachLiveSinksOnlyInOrder) {
  auto* live = new counting_sink();
  auto* dead = new counting_sink();
  SkEvent::post(new SkEvent("abc", 1), live->getSinkID());
  SkEvent::post(new SkEvent("abc", 2), dead->getSinkID());
  SkEvent::post(new SkEvent("abc", 3), live->getSinkID());
  // The sink dies after its event was posted, so the sink must be looked up by ID at delivery.
  dead->unref();
  EXPECT_TRUE(SkEvent::processDueEvents());
  EXPECT_EQ(live->last, 1);
  EXPECT_TRUE(SkEvent::processDueEvents());  // dropped: its sink is gone
  EXPECT_FALSE(SkEvent::processDueEvents());
  EXPECT_EQ(live->handled, 2);
  EXPECT_EQ(live->last, 3);
  EXPECT_FALSE(SkEvent::processDueEvents());
  live->unref();
}

struct counted_tag final : SkTagList {
  counted_tag(uint8_t tag, int& deaths) : SkTagList(tag), deaths_(deaths) {}
  ~counted_tag() override { ++deaths_; }
  // A reference to the test's counter, which has to outlive the tag because the destructor writes
  // to it.
  int& deaths_;
};

TEST(EventSinkTest, TagsAreFoundAndRemovedByTag) {
  int deaths = 0;
  auto* sink = new counting_sink();
  sink->addTag(new counted_tag(1, deaths));
  sink->addTag(new counted_tag(2, deaths));
  // Removing a tag the sink does not have changes nothing.
  sink->removeTag(7);
  EXPECT_EQ(deaths, 0);
  EXPECT_NE(sink->findTag(1), nullptr);
  sink->removeTag(1);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(sink->findTag(1), nullptr);
  EXPECT_NE(sink->findTag(2), nullptr);
  sink->unref();  // the remaining tag goes with its sink
  EXPECT_EQ(deaths, 2);
}

}  // namespace
