// Lets a wait for the window's events also end when a descriptor (the terminal's keys) has input:
// a helper thread blocks on the descriptor and posts an SDL event when it becomes readable, so
// the one waiting thread sleeps in SDL_WaitEvent and uses no processor time until either comes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace host {

class InputWatch {
 public:
  // SDL's events must be initialised.
  InputWatch();
  ~InputWatch();
  InputWatch(const InputWatch&) = delete;
  InputWatch& operator=(const InputWatch&) = delete;

  // From now until Stop(), one event is posted once fd has input to read.
  void Start(int fd);
  void Stop();

 private:
  void Run();

  uint32_t event_type_;
  int wake_[2] = {-1, -1};  // a pipe that ends the helper's poll
  std::mutex mutex_;
  std::condition_variable started_;
  int watched_fd_ = -1;  // -1: not watching
  bool polling_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace host
