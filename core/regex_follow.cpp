// Follow sets: where each thread goes without taking a character, worked
// out once per pattern so that a search wanting only the whole match does
// not walk alternations and group marks at every character.
#include <vector>

#include "core/regex_program.h"

namespace tool::reimpl {
namespace {

// The sets of a long alternation inside a loop grow with the square of its
// length; past this many items the matcher walks instead.
constexpr size_t max_follow_items = 1 << 15;

bool is_consuming(int kind) {
  switch (kind) {
    case k_char:
    case k_any:
    case k_class:
    case k_nclass:
    case k_pred:
    case k_npred: return true;
    default: return false;
  }
}

class follow_builder {
 public:
  explicit follow_builder(program& prog) : prog_(prog), seen_(prog.code.size(), 0) {}

  // The set reached from ip; false when the items would pass their bound.
  bool gather(int ip, follow_set& out) {
    out = follow_set();
    out.first = int(prog_.follow_items.size());
    ++epoch_;
    todo_.assign(1, ip);
    while (!todo_.empty()) {
      int at = todo_.back();
      todo_.pop_back();
      if (at < 0 || seen_[size_t(at)] == epoch_) continue;
      seen_[size_t(at)] = epoch_;
      const instruction& in = prog_.code[size_t(at)];
      switch (in.kind) {
        case k_alt:
          todo_.push_back(in.next);
          todo_.push_back(int(in.operand));
          break;
        case k_open:
        case k_close:
        case k_nop: todo_.push_back(in.next); break;
        case k_end: out.ends = true; break;
        case k_bol:
        case k_eol:  // depends on the text: walked when matching
          prog_.follow_items.resize(size_t(out.first));
          out = follow_set();
          return true;
        default:
          if (prog_.follow_items.size() >= max_follow_items) return false;
          prog_.follow_items.push_back(at);
          break;
      }
    }
    out.count = int(prog_.follow_items.size()) - out.first;
    out.walked = false;
    return true;
  }

 private:
  program& prog_;
  std::vector<unsigned> seen_;
  unsigned epoch_ = 0;
  std::vector<int> todo_;
};

}  // namespace

void gather_follows(program& prog) {
  follow_builder builder(prog);
  prog.follows.assign(prog.code.size(), follow_set());
  bool fits = builder.gather(prog.start, prog.start_follow);
  for (size_t ip = 0; fits && ip < prog.code.size(); ++ip) {
    const instruction& in = prog.code[ip];
    if (!is_consuming(in.kind)) continue;
    follow_set& f = prog.follows[ip];
    fits = builder.gather(in.next, f);
    f.self_loop = !f.walked && f.ends && f.count == 1 && prog.follow_items[size_t(f.first)] == int(ip);
  }
  if (!fits) {
    prog.follows.clear();
    prog.follow_items.clear();
    prog.start_follow = follow_set();
  }
  prog.follow_items.shrink_to_fit();
}

}  // namespace tool::reimpl
