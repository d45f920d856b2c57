// The script class Dataset: the rows a Database.exec answered, one row at a
// time. Columns are read by index, by name (a symbol or a string) or by
// enumeration; scripts never construct one themselves.
#include <string_view>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "services/service_groups.h"
#include "services/sqlite/dataset.h"

namespace {

namespace kit = nolvek::kit;

constexpr char16_t closed_message[] = u"Recordset is already closed";

constinit const kit::class_key dataset_key{.refused = closed_message};

// A closed dataset still answers valid, length and close; everything else
// refuses it.
SqliteDataset& open(SqliteDataset& ds) {
  if (ds.isClosed()) kit::refuse(closed_message);
  return ds;
}

// A script string of UTF-8 text.
nolvek_value text_value(nolvek_vm* vm, std::string_view text) {
  tool::wstring w = tool::wide_of(text);
  return w.length() == 0 ? nolvek::make_string(vm, u"") : nolvek::make_string(vm, w.c_str(), uint32_t(w.length()));
}

struct column_to_value {
  nolvek_vm* vm;
  nolvek_value operator()(sql_absent) const { return nolvek::make_nothing(); }
  nolvek_value operator()(sql_null) const { return nolvek::make_null(); }
  nolvek_value operator()(int32_t i) const { return nolvek::make_int(i); }
  nolvek_value operator()(double d) const { return nolvek::make_float(d); }
  nolvek_value operator()(std::string_view text) const { return text_value(vm, text); }
  nolvek_value operator()(std::span<const uint8_t> blob) const {
    return nolvek::make_bytes(vm, blob.data(), uint32_t(blob.size()));
  }
  nolvek_value operator()(sql_unknown_type) const { kit::refuse(u"Unknown type of field"); }
};

nolvek_value column_value(nolvek_vm* vm, SqliteDataset& ds, int index) {
  return std::visit(column_to_value{vm}, ds.value(index));
}

nolvek_value dataset_new(kit::call&) { kit::refuse(u"Recordset is creatable only by Database.exec()"); }

nolvek_value dataset_next(kit::call&, SqliteDataset& ds) { return nolvek::make_bool(open(ds).next()); }

nolvek_value dataset_close(kit::call&, SqliteDataset& ds) { return nolvek::make_bool(!ds.isClosed() && ds.close()); }

// The kinds of name, in the order of SqliteDataset::name_kind.
constexpr const char* name_kinds[] = {"logical", "field", "table", "database"};
static_assert(int(SqliteDataset::name_kind::database) == 3);

// The arguments are read before the dataset is asked for, so a wrong
// argument is reported as such on a closed object too.
nolvek_value dataset_name(kit::call& c) {
  int index = c.integer(0);
  nolvek_value kind_value = c.value(1);
  SqliteDataset& ds = open(kit::receiver<SqliteDataset>(c.self(), dataset_key));
  auto kind = SqliteDataset::name_kind::logical;
  if (kind_value && !nolvek::value_is_undefined(kind_value))
    kind = SqliteDataset::name_kind(
        kit::choice(kind_value, name_kinds, u"Unknown type of name", u"Unknown type of name"));
  const char* name = ds.columnName(index, kind);
  if (!name) return nolvek::make_undefined();
  return text_value(c.vm(), name);
}

nolvek_value dataset_length(nolvek_vm*, SqliteDataset& ds) {
  return ds.isClosed() ? nolvek::make_undefined() : nolvek::make_int(ds.columnCount());
}

nolvek_value dataset_valid(nolvek_vm*, SqliteDataset& ds) { return nolvek::make_bool(!ds.isClosed()); }

nolvek_value dataset_item(nolvek_vm* vm, SqliteDataset& ds, nolvek_value key) {
  open(ds);
  int index = -1;
  if (nolvek::value_is_int(key)) return column_value(vm, ds, nolvek::value_to_int(key, -1));
  if (nolvek::value_is_symbol(key)) {
    tool::string name = nolvek::value_symbol_name(key);
    index = ds.columnIndex(std::string_view(name.c_str(), size_t(name.length())));
  } else if (nolvek::value_is_string(key)) {
    index = ds.columnIndex(tool::utf8_of(nolvek::value_to_wstring(key)));
  }
  if (index < 0) kit::refuse(u"Field with the index is not found");
  return column_value(vm, ds, index);
}

// The position holds the last column index given; nothing before the first.
// A closed dataset has nothing to enumerate.
nolvek_value dataset_iterate(nolvek_vm* vm, SqliteDataset& ds, nolvek_value* position, int mode) {
  if (ds.isClosed()) return nolvek::make_nothing();
  int index = nolvek::value_is_int(*position) ? nolvek::value_to_int(*position, 0) + 1 : 0;
  if (index < 0 || index >= ds.columnCount()) return nolvek::make_nothing();
  *position = nolvek::make_int(index);
  if (mode == 2) nolvek::set_nth_retval(vm, 1, *position);
  return column_value(vm, ds, index);
}

void dataset_finalize(nolvek_vm*, nolvek_value self) { delete nolvek::native_data_ptr<SqliteDataset>(self); }

nolvek_method_def dataset_methods[] = {
    kit::constructor<dataset_key, dataset_new>("this"),
    kit::method<dataset_key, dataset_next>("next"),
    kit::method<dataset_key, dataset_close>("close"),
    kit::constructor<dataset_key, dataset_name>("name"),
    nolvek::end_methods(),
};

nolvek_prop_def dataset_properties[] = {
    kit::property<dataset_key, dataset_length>("length"),
    kit::property<dataset_key, dataset_valid>("valid"),
    nolvek::end_properties(),
};

}  // namespace

const nolvek_class_def dataset_class{.name = "Dataset",
                                     .methods = dataset_methods,
                                     .properties = dataset_properties,
                                     .get_item = kit::item_getter<dataset_key, dataset_item>(),
                                     .finalizer = dataset_finalize,
                                     .iterator = kit::iterator<dataset_key, dataset_iterate>(),
                                     .key = &dataset_key};
