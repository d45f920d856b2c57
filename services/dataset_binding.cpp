// The script class Dataset: the rows a Database.exec answered, one row at a
// time. Columns are read by index, by name (a symbol or a string) or by
// enumeration; scripts never construct one themselves.
#include <string_view>

#include "core/utf8.h"
#include "services/binding_support.h"
#include "services/data_classes.h"
#include "services/data_records.h"
#include "services/dataset.h"

namespace {

using namespace services_binding;

constexpr char16_t closed_message[] = u"Recordset is already closed";

// Null stands for three cases alike: a value that is not a Dataset instance, an instance without a
// native object, and a dataset already closed. Members need this one check before they touch the
// rows.
SqliteDataset* dataset_of(nolvek_value self) {
  SqliteDataset* ds = native_object_of<SqliteDataset>(self, data_kind::dataset);
  return ds && !ds->isClosed() ? ds : nullptr;
}

// std::visit picks the overload by the alternative the column holds in the current row, so the
// same column may give an integer in one row and null in the next.
struct column_to_value {
  nolvek_vm* vm;
  nolvek_value operator()(sql_absent) const { return nolvek::make_nothing(); }
  nolvek_value operator()(sql_null) const { return nolvek::make_null(); }
  nolvek_value operator()(int32_t i) const { return nolvek::make_int(i); }
  nolvek_value operator()(double d) const { return nolvek::make_float(d); }
  nolvek_value operator()(std::string_view text) const {
    tool::wstring w = tool::wstring::from_utf8(text.data(), int(text.size()));
    return w.length() == 0 ? nolvek::make_string(vm, u"") : nolvek::make_string(vm, w.c_str(), uint32_t(w.length()));
  }
  nolvek_value operator()(std::span<const uint8_t> blob) const {
    return nolvek::make_bytes(vm, blob.data(), uint32_t(blob.size()));
  }
  nolvek_value operator()(sql_unknown_type) const { raise_now(vm, u"Unknown type of field"); }
};

nolvek_value column_value(nolvek_vm* vm, SqliteDataset* ds, int index) {
  return std::visit(column_to_value{vm}, ds->value(index));
}

nolvek_value dataset_new(nolvek_vm* vm) {
  fail(vm, "Recordset is creatable only by Database.exec()");
  return nolvek::make_null();
}

nolvek_value dataset_next(nolvek_vm* vm) {
  SqliteDataset* ds = dataset_of(self_of(vm));
  if (!ds) {
    // raise_error is followed by an ordinary return, so a value has to be given back here as well.
    nolvek::raise_error(vm, closed_message);
    return nolvek::make_bool(false);
  }
  return nolvek::make_bool(ds->next());
}

// Closing a dataset that is already closed answers false and raises nothing, whereas next raises
// an error for it.
nolvek_value dataset_close(nolvek_vm* vm) {
  SqliteDataset* ds = dataset_of(self_of(vm));
  return nolvek::make_bool(ds && ds->close());
}

struct kind_name {
  const char* name;
  SqliteDataset::name_kind kind;
};
// The symbols that the second argument of name may be. They are compared by exact spelling, so
// upper case does not match.
constexpr kind_name name_kinds[] = {
    {"logical", SqliteDataset::name_kind::logical},
    {"field", SqliteDataset::name_kind::field},
    {"table", SqliteDataset::name_kind::table},
    {"database", SqliteDataset::name_kind::database},
};

nolvek_value dataset_name(nolvek_vm* vm) {
  try {
    int index = 0;
    nolvek_value kind_value = 0;
    // The two leading arguments are passed over. The column index is required, and optional()
    // stands before the kind so that name(0) works without one.
    nolvek::args(vm).skip().skip().read_int(index).optional().read_value(kind_value);
    SqliteDataset* ds = dataset_of(self_of(vm));
    if (!ds) {
      nolvek::raise_error(vm, closed_message);
      return nolvek::make_bool(false);
    }
    auto kind = SqliteDataset::name_kind::logical;
    // A kind still at its initial 0 and one given as undefined mean the same: the logical name is
    // used.
    if (kind_value && !nolvek::value_is_undefined(kind_value)) {
      tool::string wanted = nolvek::value_symbol_name(kind_value);
      const kind_name* found = nullptr;
      // A kind that is not a symbol leaves found null, so the string "table" ends in the same
      // error as an unknown symbol.
      if (nolvek::value_is_symbol(kind_value))
        for (const kind_name& k : name_kinds)
          if (wanted == k.name) found = &k;
      if (!found) {
        nolvek::raise_error(vm, u"Unknown type of name");
        return nolvek::make_bool(false);
      }
      kind = found->kind;
    }
    const char* name = ds->columnName(index, kind);
    // A column without a name gives undefined, while a name that is present but empty gives an
    // empty string.
    if (!name) return nolvek::make_undefined();
    tool::wstring w = tool::wstring::from_utf8(name, int(std::char_traits<char>::length(name)));
    return w.length() == 0 ? nolvek::make_string(vm, u"") : nolvek::make_string(vm, w.c_str(), uint32_t(w.length()));
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// The properties raise nothing on a closed dataset: length becomes undefined and valid becomes
// false, so a script can test before it reads.
nolvek_value dataset_length(nolvek_vm*, nolvek_value self) {
  SqliteDataset* ds = dataset_of(self);
  return ds ? nolvek::make_int(ds->columnCount()) : nolvek::make_undefined();
}

nolvek_value dataset_valid(nolvek_vm*, nolvek_value self) { return nolvek::make_bool(dataset_of(self) != nullptr); }

nolvek_value dataset_item(nolvek_vm* vm, nolvek_value self, nolvek_value key) {
  SqliteDataset* ds = dataset_of(self);
  // Everything below relies on raise_now leaving the function, since ds is used without another
  // check.
  if (!ds) raise_now(vm, closed_message);
  int index = -1;
  // An integer goes straight to the dataset's value without a range check here, even when it is
  // negative. Only symbols and strings pass through columnIndex.
  if (nolvek::value_is_int(key)) return column_value(vm, ds, nolvek::value_to_int(key, -1));
  if (nolvek::value_is_symbol(key)) {
    tool::string name = nolvek::value_symbol_name(key);
    index = ds->columnIndex(std::string_view(name.c_str(), size_t(name.length())));
  } else if (nolvek::value_is_string(key)) {
    index = ds->columnIndex(utf8_of(nolvek::value_to_wstring(key)));
  }
  // The index is still -1 for a key that is neither an integer, a symbol nor a string, so such a
  // key gets the same message as a column that was not found.
  if (index < 0) raise_now(vm, u"Field with the index is not found");
  return column_value(vm, ds, index);
}

// The position holds the last column index given; nothing before the first.
nolvek_value dataset_iterate(nolvek_vm* vm, nolvek_value* position, nolvek_value self, int mode) {
  SqliteDataset* ds = dataset_of(self);
  if (!ds) return nolvek::make_nothing();
  // A position that is not an integer means the start. With three columns the index runs 0, 1, 2;
  // then 2 + 1 = 3 equals the column count, and nothing ends the loop.
  int index = nolvek::value_is_int(*position) ? nolvek::value_to_int(*position, 0) + 1 : 0;
  if (index < 0 || index >= ds->columnCount()) return nolvek::make_nothing();
  *position = nolvek::make_int(index);
  // In mode 2 the loop also receives the column index, as return value number 1 beside the
  // column's value.
  if (mode == 2) nolvek::set_nth_retval(vm, 1, *position);
  return column_value(vm, ds, index);
}

// Reads the native pointer directly. dataset_of would answer null for a closed dataset, and its
// object would then never be deleted.
void dataset_finalize(nolvek_vm*, nolvek_value self) { delete nolvek::native_data_ptr<SqliteDataset>(self); }

nolvek_method_def dataset_methods[] = {
    nolvek::method("this", dataset_new),
    nolvek::method("next", dataset_next),
    nolvek::method("close", dataset_close),
    nolvek::method("name", dataset_name),
    nolvek::end_methods(),
};

nolvek_prop_def dataset_properties[] = {
    nolvek::property("length", dataset_length),
    nolvek::property("valid", dataset_valid),
    nolvek::end_properties(),
};

}  // namespace

// The fields are filled by position, so each nullptr keeps the place of an entry this class leaves
// out. Removing one would shift the functions behind it into the wrong fields.
const nolvek_class_def dataset_class = {"Dataset", dataset_methods, dataset_properties, nullptr, dataset_item, nullptr,
                                        dataset_finalize, dataset_iterate, nullptr, nullptr, 0};
