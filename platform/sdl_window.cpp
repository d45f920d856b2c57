// The desktop window: its creation, event translation and presenting.
#include "platform/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// A user event type of our own carries pushed desktop events.
uint32_t pushed_event_type() {
  static uint32_t type = SDL_RegisterEvents(1);
  return type;
}

DesktopKey key_of(SDL_Keycode k) {
  switch (k) {
    case SDLK_F1: return DesktopKey::f1;
    case SDLK_F2: return DesktopKey::f2;
    case SDLK_F3: return DesktopKey::f3;
    case SDLK_F4: return DesktopKey::f4;
    case SDLK_F11: return DesktopKey::f11;
    case SDLK_F12: return DesktopKey::f12;
    case SDLK_ESCAPE: return DesktopKey::escape;
    case SDLK_BACKSPACE: return DesktopKey::backspace;
    case SDLK_CLEAR: return DesktopKey::clear;
    case SDLK_RETURN: return DesktopKey::enter;
    case SDLK_KP_ENTER: return DesktopKey::keypad_enter;
    case SDLK_UP: return DesktopKey::up;
    case SDLK_DOWN: return DesktopKey::down;
    case SDLK_LEFT: return DesktopKey::left;
    case SDLK_RIGHT: return DesktopKey::right;
    case SDLK_HOME: return DesktopKey::home;
    case SDLK_END: return DesktopKey::end;
    case SDLK_KP_0: return DesktopKey::keypad0;
    case SDLK_KP_1: return DesktopKey::keypad1;
    case SDLK_KP_2: return DesktopKey::keypad2;
    case SDLK_KP_3: return DesktopKey::keypad3;
    case SDLK_KP_4: return DesktopKey::keypad4;
    case SDLK_KP_5: return DesktopKey::keypad5;
    case SDLK_KP_6: return DesktopKey::keypad6;
    case SDLK_KP_7: return DesktopKey::keypad7;
    case SDLK_KP_8: return DesktopKey::keypad8;
    case SDLK_KP_9: return DesktopKey::keypad9;
    case SDLK_KP_PLUS: return DesktopKey::keypad_plus;
    case SDLK_KP_MINUS: return DesktopKey::keypad_minus;
    case SDLK_EQUALS:
    case SDLK_PLUS: return DesktopKey::plus_equals;
    case SDLK_MINUS: return DesktopKey::minus;
    case SDLK_i: return DesktopKey::letter_i;
    case SDLK_o: return DesktopKey::letter_o;
    default: return DesktopKey::other;
  }
}

// The desktop event an SDL event stands for; false for events of no use.
bool translate(const SDL_Event& e, uint32_t windowID, DesktopEvent& out) {
  out = DesktopEvent{};
  if (e.type == pushed_event_type()) {
    std::memcpy(&out, e.user.data1, sizeof out);
    delete static_cast<DesktopEvent*>(e.user.data1);
    return true;
  }
  switch (e.type) {
    case SDL_QUIT:
      out.kind = DesktopEvent::close;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != windowID) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out.kind = DesktopEvent::close; return true;
        case SDL_WINDOWEVENT_MOVED:
          out.kind = DesktopEvent::moved;
          out.x = e.window.data1;
          out.y = e.window.data2;
          return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = DesktopEvent::activated; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = DesktopEvent::deactivated; return true;
        case SDL_WINDOWEVENT_EXPOSED: out.kind = DesktopEvent::exposed; return true;
        default: return false;
      }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? DesktopEvent::button_down : DesktopEvent::button_up;
      out.x = e.button.x;
      out.y = e.button.y;
      return true;
    case SDL_MOUSEMOTION:
      out.kind = DesktopEvent::pointer_moved;
      out.x = e.motion.x;
      out.y = e.motion.y;
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = e.type == SDL_KEYDOWN ? DesktopEvent::key_down : DesktopEvent::key_up;
      out.key = key_of(e.key.keysym.sym);
      out.ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      return true;
    case SDL_TEXTINPUT:
      out.kind = DesktopEvent::text_input;
      static_assert(sizeof(DesktopEvent::text) >= sizeof(e.text.text));
      std::memcpy(out.text, e.text.text, sizeof e.text.text);
      out.text[sizeof out.text - 1] = 0;
      return true;
    default:
      return false;
  }
}

// The kind of desktop event a waiting SDL event stands for, without taking
// it; none for events of no use.
DesktopEvent::Kind waiting_kind(const SDL_Event& e, uint32_t windowID) {
  if (e.type == pushed_event_type()) return static_cast<const DesktopEvent*>(e.user.data1)->kind;
  DesktopEvent scratch;
  return translate(e, windowID, scratch) ? scratch.kind : DesktopEvent::none;
}

// A pointer move carries the pointer's current place: moves waiting right
// after it are taken with it and only the latest place is kept (events of
// no use between them go too), as desktop systems that never queue mouse
// moves deliver them. Whatever else waits keeps its place in the queue.
void take_later_moves(uint32_t windowID, DesktopEvent& out) {
  SDL_Event next;
  while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    bool pushed = next.type == pushed_event_type();
    DesktopEvent::Kind kind = waiting_kind(next, windowID);
    if (kind != DesktopEvent::pointer_moved && (pushed || kind != DesktopEvent::none)) return;
    if (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return;
    if (kind == DesktopEvent::pointer_moved) translate(next, windowID, out);
  }
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::create(const std::string& title, int left, int top, int clientWidth,
                                             int clientHeight, std::string& error) {
  // The window's surface is a plain memory image that the video driver puts
  // on the desktop: left to itself SDL would draw it through a 3D renderer,
  // which loads a GPU driver or Mesa's software one for a picture of a few
  // hundred pixels. Only a video driver that has no such image (Wayland's)
  // gets SDL's own choice.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  std::unique_ptr<SdlWindow> w = open(title, left, top, clientWidth, clientHeight, error);
  SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
  if (!w) w = open(title, left, top, clientWidth, clientHeight, error);
  return w;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, int left, int top, int clientWidth,
                                           int clientHeight, std::string& error) {
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  int width = std::max(clientWidth, 1), height = std::max(clientHeight, 1);
  SDL_Rect desktop;
  if (SDL_GetDisplayBounds(0, &desktop) == 0) {
    left = std::max(desktop.x, std::min(left, desktop.x + desktop.w - width));
    top = std::max(desktop.y, std::min(top, desktop.y + desktop.h - height));
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->window_ = SDL_CreateWindow(title.c_str(), left, top, width, height, SDL_WINDOW_SHOWN);
  if (!w->window_) {
    error = SDL_GetError();
    return nullptr;
  }
  if (!SDL_GetWindowSurface(w->window_)) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_StartTextInput();
  return w;
}

SdlWindow::~SdlWindow() {
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(kSubsystems);
}

bool SdlWindow::pollEvent(DesktopEvent& out) {
  uint32_t id = SDL_GetWindowID(window_);
  SDL_Event e;
  // Events of no use to the emulator are skipped, so that one pass of the
  // loop handles one event that matters.
  while (SDL_PollEvent(&e)) {
    if (!translate(e, id, out)) continue;
    if (out.kind == DesktopEvent::pointer_moved) take_later_moves(id, out);
    return true;
  }
  return false;
}

void SdlWindow::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

std::string SdlWindow::title() const { return SDL_GetWindowTitle(window_); }

void SdlWindow::setClientSize(int width, int height) {
  SDL_SetWindowSize(window_, width > 0 ? width : 1, height > 0 ? height : 1);
}

void SdlWindow::clientSize(int* width, int* height) const { SDL_GetWindowSize(window_, width, height); }

void SdlWindow::position(int* left, int* top) const { SDL_GetWindowPosition(window_, left, top); }

void SdlWindow::present(const uint32_t* pixels, int width, int height, int rowBytes, int destWidth,
                        int destHeight) {
  if (!pixels || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0) return;
  // Made again after every change of the window's size.
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen) return;
  // Read as XRGB words, the picture has no alpha to blend with: its pixels
  // arrive as they are.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            rowBytes, SDL_PIXELFORMAT_RGB888);
  if (!picture) return;
  if (destWidth < screen->w || destHeight < screen->h)
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 255, 255));
  SDL_Rect dest{0, 0, destWidth, destHeight};
  if (destWidth == width && destHeight == height)
    SDL_BlitSurface(picture, nullptr, screen, &dest);
  else
    SDL_BlitScaled(picture, nullptr, screen, &dest);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(window_);
}

bool SdlWindow::clientPixel(int x, int y, uint32_t& rgb) const {
  SDL_Surface* screen = SDL_GetWindowSurface(window_);
  if (!screen || x < 0 || y < 0 || x >= screen->w || y >= screen->h) return false;
  uint32_t word = 0;
  const uint8_t* row = static_cast<const uint8_t*>(screen->pixels) + size_t(y) * size_t(screen->pitch);
  std::memcpy(&word, row + size_t(x) * screen->format->BytesPerPixel,
              std::min<size_t>(sizeof word, screen->format->BytesPerPixel));
  uint8_t r, g, b;
  SDL_GetRGB(word, screen->format, &r, &g, &b);
  rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  return true;
}

bool pushDesktopEvent(const DesktopEvent& event) {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  SDL_Event e{};
  e.type = pushed_event_type();
  e.user.data1 = new DesktopEvent(event);
  if (SDL_PushEvent(&e) != 1) {
    delete static_cast<DesktopEvent*>(e.user.data1);
    return false;
  }
  return true;
}
