// The load-time analysis that hoists block variables into their host's frame.
#include "engine/block_hoist.h"

#include <cstddef>

#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// No frame: the instruction runs in its call's own environment.
constexpr int32_t no_frame = -1;
// Not reached on any path from the entry.
constexpr int32_t unreached = -2;
// The cells a host gives hoisted variables stay below this many, so that its
// count with a cell per depth still fits FRAME's byte.
constexpr int hoisted_cell_limit = 255 - hoisted_depth_limit;
// Finally subroutines checked one by one; code with more is left alone.
constexpr size_t subroutine_limit = 64;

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
};

class analysis {
 public:
  analysis(const uint8_t* code, int32_t length) : code_(code), length_(length) {}

  bool run(block_hoist_plan& plan) {
    if (length_ < 3 || (code_[0] != op_AFRAME && code_[0] != op_AFRAMER)) return false;
    if (!walk_code(code_, length_, &starts_)) return false;
    index_.assign(size_t(length_) + 1, -1);
    for (size_t i = 0; i < starts_.size(); ++i) index_[size_t(starts_[i])] = int32_t(i);
    block_of_.assign(starts_.size(), -1);
    state_.assign(starts_.size(), unreached);
    if (!flow() || !subroutines_return_where_called()) return false;
    mark_captured();
    if (!choose_hosts()) return false;
    plan.code.assign(code_, code_ + length_);
    plan.heads.clear();
    return rewrite(plan);
  }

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
  bool choose_hosts() {
    bool any = false;
    for (block& b : blocks_) {
      if (b.captured || b.parent == no_frame) continue;
      const block& p = blocks_[size_t(b.parent)];
      int32_t host = p.hoisted ? p.host : b.parent;
      int depth = p.hoisted ? p.depth + 1 : 1;
      int base = p.hoisted ? p.base + p.variables : p.variables;
      if (depth > hoisted_depth_limit || base + b.variables > hoisted_cell_limit) continue;
      b.hoisted = any = true;
      b.host = host;
      b.depth = depth;
      b.base = base;
      block& h = blocks_[size_t(host)];
      if (h.cells < base + b.variables) h.cells = base + b.variables;
      if (h.depths < depth) h.depths = depth;
    }
    return any;
  }

  // The place of variable (level, index) for an instruction that runs in
  // block `state`, by the frames that are left; false when the operands
  // name a block's variable it does not have.
  bool readdress(int32_t state, uint32_t& level, uint32_t& index) const {
    uint32_t kept = 0, walked = 0;
    int32_t b = state;
    for (; b != no_frame && walked < level; b = blocks_[size_t(b)].parent, ++walked)
      if (!blocks_[size_t(b)].hoisted) ++kept;
    if (b == no_frame) {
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

  // The variables of the block that the FRAME at instruction `frame_at`
  // opens which may be read before they are set (the first and last of
  // them; first > last for none): the others need not be made undefined on
  // entry. Only the run of instructions that follows the FRAME on every
  // path counts: it ends at the first jump, branch, frame change or place
  // another path reaches.
  std::pair<int, int> read_before_set(size_t frame_at, int32_t frame) {
    if (targets_.empty()) {
      targets_.assign(starts_.size(), false);
      std::vector<int32_t> t;
      for (size_t i = 0; i < starts_.size(); ++i) jump_targets(at(i), op(i), t);
      for (int32_t target : t) targets_[size_t(index_[size_t(target)])] = true;
    }
    const block& b = blocks_[size_t(frame)];
    std::vector<bool> set(size_t(b.variables) + 1, false);
    int first = b.variables + 1, last = 0;
    auto needs = [&](int k) {
      if (k < first) first = k;
      if (k > last) last = k;
    };
    std::vector<int32_t> t;
    for (size_t i = frame_at + 1; i < starts_.size() && !targets_[i]; ++i) {
      uint8_t o = op(i);
      if (o == op_EREF || o == op_ESET) {
        uint32_t index = variable_index(at(i));
        if (block_named(state_[i], variable_level(at(i))) != frame || index > uint32_t(b.variables)) continue;
        if (o == op_ESET) set[index] = true;
        else if (!set[index]) needs(int(index));
        continue;
      }
      t.clear();
      jump_targets(at(i), o, t);
      if (!t.empty() || o == op_FRAME || o == op_UNFRAME || o == op_RETURN || o == op_THROW ||
          o == op_BC_S_RETURN || o == op_CLOSE || o == op_AFRAME || o == op_AFRAMER)
        break;
    }
    for (int k = 1; k <= b.variables; ++k)
      if (!set[size_t(k)]) needs(k);
    return {first, last};
  }

  bool rewrite(block_hoist_plan& plan) {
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
            // BLOCK_ENTER: the variables to set to undefined (a run of them
            // from the first index), its depth.
            auto [first, last] = read_before_set(i, block_of_[i]);
            p[1] = uint8_t(first <= last ? last - first + 1 : 0);
            p[2] = uint8_t(b.base + first);
            p[3] = uint8_t(b.depth);
            plan.heads.emplace_back(starts_[i], uint8_t(fop_BLOCK_ENTER));
          } else if (b.depths > 0) {
            p[1] = uint8_t(b.cells + b.depths);
          }
          break;
        }
        case op_UNFRAME:
          if (s != no_frame && blocks_[size_t(s)].hoisted)
            plan.heads.emplace_back(starts_[i], uint8_t(fop_BLOCK_LEAVE1 + blocks_[size_t(s)].depth - 1));
          break;
        default:
          break;
      }
    }
    return true;
  }

  const uint8_t* code_;
  int32_t length_;
  std::vector<int32_t> starts_;
  std::vector<int32_t> index_;     // instruction of each byte position, -1 inside one
  std::vector<int32_t> state_;     // innermost open block per instruction
  std::vector<int32_t> block_of_;  // the block each FRAME opens
  std::vector<block> blocks_;
  std::vector<size_t> work_;
  std::vector<int32_t> subroutines_;
  std::vector<bool> targets_;  // instructions a jump, handler or subroutine call goes to
};

}  // namespace

bool plan_block_hoist(const uint8_t* code, int32_t length, block_hoist_plan& plan) {
  return code && analysis(code, length).run(plan);
}

}  // namespace nlv
