// AudioPlayer and AudioRecorder as scripts see them, in an application
// that uses "media", with the speaker's output captured so that what plays
// is checked sample by sample.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/codepage.h"
#include "services/media/sound_device_sink.h"
#include "services/media/sound_kit.h"
#include "tests/services/sensor_script_app.h"
#include "tests/services/media/sound_capture.h"
#include "tests/services/media/sound_test_files.h"

namespace services_testing {
namespace {

class AudioPlayerTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move because the speaker owns the sink afterwards. The
  // files are written before any script runs, and the script variable dir stays set for the later
  // runs of the same test.
  AudioPlayerTest() {
    auto sink = std::make_unique<capture_sink>();
    capture = sink.get();
    SoundKit::speaker().useSink(std::move(sink));
    // One second of 1000, a quarter second of 10, and a sine.
    app.folder.write("one.wav", wav_file({}, constant_frames(44100, 1000)));
    // The upper-case extension is deliberate: this file has to be taken as a sound just as one.wav
    // is.
    app.folder.write("short.WAV", wav_file({}, constant_frames(11025, 10)));
    app.folder.write("tune.mod", mod_file());
    app.folder.write("text.mod", "no module here");
    app.folder.write("text.wav", "no sound here");
    // A format chunk with no sample data: openFile accepts the file and the failure shows in
    // play().
    app.folder.write("broken.wav", riff(chunk("fmt ", fmt_body({}))));
    app.folder.write("notes.txt", "not a sound");
    // A folder with a sound's name, which openFile has to report as missing.
    std::filesystem::create_directory(app.folder.file("folder.wav"));
    app.run(u"var dir = \"" + std::u16string(tool::wide_of(app.folder.slash()).c_str()) + u"\";");
  }
  // A null sink puts the speaker back on its device output. This body runs before the members are
  // destroyed, so the application still exists while the capture sink goes.
  ~AudioPlayerTest() override { SoundKit::speaker().useSink(nullptr); }

  // The left sample of the next frame.
  int next_sample() { return capture->pull(1)[0]; }

  script_app app{"media"};
  // Owned by the speaker. A test that calls useSink again destroys it, and must not pull frames
  // after that.
  capture_sink* capture;
};

// Before the first play there is no channel, so all three properties are 0 and the early seek(50)
// leaves no trace: play() starts at position 0.
TEST_F(AudioPlayerTest, PlaysASoundAndReportsItsChannel) {
  EXPECT_EQ(app.run(u"var p = new AudioPlayer();"
                    u"= p.playing + \" \" + p.position + \" \" + p.duration + \" \" + typeof p.playing + \";\";"
                    u"p.seek(50); p.openFile(dir + \"one.wav\"); p.play();"
                    u"= p.playing + \" \" + p.position + \" \" + p.duration;"),
            "0 0 0 integer;1 0 1000");
  EXPECT_EQ(next_sample(), 1000);
  // With the frame already pulled this makes 4411 frames, 100 ms at 44100 frames a second. Half of
  // the 1000 ms length is then 500.
  capture->pull(4410);
  EXPECT_EQ(app.run(u"= p.position; p.seek(50); = \" \" + p.position;"), "100 500");
  // Only 22050 frames remain after the seek, so this runs past the end. The channel is freed, and
  // duration falls to 0 along with position.
  capture->pull(44100);
  EXPECT_EQ(app.run(u"= p.playing + \" \" + p.position + \" \" + p.duration;"), "0 0 0");
}

// Seeking by percent of the length: 0 and 100 are the ends; below 0 and
// above 100 leave the position where it was.
TEST_F(AudioPlayerTest, SeekTakesZeroToAHundredPercent) {
  app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"one.wav\"); p.play();");
  capture->pull(4410);
  struct seek_case {
    const char16_t* percent;
    const char* position;
  };
  // The order matters, as each case starts where the last one left the sound: 101 keeps the 1000
  // set by 100, and -1 keeps the 500 set by 50. No frames are pulled in between, since one pulled
  // at the end would finish the sound.
  for (seek_case c : {seek_case{u"0", "0"}, {u"100", "1000"}, {u"101", "1000"}, {u"50", "500"}, {u"-1", "500"}}) {
    SCOPED_TRACE(tool::utf8_of(c.percent));
    EXPECT_EQ(app.run(u"p.seek(" + std::u16string(c.percent) + u"); = p.position;"), c.position);
  }
}

TEST_F(AudioPlayerTest, PauseAndStopReachEverySoundAndPlayResumesThemAll) {
  app.run(u"var a = new AudioPlayer(), b = new AudioPlayer();"
          u"a.openFile(dir + \"one.wav\"); b.openFile(dir + \"short.WAV\"); a.play(); b.play();");
  // Both channels are mixed by adding: 1000 from one.wav and 10 from short.WAV.
  EXPECT_EQ(next_sample(), 1010);
  EXPECT_EQ(app.run(u"a.pause(); = a.playing + \" \" + b.playing;"), "0 0");
  EXPECT_EQ(next_sample(), 0);
  // Played again while paused: a resume of both, not a new channel.
  EXPECT_EQ(app.run(u"a.play(); = a.playing + \" \" + b.playing;"), "1 1");
  EXPECT_EQ(next_sample(), 1010);
  // The paused mark stays on a after its resume, so these plays are resumes too and add no
  // channel. The sum stays 1010, where two more channels of a would make it 3010.
  EXPECT_EQ(app.run(u"a.play(); a.play();"), "");
  EXPECT_EQ(next_sample(), 1010);
  // Stopping through b ends a's channel as well, and without a channel a's position reads 0.
  EXPECT_EQ(app.run(u"b.stop(); = a.playing + \" \" + b.playing + \" \" + a.position;"), "0 0 0");
  EXPECT_EQ(next_sample(), 0);
  // Paused is set on a only; b's play now starts a channel.
  EXPECT_EQ(app.run(u"b.play(); = b.playing;"), "1");
  EXPECT_EQ(next_sample(), 10);
}

TEST_F(AudioPlayerTest, EveryStartingPlayAddsAChannel) {
  app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"one.wav\"); p.play(); p.play();");
  EXPECT_EQ(next_sample(), 2000);
  // Two channels already play, and i from 2 to 63 adds 62 more, which fills all 64. The next play
  // finds none free and throws.
  EXPECT_EQ(app.errors(u"for (var i = 2; i < 64; i++) p.play();"
                       u"try { p.play(); } catch (e) { = e; }"),
            "-1000 - Playing the sound failed!");
  // 64 channels of 1000 add up to 64000, which is clipped to the largest 16-bit sample.
  EXPECT_EQ(next_sample(), 32767);
}

TEST_F(AudioPlayerTest, LoopAppliesToTheNextPlayOnly) {
  app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"short.WAV\"); p.play(); p.loop(true);");
  // short.WAV is exactly 11025 frames long. The channel started before loop(true), so it ends here
  // and the next frame is silent.
  capture->pull(11025);
  EXPECT_EQ(next_sample(), 0);
  app.run(u"p.play();");
  // Three whole lengths bring the looping channel back to its first frame, where a plain one would
  // have ended after the first length.
  capture->pull(3 * 11025);
  EXPECT_EQ(next_sample(), 10);
  EXPECT_EQ(app.run(u"= p.playing;"), "1");
}

TEST_F(AudioPlayerTest, MusicPlaysOnItsOwnChannels) {
  app.run(u"var m = new AudioPlayer(), s = new AudioPlayer();"
          u"m.openFile(dir + \"tune.mod\"); s.openFile(dir + \"one.wav\"); m.play(); s.play();");
  // The module lasts about 480 ms, so its length is checked against bounds and not an exact
  // figure.
  EXPECT_EQ(app.run(u"= m.playing + \" \" + (m.duration > 400 && m.duration < 560);"), "1 true");
  // Pause reaches the channels of the player's own kind: the music stops and the sound plays on.
  EXPECT_EQ(app.run(u"m.pause(); = m.playing + \" \" + s.playing;"), "0 1");
  EXPECT_EQ(app.run(u"m.stop(); s.stop(); = m.playing + \" \" + s.playing + \" \" + m.duration;"), "0 0 0");
}

TEST_F(AudioPlayerTest, FileNamesAndFormats) {
  struct file_case {
    const char16_t* file;
    const char* error;   // of openFile, "" for none
    const char* played;  // of play
  };
  // notes.txt is neither refused nor played: both calls pass silently. A refused file leaves
  // nothing to play, so its play() is silent too, while broken.wav is the one that fails in
  // play().
  const file_case cases[] = {
      {u"short.WAV", "", ""},
      {u"text.mod", "Invalid file format!", ""},
      {u"text.wav", "Invalid file format!", ""},
      {u"notes.txt", "", ""},
      {u"broken.wav", "", "-1000 - Playing the sound failed!"},
  };
  // Declared once outside the loop, so that the separate run that plays can reach the player made
  // by the run that opens.
  app.run(u"var p;");
  for (const file_case& c : cases) {
    std::u16string code = u"p = new AudioPlayer(); try { p.openFile(dir + \"";
    code += c.file;
    code += u"\"); } catch (e) { = e; }";
    EXPECT_EQ(app.errors(code), c.error) << tool::utf8_of(c.file);
    EXPECT_EQ(app.errors(u"try { p.play(); } catch (e) { = e; } p.stop();"), c.played)
        << tool::utf8_of(c.file);
  }
  // A file refused as music leaves the player holding nothing.
  EXPECT_EQ(app.run(u"p.openFile(dir + \"short.WAV\"); try { p.openFile(dir + \"text.mod\"); } catch (e) {}"
                    u"p.play(); = p.playing;"),
            "0");
}

TEST_F(AudioPlayerTest, MissingFilesAreReportedWithTheResolvedPath) {
  std::string folder = app.folder.slash();
  // The two messages come back joined by a bar. A folder is reported in the same words as a
  // missing file.
  EXPECT_EQ(app.errors(u"var p = new AudioPlayer(); try { p.openFile(dir + \"none.wav\"); } catch (e) { = e; }"
                       u"try { p.openFile(dir + \"folder.wav\"); } catch (e) { = e; }"),
            "Error loading file! File '" + folder + "none.wav' not found!|Error loading file! File '" + folder +
                "folder.wav' not found!");
}

TEST_F(AudioPlayerTest, OpeningAnotherFileStopsTheSoundThatPlays) {
  app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"one.wav\"); p.play();");
  EXPECT_EQ(next_sample(), 1000);
  // No stop() is called: opening alone has to silence the channel, as its samples belong to the
  // file being replaced.
  app.run(u"p.openFile(dir + \"short.WAV\");");
  EXPECT_EQ(next_sample(), 0);
  app.run(u"p.play(); p.dispose();");
  EXPECT_EQ(next_sample(), 0);
}

TEST_F(AudioPlayerTest, DisposedPlayerRefusesEveryMember) {
  app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"one.wav\"); p.play(); p.dispose();");
  // A second dispose() is refused like the rest, and so is play() called on the class itself,
  // which has no player behind it.
  const char16_t* members[] = {u"p.play()",          u"p.pause()",   u"p.stop()",     u"p.loop(true)",
                               u"p.seek(10)",        u"p.dispose()", u"= p.playing",  u"= p.position",
                               u"= p.duration",      u"p.openFile(dir + \"one.wav\")",
                               u"AudioPlayer.play()"};
  for (const char16_t* m : members) {
    std::u16string code = u"try { ";
    code += m;
    code += u"; } catch (e) { = e; }";
    EXPECT_EQ(app.errors(code), "Disposed object exception!") << tool::utf8_of(m);
  }
  // A path that names no file is reported first.
  EXPECT_EQ(app.errors(u"try { p.openFile(dir + \"none.wav\"); } catch (e) { = e; }"),
            "Error loading file! File '" + app.folder.slash() + "none.wav' not found!");
}

TEST_F(AudioPlayerTest, ArgumentsAreChecked) {
  // Each call passes one value of the wrong type. Parameters are counted from 0, so the first
  // argument is parameter 0.
  EXPECT_EQ(app.errors(u"var p = new AudioPlayer();"
                       u"try { p.openFile(1); } catch (e) { = e; }"
                       u"try { p.loop(\"yes\"); } catch (e) { = e; }"
                       u"try { p.seek(\"half\"); } catch (e) { = e; }"),
            "parameter 0, expecting string|parameter 0, expecting boolean|parameter 0, expecting integer");
}

TEST_F(AudioPlayerTest, SpeakerThatCannotOpenIsReportedWithItsAnswer) {
  struct open_case {
    int answer;
    const char* message;
  };
  app.run(u"var p;");
  for (open_case c : {open_case{kit_answer::failed, "-3 - Can not open speaker!"},
                      open_case{kit_answer::format_unsupported,
                                "-1 - Can not open speaker, output format not supported!"}}) {
    // This replaces the fixture's sink, so capture is dangling from here on. The new sink returns
    // the given answer from open() and takes no mixer.
    SoundKit::speaker().useSink(std::make_unique<capture_sink>(c.answer));
    EXPECT_EQ(app.errors(u"p = new AudioPlayer(); p.openFile(dir + \"one.wav\");"
                         u"try { p.play(); } catch (e) { = e; } = p.playing;"),
              c.message);
    // A failed open must not leave the speaker marked as open, or later plays would not try to
    // open it again.
    EXPECT_FALSE(SoundKit::speaker().isOpen());
  }
}

TEST_F(AudioPlayerTest, RecorderWarnsOutsideDataAndRecordsNothing) {
  // Remembers where the log ends now, so that the search below covers just what these calls add.
  size_t before = app.session->text().size();
  // Unlike a disposed player, a disposed recorder still takes calls without throwing, a second
  // dispose() included.
  EXPECT_EQ(app.run(u"var r = new AudioRecorder(); r.openFile(\"data://take.wav\");"
                    u"r.record(); r.pause(); r.stop(); r.cancel(); r.dispose(); r.dispose(); r.record();"),
            "");
  EXPECT_EQ(app.session->text().find("Destination", before), std::string::npos);
  std::string log = app.run(u"r.openFile(dir + \"take.wav\");");
  EXPECT_EQ(log, "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + app.folder.slash() +
                     "take.wav'\n");
  EXPECT_FALSE(app.folder.exists("take.wav"));
  EXPECT_EQ(app.errors(u"try { r.openFile(); } catch (e) { = e; }"), "parameter 0, expecting string");
}

TEST_F(AudioPlayerTest, PlaysThroughTheDesktopOutput) {
  // Machines without sound (CI) play through the audio library's dummy
  // driver, or silently where even that is missing.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Destroys the capture sink and selects the device output, which opens at the next play.
  SoundKit::speaker().useSink(nullptr);
  // Looping, so a slow machine cannot see the music end before it asks.
  std::string result = app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"tune.mod\"); p.loop(true);"
                               u"try { p.play(); = p.playing; } catch (e) { = e; } p.dispose();");
  EXPECT_EQ(result, "1");
  SoundKit::speaker().close();
}

// A machine without a sound device plays as a muted phone: play() succeeds,
// the sound runs its length unheard, and the log says so once.
TEST_F(AudioPlayerTest, WithoutASoundDeviceSoundsPlaySilentlyAfterOneWarning) {
  // Copied into a string because setenv may invalidate the pointer getenv gave. If the variable
  // was unset, the test leaves it as "dummy".
  std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "dummy";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SoundKit::speaker().useSink(nullptr);
  std::string log = app.run(u"var p = new AudioPlayer(); p.openFile(dir + \"short.WAV\"); p.play(); = p.playing;"
                            u"var q = new AudioPlayer(); q.openFile(dir + \"one.wav\"); q.play(); = q.playing;");
  // Two players start but the warning comes once, since the speaker is already open for the
  // second. The two ones are the playing values of p and q.
  EXPECT_EQ(log, std::string("Log-W:\t0\t") + silent_speaker_warning + "\n11");
  // The quarter second passes on the silent output's own clock.
  std::string playing = "1";
  // Polls for at least 5 seconds in steps of 10 ms, far longer than the 250 ms sound, so a slow
  // machine does not fail the test.
  for (int i = 0; i < 500 && playing == "1"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    playing = app.run(u"= p.playing;");
  }
  EXPECT_EQ(playing, "0");
  SoundKit::speaker().close();
  // The driver name is put back so that later tests in the same process do not open the silent
  // output.
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

// Needs no fixture, because the name is unknown to the script before any sound is touched.
TEST(AudioModuleTest, ClassesExistOnlyWhereTheManifestUsesMedia) {
  script_app without("sensor");
  EXPECT_EQ(without.errors(u"try { new AudioPlayer(); } catch (e) { = e; }"),
            "Variable not found - AudioPlayer");
}

}  // namespace
}  // namespace services_testing
