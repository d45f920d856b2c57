// Several threads post calls while the window thread collects garbage and
// runs the queue: every call must run once, in its thread's order, with its
// target and arguments still the objects they were when posted.
#include <atomic>
#include <thread>

#include "engine/symbol.h"
#include "host/pending_call.h"
#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

constexpr int worker_count = 4;
constexpr int calls_per_worker = 300;

TEST(PendingCallStress, CallsPostedDuringCollectionsRunInOrderWithCurrentArguments) {
  qvtest::scratch_folder folder;
  host_session session(folder, "none.app");
  script_vm vm;
  ASSERT_TRUE(vm.run(
      u"var bad = 0; var total = 0; var next = [0, 0, 0, 0];"
      u"var tags = [{ id: 0 }, { id: 1 }, { id: 2 }, { id: 3 }];"
      u"var sink = { record: function(w, i, tag) {"
      u"  if (tag.id != w) bad += 1;"
      u"  if (i != next[w]) bad += 1;"
      u"  next[w] = i + 1; total += 1; } };"
      u"function churn() { var keep = []; for (var k = 0; k < 50; ++k) keep = [keep, { k: k }]; }"));
  // The holders the workers read from, as a binding's native object would.
  nlv::pinned target(vm.vm, vm.get("sink"));
  nlv::value record;
  nlv::get_property(*vm.vm, vm.get("sink"), vm.vm->symbol("record"), &record);
  nlv::pinned function(vm.vm, record);
  ASSERT_TRUE(vm.run(u"var tag0 = tags[0]; var tag1 = tags[1]; var tag2 = tags[2]; var tag3 = tags[3];"));
  nlv::pinned tags[worker_count];
  const char* names[worker_count] = {"tag0", "tag1", "tag2", "tag3"};
  for (int w = 0; w < worker_count; ++w) tags[w].pin(vm.vm, vm.get(names[w]));
  nlv::value churn = vm.get("churn");

  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < worker_count; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < calls_per_worker; ++i) {
        auto* call = new PendingCall(target, function, 3);
        call->setArg(0, nlv::int_value(w));
        call->setArg(1, nlv::int_value(i));
        call->setArgFrom(2, tags[w]);
        session.host->postEvent(call);
        if (i % 16 == 0) std::this_thread::yield();
      }
      finished.fetch_add(1);
    });
  }
  nlv::pinned churn_fn(vm.vm, churn);
  while (finished.load() < worker_count || session.host->pendingCallCount() > 0) {
    vm.vm->call_with_argv(nlv::null_value, churn_fn.get(), 0, nullptr);
    vm.vm->collect_garbage();
    session.host->processEvents();
  }
  for (auto& t : workers) t.join();
  session.host->processEvents();
  EXPECT_EQ(vm.get_int("bad"), 0);
  EXPECT_EQ(vm.get_int("total"), worker_count * calls_per_worker);
}

}  // namespace
}  // namespace qv_host_test
