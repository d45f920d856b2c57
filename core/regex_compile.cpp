// The pattern compiler: an operator-precedence parser that links
// instructions into the program's graph as operators are reduced.
#include <algorithm>
#include <memory>
#include <new>

#include "core/regex_parse.h"

namespace tool::reimpl {

// Compiles a pattern into a graph of instructions that refer to each other by index. parse() pulls
// tokens from the lexer; operands become instructions on an operand stack, and operators wait on a
// second stack until eval_until() reduces them by linking the fragments they join. compile() then
// runs its passes over the finished graph, which shorten links and prepare the tables that speed
// up matching. Faults in the pattern leave as ReError, whose message is kept in a wide and a
// narrow copy.
ReError::ReError(const char* message) {
  while (*message) append(char16_t(*message++));
}

// A zero tail adds nothing.
ReError::ReError(const char* message, char16_t tail) : ReError(message) {
  if (tail) append(tail);
}

void ReError::append(char16_t c) {
  // Longer messages are cut at 127 characters; the last element stays zero from initialisation and
  // ends both strings.
  if (length_ >= capacity - 1) return;
  wide_[length_] = c;
  narrow_[length_] = c < 0x80 ? char(c) : '?';
  ++length_;
}

// The link stays -1 until a reduction sets it. Callers keep the returned index rather than a
// reference, because adding an instruction may move the others.
int parse_state::new_instruction(int kind, uint32_t operand) {
  prog_.code.push_back({kind, operand, -1, {}});
  return int(prog_.code.size() - 1);
}

// A fragment is entered at first, and last is the instruction whose next link is still open.
void parse_state::push_operand(int first, int last) {
  if (operand_count_ >= stack_depth) throw ReError("can't happen: operand stack overflow");
  operands_[operand_count_++] = {first, last};
}

// A bad pattern can get here: in "*a" the star is reduced when a arrives, with no operand on the
// stack.
parse_state::operand_entry parse_state::pop_operand(char16_t op) {
  if (operand_count_ <= 0) throw ReError("missing operand for ", op);
  return operands_[--operand_count_];
}

void parse_state::push_operator(int t) {
  if (operator_count_ >= stack_depth) throw ReError("can't happen: operator stack overflow");
  operators_[operator_count_] = t;
  // An open parenthesis is pushed after group_count_ has been raised, so it records its own group
  // number for the reduction.
  operator_groups_[operator_count_] = group_count_;
  ++operator_count_;
}

int parse_state::pop_operator() {
  if (operator_count_ <= 0) throw ReError("can't happen: operator stack underflow");
  return operators_[--operator_count_];
}

// Reduces pending operators that bind at least as strongly as priority; a
// group close reduces down to its group open.
void parse_state::eval_until(int priority) {
  // Token values double as priorities, and equal ones reduce too, which makes operators group from
  // the left. For k_close the loop ends through the return in the k_open case, so on_operator must
  // have ruled out an unmatched parenthesis first.
  while (priority == k_close || (operator_count_ > 0 && operators_[operator_count_ - 1] >= priority)) {
    int op = pop_operator();
    // The pop has just lowered the count, so this index is the popped operator's entry.
    int group = operator_groups_[operator_count_];
    switch (op) {
      case k_open: {
        operand_entry x = pop_operand(u'(');
        int close = new_instruction(k_close, uint32_t(group));
        at(x.last).next = close;
        int open = new_instruction(k_open, uint32_t(group));
        at(open).next = x.first;
        push_operand(open, close);
        return;
      }
      case k_alt: {
        // The right-hand side was pushed last and comes off first.
        operand_entry b = pop_operand(u'|');
        operand_entry a = pop_operand(u'|');
        int join = new_instruction(k_nop);
        at(a.last).next = join;
        at(b.last).next = join;
        // A fork keeps one branch in operand and the other in next. Both branches end at the join,
        // which gives the result a single open end.
        int alt = new_instruction(k_alt, uint32_t(a.first));
        at(alt).next = b.first;
        push_operand(alt, join);
        break;
      }
      case k_concat: {
        operand_entry b = pop_operand(0);
        operand_entry a = pop_operand(0);
        at(a.last).next = b.first;
        push_operand(a.first, b.last);
        break;
      }
      case k_star: {
        operand_entry x = pop_operand(u'*');
        // The fork is both entry and exit of the fragment: operand leads into the body, the body
        // leads back, and next stays open for leaving, even after zero rounds.
        int loop = new_instruction(k_alt, uint32_t(x.first));
        at(x.last).next = loop;
        push_operand(loop, loop);
        break;
      }
      case k_plus: {
        operand_entry x = pop_operand(u'+');
        int loop = new_instruction(k_alt, uint32_t(x.first));
        at(x.last).next = loop;
        // Entering at the body instead of the fork forces one pass before the loop can be left.
        push_operand(x.first, loop);
        break;
      }
      case k_quest: {
        operand_entry x = pop_operand(u'?');
        int skip = new_instruction(k_alt, uint32_t(x.first));
        int join = new_instruction(k_nop);
        at(skip).next = join;
        at(x.last).next = join;
        push_operand(skip, join);
        break;
      }
      default:
        throw ReError("unknown _operator in evaluntil");
    }
  }
}

void parse_state::on_operator(int t) {
  if (t == k_close && --open_parens_ < 0) throw ReError("unmatched right paren");
  if (t == k_open) {
    // Slot 0 is the whole match, so 31 groups fit and the 32nd is refused.
    if (++group_count_ >= max_slots) throw ReError("too many subexpressions");
    ++open_parens_;
    // The implied concatenation must lie below the parenthesis on the stack, so that closing the
    // group does not reduce it.
    if (last_was_operand_) on_operator(k_concat);
  } else {
    eval_until(t);
  }
  if (t != k_close) push_operator(t);
  // After a postfix operator or a closed group an operand is complete, so a following operand or
  // group needs an implied concatenation.
  last_was_operand_ = t == k_star || t == k_plus || t == k_quest || t == k_close;
}

void parse_state::on_operand(int t) {
  if (last_was_operand_) on_operator(k_concat);
  uint32_t operand = t == k_char ? token_char_ : token_index_;
  int i = new_instruction(t, operand);
  push_operand(i, i);
  last_was_operand_ = true;
}

void parse_state::parse() {
  // A sentinel below k_start, at which the final reductions stop.
  push_operator(k_start - 1);
  for (int t = lex(); t != k_end; t = lex()) {
    if (is_operator(t))
      on_operator(t);
    else
      on_operand(t);
  }
  eval_until(k_start);
  // The end instruction is concatenated like any operand, hence the second reduction. For "ab" the
  // first links a to b and the second links b to the end.
  on_operand(k_end);
  eval_until(k_start);
  if (open_parens_) throw ReError("unmatched left paren");
  prog_.start = operands_[operand_count_ - 1].first;
  prog_.groups = group_count_;
}

// Adds the UTF-16 units that characters from first to last can begin with. False means the range
// table is full and the set is incomplete.
bool start_units::add(uint32_t first, uint32_t last) {
  if (first > last) return true;
  for (uint32_t u = first; u <= last && u < 0x80; ++u) ascii.add(u);
  // Characters above U+FFFF begin with a high surrogate, so all of those are admitted. The range
  // U+0061 to U+1F600 becomes the ASCII units from 0x61, then 0xD800 to 0xDBFF, then 0x80 to
  // 0xFFFF.
  if (last >= 0x10000) {
    if (!add(0xD800, 0xDBFF)) return false;
    if (first >= 0x10000) return true;
    last = 0xFFFF;
  }
  if (last < 0x80) return true;
  if (first < 0x80) first = 0x80;
  if (int(wide.size()) == max_wide_ranges) return false;
  wide.push_back({first, last});
  return true;
}

namespace {

// Links every instruction past the no-ops that only joined branches.
void skip_nops(program& prog) {
  // Following the chain ends because each loop in the graph passes through a k_alt. The operand
  // branch of a k_alt needs no change, since no fragment starts with a no-op.
  for (instruction& i : prog.code)
    while (i.next >= 0 && prog.code[size_t(i.next)].kind == k_nop) i.next = prog.code[size_t(i.next)].next;
}

// The units that every match begins with, when each way from the start
// consumes a character or a class member before anything else.
bool gather_first_units(program& prog) {
  std::vector<bool> seen(prog.code.size());
  std::vector<int> todo{prog.start};
  while (!todo.empty()) {
    int ip = todo.back();
    todo.pop_back();
    // Loops lead back to instructions already handled; without this the walk would not end.
    if (seen[size_t(ip)]) continue;
    seen[size_t(ip)] = true;
    const instruction& in = prog.code[size_t(ip)];
    switch (in.kind) {
      case k_alt:
        todo.push_back(int(in.operand));
        todo.push_back(in.next);
        break;
      case k_open:
      case k_close:
      case k_nop:
        todo.push_back(in.next);
        break;
      case k_char:
        if (!prog.first.add(in.operand, in.operand)) return false;
        break;
      case k_class: {
        const char_class& c = prog.classes[in.operand];
        if (c.count == 0) break;  // matches nothing: begins no match
        for (int i = 0; i < c.count; ++i)
          if (!prog.first.add(c.ranges[i].first, c.ranges[i].last)) return false;
        break;
      }
      default:
        // Reaching the end means the pattern can match nothing at all, as "a*" can, so no first
        // unit may be demanded. "a*b" does pass, with a and b.
        return false;
    }
  }
  return true;
}

// The ASCII members of every class and predicate test, negation applied.
void fill_ascii_sets(program& prog) {
  for (instruction& in : prog.code) {
    bool positive = in.kind == k_class || in.kind == k_pred;
    if (in.kind == k_class || in.kind == k_nclass) {
      const char_class& cls = prog.classes[in.operand];
      // The line feed that the lexer puts into a negated class is a member here, so the negation
      // keeps it out of the set.
      for (uint32_t c = 0; c < 0x80; ++c)
        if (cls.contains(c) == positive) in.ascii.add(c);
    } else if (in.kind == k_pred || in.kind == k_npred) {
      const ascii_set& members = predicate_ascii(in.operand);
      for (int w = 0; w < 2; ++w) in.ascii.bits[w] = positive ? members.bits[w] : ~members.bits[w];
    }
  }
}

void set_hint(program& prog) {
  // This sees a '^' that is the very first instruction. "(^a)" starts with a group mark, fails in
  // gather_first_units and gets no hint, and the partly filled set is then reset.
  if (prog.code[size_t(prog.start)].kind == k_bol)
    prog.hint = program::at_bol;
  else if (gather_first_units(prog))
    prog.hint = program::at_units;
  else
    prog.first = start_units();
}

}  // namespace

program* compile(const char16_t* pattern, bool fold_case) {
  static const char16_t empty[] = {0};
  // Running out of memory is not a fault of the pattern: std::bad_alloc goes
  // on to the caller, which reports it as such.
  auto prog = std::make_unique<program>();
  parse_state state(pattern ? pattern : empty, fold_case, *prog);
  state.parse();
  skip_nops(*prog);
  fill_ascii_sets(*prog);
  set_hint(*prog);
  // Follow sets are indexed by instruction, so no instruction may be added or moved after this.
  gather_follows(*prog);
  prog->code.shrink_to_fit();
  // Until here the unique_ptr frees the program if a step throws; from now on the caller owns it
  // and releases it with free().
  return prog.release();
}

void free(program* prog) { delete prog; }

int group_count(const program* prog) { return prog ? prog->groups : 0; }

}  // namespace tool::reimpl
