// min and max of Integer and Float.
#include "runtime/number_minmax.h"

#include <cmath>

#include "engine/vector.h"
#include "engine/vm.h"
#include "runtime/rt_args.h"

namespace nlv::rt {

namespace {

constexpr int max_nesting = 256;

// The arrays being walked, innermost last, to refuse one met inside itself.
struct walk {
  const vector_object* seen[max_nesting];
  int depth = 0;
  bool contains(const vector_object* v) const {
    for (int i = 0; i < depth; ++i)
      if (seen[i] == v) return true;
    return false;
  }
};

// The extreme of cells[n-1] .. cells[0]; undefined when there are none.
// The value an element stands for: itself, or the extreme of the Array it
// is (undefined for an array already being walked or nested too deep).
template <class Extreme>
value element_value(VM& vm, value v, bool max, walk& w, Extreme extreme) {
  if (!is_array(v)) return v;
  vector_object* inner = live_vector(v);
  if (w.contains(inner) || w.depth >= max_nesting) return undefined_value;
  w.seen[w.depth++] = inner;
  value r = extreme(vm, vector_cells(inner), inner->size, max, w);
  --w.depth;
  return r;
}

// Nothing here allocates, so the cells stay where they are.
value int_extreme(VM& vm, const value* cells, int32_t n, bool max, walk& w) {
  if (n == 0) return undefined_value;
  int32_t best = max ? INT32_MIN : INT32_MAX;
  for (int32_t i = n - 1; i >= 0; --i) {
    value v = element_value(vm, cells[i], max, w, int_extreme);
    if (!is_int(v)) vm.throw_wrong_type_expected(v, "integer");
    int32_t x = int_of(v);
    if (max ? x > best : x < best) best = x;
  }
  return int_value(best);
}

value flt_extreme(VM& vm, const value* cells, int32_t n, bool max, walk& w) {
  if (n == 0) return undefined_value;
  double best = max ? -INFINITY : INFINITY;
  for (int32_t i = n - 1; i >= 0; --i) {
    value v = element_value(vm, cells[i], max, w, flt_extreme);
    double x;
    if (is_int(v))
      x = int_of(v);
    else if (is_float(v))
      x = float_of(v);
    else
      vm.throw_wrong_type_expected(v, "float");
    if (max ? x > best : x < best) best = x;
  }
  return float_value(best);
}

// The script arguments lie at cells[-3], cells[-4], ...: walked through a
// copy so the rule is the same as for an array's cells.
template <class F>
value over_arguments(VM& vm, F f) {
  native_args a(vm);
  int n = a.argc();
  if (n <= 0) return undefined_value;
  value args[64];
  value* list = n <= 64 ? args : new value[size_t(n)];
  for (int i = 0; i < n; ++i) list[i] = a[i];
  walk w;
  try {
    value r = f(list, n, w);
    if (list != args) delete[] list;
    return r;
  } catch (...) {
    if (list != args) delete[] list;
    throw;
  }
}

}  // namespace

value integer_extreme(VM& vm, bool max) {
  return over_arguments(vm, [&](const value* c, int n, walk& w) {
    return int_extreme(vm, c, n, max, w);
  });
}

value float_extreme(VM& vm, bool max) {
  return over_arguments(vm, [&](const value* c, int n, walk& w) {
    return flt_extreme(vm, c, n, max, w);
  });
}

}  // namespace nlv::rt
