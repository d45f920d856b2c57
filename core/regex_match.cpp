// The matcher: every live thread advances one character per step, so a
// search is linear in the text times the live threads and never backtracks.
// A match is leftmost first, then longest.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/regex_program.h"
#include "core/regex_threads.h"

namespace tool::reimpl {
namespace {

struct matcher {
  const program& prog;
  const char16_t* text;
  const char16_t* end;
  match_slot* out;
  int n;
  int stride;
  bool matched = false;

  template <class Threads>
  int run(Threads& threads);
  bool skip_to_candidate(const char16_t*& p) const;
  // '^' holds at the text start and after a line feed; '$' at the end, a
  // zero unit or a line feed (c is the character at p).
  bool line_test_holds(const instruction& in, const char16_t* p, uint32_t c) const {
    if (in.kind == k_bol) return p == text || p[-1] == u'\n';
    return p == end || c == 0 || c == u'\n';
  }
  void offer(const match_slot* t);
  void offer(const char16_t* start, const char16_t* p);
};

// The code point at p and its length in units; 0 at the end.
int decode(const char16_t* p, const char16_t* end, uint32_t& c) {
  if (p == end) {
    c = 0;
    return 0;
  }
  return read_code_point(p, end, c);
}

// The first unit at or after p that is in the set, or null; a zero unit
// ends the text. The zero unit is never in a set, so ASCII text costs one
// bit test a unit until a candidate or a zero turns up.
const char16_t* find_start(const char16_t* p, const char16_t* end, const start_units& set) {
  if (set.wide.empty()) {
    for (; p < end; ++p) {
      char16_t u = *p;
      if (u < 0x80) {
        if (set.ascii.has(u)) return p;
        if (u == 0) return nullptr;
      }
    }
    return nullptr;
  }
  for (; p < end && *p; ++p)
    if (set.has(*p)) return p;
  return nullptr;
}

// The first line feed at or after p, or null; a zero unit ends the text.
const char16_t* find_line_feed(const char16_t* p, const char16_t* end) {
  for (; p < end && *p; ++p)
    if (*p == u'\n') return p;
  return nullptr;
}

// Moves p to the next place where a match can begin; false when none is left.
bool matcher::skip_to_candidate(const char16_t*& p) const {
  if (prog.hint == program::at_units) {
    p = find_start(p, end, prog.first);
    return p != nullptr;
  }
  if (p == text || p[-1] == u'\n') return true;
  const char16_t* nl = find_line_feed(p, end);
  if (!nl) return false;
  p = nl + 1;
  return true;
}

// Leftmost, then longest, wins.
bool better(const match_slot& held, const char16_t* start, const char16_t* end) {
  return !held.start || start < held.start || (start == held.start && end > held.end);
}

void matcher::offer(const match_slot* t) {
  matched = true;
  if (n > 0 && better(out[0], t[0].start, t[0].end)) copy_slots(out, t, std::min(stride, n));
}

inline void matcher::offer(const char16_t* start, const char16_t* p) {
  matched = true;
  if (n > 0 && better(out[0], start, p)) out[0] = {start, p};
}

// Threads that record groups: each carries its slots, copied as it forks.
struct slot_threads {
  matcher& m;
  workspace& ws;
  using list = thread_list;

  list& at(int i) { return ws.list(i); }
  void seed(list& current, const char16_t* p) {
    match_slot* fresh = ws.fresh();
    fresh[0].start = p;
    current.add(m.prog.start, fresh);
  }
  void step(list& current, list& next, const char16_t* p, uint32_t c, int units);
  bool run_loop(const list&, const char16_t*) { return false; }
};

void slot_threads::step(list& current, list& next, const char16_t* p, uint32_t c, int) {
  const program& prog = m.prog;
  const int stride = m.stride;
  match_slot* t = ws.scratch();
  walk_order& order = ws.order();
  order.reset();
  for (int i; (i = order.next(current.size())) >= 0;) {  // the list grows as alternations fork
    copy_slots(t, current.slots_at(i), stride);
    for (int ip = current.instruction_at(i); ip >= 0;) {
      const instruction& in = prog.code[size_t(ip)];
      switch (in.kind) {
        case k_open:
          if (int(in.operand) < stride) t[in.operand].start = p;
          ip = in.next;
          break;
        case k_close:
          if (int(in.operand) < stride) t[in.operand].end = p;
          ip = in.next;
          break;
        case k_alt:
          order.replaced(current.add(int(in.operand), t));
          ip = in.next;
          break;
        case k_nop:
          ip = in.next;
          break;
        case k_bol:
        case k_eol:
          ip = m.line_test_holds(in, p, c) ? in.next : -1;
          break;
        case k_end:
          t[0].end = p;
          m.offer(t);
          ip = -1;
          break;
        default:
          if (accepts(prog, in, c)) next.add(in.next, t);
          ip = -1;
          break;
      }
    }
  }
}

// Threads of a search that wants the whole match alone: a start position
// is all they carry, and group marks are passed over. A character taken
// leads straight to the follow set of its instruction: the consuming
// instructions listed for the next step, and the end, whose match is
// offered at once (it ends where the next step would find it).
struct start_threads {
  matcher& m;
  workspace& ws;
  using list = start_list;

  list& at(int i) { return ws.starts(i); }
  void seed(list& current, const char16_t* p);
  void step(list& current, list& next, const char16_t* p, uint32_t c, int units);
  void take(list& next, int ip, const instruction& in, const char16_t* start, const char16_t* after);
  bool run_loop(const list& next, const char16_t* after);
};

void start_threads::seed(list& current, const char16_t* p) {
  const program& prog = m.prog;
  const follow_set& f = prog.start_follow;
  if (f.walked) {
    current.add(prog.start, p);
    return;
  }
  for (int k = 0; k < f.count; ++k) current.add(prog.follow_items[size_t(f.first + k)], p);
  if (f.ends) m.offer(p, p);
}

void start_threads::take(list& next, int ip, const instruction& in, const char16_t* start, const char16_t* after) {
  const program& prog = m.prog;
  if (prog.follows.empty() || prog.follows[size_t(ip)].walked) {
    next.add(in.next, start);
    return;
  }
  const follow_set& f = prog.follows[size_t(ip)];
  for (int k = 0; k < f.count; ++k) next.add(prog.follow_items[size_t(f.first + k)], start);
  if (f.ends) m.offer(start, after);
}

void start_threads::step(list& current, list& next, const char16_t* p, uint32_t c, int units) {
  const program& prog = m.prog;
  // At the end of the text (or its zero unit) nothing is taken.
  bool consume = units > 0 && c != 0;
  walk_order& order = ws.order();
  order.reset();
  for (int i; (i = order.next(current.size())) >= 0;) {  // the list grows as alternations fork
    const char16_t* start = current.start_at(i);
    for (int ip = current.instruction_at(i); ip >= 0;) {
      const instruction& in = prog.code[size_t(ip)];
      switch (in.kind) {
        case k_alt:
          order.replaced(current.add(int(in.operand), start));
          ip = in.next;
          break;
        case k_open:
        case k_close:
        case k_nop:
          ip = in.next;
          break;
        case k_bol:
        case k_eol:
          ip = m.line_test_holds(in, p, c) ? in.next : -1;
          break;
        case k_end:
          m.offer(start, p);
          ip = -1;
          break;
        default:
          if (consume && accepts(prog, in, c)) take(next, ip, in, start, p + units);
          ip = -1;
          break;
      }
    }
  }
}

// A lone thread at an instruction that loops on itself, once a match is
// found: no thread starts any more, so its match grows by every character
// the instruction takes and ends at the first it refuses. (Before it takes
// one, the thread may not be at an end: the way into the loop decides.)
// True when that ran the search to its end.
bool start_threads::run_loop(const list& next, const char16_t* after) {
  const program& prog = m.prog;
  if (!m.matched || next.size() != 1 || prog.follows.empty()) return false;
  int ip = next.instruction_at(0);
  if (!prog.follows[size_t(ip)].self_loop) return false;
  const instruction& in = prog.code[size_t(ip)];
  const char16_t* q = after;
  while (q < m.end) {
    uint32_t c;
    int units = read_code_point(q, m.end, c);
    if (c == 0 || !accepts(prog, in, c)) break;
    q += units;
  }
  if (q != after) m.offer(next.start_at(0), q);
  return true;
}

template <class Threads>
int matcher::run(Threads& threads) {
  for (int i = 0; i < n; ++i) out[i] = {};
  typename Threads::list* current = &threads.at(0);
  typename Threads::list* next = &threads.at(1);
  const char16_t* p = text;
  bool check_hint = prog.hint != program::none;
  for (;;) {
    if (check_hint && !skip_to_candidate(p)) break;
    uint32_t c;
    int units = decode(p, end, c);
    std::swap(current, next);
    next->clear();
    if (!matched) threads.seed(*current, p);
    threads.step(*current, *next, p, c, units);
    // Threads start only until a match is found, so with none left the
    // match is final.
    if (p == end || (matched && next->size() == 0)) break;
    if (threads.run_loop(*next, p + units)) break;
    check_hint = prog.hint != program::none && next->size() == 0;
    p += units;
    if (c == 0) break;
  }
  return matched ? 1 : 0;
}

}  // namespace

int exec(const program* prog, const char16_t* text, int length, match_slot* slots, int n, workspace* ws) {
  if (!slots) n = 0;
  for (int i = 0; i < n; ++i) slots[i] = {};
  if (!prog || !text || length < 0) return 0;
  int stride = std::max(1, std::min({n, prog->groups + 1, max_slots}));
  try {
    std::unique_ptr<workspace> local;
    if (!ws) ws = (local = std::make_unique<workspace>()).get();
    matcher m{*prog, text, text + length, slots, n, stride};
    int instructions = int(prog->code.size());
    if (stride == 1) {
      ws->prepare_starts(instructions);
      start_threads threads{m, *ws};
      return m.run(threads);
    }
    ws->prepare(instructions, stride);
    for (int i = 0; i < stride; ++i) ws->fresh()[i] = {};
    slot_threads threads{m, *ws};
    return m.run(threads);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int exec(const program* prog, const char16_t* text, match_slot* slots, int n) {
  int length = 0;
  if (text)
    while (text[length]) ++length;
  return exec(prog, text, length, slots, n);
}

}  // namespace tool::reimpl
