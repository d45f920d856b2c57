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

  int run(workspace& ws);
  bool skip_to_candidate(const char16_t*& p) const;
  void step(thread_list& current, thread_list& next, const char16_t* p, uint32_t c, match_slot* t);
  bool accepts(const instruction& in, uint32_t c) const;
  void offer(const match_slot* t);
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
// ends the text.
const char16_t* find_start(const char16_t* p, const char16_t* end, const start_units& set) {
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

bool matcher::accepts(const instruction& in, uint32_t c) const {
  switch (in.kind) {
    case k_char: return c == in.operand;
    case k_any: return c != u'\n';
    case k_class: return prog.classes[in.operand].contains(c);
    case k_nclass: return !prog.classes[in.operand].contains(c);
    case k_pred: return test_predicate(in.operand, c);
    case k_npred: return !test_predicate(in.operand, c);
    default: return false;
  }
}

// Leftmost, then longest, wins.
void matcher::offer(const match_slot* t) {
  matched = true;
  if (n <= 0) return;
  if (!out[0].start || t[0].start < out[0].start || (t[0].start == out[0].start && t[0].end > out[0].end))
    copy_slots(out, t, std::min(stride, n));
}

void matcher::step(thread_list& current, thread_list& next, const char16_t* p, uint32_t c, match_slot* t) {
  for (int i = 0; i < current.size(); ++i) {  // the list grows as alternations fork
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
          current.add(int(in.operand), t);
          ip = in.next;
          break;
        case k_nop:
          ip = in.next;
          break;
        case k_bol:
          ip = p == text || p[-1] == u'\n' ? in.next : -1;
          break;
        case k_eol:
          ip = p == end || c == 0 || c == u'\n' ? in.next : -1;
          break;
        case k_end:
          t[0].end = p;
          offer(t);
          ip = -1;
          break;
        default:
          if (accepts(in, c)) next.add(in.next, t);
          ip = -1;
          break;
      }
    }
  }
}

int matcher::run(workspace& ws) {
  for (int i = 0; i < n; ++i) out[i] = {};
  match_slot* fresh = ws.fresh();
  for (int i = 0; i < stride; ++i) fresh[i] = {};
  thread_list* current = &ws.list(0);
  thread_list* next = &ws.list(1);
  const char16_t* p = text;
  bool check_hint = prog.hint != program::none;
  for (;;) {
    if (check_hint && !skip_to_candidate(p)) break;
    uint32_t c;
    int units = decode(p, end, c);
    std::swap(current, next);
    next->clear();
    if (!matched) {
      fresh[0].start = p;
      current->add(prog.start, fresh);
    }
    step(*current, *next, p, c, ws.scratch());
    // Threads start only until a match is found, so with none left the
    // match is final.
    if (p == end || (matched && next->size() == 0)) break;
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
    ws->prepare(int(prog->code.size()), stride);
    matcher m{*prog, text, text + length, slots, n, stride};
    return m.run(*ws);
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
