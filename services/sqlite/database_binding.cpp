// The script class Database: `Database.open(path)` makes a connection
// object; `exec` runs SQL with parameters and answers a Dataset, a result
// code or null; `close` and the finalizer let the connection go.
#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "runtime/destination_warning.h"
#include "services/service_groups.h"
#include "services/sqlite/database.h"
#include "services/sqlite/sql_codes.h"

namespace {

namespace kit = nolvek::kit;

constinit const kit::class_key database_key{.refused = u"DB is already closed"};
// Arrays among the parameters are flattened; one nested deeper than this
// (or holding itself) cannot be bound.
constexpr int max_parameter_depth = 32;


// Appends the parameter or, for an array, its elements in order.
void add_parameter(nolvek_vm* vm, nolvek_value v, std::vector<sql_param>& out, int depth) {
  using namespace nolvek;
  if (value_is_array(v)) {
    if (depth >= max_parameter_depth) {
      out.push_back(sql_unbindable{});
      return;
    }
    uint32_t n = array_length(vm, v);
    for (uint32_t i = 0; i < n; ++i) add_parameter(vm, fetch_elem(vm, v, i), out, depth + 1);
  } else if (value_is_int(v)) {
    out.push_back(int32_t(value_to_int(v, 0)));
  } else if (value_is_float(v)) {
    out.push_back(value_to_float(v, 0));
  } else if (value_is_string(v)) {
    out.push_back(tool::utf8_of(value_to_wstring(v)));
  } else if (value_is_null(v) || value_is_undefined(v)) {
    out.push_back(sql_null{});
  } else if (value_is_bool(v)) {
    out.push_back(int32_t(value_is_true(v) ? 1 : 0));
  } else if (value_is_bytes(v)) {
    const unsigned char* data = nullptr;
    uint32_t length = 0;
    value_bytes(v, &data, &length);
    out.push_back(sql_blob{std::vector<uint8_t>(data, data + length)});
  } else {
    out.push_back(sql_unbindable{});
  }
}

// On the class: the connection object, or null after raising the failure.
nolvek_value database_open(kit::call& c) {
  tool::wstring path = c.text(0);
  nlv::warn_unless_data_path(path);
  resolveVirtualPath(path, false);
  // The instance first: if the receiver cannot make one, no connection
  // is left without an owner.
  nolvek_value db = nolvek::new_instance(c.vm(), c.self());
  std::string error;
  std::unique_ptr<SqliteDatabase> connection = SqliteDatabase::open(tool::utf8_of(path), error);
  if (!connection) {
    nolvek::fail(c.vm(), tool::wide_of(error).c_str());
    return nolvek::make_null();
  }
  nolvek::put_native_data(db, connection.release());
  return db;
}

// Also on an object already closed, which answers 0.
nolvek_value database_close(kit::call& c) {
  nolvek_value self = c.self();
  auto* db = nolvek::native_data_ptr<SqliteDatabase>(self);
  if (!db) return nolvek::make_int(sql_ok);
  int rc = db->close();
  nolvek::put_native_data(self, nullptr);
  delete db;
  return nolvek::make_int(rc);
}

// The SQL text is read before the connection is asked for, so a wrong
// argument is reported as such on a closed object too.
nolvek_value database_exec(kit::call& c) {
  nolvek_vm* vm = c.vm();
  nolvek_value self = c.self();
  tool::wstring sql = c.text(0);
  SqliteDatabase& db = kit::receiver<SqliteDatabase>(self, database_key);
  std::vector<sql_param> params;
  for (uint32_t i = 1; i < c.count(); ++i) add_parameter(vm, c.value(i), params, 0);
  sql_exec_result r = db.exec(tool::utf8_of(sql), params);
  switch (r.kind) {
    case sql_exec_result::rows: {
      // The group that made this Database holds its Dataset class.
      const SqliteModule* group = SqliteModule::of(static_cast<nlv::VM*>(vm));
      if (!group) return nolvek::make_null();
      nolvek_value rows = group->newInstance(SqliteModule::dataset_slot, r.dataset.get());
      r.dataset.release();
      return rows;
    }
    case sql_exec_result::failed:
      nolvek::fail(vm, r.error.empty() ? u"Undefined SQLite error" : tool::wide_of(r.error).c_str());
      return nolvek::make_null();
    case sql_exec_result::result_code:
      break;
  }
  if (r.bad_parameter)
    nolvek::fail(vm, tool::wstring::format(u"wrong type of SQL parameter #%d", r.bad_parameter).c_str());
  return nolvek::make_int(r.code);
}

nolvek_value database_last_inserted_id(kit::call&, SqliteDatabase& db) {
  return nolvek::make_int(db.lastInsertedId());
}

void database_finalize(nolvek_vm*, nolvek_value self) {
  // Only instances of this class reach its finalizer.
  delete nolvek::native_data_ptr<SqliteDatabase>(self);
}

nolvek_method_def database_methods[] = {
    kit::class_method<database_key, database_open>("open"),
    kit::constructor<database_key, database_close>("close"),
    kit::constructor<database_key, database_exec>("exec"),
    kit::method<database_key, database_last_inserted_id>("lastInsertedID"),
    nolvek::end_methods(),
};

constexpr nolvek_const_def database_constants[] = {
    nolvek::constant(sql_code_constants[0].name, sql_code_constants[0].value),
    nolvek::constant(sql_code_constants[1].name, sql_code_constants[1].value),
    nolvek::constant(sql_code_constants[2].name, sql_code_constants[2].value),
    nolvek::constant(sql_code_constants[3].name, sql_code_constants[3].value),
    nolvek::constant(sql_code_constants[4].name, sql_code_constants[4].value),
    nolvek::end_constants(),
};
static_assert(std::size(database_constants) == sql_code_constants.size() + 1);

}  // namespace

const nolvek_class_def database_class{.name = "Database",
                                      .methods = database_methods,
                                      .constants = database_constants,
                                      .finalizer = database_finalize,
                                      .key = &database_key};
