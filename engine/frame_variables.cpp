// The proof that code's level-0 variables lie within their frames.
#include "engine/frame_variables.h"

#include <cstddef>

#include "engine/block_hoist.h"
#include "engine/instruction.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

// A frame of the code's own: the call's (the root, no parent) or a block's.
struct frame_node {
  int32_t parent;
  uint32_t count;
};

constexpr int32_t unreached = -1;

class frame_flow {
 public:
  frame_flow(const uint8_t* code, const std::vector<int32_t>& starts, const std::vector<uint8_t>& hoisted,
             int call_cells)
      : code_(code), starts_(starts), hoisted_(hoisted), call_cells_(call_cells), state_(starts.size() - 1, unreached) {
    length_ = starts.back();
    index_.assign(size_t(length_), -1);
    for (size_t i = 0; i + 1 < starts.size(); ++i) index_[size_t(starts[i])] = int32_t(i);
  }

  bool proven() {
    uint8_t head = code_[0];
    if (head != op_AFRAME && head != op_AFRAMER) return false;
    // The call's frame: the arguments, a rest function's Array, and the
    // cells its entry makes for blocks hoisted into it.
    nodes_.push_back({-1, uint32_t(header_call_variables(code_)) + uint32_t(call_cells_)});
    if (!reach(1, 0)) return false;
    // Each instruction is stepped once, in the order first reached.
    for (size_t next = 0; next < work_.size(); ++next)
      if (!step(work_[next])) return false;
    // A finally subroutine's BC_S_RETURN goes back after a BC_S_CALL: all of
    // them and all those places must be in one frame.
    int32_t back = unreached;
    for (size_t i = 0; i < state_.size(); ++i) {
      int32_t s = op(i) == op_BC_S_RETURN ? state_[i] : i > 0 && op(i - 1) == op_BC_S_CALL ? state_[i] : unreached;
      if (s == unreached) continue;
      if (back != unreached && s != back) return false;
      back = s;
    }
    return true;
  }

 private:
  uint8_t op(size_t i) const { return code_[starts_[i]]; }
  const uint8_t* at(size_t i) const { return code_ + starts_[i]; }
  bool is_hoisted(size_t i) const { return i < hoisted_.size() && hoisted_[i] != 0; }

  // Instruction i entered in frame `state`: false when that runs off the end
  // or another path entered it in another frame.
  bool reach(size_t i, int32_t state) {
    if (i >= state_.size()) return false;
    int32_t& known = state_[i];
    if (known != unreached) return known == state;
    known = state;
    work_.push_back(i);
    return true;
  }

  bool reach_targets(size_t i, int32_t state) {
    targets_.clear();
    jump_targets(at(i), op(i), targets_);
    for (int32_t t : targets_)
      if (t < 0 || t >= length_ || index_[size_t(t)] < 0 || !reach(size_t(index_[size_t(t)]), state)) return false;
    return true;
  }

  bool step(size_t i) {
    int32_t s = state_[i];
    uint8_t o = op(i);
    if (o == op_EREF || o == op_ESET) {
      if (variable_level(at(i)) == 0 && variable_index(at(i)) - 1 >= nodes_[size_t(s)].count) return false;
      return reach(i + 1, s);
    }
    if (o == op_FRAME && !is_hoisted(i)) {
      nodes_.push_back({s, byte_operand(at(i))});
      return reach(i + 1, int32_t(nodes_.size() - 1));
    }
    // UNFRAME and RETURN leave the innermost frame: the call's ends the
    // code's run, a block's goes on after it.
    if (o == op_RETURN || (o == op_UNFRAME && !is_hoisted(i)))
      return s == 0 || reach(i + 1, nodes_[size_t(s)].parent);
    // A throw, a subroutine's return and a header met again go on nowhere
    // here; BR and SWITCH only to their targets; the conditional branches,
    // EH_PUSH (its handler runs in the frame the try started in), BC_S_CALL
    // and all else also to the next.
    if (o == op_THROW || o == op_BC_S_RETURN || o == op_AFRAME || o == op_AFRAMER) return true;
    bool goes_on = o != op_BR && o != op_SWITCH;
    return reach_targets(i, s) && (!goes_on || reach(i + 1, s));
  }

  const uint8_t* code_;
  const std::vector<int32_t>& starts_;
  const std::vector<uint8_t>& hoisted_;
  int call_cells_;
  int32_t length_;
  std::vector<int32_t> index_;
  std::vector<int32_t> state_;
  std::vector<frame_node> nodes_;
  std::vector<size_t> work_;
  std::vector<int32_t> targets_;
};

}  // namespace

bool frame_variables_proven(const uint8_t* code, const std::vector<int32_t>& starts,
                            const std::vector<uint8_t>& hoisted, int call_cells) {
  if (!code || starts.size() < 2 || starts[0] != 0 || call_cells < 0) return false;
  return frame_flow(code, starts, hoisted, call_cells).proven();
}

}  // namespace nlv
