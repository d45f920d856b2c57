// The script classes AudioPlayer and AudioRecorder of the "media" module
// group: argument reading, the classes' messages, and the link between
// script objects and their native players (services/audio_player.h).
#include "engine/binding_kit.h"
#include "engine/native_class.h"
#include "engine/vm.h"
#include "platform/file_kind.h"
#include "services/audio_player.h"
#include "services/binding_support.h"
#include "services/data_records.h"
#include "services/sensor_module_class.h"
#include "services/service_groups.h"

namespace {

using namespace services_binding;

// Both class keys also use this text as their refusal, so a constructor called on a foreign object
// fails with the same words as a call on a disposed player.
constexpr char16_t disposed_message[] = u"Disposed object exception!";

// The classes' keys: the constructors take only their own class's objects,
// so a foreign object's native data is never replaced by a player.
constinit const nolvek::kit::class_key player_key{.refused = disposed_message};
// A separate key object keeps the two classes apart: sharing one would let either constructor
// accept the other's objects.
constinit const nolvek::kit::class_key recorder_key{.refused = disposed_message};

// The live player of `this`, or null after recording the disposed message
// (also for a `this` that holds no player, such as the class itself).
AudioPlayer* live_player(nolvek_vm* vm) {
  // The receiver is read from the running call, so this helper serves methods only; property
  // getters get their object as a parameter and repeat the two checks in player_get.
  auto* p = native_object_of<AudioPlayer>(self_of(vm), data_kind::audio_player);
  if (p && !p->disposed()) return p;
  nolvek::raise_error(vm, disposed_message);
  return nullptr;
}

// Turns a player's answer into a script result: an empty message means success and gives
// undefined, and other text is raised as the error.
nolvek_value result_of(nolvek_vm* vm, const std::string& message) {
  if (!message.empty()) return fail(vm, message.c_str());
  return nolvek::make_undefined();
}

nolvek_value player_construct(nolvek::kit::call& c) {
  nolvek_value self = c.self();
  // Running the constructor again on the same object frees its earlier player first; on a fresh
  // object the lookup gives null and the delete does nothing.
  delete native_object_of<AudioPlayer>(self, data_kind::audio_player);
  nolvek::put_native_data(self, new AudioPlayer(static_cast<nlv::VM*>(c.vm()), nlv::value{self}));
  return self;
}

nolvek_value player_open_file(nolvek_vm* vm) {
  try {
    tool::wstring path;
    // The two skips pass over `this` and `!next`, so reading starts at the script's first
    // argument.
    nolvek::args(vm).skip().skip().read_string(path);
    std::string resolved = resolved_path(path);
    // The file is checked before the player, so a missing file is reported even when the player is
    // disposed. The message names the resolved path, not the one the script passed.
    if (!isNonDirectoryPath(resolved)) {
      tool::wstring message(u"Error loading file! File '");
      message += resolved_wide(path);
      message += u"' not found!";
      return fail(vm, message);
    }
    AudioPlayer* p = live_player(vm);
    if (!p) return nolvek::make_undefined();
    return result_of(vm, p->openFile(resolved));
  } catch (const nolvek::args::error& e) {
    // Argument errors are C++ exceptions; they are caught here and become script errors instead of
    // leaving the native call.
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value player_play(nolvek_vm* vm) {
  AudioPlayer* p = live_player(vm);
  // A null player needs no further report, because live_player has already recorded the error.
  return p ? result_of(vm, p->play()) : nolvek::make_undefined();
}

// Members without arguments or results.
template <void (AudioPlayer::*member)()>
nolvek_value player_do(nolvek_vm* vm) {
  // The member is a template argument, so each instantiation is a plain function with the
  // signature the method table needs. Dispose goes through here too, and the native object stays
  // attached until the finalizer or a new construction deletes it.
  if (AudioPlayer* p = live_player(vm)) (p->*member)();
  return nolvek::make_undefined();
}

nolvek_value player_loop(nolvek_vm* vm) {
  try {
    bool on = false;
    // The argument is read before the player is looked up, so a bad argument is reported ahead of
    // the disposed message.
    nolvek::args(vm).skip().skip().read_bool(on);
    if (AudioPlayer* p = live_player(vm)) p->loop(on);
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value player_seek(nolvek_vm* vm) {
  try {
    int percent = 0;
    nolvek::args(vm).skip().skip().read_int(percent);
    // The number is passed on as read, with no clamping here.
    if (AudioPlayer* p = live_player(vm)) p->seek(percent);
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// The properties give integers; undefined on a disposed player.
template <int (*read)(AudioPlayer&)>
nolvek_value player_get(nolvek_vm* vm, nolvek_value self) {
  auto* p = native_object_of<AudioPlayer>(self, data_kind::audio_player);
  // The failure both records the message and yields the undefined result.
  if (!p || p->disposed()) return nolvek::fail(vm, disposed_message);
  return nolvek::make_int(read(*p));
}

// Gives 1 or 0 because player_get wraps every reading as an integer, so scripts see a number, not
// a boolean.
int read_playing(AudioPlayer& p) { return p.playing() ? 1 : 0; }
int read_position(AudioPlayer& p) { return p.position(); }
int read_duration(AudioPlayer& p) { return p.duration(); }

void player_finalize(nolvek_vm*, nolvek_value self) {
  // An object that was never constructed holds null here, which delete accepts. Clearing the word
  // afterwards keeps a freed pointer from being found again.
  delete nolvek::native_data_ptr<AudioPlayer>(self);
  nolvek::put_native_data(self, nullptr);
}

// Only the constructor is checked through the key; the other entries check their receiver
// themselves in live_player. The closing entry marks the end of the table.
nolvek_method_def player_methods[] = {
    nolvek::kit::constructor<player_key, player_construct>("this"),
    nolvek::method("openFile", player_open_file),
    nolvek::method("play", player_play),
    nolvek::method("pause", player_do<&AudioPlayer::pause>),
    nolvek::method("stop", player_do<&AudioPlayer::stop>),
    nolvek::method("loop", player_loop),
    nolvek::method("seek", player_seek),
    nolvek::method("dispose", player_do<&AudioPlayer::dispose>),
    nolvek::end_methods(),
};

nolvek_prop_def player_properties[] = {
    nolvek::property("playing", player_get<read_playing>),
    nolvek::property("position", player_get<read_position>),
    nolvek::property("duration", player_get<read_duration>),
    nolvek::end_properties(),
};

// The key given here must be the same object the constructor entry names, since it ties the class
// to that check.
const nolvek_class_def player_class{.name = "AudioPlayer", .methods = player_methods, .properties = player_properties,
                                    .finalizer = player_finalize, .key = &player_key};

// ---- AudioRecorder ----

nolvek_value recorder_construct(nolvek::kit::call& c) {
  nolvek_value self = c.self();
  delete native_object_of<AudioRecorder>(self, data_kind::audio_recorder);
  nolvek::put_native_data(self, new AudioRecorder(static_cast<nlv::VM*>(c.vm()), nlv::value{self}));
  return self;
}

nolvek_value recorder_open_file(nolvek_vm* vm) {
  try {
    tool::wstring path;
    nolvek::args(vm).skip().skip().read_string(path);
    warn_outside_data(path);
    // Resolved as the device would before recording; nothing is recorded.
    (void)resolved_path(path);
    return nolvek::make_undefined();
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// The recorder records nothing on the desktop; its members only check that
// they are called on a recorder.
nolvek_value recorder_nothing(nolvek::kit::call&, AudioRecorder&) { return nolvek::make_undefined(); }

void recorder_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<AudioRecorder>(self);
  nolvek::put_native_data(self, nullptr);
}

// The five members without work share one function; the key check in the kit wrapper supplies its
// recorder reference.
nolvek_method_def recorder_methods[] = {
    nolvek::kit::constructor<recorder_key, recorder_construct>("this"), nolvek::method("openFile", recorder_open_file),
    nolvek::kit::method<recorder_key, recorder_nothing>("record"),
    nolvek::kit::method<recorder_key, recorder_nothing>("pause"),
    nolvek::kit::method<recorder_key, recorder_nothing>("stop"),
    nolvek::kit::method<recorder_key, recorder_nothing>("cancel"),
    nolvek::kit::method<recorder_key, recorder_nothing>("dispose"),
    nolvek::end_methods(),
};

const nolvek_class_def recorder_class{.name = "AudioRecorder", .methods = recorder_methods,
                                      .finalizer = recorder_finalize, .key = &recorder_key};

// Expands once per entry of the class list, keeping the definition and its data kind and dropping
// the slot name.
#define QV_MEDIA_FILL(slot, def, kind) {&def, kind},
const device_class media_classes[] = {QV_MEDIA_CLASSES(QV_MEDIA_FILL)};
#undef QV_MEDIA_FILL

std::unique_ptr<ModuleGroup> make_media(nlv::VM& vm, nlv::value) { return make_device_group<MediaModule>(vm, media_classes); }

}  // namespace

// Hands over the factory under the module's name, not a finished group.
void installMediaModule() { installGroup<MediaModule>(u"media", make_media); }
