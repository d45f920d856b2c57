/*
 * Describes a V4L2 camera and takes single pictures from it. A device object holds the descriptor,
 * the mapped buffers and the streaming flag for the length of one call, and its destructor undoes
 * as much as was reached. A capture agrees on a format, maps and queues the driver's buffers,
 * starts the stream, waits for one filled buffer and converts it to opaque 32-bit pixels.
 * Conversion follows the format the driver answered with, not the one asked for.
 */
#include "platform/video_capture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int frame_wait_ms = 3000;
constexpr unsigned buffer_count = 2;
// The size asked for; the driver answers with the nearest it has.
constexpr unsigned wanted_width = 640;
constexpr unsigned wanted_height = 480;
// Bounds the picture's allocation: 8192 x 8192 pixels of 4 bytes are 256 MiB.
constexpr unsigned largest_side = 8192;

// Repeats a request that a signal interrupted, so callers see real failures alone.
int xioctl(int fd, unsigned long request, void* arg) {
  int rc;
  do rc = ioctl(fd, request, arg);
  while (rc < 0 && errno == EINTR);
  return rc;
}

std::string device_path(int index) { return "/dev/video" + std::to_string(index); }

class device {
 public:
  // A failed open leaves fd_ negative, which both users of the class check first. Non-blocking, so
  // waiting is left to poll with its time limit.
  explicit device(int index) : fd_(open(device_path(index).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
  // The stream stops before its buffers are unmapped, and the descriptor, needed for the stop
  // request, closes last.
  ~device() {
    if (streaming_) {
      v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    for (auto& m : maps_) munmap(m.start, m.length);
    if (fd_ >= 0) close(fd_);
  }
  device(const device&) = delete;
  device& operator=(const device&) = delete;

  int fd() const { return fd_; }

  bool capture(CameraFrame& frame, std::string& reason);

 private:
  struct mapping {
    void* start;
    size_t length;
  };
  // Reads errno, so it must be called before anything else can change it.
  bool fail(std::string& reason, const char* what) {
    reason = std::string(what) + ": " + std::strerror(errno);
    return false;
  }

  int fd_;
  bool streaming_ = false;
  std::vector<mapping> maps_;
};

uint8_t clamp_byte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

uint32_t rgb(int r, int g, int b) {
  return 0xFF000000u | uint32_t(clamp_byte(r)) << 16 | uint32_t(clamp_byte(g)) << 8 | clamp_byte(b);
}

// ITU-R BT.601 limited range, in integers.
uint32_t from_yuv(int y, int u, int v) {
  // Luma 16 is black, 235 white, and chroma 128 is neutral. For y 235, u 128, v 128: c is 219, and
  // (298 * 219 + 128) >> 8 gives 255 in all three channels. Values outside 0 to 255 are clamped in
  // rgb.
  int c = y - 16, d = u - 128, e = v - 128;
  return rgb((298 * c + 409 * e + 128) >> 8, (298 * c - 100 * d - 208 * e + 128) >> 8,
             (298 * c + 516 * d + 128) >> 8);
}

bool convert(const v4l2_pix_format& f, const uint8_t* data, size_t used, CameraFrame& frame,
             std::string& reason) {
  size_t w = f.width, h = f.height;
  size_t line = f.bytesperline;
  bool yuyv = f.pixelformat == V4L2_PIX_FMT_YUYV;
  bool rgb24 = f.pixelformat == V4L2_PIX_FMT_RGB24, bgr24 = f.pixelformat == V4L2_PIX_FMT_BGR24;
  if (!yuyv && !rgb24 && !bgr24) {
    reason = "the camera offers no supported pixel format";
    return false;
  }
  size_t min_line = w * (yuyv ? 2 : 3);
  // Rows may be padded, so the driver's line length is kept unless it is too short to hold a row
  // of pixels.
  if (line < min_line) line = min_line;
  // The last row needs no padding, hence min_line for it. A 640 x 480 YUYV picture without padding
  // needs 1280 * 479 + 1280 = 614400 bytes. Zero height is tested first because h - 1 would wrap
  // around. The frame is untouched until these checks pass.
  if (w == 0 || h == 0 || w > largest_side || h > largest_side || used < line * (h - 1) + min_line) {
    reason = "the camera delivered an incomplete frame";
    return false;
  }
  frame.width = int(w);
  frame.height = int(h);
  frame.pixels.resize(w * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* row = data + y * line;
    uint32_t* out = frame.pixels.data() + y * w;
    if (yuyv) {
      // Four bytes hold two pixels, as Y, U, Y, V: each pixel has its own luma and the pair shares
      // the chroma.
      for (size_t x = 0; x + 1 < w; x += 2) {
        const uint8_t* p = row + x * 2;
        out[x] = from_yuv(p[0], p[1], p[3]);
        out[x + 1] = from_yuv(p[2], p[1], p[3]);
      }
      // An odd last pixel has no V within its row: at width 5 the row ends at byte 9, its U.
      // Neutral 128 stands in.
      if (w % 2) out[w - 1] = from_yuv(row[(w - 1) * 2], row[(w - 1) * 2 + 1], 128);
    } else {
      for (size_t x = 0; x < w; ++x) {
        const uint8_t* p = row + x * 3;
        out[x] = rgb24 ? rgb(p[0], p[1], p[2]) : rgb(p[2], p[1], p[0]);
      }
    }
  }
  return true;
}

bool device::capture(CameraFrame& frame, std::string& reason) {
  if (fd_ < 0) return fail(reason, "cannot open the camera");
  v4l2_format fmt{};
  fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  fmt.fmt.pix.width = wanted_width;
  fmt.fmt.pix.height = wanted_height;
  fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
  fmt.fmt.pix.field = V4L2_FIELD_NONE;
  // The driver writes what it really chose back into fmt, possibly another size or pixel format;
  // convert works from that.
  if (xioctl(fd_, VIDIOC_S_FMT, &fmt) < 0) return fail(reason, "cannot set the video format");
  v4l2_requestbuffers req{};
  req.count = buffer_count;
  req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  req.memory = V4L2_MEMORY_MMAP;
  if (xioctl(fd_, VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
    return fail(reason, "the camera has no capture buffers");
  // The driver may grant a different number of buffers than requested, so its answer sets the
  // loop.
  for (unsigned i = 0; i < req.count; ++i) {
    v4l2_buffer buf{};
    buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buf.memory = V4L2_MEMORY_MMAP;
    buf.index = i;
    if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) < 0) return fail(reason, "cannot query a buffer");
    void* start = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
    if (start == MAP_FAILED) return fail(reason, "cannot map a buffer");
    // Recorded before the buffer is queued, so the destructor unmaps it even if queuing fails.
    maps_.push_back({start, buf.length});
    if (xioctl(fd_, VIDIOC_QBUF, &buf) < 0) return fail(reason, "cannot queue a buffer");
  }
  v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return fail(reason, "cannot start the camera");
  streaming_ = true;
  pollfd p{fd_, POLLIN, 0};
  int rc;
  do rc = poll(&p, 1, frame_wait_ms);
  while (rc < 0 && errno == EINTR);
  // A time-out sets no errno, so the reason is a fixed text; a failed poll shares it.
  if (rc <= 0) {
    reason = "the camera delivered no frame in time";
    return false;
  }
  v4l2_buffer buf{};
  buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  buf.memory = V4L2_MEMORY_MMAP;
  if (xioctl(fd_, VIDIOC_DQBUF, &buf) < 0) return fail(reason, "cannot take the frame");
  // The index comes from the driver and is checked before it selects a mapping.
  if (buf.index >= maps_.size()) {
    reason = "the camera named an unknown buffer";
    return false;
  }
  // A length of 0 is taken as a full buffer, and a longer one is cut to the mapping so that
  // convert never reads past it.
  size_t used = buf.bytesused ? buf.bytesused : maps_[buf.index].length;
  if (used > maps_[buf.index].length) used = maps_[buf.index].length;
  return convert(fmt.fmt.pix, static_cast<const uint8_t*>(maps_[buf.index].start), used, frame, reason);
}

}  // namespace

// On failure error receives an errno value and info is left as it was.
bool describeCamera(int index, CameraInfo& info, int& error) {
  device d(index);
  if (d.fd() < 0) {
    error = errno;
    return false;
  }
  v4l2_capability cap{};
  if (xioctl(d.fd(), VIDIOC_QUERYCAP, &cap) < 0) {
    error = errno;
    return false;
  }
  // device_caps describes the opened node, while capabilities covers the whole hardware, whose
  // other nodes may do different things.
  uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
  // Streaming is required because capture works through mapped buffers.
  if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
    error = ENODEV;
    return false;
  }
  // strnlen stops at the array's end should the name fill it without a zero.
  info.card.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
  char version[32];
  // One byte per part: 0x060128 becomes "6.1.40".
  std::snprintf(version, sizeof version, "%u.%u.%u", (cap.version >> 16) & 0xFF,
                (cap.version >> 8) & 0xFF, cap.version & 0xFF);
  info.version = version;
  return true;
}

// Every call opens and starts the camera anew; the pixels are copied into frame before the device
// is released.
bool captureFrame(int index, CameraFrame& frame, std::string& reason) {
  device d(index);
  return d.capture(frame, reason);
}
