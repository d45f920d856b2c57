// Function, property and undefined-handler headers and bodies, path
// definitions, lambdas and local functions.
#include <string>

#include "compiler/compiler.h"
#include "engine/opcodes.h"

namespace nlv {

namespace {

constexpr size_t max_full_name = 510;
constexpr size_t max_path = 509;

}  // namespace

name_record::name_record(compiler& c, const char* short_name)
    : c_(c), saved_length_(c.current_name.size()) {
  size_t length = strnlen(short_name, 255);
  // The dot is added only after an enclosing name, so "b" alone stays "b" and inside "A" becomes
  // "A.b".
  if (saved_length_ > 0) c.current_name += '.';
  c.current_name.append(short_name, length);
  if (c.current_name.size() > max_full_name) c.current_name.resize(max_full_name);
}

void compiler::compile_function(const std::string& full_name, int type) {
  nesting_guard nested(*this);
  // Names declared in the body are prefixed with current_name, so it is switched to this
  // function's full name and put back after end_function.
  std::string saved_name = current_name;
  current_name = full_name;
  begin_function();
  // The header is the three bytes just emitted, an opcode and two operand bytes. It is patched
  // further down, once the parameters have been counted.
  int32_t header = code_position() - 3;
  int t = next_token();
  check_either(t, '(', ':');
  bool parenthesised = t == '(';
  // Starts at 2 to match the two fixed cells that calls include in their argument count.
  int required = 2, optional = 0;
  std::string last_plain;
  int n = next_token();
  if (n != ')' && n != tok_range && n != ':' && n != '{') {
    push_back_token(n);
    for (;;) {
      expect(tok_identifier);
      std::string name = token_text;
      n = next_token();
      if (n == '=') {
        ++optional;
        int index = checked_byte(required + optional, "Too many parameters");
        // The default is skipped when the caller supplied this argument. In "(a, b = 1)" a makes
        // required 3 and b gets index 4: "f(x)" passes 3 and runs the default, "f(x, y)" passes 4
        // and jumps over it.
        emit_op_byte(op_ARGSGE, index);
        int32_t given = 0;
        emit_branch(op_BRT, given);
        parse_value();
        // Declared after its default has been parsed, so the default can use earlier parameters
        // but not this one.
        declare(scope_chain, name.c_str(), false);
        emit_op_bytes(op_ESET, 0, index);
        resolve_here(given);
        n = next_token();
      } else if (n == tok_range && type == 0) {
        declare(scope_chain, name.c_str(), true);
        // The rest parameter changes the header's opcode instead of being counted, and the break
        // makes it the last one.
        patch_opcode(header, op_AFRAMER);
        n = next_token();
        break;
      } else {
        declare(scope_chain, name.c_str(), false);
        if (optional) {
          // A plain parameter that follows an optional one counts as optional as well, since
          // required arguments can only come first.
          ++optional;
        } else {
          ++required;
        }
        last_plain = name;
      }
      if (n != ',') break;
    }
  }
  // 3 is the two fixed cells plus one parameter; the handler below needs 4 for its two.
  if (type == 1 && (required != 3 || optional != 0)) syntax_error("property requires one not optional argument");
  if (type == 2 && (required != 4 || optional != 0))
    syntax_error("property undefined(k,v) handler requires two arguments");
  patch_operand_byte(header, 0, checked_byte(required, "Too many parameters"));
  patch_operand_byte(header, 1, checked_byte(optional, "Too many parameters"));
  if (parenthesised) {
    check(n, ')');
    expect('{');
    if (type != 0) {
      // The body receives the name of the last plain parameter, the written value, which
      // parse_accessor reads to tell get from set.
      parse_block_body(nullptr, &last_plain);
    } else {
      parse_block(nullptr);
    }
    emit_op(op_NOTHING);
    emit_op(op_RETURN);
  } else {
    check_either(n, '{', ':');
    if (n == ':') {
      parse_value();
      new_line = true;
      emit_op(op_RETURN);
    } else {
      parse_block(nullptr);
      emit_op(op_NOTHING);
      emit_op(op_RETURN);
    }
  }
  end_function(full_name, type);
  current_name = saved_name;
}

void compiler::parse_function_declaration(int type, bool bind) {
  int declared_at = line;
  int t = next_token();
  check_either(t, tok_identifier, tok_this);
  std::string name = t == tok_this ? "this" : token_text;
  if (name == "undefined") type = 2;
  name_record record(*this, name.c_str());
  t = next_token();
  push_back_token(t);
  // The name_record above has already added the first name to current_name, so the path starts out
  // complete: "function a.b.c()" at top level begins with "a".
  if (t == '.' || t == tok_symbol) return parse_path_definition(name, type);
  callback->on_function(1, name.c_str(), type, declared_at);
  compile_function(record.full(), type);
  if (bind) emit_op_word(op_GSETNS, symbol_literal(name.c_str()));
  callback->on_function(0, name.c_str(), type, line);
}

void compiler::parse_path_definition(const std::string& first, int type) {
  int declared_at = line;
  std::string path = current_name;
  lvalue object;
  emit_variable(object, first.c_str());
  emit_load(object);
  emit_op(op_PUSH);
  std::string last;
  int t = next_token();
  if (t == '.') t = next_token();
  for (;;) {
    if (t == tok_identifier) {
      last = token_text;
      path += "." + last;
      int n = next_token();
      // A name followed by the parameter list is the one to define, so it is kept in last and not
      // fetched. For "a.b.c(" the code loads a, fetches b and leaves c as the key for op_SETPM.
      if (n == '(' || n == ':') {
        push_back_token(n);
        break;
      }
      emit_symbol(last.c_str());
      emit_op(op_GETP);
      emit_op(op_PUSH);
      t = n == '.' ? next_token() : n;
    } else if (t == tok_symbol) {
      path += std::string("#") + token_text;
      emit_symbol(token_text);
      emit_op(op_VREF);
      emit_op(op_PUSH);
      int n = next_token();
      t = n == '.' ? next_token() : n;
      // A symbol step only leads to an object; the path has to end in a property name.
      if (t == '(' || t == ':') syntax_error("Expecting property name");
    } else {
      syntax_error("Expecting symbol or property name");
    }
  }
  if (path.size() > max_path) path.resize(max_path);
  emit_symbol(last.c_str());
  emit_op(op_PUSH);
  callback->on_function(1, path.c_str(), type, declared_at);
  compile_function(path, type);
  callback->on_function(0, path.c_str(), type, line);
  int current = line;
  // op_SETPM is emitted with the line of the declaration rather than that of the body's end, and
  // then the current line is restored.
  line = declared_at;
  new_line = true;
  emit_op(op_SETPM);
  line = current;
  new_line = true;
}

void compiler::parse_lambda(int type) {
  std::string name = current_name + "@" + std::to_string(line) + "@" + std::to_string(read_pos);
  compile_function(name, type);
}

void compiler::parse_local_function(block_frame& f) {
  int t = next_token();
  if (t != tok_identifier) {
    push_back_token(t);
    return parse_lambda(0);
  }
  std::string name = token_text;
  int declared_at = line;
  open_frame(f);
  // Declared before the body is compiled so that the function can call itself by name; the slot is
  // filled by the op_ESET at the end.
  declare(f.scope, name.c_str(), true);
  local_ref r = lookup_local(name.c_str());
  name_record record(*this, name.c_str());
  callback->on_function(1, name.c_str(), 0, declared_at);
  compile_function(record.full(), 0);
  callback->on_function(0, name.c_str(), 0, line);
  emit_local(op_ESET, r);
}

void compiler::parse_property_body(const std::string& parameter) { parse_block_body(nullptr, &parameter); }

// get runs when the parameter holds nothing (a read), set otherwise (a
// write, which answers the written value).
void compiler::parse_accessor(int keyword, const std::string& parameter) {
  local_ref r = lookup_local(parameter.c_str());
  if (parameter.empty()) r.found = false;
  if (r.found) emit_local(op_EREF, r);
  int32_t skip = 0;
  // The branch jumps over the statement in the case that is not wanted: get is skipped when the
  // parameter is defined, set when it is undefined.
  emit_branch(keyword == tok_get ? op_BRDEF : op_BRUNDEF, skip);
  parse_statement();
  int t = next_token();
  if (t != ';') push_back_token(t);
  if (keyword == tok_set) {
    // The statement may have overwritten the accumulator, so the written value is loaded again
    // before it is returned.
    if (r.found) emit_local(op_EREF, r);
    emit_op(op_RETURN);
  }
  resolve_here(skip);
}

}  // namespace nlv
