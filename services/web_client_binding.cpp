// The script class WebClient over the native WebClient. Events reach the
// script through the host's queue: the worker posts a call of one native
// dispatcher with the event's number, and the dispatcher, on the window
// thread, looks the handler up on the object by name and calls it. Nothing
// of the object is read on the worker.
#include "services/web_client_binding.h"

#include <atomic>
#include <thread>

#include "core/os_name.h"
#include "engine/native_class.h"
#include "engine/vm.h"
#include "platform/byte_block.h"
#include "platform/file_kind.h"
#include "platform/http_parts.h"
#include "host/module_groups.h"
#include "host/pending_call.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "services/binding_support.h"
#include "services/data_records.h"
#include "services/web_client.h"
#include "services/web_settings.h"

namespace {

using namespace services_binding;

// What one running request's events need of the script side: the object and
// the dispatcher, pinned while the request runs (which keeps the object
// alive). The pins are made and released on the window thread only; the
// worker reads them under the VM's lock while the link is attached.
struct web_link {
  nlv::VM* vm = nullptr;
  uint64_t serial = 0;
  nlv::pinned owner;
  nlv::pinned dispatcher;
  std::atomic<bool> attached{true};
  std::atomic<int> posting{0};
  bool promised = false;  // the host's loop waits for this request's end

  // The request started: its last event is still to come.
  void promise() {
    PendingCall::promise();
    promised = true;
  }
  // Window thread: no worker touches the VM through this link afterwards.
  void detach() {
    if (promised) PendingCall::keepPromise();
    promised = false;
    attached = false;
    while (posting.load() != 0) std::this_thread::yield();
    owner.unpin();
    dispatcher.unpin();
  }
};

// The native data of a script object.
struct web_client_object {
  WebClient client;
  std::vector<std::shared_ptr<web_link>> links;
  uint64_t next_serial = 1;

  web_client_object(std::string host, web_identity identity, web_security security)
      : client(std::move(host), std::move(identity), std::move(security)) {}
  ~web_client_object() {
    for (auto& link : links) link->detach();
  }
  void release(uint64_t serial) {
    for (size_t i = 0; i < links.size(); ++i) {
      if (links[i]->serial != serial) continue;
      links[i]->detach();
      links.erase(links.begin() + long(i));
      return;
    }
  }
};

constexpr int dispatch_argc = 4;  // event, two numbers, the link's serial

class script_sink final : public web_event_sink {
 public:
  explicit script_sink(std::shared_ptr<web_link> link) : link_(std::move(link)) {}

  // Worker thread. The window thread may hold the VM's lock while it waits
  // for this post to end (a finalizer detaching the link), so the lock is
  // only tried, and the post given up once the link is detached. The call
  // is queued after the VM's lock is let go: the host deletes queued calls
  // (which takes the VM's lock) while it holds its queue's lock.
  void post(web_event event, int32_t a, int32_t b) override {
    web_link& l = *link_;
    l.posting++;
    PendingCall* call = nullptr;
    quorvin::Host* host = quorvin::Host::instance();
    if (l.attached && host) {
      tool::mutex& lock = l.vm->lock();
      bool held = false;
      while (l.attached && !(held = lock.try_lock())) std::this_thread::yield();
      if (held) {
        if (l.attached) {
          call = new PendingCall(l.owner, l.dispatcher, dispatch_argc);
          call->setArg(0, nlv::int_value(int32_t(event)));
          call->setArg(1, nlv::int_value(a));
          call->setArg(2, nlv::int_value(b));
          call->setArg(3, nlv::int_value(int32_t(l.serial)));
        }
        lock.unlock();
      }
    }
    // Still inside the posting count: the link's finalizer, which runs
    // before the host goes away, waits for this.
    if (call) host->postEvent(call);
    l.posting--;
  }

 private:
  std::shared_ptr<web_link> link_;
};

web_client_object* object_of(nolvek_value self) {
  return native_object_of<web_client_object>(self, data_kind::web_client);
}

// Window thread, from the host's queue: this = the client object.
nolvek_value dispatch_event(nolvek_vm* vm) {
  nolvek::args a(vm);
  nolvek_value self = a.get(0);
  int event = nolvek::value_to_int(a.get(first_argument), -1);
  int first = nolvek::value_to_int(a.get(first_argument + 1), 0);
  int second = nolvek::value_to_int(a.get(first_argument + 2), 0);
  int serial = nolvek::value_to_int(a.get(first_argument + 3), 0);
  web_client_object* o = object_of(self);
  const char* name = web_event_name(event);
  if (!o || !name) return nolvek::make_undefined();
  bool last = event == int(web_event::received) || event == int(web_event::error) || event == int(web_event::cancel);
  if (last) o->release(uint64_t(uint32_t(serial)));
  nolvek_value handler = nolvek::fetch_prop_by_name(vm, self, name);
  if (!nolvek::value_is_function(handler)) return nolvek::make_undefined();
  nolvek_value argv[3] = {self, nolvek::make_int(first), nolvek::make_int(second)};
  bool progress = event == int(web_event::sending) || event == int(web_event::receiving);
  nolvek::call_function(vm, self, handler, argv, progress ? 3 : 1);
  return nolvek::make_undefined();
}

nolvek_method_def dispatch_entry = nolvek::method("webClientEvent", dispatch_event);

// A sink for the request about to start, with its link.
std::shared_ptr<web_event_sink> sink_for(nolvek_vm* vm, nolvek_value self, web_client_object& o) {
  auto link = std::make_shared<web_link>();
  link->vm = vm;
  link->serial = o.next_serial++;
  link->owner.pin(vm, nlv::value{self});
  link->dispatcher.pin(vm, nlv::value{nolvek::native_api()->native_function_value(vm, &dispatch_entry)});
  o.links.push_back(link);
  return std::make_shared<script_sink>(std::move(link));
}

// After a start with the newest link: a request that runs keeps the loop
// going until its end; one that did not start lets its link go at once.
void started(web_client_object& o, bool running) {
  if (running) o.links.back()->promise();
  else o.release(o.links.back()->serial);
}

web_identity identity_of_host() {
  web_identity id;
  id.osName = tool::os_name();
  if (quorvin::Host* host = quorvin::Host::instance()) {
    id.publicKey = host->publicKey().c_str();
    id.deviceId = host->deviceId().c_str();
    id.applicationId = host->applicationId().c_str();
  } else {
    id.publicKey = built_in_public_key;
  }
  return id;
}

web_settings settings_of_host() {
  quorvin::Host* host = quorvin::Host::instance();
  return read_web_settings(host ? host->settings().settingsPath : std::string());
}

nolvek_value construct(nolvek_vm* vm) {
  nolvek_value self = self_of(vm);
  if (!is_data_instance(self, data_kind::web_client)) return nolvek::make_undefined();
  web_settings settings = settings_of_host();
  delete object_of(self);
  nolvek::put_native_data(self, new web_client_object(settings.defaultHost, identity_of_host(), settings.security));
  return self;
}

constexpr char16_t destroyed[] = u"Object already destroyed";

nolvek_value open(nolvek_vm* vm) {
  try {
    tool::wstring host, proxy;
    int port = WebClient::default_port;
    bool secure = false;
    nolvek::args(vm).skip().skip().read_string(host).optional().read_int(port).read_bool(secure).read_string(proxy);
    web_client_object* o = object_of(self_of(vm));
    if (!o) return nolvek::fail(vm, destroyed);
    o->client.open(utf8_of(host), port, secure, utf8_of(proxy));
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// The output file resolved, after the warning for one outside "data://".
std::string output_path(const tool::wstring& output) {
  if (output.is_empty()) return {};
  warn_outside_data(output);
  return resolved_path(output);
}

// The client, when it can start a request: one runs at a time.
web_client_object* startable(nolvek_value self, const char16_t*& refusal) {
  web_client_object* o = object_of(self);
  refusal = !o ? destroyed : o->client.isRunning() ? u"A request is already running!" : nullptr;
  return refusal ? nullptr : o;
}

nolvek_value get_data(nolvek_vm* vm) {
  try {
    tool::wstring path, output;
    nolvek::args(vm).skip().skip().read_string(path).optional().read_string(output);
    nolvek_value self = self_of(vm);
    const char16_t* refusal;
    web_client_object* o = startable(self, refusal);
    if (!o) return nolvek::fail(vm, refusal);
    std::string out = output.is_empty() ? std::string() : resolved_path(output);
    started(*o, o->client.getData(utf8_of(path), out, sink_for(vm, self, *o)));
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value post_data(nolvek_vm* vm) {
  try {
    tool::wstring path, output;
    nolvek_value body = 0;
    nolvek::args(vm).skip().skip().read_string(path).read_value(body).optional().read_string(output);
    nolvek_value self = self_of(vm);
    std::vector<uint8_t> bytes;
    const unsigned char* data = nullptr;
    uint32_t length = 0;
    if (nolvek::value_is_bytes(body) && nolvek::value_bytes(body, &data, &length)) {
      bytes.assign(data, data + length);
    } else if (nolvek::value_is_string(body)) {
      std::string text = utf8_of(nolvek::value_to_wstring(body));
      bytes.assign(text.begin(), text.end());
    } else {
      return nolvek::fail(vm, u"Trying to post unsupported type!");
    }
    const char16_t* refusal;
    web_client_object* o = startable(self, refusal);
    if (!o) return nolvek::fail(vm, refusal);
    std::string out = output_path(output);
    started(*o, o->client.postData(utf8_of(path), std::move(bytes), out, sink_for(vm, self, *o)));
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value post_file(nolvek_vm* vm) {
  try {
    tool::wstring path, input, output;
    nolvek::args(vm).skip().skip().read_string(path).read_string(input).optional().read_string(output);
    nolvek_value self = self_of(vm);
    const char16_t* refusal;
    web_client_object* o = startable(self, refusal);
    if (!o) return nolvek::fail(vm, refusal);
    std::string out = output_path(output);
    tool::wstring resolved = resolved_wide(input);
    if (!isNonDirectoryPath(utf8_of(resolved)))
      return fail(vm, tool::wstring(u"Error loading file! File '") + resolved + u"' not found!");
    started(*o, o->client.postFile(utf8_of(path), utf8_of(resolved), out, sink_for(vm, self, *o)));
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value cancel(nolvek_vm* vm) {
  if (web_client_object* o = object_of(self_of(vm))) o->client.cancel();
  return nolvek::make_undefined();
}

nolvek_value add_header(nolvek_vm* vm) {
  try {
    tool::wstring name, value;
    nolvek::args(vm).skip().skip().read_string(name).read_string(value);
    nolvek_value self = self_of(vm);
    web_client_object* o = object_of(self);
    if (!o) return nolvek::fail(vm, destroyed);
    std::string n = utf8_of(name), v = utf8_of(value);
    // Anything that could end the header line or start another is refused.
    if (!http::is_token(n)) return nolvek::fail(vm, u"Header name is not a token!");
    if (!o->client.addHeader(n, v)) return nolvek::fail(vm, u"Header value holds CR, LF or NUL!");
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value remove_all_headers(nolvek_vm* vm) {
  nolvek_value self = self_of(vm);
  web_client_object* o = object_of(self);
  if (!o) return nolvek::fail(vm, destroyed);
  o->client.setDefaultHeaders();
  return self;
}

// ---- properties: undefined on an object without its native object ----

template <class F>
nolvek_value with_client(nolvek_value obj, F f) {
  web_client_object* o = object_of(obj);
  return o ? f(o->client) : nolvek::make_undefined();
}

nolvek_value wide_value(nolvek_vm* vm, const std::string& text) {
  tool::wstring w = tool::wstring::from_utf8(text.data(), int(text.size()));
  return nolvek::make_string(vm, w.c_str(), uint32_t(w.length()));
}

nolvek_value get_host(nolvek_vm* vm, nolvek_value obj) {
  return with_client(obj, [vm](WebClient& c) { return wide_value(vm, c.host()); });
}
nolvek_value get_port(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.port()); });
}
nolvek_value get_secure(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_bool(c.secure()); });
}
nolvek_value get_timeout(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.timeout()); });
}
void set_timeout(nolvek_vm*, nolvek_value obj, nolvek_value v) {
  if (web_client_object* o = object_of(obj))
    o->client.setTimeout(nolvek::value_is_int(v) ? nolvek::value_to_int(v, 0) : WebClient::default_timeout);
}
nolvek_value get_state(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.state()); });
}
nolvek_value get_data_property(nolvek_vm* vm, nolvek_value obj) {
  return with_client(obj, [vm](WebClient& c) {
    std::shared_ptr<const byte_block> r = c.responseBlock();
    if (!r) return nolvek::make_undefined();
    return nolvek::make_bytes(vm, r->data(), uint32_t(r->size()));
  });
}
nolvek_value get_error_code(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.errorCode()); });
}
nolvek_value get_error_message(nolvek_vm* vm, nolvek_value obj) {
  return with_client(obj, [vm](WebClient& c) { return wide_value(vm, c.errorMessage()); });
}
nolvek_value get_receiving(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.receivingBytes()); });
}
nolvek_value get_sending(nolvek_vm*, nolvek_value obj) {
  return with_client(obj, [](WebClient& c) { return nolvek::make_int(c.sendingBytes()); });
}

// The running request is cancelled without waiting; its events are no
// longer delivered.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* o = nolvek::native_data_ptr<web_client_object>(self);
  nolvek::put_native_data(self, nullptr);
  delete o;
}

nolvek_method_def methods[] = {
    nolvek::method("this", construct),
    nolvek::method("open", open),
    nolvek::method("getData", get_data),
    nolvek::method("postData", post_data),
    nolvek::method("postFile", post_file),
    nolvek::method("cancel", cancel),
    nolvek::method("addHeader", add_header),
    nolvek::method("removeAllHeaders", remove_all_headers),
    nolvek::end_methods(),
};

nolvek_prop_def properties[] = {
    nolvek::property("host", get_host, nullptr),
    nolvek::property("port", get_port, nullptr),
    nolvek::property("secure", get_secure, nullptr),
    nolvek::property("timeout", get_timeout, set_timeout),
    nolvek::property("state", get_state, nullptr),
    nolvek::property("data", get_data_property, nullptr),
    nolvek::property("errorCode", get_error_code, nullptr),
    nolvek::property("errorMessage", get_error_message, nullptr),
    nolvek::property("receivingBytes", get_receiving, nullptr),
    nolvek::property("sendingBytes", get_sending, nullptr),
    nolvek::end_properties(),
};

nolvek_class_def web_client_class = {"WebClient", methods, properties, nullptr, nullptr, nullptr,
                                     finalize, nullptr, nullptr, nullptr, 0};

}  // namespace

void registerWebClientClass(ModuleGroup& group, size_t slot) {
  nolvek_value cls = nolvek::register_class(group.vm(), &web_client_class, 0);
  remember_data_record(nlv::type_object_record(*group.vm(), nlv::value{cls}), data_kind::web_client);
  group.setClass(slot, nlv::value{cls});
}
