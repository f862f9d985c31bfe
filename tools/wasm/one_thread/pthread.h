// The few POSIX thread calls libde265 makes, for a page's module that runs on one thread (WASI's
// C library has none): locks that have nothing to wait for, and no thread ever started, so the
// decoder does all of its work in the caller's thread.
#pragma once

#include <errno.h>

// The C library's own types for them.
#define __NEED_pthread_t
#define __NEED_pthread_attr_t
#define __NEED_pthread_mutex_t
#define __NEED_pthread_mutexattr_t
#define __NEED_pthread_cond_t
#define __NEED_pthread_condattr_t
#include <bits/alltypes.h>

static inline int pthread_mutex_init(pthread_mutex_t* m, const pthread_mutexattr_t* a) {
  (void)m, (void)a;
  return 0;
}
static inline int pthread_mutex_destroy(pthread_mutex_t* m) { return (void)m, 0; }
static inline int pthread_mutex_lock(pthread_mutex_t* m) { return (void)m, 0; }
static inline int pthread_mutex_unlock(pthread_mutex_t* m) { return (void)m, 0; }
static inline int pthread_cond_init(pthread_cond_t* c, const pthread_condattr_t* a) {
  (void)c, (void)a;
  return 0;
}
static inline int pthread_cond_destroy(pthread_cond_t* c) { return (void)c, 0; }
static inline int pthread_cond_broadcast(pthread_cond_t* c) { return (void)c, 0; }
static inline int pthread_cond_signal(pthread_cond_t* c) { return (void)c, 0; }
static inline int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
  (void)c, (void)m;
  return 0;
}
static inline int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*run)(void*),
                                 void* with) {
  (void)t, (void)a, (void)run, (void)with;
  return EAGAIN;  // a thread cannot be had
}
static inline int pthread_join(pthread_t t, void** result) {
  (void)t, (void)result;
  return 0;
}
