// The load-time analysis that hoists block variables into their host's frame.
#include "engine/block_hoist.h"

#include <bitset>
#include <climits>
#include <cstddef>

#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"
#include "engine/stack_effect.h"

namespace nlv {

namespace {

// No frame: the instruction runs in its call's own environment.
constexpr int32_t no_frame = -1;
// Not reached on any path from the entry.
constexpr int32_t unreached = -2;
// The host of blocks whose variables live in the call's own frame.
constexpr int32_t call_host = -3;
// The cells a host gives hoisted variables stay below this many, so that its
// count with a cell per depth still fits FRAME's byte.
constexpr int hoisted_cell_limit = 255 - hoisted_depth_limit;
// Finally subroutines checked one by one; code with more is left alone.
constexpr size_t subroutine_limit = 64;
// Stack depths of instructions no path reaches, and of those where paths
// disagree or pass an instruction without a fixed stack change.
constexpr int32_t depth_unreached = INT32_MIN;
constexpr int32_t depth_unknown = INT32_MIN + 1;

struct block {
  int32_t parent;        // the enclosing block, or no_frame
  int variables;         // FRAME's count
  bool captured = false; // open at a CLOSE
  bool hoisted = false;
  int32_t host;          // the block whose frame holds its variables (itself when not hoisted)
  int depth = 0;         // hoisted blocks from it up to its host, itself included
  int base = 0;          // its variables' place in the host: index base + k
  int cells = 0;         // a host: the variables it holds, its own included
  int depths = 0;        // a host: the deepest block it holds
  size_t frame_at = 0;   // its FRAME instruction
  bool balanced = false; // hoisted, and left with the stack as it was entered
};

class analysis {
 public:
  analysis(const uint8_t* code, int32_t length, bool call_hosts)
      : code_(code), length_(length), call_hosts_(call_hosts) {}

  // False, with the plan unspecified, when nothing is hoisted.
  bool run(block_hoist_plan& plan) {
    if (length_ < 3 || (code_[0] != op_AFRAME && code_[0] != op_AFRAMER)) return false;
    call_variables_ = header_call_variables(code_);
    if (!walk_code(code_, length_, &starts_)) return false;
    index_.assign(size_t(length_) + 1, -1);
    for (size_t i = 0; i < starts_.size(); ++i) index_[size_t(starts_[i])] = int32_t(i);
    block_of_.assign(starts_.size(), -1);
    state_.assign(starts_.size(), unreached);
    if (!flow() || !subroutines_return_where_called()) return false;
    mark_captured();
    if (!choose_hosts()) return false;
    find_balanced();
    if (call_hosted_ && !call_entry_ok()) return false;
    plan.code.assign(code_, code_ + length_);
    plan.heads.clear();
    plan.call_cells = call_hosted_ ? call_.cells + call_.depths : 0;
    return rewrite(plan);
  }

  // Whether the call's own frame took blocks' variables (the plan is then
  // of no use to a run without it).
  bool hosts_in_call() const { return call_hosted_; }

 private:
  uint8_t op(size_t i) const { return code_[starts_[i]]; }
  const uint8_t* at(size_t i) const { return code_ + starts_[i]; }

  // The frames each instruction runs in, by the innermost block open there,
  // along every path from the entry; false when two paths disagree.
  bool flow() {
    if (starts_.size() < 2) return false;
    if (!reach(1, no_frame)) return false;
    while (!work_.empty()) {
      size_t i = work_.back();
      work_.pop_back();
      if (!step(i)) return false;
    }
    return true;
  }

  bool reach(size_t i, int32_t state) {
    if (i >= starts_.size()) return false;  // runs off the end
    if (state_[i] == unreached) {
      state_[i] = state;
      work_.push_back(i);
      return true;
    }
    return state_[i] == state;
  }

  bool reach_offset(int32_t target, int32_t state) {
    if (target < 0 || target >= length_ || index_[size_t(target)] < 0) return false;
    return reach(size_t(index_[size_t(target)]), state);
  }

  bool step(size_t i) {
    int32_t s = state_[i];
    std::vector<int32_t> targets;
    jump_targets(at(i), op(i), targets);
    switch (op(i)) {
      case op_FRAME: {
        block b;
        b.parent = s;
        b.variables = int(byte_operand(at(i)));
        b.host = int32_t(blocks_.size());
        b.frame_at = i;
        block_of_[i] = int32_t(blocks_.size());
        blocks_.push_back(b);
        return reach(i + 1, block_of_[i]);
      }
      case op_UNFRAME:
        return s == no_frame || reach(i + 1, blocks_[size_t(s)].parent);
      case op_RETURN:
        // Inside a block it would leave the block and go on.
        return s == no_frame;
      case op_THROW:
      case op_BC_S_RETURN:
      case op_AFRAME:
      case op_AFRAMER:
        return true;
      case op_BR:
      case op_SWITCH:
        for (int32_t t : targets)
          if (!reach_offset(t, s)) return false;
        return true;
      case op_BC_S_CALL:
        subroutines_.push_back(targets[0]);
        [[fallthrough]];
      default:
        // The conditional branches, EH_PUSH (its handler runs in the frames
        // the try started in) and everything that goes on to the next.
        for (int32_t t : targets)
          if (!reach_offset(t, s)) return false;
        return reach(i + 1, s);
    }
  }

  // A finally subroutine returns after the BC_S_CALL that called it, so its
  // BC_S_RETURN must run in the frames it was called in. Walks each one
  // (a nested subroutine is passed over: it is walked on its own).
  bool subroutines_return_where_called() {
    std::vector<int32_t> entries;
    for (int32_t t : subroutines_) {
      bool known = false;
      for (int32_t e : entries) known = known || e == t;
      if (!known) entries.push_back(t);
    }
    if (entries.size() > subroutine_limit) return false;
    std::vector<bool> seen;
    std::vector<size_t> todo;
    std::vector<int32_t> targets;
    for (int32_t entry : entries) {
      size_t first = size_t(index_[size_t(entry)]);
      int32_t called_in = state_[first];
      seen.assign(starts_.size(), false);
      todo.assign(1, first);
      seen[first] = true;
      while (!todo.empty()) {
        size_t i = todo.back();
        todo.pop_back();
        uint8_t o = op(i);
        if (o == op_BC_S_RETURN) {
          if (state_[i] != called_in) return false;
          continue;
        }
        if (o == op_RETURN || o == op_THROW || o == op_AFRAME || o == op_AFRAMER) continue;
        if (o == op_UNFRAME && state_[i] == no_frame) continue;
        targets.clear();
        if (o != op_BC_S_CALL) jump_targets(at(i), o, targets);
        if (o != op_BR && o != op_SWITCH) targets.push_back(starts_[i + 1]);
        for (int32_t t : targets) {
          size_t j = size_t(index_[size_t(t)]);
          if (!seen[j]) {
            seen[j] = true;
            todo.push_back(j);
          }
        }
      }
    }
    return true;
  }

  // A closure captures the environment chain it is made in.
  void mark_captured() {
    for (size_t i = 0; i < starts_.size(); ++i) {
      if (op(i) != op_CLOSE || state_[i] == unreached) continue;
      for (int32_t b = state_[i]; b != no_frame && !blocks_[size_t(b)].captured; b = blocks_[size_t(b)].parent)
        blocks_[size_t(b)].captured = true;
    }
  }

  // Blocks are made in the order they are first reached, each after its
  // parent, so a host is settled before the blocks below it.
  // With call_hosts_, the blocks open in no other block have the call's own
  // frame as their host: their variables follow its arguments.
  bool choose_hosts() {
    bool any = false;
    call_.cells = call_variables_;
    for (block& b : blocks_) {
      if (b.captured || (b.parent == no_frame && !call_hosts_)) continue;
      int32_t host = call_host;
      int depth = 1, base = call_variables_;
      if (b.parent != no_frame) {
        const block& p = blocks_[size_t(b.parent)];
        host = p.hoisted ? p.host : b.parent;
        depth = p.hoisted ? p.depth + 1 : 1;
        base = p.hoisted ? p.base + p.variables : p.variables;
      }
      if (depth > hoisted_depth_limit || base + b.variables > hoisted_cell_limit) continue;
      b.hoisted = any = true;
      b.host = host;
      b.depth = depth;
      b.base = base;
      call_hosted_ = call_hosted_ || host == call_host;
      block& h = host_block(host);
      if (h.cells < base + b.variables) h.cells = base + b.variables;
      if (h.depths < depth) h.depths = depth;
    }
    // The cells the call's frame gives them beyond its arguments.
    call_.cells -= call_variables_;
    return any;
  }

  block& host_block(int32_t host) { return host == call_host ? call_ : blocks_[size_t(host)]; }

  // The call's entry makes its room (engine/call.h), whose count must fit
  // the byte the code's header keeps it in.
  bool call_entry_ok() const { return call_.cells + call_.depths <= hoisted_cell_limit; }

  // The place of variable (level, index) for an instruction that runs in
  // block `state`, by the frames that are left; false when the operands
  // name a block's variable it does not have.
  bool readdress(int32_t state, uint32_t& level, uint32_t& index) const {
    uint32_t kept = 0, walked = 0;
    int32_t b = state;
    for (; b != no_frame && walked < level; b = blocks_[size_t(b)].parent, ++walked)
      if (!blocks_[size_t(b)].hoisted) ++kept;
    if (b == no_frame) {
      // The call's own variables end where the hoisted ones begin.
      if (walked == level && index > uint32_t(call_variables_) && call_hosted_) return false;
      level = level - walked + kept;
      return true;
    }
    const block& target = blocks_[size_t(b)];
    if (index > uint32_t(target.variables)) return false;
    level = kept;
    if (target.hoisted) index += uint32_t(target.base);
    return true;
  }

  // The block a variable operand names, or no_frame for an environment
  // beyond the blocks.
  int32_t block_named(int32_t state, uint32_t level) const {
    int32_t b = state;
    for (uint32_t walked = 0; b != no_frame && walked < level; ++walked) b = blocks_[size_t(b)].parent;
    return b;
  }

  // The stack depth before each instruction, counted from the innermost
  // frame (the call's or a kept block frame), when it is the same on every
  // path; then which hoisted blocks are balanced: every UNFRAME that leaves
  // one finds the stack as its FRAME did, so leaving it has nothing to put
  // back. Any UNFRAME leaves the depth its FRAME saw, whatever came between.
  void find_balanced() {
    std::vector<std::vector<size_t>> leaves(blocks_.size());
    for (size_t i = 0; i < starts_.size(); ++i)
      if (op(i) == op_UNFRAME && state_[i] >= 0) leaves[size_t(state_[i])].push_back(i);
    depth_.assign(starts_.size(), depth_unreached);
    std::vector<size_t> todo;
    auto reach = [&](size_t i, int32_t d) {
      if (i >= starts_.size() || depth_[i] == d || depth_[i] == depth_unknown) return;
      depth_[i] = depth_[i] == depth_unreached ? d : depth_unknown;
      todo.push_back(i);
      // The block's leaves depend on its FRAME's depth.
      if (op(i) == op_FRAME && block_of_[i] >= 0)
        for (size_t leave : leaves[size_t(block_of_[i])])
          if (depth_[leave] != depth_unreached) todo.push_back(leave);
    };
    reach(1, 0);
    std::vector<int32_t> targets;
    while (!todo.empty()) {
      size_t i = todo.back();
      todo.pop_back();
      uint8_t o = op(i);
      int32_t d = depth_[i], after = depth_unknown;
      int32_t b = o == op_FRAME ? block_of_[i] : o == op_UNFRAME ? state_[i] : no_frame;
      if (d == depth_unknown || d < -0x10000 || d > 0x10000) {
        // Unknown, or too far off to be code a compiler wrote.
      } else if (b >= 0) {
        // A frame of its own starts the count again; leaving a block puts
        // the stack back where its FRAME found it.
        const block& k = blocks_[size_t(b)];
        after = o == op_UNFRAME ? depth_[k.frame_at] : k.hoisted ? d : 0;
      } else if (int effect = stack_effect_at(at(i)); effect != stack_effect_unknown) {
        after = d + effect;
      }
      targets.clear();
      jump_targets(at(i), o, targets);
      for (int32_t t : targets) reach(size_t(index_[size_t(t)]), after);
      if (o != op_BR && o != op_SWITCH && o != op_RETURN && o != op_THROW && o != op_BC_S_RETURN &&
          o != op_AFRAME && o != op_AFRAMER)
        reach(i + 1, after);
    }
    for (size_t k = 0; k < blocks_.size(); ++k) {
      block& b = blocks_[k];
      int32_t entry = depth_[b.frame_at];
      b.balanced = b.hoisted && entry != depth_unknown && entry != depth_unreached;
      for (size_t leave : leaves[k]) b.balanced = b.balanced && depth_[leave] == entry;
    }
  }

  // The variables of the block that the FRAME at instruction `frame_at`
  // opens which some path from it may read before it sets them (the first
  // and last of them; first > last for none): the others need not be made
  // undefined on entry. The paths end where they leave the block; a path
  // into a try or a finally subroutine counts every variable it has not set
  // as read.
  std::pair<int, int> read_before_set(size_t frame_at, int32_t frame) {
    const block& b = blocks_[size_t(frame)];
    int n = b.variables;
    std::vector<bool> needed(size_t(n) + 1, false);
    // For each instruction reached, the variables set on every path to it
    // (the tables are shared by the blocks: only what this one touched is
    // cleared after it).
    set_.resize(starts_.size());
    seen_.resize(starts_.size(), false);
    std::vector<size_t> todo, touched;
    auto reach = [&](size_t i, const std::bitset<256>& in) {
      if (i >= starts_.size()) return;
      if (!seen_[i]) {
        seen_[i] = true;
        touched.push_back(i);
        set_[i] = in;
      } else if ((set_[i] & in) != set_[i]) {
        set_[i] &= in;
      } else {
        return;
      }
      todo.push_back(i);
    };
    reach(frame_at + 1, {});
    std::vector<int32_t> t;
    while (!todo.empty()) {
      size_t i = todo.back();
      todo.pop_back();
      uint8_t o = op(i);
      std::bitset<256> s = set_[i];
      if (o == op_EREF || o == op_ESET) {
        uint32_t index = variable_index(at(i));
        if (block_named(state_[i], variable_level(at(i))) == frame && index <= uint32_t(n)) {
          if (o == op_ESET) s.set(index);
          else if (!s.test(index)) needed[index] = true;
        }
      }
      if ((o == op_UNFRAME && state_[i] == frame) || o == op_RETURN || o == op_THROW || o == op_AFRAME ||
          o == op_AFRAMER)
        continue;
      if (o == op_EH_PUSH || o == op_EH_POP || o == op_BC_S_CALL || o == op_BC_S_RETURN || o == op_CLOSE) {
        for (int k = 1; k <= n; ++k)
          if (!s.test(size_t(k))) needed[size_t(k)] = true;
        continue;
      }
      t.clear();
      jump_targets(at(i), o, t);
      for (int32_t target : t) reach(size_t(index_[size_t(target)]), s);
      if (o != op_BR && o != op_SWITCH) reach(i + 1, s);
    }
    for (size_t i : touched) seen_[i] = false;
    int first = n + 1, last = 0;
    for (int k = 1; k <= n; ++k)
      if (needed[size_t(k)]) {
        if (k < first) first = k;
        last = k;
      }
    return {first, last};
  }

  bool rewrite(block_hoist_plan& plan) {
    // The size of the instruction at each position when it does nothing.
    std::vector<uint8_t> no_op(size_t(length_) + 1, 0);
    for (size_t i = 0; i < starts_.size(); ++i) {
      int32_t s = state_[i];
      if (s == unreached) continue;
      uint8_t* p = plan.code.data() + starts_[i];
      switch (op(i)) {
        case op_EREF:
        case op_ESET: {
          uint32_t level = variable_level(p), index = variable_index(p);
          if (!readdress(s, level, index)) return false;
          p[1] = uint8_t(level);
          p[2] = uint8_t(index);
          break;
        }
        case op_FRAME: {
          const block& b = blocks_[size_t(block_of_[i])];
          if (b.hoisted) {
            // BLOCK_ENTER or (balanced) BLOCK_CLEAR: the variables to set to
            // undefined (a run of them from the first index), its depth.
            auto [first, last] = read_before_set(i, block_of_[i]);
            p[1] = uint8_t(first <= last ? last - first + 1 : 0);
            p[2] = uint8_t(b.base + first);
            p[3] = uint8_t(b.depth);
            plan.heads.emplace_back(starts_[i], uint8_t(b.balanced ? fop_BLOCK_CLEAR : fop_BLOCK_ENTER));
            if (b.balanced && p[1] == 0) no_op[size_t(starts_[i])] = 4;
          } else if (b.depths > 0) {
            p[1] = uint8_t(b.cells + b.depths);
          }
          break;
        }
        case op_UNFRAME:
          if (s == no_frame || !blocks_[size_t(s)].hoisted) break;
          if (blocks_[size_t(s)].balanced) {
            plan.heads.emplace_back(starts_[i], uint8_t(fop_BLOCK_SKIP));
            no_op[size_t(starts_[i])] = 1;
          } else {
            plan.heads.emplace_back(starts_[i], uint8_t(fop_BLOCK_LEAVE1 + blocks_[size_t(s)].depth - 1));
          }
          break;
        default:
          break;
      }
    }
    // Branches to instructions that do nothing go past them.
    for (size_t i = 0; i < starts_.size(); ++i) {
      uint8_t o = op(i);
      if (state_[i] == unreached || (o != op_BR && o != op_BRT && o != op_BRF && o != op_BRDEF && o != op_BRUNDEF))
        continue;
      uint8_t* p = plan.code.data() + starts_[i];
      uint32_t target = word_operand(p);
      while (target + no_op[target] < uint32_t(length_) && no_op[target]) target += no_op[target];
      put_code_word(p + 1, target);
    }
    return true;
  }

  const uint8_t* code_;
  int32_t length_;
  bool call_hosts_;
  int call_variables_ = 0;  // the call's arguments (and a rest Array)
  block call_{};            // the call's frame as a host: its cells beyond them and its depths
  bool call_hosted_ = false;
  std::vector<int32_t> starts_;
  std::vector<int32_t> index_;     // instruction of each byte position, -1 inside one
  std::vector<int32_t> state_;     // innermost open block per instruction
  std::vector<int32_t> block_of_;  // the block each FRAME opens
  std::vector<block> blocks_;
  std::vector<size_t> work_;
  std::vector<int32_t> subroutines_;
  std::vector<int32_t> depth_;  // stack depth before each instruction (find_balanced)
  std::vector<std::bitset<256>> set_;  // read_before_set's tables
  std::vector<bool> seen_;
};

}  // namespace

bool plan_block_hoist(const uint8_t* code, int32_t length, block_hoist_plan& plan) {
  if (!code) return false;
  // Without a call entry that can make the room, the blocks keep to block
  // frames as hosts.
  analysis with_call(code, length, true);
  if (with_call.run(plan)) return true;
  return with_call.hosts_in_call() && analysis(code, length, false).run(plan);
}

}  // namespace nlv
