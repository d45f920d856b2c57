// The script classes AudioPlayer and AudioRecorder of the "media" module
// group: argument reading, the classes' messages, and the link between
// script objects and their native players (services/media/audio_player.h).
#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "engine/vm.h"
#include "host/base/virtual_path.h"
#include "platform/file_kind.h"
#include "runtime/destination_warning.h"
#include "services/media/audio_player.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

constexpr char16_t disposed_message[] = u"Disposed object exception!";

// Dereferences the pointer at once, so native must be a non-null AudioPlayer that has not been
// deleted.
bool player_alive(void* native) { return !static_cast<AudioPlayer*>(native)->disposed(); }

// The classes' keys: a disposed player counts as gone.
constinit const kit::class_key player_key{.refused = disposed_message, .alive = player_alive};
// No alive test is given, because a recorder has no disposed state. Its dispose does nothing, and
// its members go on answering afterwards.
constinit const kit::class_key recorder_key{.refused = disposed_message};

// A player's answer: the message to raise, or an empty text.
nolvek_value result_of(nolvek_vm* vm, const std::string& message) {
  if (!message.empty()) return nolvek::fail(vm, tool::wide_of(message).c_str());
  return nolvek::make_undefined();
}

nolvek_value player_construct(kit::call& c) {
  nolvek_value self = c.self();
  // The constructor can run on an object that already has a player. Deleting the old one first
  // releases its sound; overwriting the pointer alone would lose the player. For a null pointer
  // the delete does nothing.
  delete nolvek::native_data_ptr<AudioPlayer>(self);
  nolvek::put_native_data(self, new AudioPlayer(static_cast<nlv::VM*>(c.vm()), nlv::value{self}));
  return self;
}

// A path that names no file is reported before the player is asked for.
nolvek_value player_open_file(kit::call& c) {
  tool::wstring path = c.text(0);
  resolveVirtualPath(path, false);
  std::string resolved = tool::utf8_of(path);
  if (!isNonDirectoryPath(resolved))
    return nolvek::fail(c.vm(), (u"Error loading file! File '" + path + u"' not found!").c_str());
  // The receiver is checked against player_key only at this point. A disposed player given a
  // missing file therefore reports the missing file, not the disposed object.
  return result_of(c.vm(), kit::receiver<AudioPlayer>(c.self(), player_key).openFile(resolved));
}

nolvek_value player_play(kit::call& c, AudioPlayer& p) { return result_of(c.vm(), p.play()); }

// Members without arguments or results.
template <void (AudioPlayer::*member)()>
nolvek_value player_do(kit::call&, AudioPlayer& p) {
  (p.*member)();
  return nolvek::make_undefined();
}

nolvek_value player_loop(kit::call& c, AudioPlayer& p) {
  p.loop(c.boolean(0));
  return nolvek::make_undefined();
}

// The argument is a percentage of the length, so 50 moves to the middle. position and duration
// answer in the speaker's own units, so a value read from position cannot be passed back to seek
// as it is.
nolvek_value player_seek(kit::call& c, AudioPlayer& p) {
  p.seek(c.integer(0));
  return nolvek::make_undefined();
}

// Scripts get the integer 1 or 0 here, not a boolean, and changing the type would change what they
// see.
nolvek_value player_playing(nolvek_vm*, AudioPlayer& p) { return nolvek::make_int(p.playing() ? 1 : 0); }
nolvek_value player_position(nolvek_vm*, AudioPlayer& p) { return nolvek::make_int(p.position()); }
nolvek_value player_duration(nolvek_vm*, AudioPlayer& p) { return nolvek::make_int(p.duration()); }

// dispose leaves the native player in place and only marks it, so this is where a disposed player
// is deleted too. Clearing the pointer keeps the object from naming a deleted player.
void player_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<AudioPlayer>(self);
  nolvek::put_native_data(self, nullptr);
}

// openFile is registered like the constructor because it takes only the call and fetches its
// player itself. The members registered with kit::method receive the player as an argument,
// already checked against player_key.
nolvek_method_def player_methods[] = {
    kit::constructor<player_key, player_construct>("this"),
    kit::constructor<player_key, player_open_file>("openFile"),
    kit::method<player_key, player_play>("play"),
    kit::method<player_key, player_do<&AudioPlayer::pause>>("pause"),
    kit::method<player_key, player_do<&AudioPlayer::stop>>("stop"),
    kit::method<player_key, player_loop>("loop"),
    kit::method<player_key, player_seek>("seek"),
    kit::method<player_key, player_do<&AudioPlayer::dispose>>("dispose"),
    kit::end_methods(),
};

// Nothing is cached: each read asks the speaker again through the player's channel. All three give
// 0 when the player has no channel, for example before the first play.
nolvek_prop_def player_properties[] = {
    kit::property<player_key, player_playing>("playing"),
    kit::property<player_key, player_position>("position"),
    kit::property<player_key, player_duration>("duration"),
    kit::end_properties(),
};

}  // namespace

const nolvek_class_def audio_player_class{.name = "AudioPlayer",
                                          .methods = player_methods,
                                          .properties = player_properties,
                                          .finalizer = player_finalize,
                                          .key = &player_key};

namespace {

// ---- AudioRecorder ----

nolvek_value recorder_construct(kit::call& c) {
  nolvek_value self = c.self();
  // As with the player, a native recorder left from an earlier construction is deleted before the
  // new one takes its place.
  delete nolvek::native_data_ptr<AudioRecorder>(self);
  nolvek::put_native_data(self, new AudioRecorder(static_cast<nlv::VM*>(c.vm()), nlv::value{self}));
  return self;
}

// Resolved as the device would before recording; nothing is recorded.
nolvek_value recorder_open_file(kit::call& c, AudioRecorder&) {
  tool::wstring path = c.text(0);
  // The warning has to see the path as the script wrote it, so it comes before resolveVirtualPath
  // changes the text in place. The resolved path is then dropped.
  nlv::warn_unless_data_path(path);
  resolveVirtualPath(path, false);
  return nolvek::make_undefined();
}

// The recorder records nothing on the desktop; its members only check that
// they are called on a recorder.
nolvek_value recorder_nothing(kit::call&, AudioRecorder&) { return nolvek::make_undefined(); }

// The script's dispose does not touch the native recorder, so it lives until this runs or until
// the constructor replaces it.
void recorder_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<AudioRecorder>(self);
  nolvek::put_native_data(self, nullptr);
}

// The five members from record to dispose share one function, so they can be called in any order
// and any number of times without changing the recorder.
nolvek_method_def recorder_methods[] = {
    kit::constructor<recorder_key, recorder_construct>("this"),
    kit::method<recorder_key, recorder_open_file>("openFile"),
    kit::method<recorder_key, recorder_nothing>("record"),
    kit::method<recorder_key, recorder_nothing>("pause"),
    kit::method<recorder_key, recorder_nothing>("stop"),
    kit::method<recorder_key, recorder_nothing>("cancel"),
    kit::method<recorder_key, recorder_nothing>("dispose"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def audio_recorder_class{.name = "AudioRecorder",
                                            .methods = recorder_methods,
                                            .finalizer = recorder_finalize,
                                            .key = &recorder_key};
