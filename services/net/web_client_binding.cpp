// The script class WebClient over the native WebClient. Events reach the
// script through the host's queue: the worker posts a call of one native
// dispatcher with the event's number, and the dispatcher, on the window
// thread, looks the handler up on the object by name and calls it. Nothing
// of the object is read on the worker.
#include <atomic>
#include <thread>

#include "core/codepage.h"
#include "core/os_name.h"
#include "engine/binding_kit.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "host/pending_call.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "platform/byte_block.h"
#include "platform/file_kind.h"
#include "platform/http_parts.h"
#include "runtime/destination_warning.h"
#include "services/net/web_client.h"
#include "services/net/web_client_binding.h"
#include "services/net/web_settings.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

constinit const kit::class_key web_client_key{.refused = kit::message::object_destroyed};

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

  web_client_object(std::string host, web_identity identity, web_security security)
      : client(std::move(host), std::move(identity), std::move(security)) {}
  ~web_client_object() {
    for (auto& link : links) link->detach();
  }
  // The link of the serial, as its events carry it (cut to 32 bits).
  void release(uint32_t serial) {
    for (size_t i = 0; i < links.size(); ++i) {
      if (uint32_t(links[i]->serial) != serial) continue;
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

// Window thread, from the host's queue: this = the client object; the
// event, its two numbers and the link's serial.
nolvek_value dispatch_event(kit::call& c, web_client_object& o) {
  nolvek_value self = c.self();
  int event = c.integer(0);
  const char* name = web_event_name(event);
  if (!name) return nolvek::make_undefined();
  bool last = event == int(web_event::received) || event == int(web_event::error) || event == int(web_event::cancel);
  if (last) o.release(uint32_t(c.integer(3)));
  nolvek_value handler = nolvek::fetch_prop_by_name(c.vm(), self, name);
  if (!nolvek::value_is_function(handler)) return nolvek::make_undefined();
  nolvek_value argv[3] = {self, nolvek::make_int(c.integer(1)), nolvek::make_int(c.integer(2))};
  bool progress = event == int(web_event::sending) || event == int(web_event::receiving);
  nolvek::call_function(c.vm(), self, handler, argv, progress ? 3 : 1);
  return nolvek::make_undefined();
}

nolvek_method_def dispatch_entry = kit::method<web_client_key, dispatch_event>("webClientEvent");

// Serials are unique in the process: the events of a request that a client
// had before its constructor ran again never end a request of the new one.
uint64_t next_serial() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// A sink for the request about to start, with its link.
std::shared_ptr<web_event_sink> sink_for(nolvek_vm* vm, nolvek_value self, web_client_object& o) {
  auto link = std::make_shared<web_link>();
  link->vm = vm;
  link->serial = next_serial();
  link->owner.pin(vm, nlv::value{self});
  link->dispatcher.pin(vm, nlv::value{nolvek::native_api()->native_function_value(vm, &dispatch_entry)});
  o.links.push_back(link);
  return std::make_shared<script_sink>(std::move(link));
}

// After a start with the newest link: a request that runs keeps the loop
// going until its end; one that did not start lets its link go at once.
void started(web_client_object& o, bool running) {
  if (running) o.links.back()->promise();
  else o.release(uint32_t(o.links.back()->serial));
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

nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  web_settings settings = settings_of_host();
  delete nolvek::native_data_ptr<web_client_object>(self);
  nolvek::put_native_data(self, new web_client_object(settings.defaultHost, identity_of_host(), settings.security));
  return self;
}

// The members that take arguments read them before the client is asked
// for, so a wrong argument is reported as such on an object without one.
web_client_object& client_of(kit::call& c) { return kit::receiver<web_client_object>(c.self(), web_client_key); }

nolvek_value open(kit::call& c) {
  tool::wstring host = c.text(0);
  int port = c.integer(1, WebClient::default_port);
  bool secure = c.boolean(2, false);
  tool::wstring proxy = c.text(3, tool::wstring());
  client_of(c).client.open(tool::utf8_of(host), port, secure, tool::utf8_of(proxy));
  return nolvek::make_undefined();
}

// The client, when it can start a request: one runs at a time.
web_client_object& startable(kit::call& c) {
  web_client_object& o = client_of(c);
  if (o.client.isRunning()) kit::refuse(u"A request is already running!");
  return o;
}

// The file a response goes to, resolved; empty for a response kept in
// memory. With `warn`, one outside "data://" is warned about first.
std::string output_path(tool::wstring output, bool warn) {
  if (output.is_empty()) return {};
  if (warn) nlv::warn_unless_data_path(output);
  resolveVirtualPath(output, false);
  return tool::utf8_of(output);
}

nolvek_value get_data(kit::call& c) {
  tool::wstring path = c.text(0), output = c.text(1, tool::wstring());
  web_client_object& o = startable(c);
  std::string out = output_path(output, false);
  started(o, o.client.getData(tool::utf8_of(path), out, sink_for(c.vm(), c.self(), o)));
  return nolvek::make_undefined();
}

nolvek_value post_data(kit::call& c) {
  tool::wstring path = c.text(0);
  nolvek_value body = c.value(1);
  tool::wstring output = c.text(2, tool::wstring());
  std::vector<uint8_t> bytes;
  const unsigned char* data = nullptr;
  uint32_t length = 0;
  if (nolvek::value_is_bytes(body) && nolvek::value_bytes(body, &data, &length)) {
    bytes.assign(data, data + length);
  } else if (nolvek::value_is_string(body)) {
    std::string text = tool::utf8_of(nolvek::value_to_wstring(body));
    bytes.assign(text.begin(), text.end());
  } else {
    kit::refuse(u"Trying to post unsupported type!");
  }
  web_client_object& o = startable(c);
  std::string out = output_path(output, true);
  started(o, o.client.postData(tool::utf8_of(path), std::move(bytes), out, sink_for(c.vm(), c.self(), o)));
  return nolvek::make_undefined();
}

nolvek_value post_file(kit::call& c) {
  tool::wstring path = c.text(0), input = c.text(1), output = c.text(2, tool::wstring());
  web_client_object& o = startable(c);
  std::string out = output_path(output, true);
  resolveVirtualPath(input, false);
  std::string in = tool::utf8_of(input);
  if (!isNonDirectoryPath(in))
    return nolvek::fail(c.vm(), (u"Error loading file! File '" + input + u"' not found!").c_str());
  started(o, o.client.postFile(tool::utf8_of(path), in, out, sink_for(c.vm(), c.self(), o)));
  return nolvek::make_undefined();
}

// Also on an object without its client, which has nothing to cancel.
nolvek_value cancel(kit::call& c) {
  if (auto* o = nolvek::native_data_ptr<web_client_object>(c.self())) o->client.cancel();
  return nolvek::make_undefined();
}

nolvek_value add_header(kit::call& c) {
  std::string name = tool::utf8_of(c.text(0)), value = tool::utf8_of(c.text(1));
  web_client_object& o = client_of(c);
  // Anything that could end the header line or start another is refused.
  if (!http::is_token(name)) kit::refuse(u"Header name is not a token!");
  if (!o.client.addHeader(name, value)) kit::refuse(u"Header value holds CR, LF or NUL!");
  return c.self();
}

nolvek_value remove_all_headers(kit::call& c, web_client_object& o) {
  o.client.setDefaultHeaders();
  return c.self();
}

// ---- properties ----

nolvek_value text_value(nolvek_vm* vm, const std::string& text) {
  tool::wstring w = tool::wide_of(text);
  return nolvek::make_string(vm, w.c_str(), uint32_t(w.length()));
}

nolvek_value get_host(nolvek_vm* vm, web_client_object& o) { return text_value(vm, o.client.host()); }
nolvek_value get_port(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.port()); }
nolvek_value get_secure(nolvek_vm*, web_client_object& o) { return nolvek::make_bool(o.client.secure()); }
nolvek_value get_timeout(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.timeout()); }
// Anything but an integer sets the default.
void set_timeout(nolvek_vm*, web_client_object& o, nolvek_value v) {
  o.client.setTimeout(nolvek::value_is_int(v) ? nolvek::value_to_int(v, 0) : WebClient::default_timeout);
}
nolvek_value get_state(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.state()); }
nolvek_value get_data_property(nolvek_vm* vm, web_client_object& o) {
  std::shared_ptr<const byte_block> r = o.client.responseBlock();
  if (!r) return nolvek::make_undefined();
  return nolvek::make_bytes(vm, r->data(), uint32_t(r->size()));
}
nolvek_value get_error_code(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.errorCode()); }
nolvek_value get_error_message(nolvek_vm* vm, web_client_object& o) {
  return text_value(vm, o.client.errorMessage());
}
nolvek_value get_receiving(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.receivingBytes()); }
nolvek_value get_sending(nolvek_vm*, web_client_object& o) { return nolvek::make_int(o.client.sendingBytes()); }

// The running request is cancelled without waiting; its events are no
// longer delivered.
void finalize(nolvek_vm*, nolvek_value self) {
  auto* o = nolvek::native_data_ptr<web_client_object>(self);
  nolvek::put_native_data(self, nullptr);
  delete o;
}

nolvek_method_def methods[] = {
    kit::constructor<web_client_key, construct>("this"),
    kit::constructor<web_client_key, open>("open"),
    kit::constructor<web_client_key, get_data>("getData"),
    kit::constructor<web_client_key, post_data>("postData"),
    kit::constructor<web_client_key, post_file>("postFile"),
    kit::constructor<web_client_key, cancel>("cancel"),
    kit::constructor<web_client_key, add_header>("addHeader"),
    kit::method<web_client_key, remove_all_headers>("removeAllHeaders"),
    kit::end_methods(),
};

nolvek_prop_def properties[] = {
    kit::property<web_client_key, get_host>("host"),
    kit::property<web_client_key, get_port>("port"),
    kit::property<web_client_key, get_secure>("secure"),
    kit::property<web_client_key, get_timeout, set_timeout>("timeout"),
    kit::property<web_client_key, get_state>("state"),
    kit::property<web_client_key, get_data_property>("data"),
    kit::property<web_client_key, get_error_code>("errorCode"),
    kit::property<web_client_key, get_error_message>("errorMessage"),
    kit::property<web_client_key, get_receiving>("receivingBytes"),
    kit::property<web_client_key, get_sending>("sendingBytes"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def web_client_class{.name = "WebClient",
                                        .methods = methods,
                                        .properties = properties,
                                        .finalizer = finalize,
                                        .key = &web_client_key};

size_t webClientLinkCount(nolvek_value client) {
  if (!kit::is_instance(client, web_client_key)) return 0;
  auto* o = nolvek::native_data_ptr<web_client_object>(client);
  return o ? o->links.size() : 0;
}
