// Threads and their meeting points with the user-interface thread.
//
// TThread runs Execute on a thread of its own. Synchronize and Queue hand a
// method to the user-interface thread, which runs them when its message loop
// calls CheckSynchronize; the window system registers WakeMainThread to be
// woken when something is handed over. OnTerminate runs on the
// user-interface thread once Execute has returned.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "rtl/SysUtils.h"
#include "rtl/WinTypes.h"

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

using TThreadMethod = TClosure<void()>;
using TThreadID = DWORD;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

class EThread : public Exception {
  QUILLA_CLASS(EThread, Exception)
 public:
  using Exception::Exception;
};

// The user-interface thread: the thread that started the program.
extern TThreadID MainThreadID;
// True on the user-interface thread.
bool InMainThread();
// Called (from any thread) when a method has been handed to the
// user-interface thread; the message loop sets it to wake itself up.
extern TNotifyEvent WakeMainThread;
// Runs the methods handed to the user-interface thread. Call it from that
// thread only (EThread otherwise). With Timeout > 0 (milliseconds) it first
// waits that long for something to arrive when nothing is there. Returns
// true when it ran anything. An exception of a Synchronize'd method goes back
// to the calling thread; one of a Queue'd method leaves CheckSynchronize.
bool CheckSynchronize(int Timeout = 0);

class TThread : public TObject {
  QUILLA_CLASS(TThread, TObject)
 public:
  // A thread created suspended starts with Start (or Resume). One created
  // not suspended starts once it is fully built: a C++ base cannot run the
  // descendant's Execute before the descendant's constructor has finished, so
  // the creator calls AfterConstruction() when construction is done.
  explicit TThread(bool CreateSuspended);
  // Terminates and waits for a thread that is still running (never for one
  // that frees itself: that one is gone when its destructor runs). This runs
  // after the descendant's destructor: a descendant whose Execute uses its
  // own members stops the thread in its destructor (Terminate, WaitFor).
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void AfterConstruction();
  // Starts a suspended thread; starting it twice raises EThread.
  void Start();
  void Resume() { Start(); }
  // Sets Terminated; Execute is expected to look at it and return.
  void Terminate() { FTerminated = true; }
  // Waits until the thread has ended (OnTerminate included) and returns
  // ReturnValue. On the user-interface thread it keeps running the methods
  // handed over meanwhile. Not allowed on a thread that frees itself.
  int WaitFor();

  // Runs Method on the user-interface thread and waits until it has run
  // (directly when called there).
  void Synchronize(TThreadMethod Method);
  static void Synchronize(TThread* Thread, TThreadMethod Method);
  // Hands Method to the user-interface thread without waiting.
  void Queue(TThreadMethod Method);
  static void Queue(TThread* Thread, TThreadMethod Method);

  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FFinished; }
  bool Started() const { return FStarted; }
  bool Suspended() const { return !FStarted; }
  bool FreeOnTerminate = false;
  TNotifyEvent OnTerminate;
  int ReturnValue = 0;
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException() const { return FFatalException; }
  // The native handle and the system's id of the running thread (0 before
  // it starts).
  std::uintptr_t Handle() const { return FHandle; }
  TThreadID ThreadID() const { return FThreadID; }
  TThreadPriority Priority = tpNormal;

 protected:
  virtual void Execute() = 0;
  // Calls OnTerminate on the user-interface thread.
  virtual void DoTerminate();

 private:
  void Run();
  // Waits for Run to finish (running handed-over methods meanwhile on the
  // user-interface thread).
  void WaitEnded();
  void CallOnTerminate() { OnTerminate(this); }

  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FDone;
  bool FEnded = false;  // Run has finished everything, guarded by FLock
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  bool FStarted = false;
  bool FCreateSuspended;
  std::exception_ptr FFatalException;
  std::uintptr_t FHandle = 0;
  std::atomic<TThreadID> FThreadID{0};
};

// A lock the same thread may take again (as the platform's critical section).
class TCriticalSection : public TObject {
  QUILLA_CLASS(TCriticalSection, TObject)
 public:
  void Acquire() { FLock.lock(); }
  void Release() { FLock.unlock(); }
  bool TryEnter() { return FLock.try_lock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }

 private:
  std::recursive_mutex FLock;
};

// An event threads wait for. A manual-reset event stays signalled until
// ResetEvent; an automatic one lets one waiter through and resets itself.
// Events are private to the process (a name is accepted and not used).
class TEvent : public TObject {
  QUILLA_CLASS(TEvent, TObject)
 public:
  TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const String& Name);
  // A manual-reset event, not signalled.
  TEvent() : TEvent(nullptr, true, false, String()) {}

  void SetEvent();
  void ResetEvent();
  // Timeout in milliseconds, INFINITE to wait for ever.
  TWaitResult WaitFor(DWORD Timeout = INFINITE);

 private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FManualReset;
  bool FSignaled;
};

using TSimpleEvent = TEvent;
