#pragma once
// Character encoders: what turns a stream's bytes into characters and back.
// Each kind has one shared instance that holds no state, so any number of
// streams may use it at once.

namespace nlv {

class stream;

class encoder {
 public:
  // Runs when the encoder is set on a stream.
  virtual void attach(stream& s) = 0;
  // The next character; a negative byte result (-1 the end, -2 a socket
  // time-out) comes back unchanged.
  virtual int get(stream& s) = 0;
  virtual bool put(stream& s, int ch) = 0;
  virtual const char* name() const = 0;

 protected:
  ~encoder() = default;
};

// Each byte one character.
class raw_encoder final : public encoder {
 public:
  void attach(stream&) override {}
  int get(stream& s) override;
  bool put(stream& s, int ch) override;
  const char* name() const override { return "raw"; }
};

// UTF-8; characters outside the Basic Multilingual Plane read as surrogate
// pairs. Attaching to an input stream consumes a leading U+FEFF and
// otherwise rewinds to the start.
class utf8_encoder final : public encoder {
 public:
  void attach(stream& s) override;
  int get(stream& s) override;
  bool put(stream& s, int ch) override;
  const char* name() const override { return "utf8"; }
};

// UTF-16, low byte first; attaching as for UTF-8.
class unicode_encoder final : public encoder {
 public:
  void attach(stream& s) override;
  int get(stream& s) override;
  bool put(stream& s, int ch) override;
  const char* name() const override { return "unicode"; }
};

encoder* raw_encoder_instance();
encoder* utf8_encoder_instance();
encoder* unicode_encoder_instance();

}  // namespace nlv
