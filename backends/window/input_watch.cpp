/*
 * A helper thread, created by the first Start, sleeps on a condition variable until a descriptor
 * is set, then polls it together with a nonblocking self-pipe; readiness posts one registered SDL
 * event and clears the watch.
 */
#include "backends/window/input_watch.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "backends/window/sdl_library.h"

namespace host {
namespace {

// Ends the helper's poll; a full pipe already will.
void Poke(int fd) { [[maybe_unused]] const ssize_t ignored = write(fd, "!", 1); }

}  // namespace

InputWatch::InputWatch() : event_type_(SDL_RegisterEvents(1)) {
  // Without the pipe, Start returns at once, so no thread runs and no event is ever posted.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

InputWatch::~InputWatch() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  started_.notify_one();
  if (wake_[1] >= 0) Poke(wake_[1]);
  if (thread_.joinable()) thread_.join();
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

void InputWatch::Start(int fd) {
  if (wake_[0] < 0) return;
  {
    std::lock_guard lock(mutex_);
    watched_fd_ = fd;
  }
  if (!thread_.joinable()) thread_ = std::thread(&InputWatch::Run, this);
  started_.notify_one();
}

void InputWatch::Stop() {
  std::lock_guard lock(mutex_);
  watched_fd_ = -1;
  // Pokes only while the helper sits in poll; otherwise it sees -1 when it next takes the lock.
  if (polling_) Poke(wake_[1]);
}

void InputWatch::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    started_.wait(lock, [this] { return quit_ || watched_fd_ >= 0; });
    if (quit_) return;
    const int fd = watched_fd_;
    polling_ = true;
    lock.unlock();
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    lock.lock();
    polling_ = false;
    // A wake byte wins over input: the pipe is drained and the loop reads watched_fd_ again, since
    // Stop may have cleared it or Start changed it.
    if (fds[1].revents != 0) {
      char drained[16];
      while (read(wake_[0], drained, sizeof drained) > 0) {
      }
      continue;
    }
    // The fd comparison drops readiness from a descriptor that Start replaced while the lock was
    // released.
    if (ready > 0 && fds[0].revents != 0 && watched_fd_ == fd) {
      watched_fd_ = -1;  // once per Start: the waiting thread reads the input and starts again
      SDL_Event event{};
      event.type = event_type_;
      SDL_PushEvent(&event);
    }
  }
}

}  // namespace host
