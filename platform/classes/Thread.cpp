/*
 * Runs methods on worker threads and hands selected ones over to the main thread. Synchronize and
 * Queue put requests into one process-wide queue, which CheckSynchronize empties on the main
 * thread; a synchronizing sender blocks until its request has run, a queueing one carries on. A
 * thread passes through Start, Run and DoTerminate, and OnTerminate goes through the same queue,
 * so the main thread must keep calling CheckSynchronize for workers to finish. TEvent is a
 * separate signal built on a mutex and a condition variable.
 */
#include "classes/Thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>

QUILLA_IMPLEMENT_CLASS(EThread)
QUILLA_IMPLEMENT_CLASS(TThread)
QUILLA_IMPLEMENT_CLASS(TCriticalSection)
QUILLA_IMPLEMENT_CLASS(TEvent)

namespace {

TThreadID CurrentThreadID() { return static_cast<TThreadID>(syscall(SYS_gettid)); }

// The handed-over methods wait here until the user-interface thread runs them.
struct SyncRequest {
  TThreadMethod Method;
  bool Waited = false;  // Synchronize: the sender waits; Queue: freed after running
  bool Done = false;
  std::exception_ptr Error;
};

struct SyncQueue {
  std::mutex Lock;
  std::condition_variable Arrived;  // something was queued
  std::condition_variable Ran;      // a waited request has run
  std::deque<SyncRequest*> Items;
};

SyncQueue& Sync() {
  static SyncQueue q;
  return q;
}

std::thread::id& MainThreadStdId() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

// Called on the sender's thread after the queue lock is released, so the hook may itself reach the
// queue.
void Wake(TThread* sender) {
  if (Assigned(WakeMainThread)) WakeMainThread(sender);
}

void Enqueue(SyncRequest* r, TThread* sender) {
  {
    std::lock_guard<std::mutex> g(Sync().Lock);
    Sync().Items.push_back(r);
  }
  Sync().Arrived.notify_all();
  Wake(sender);
}

}  // namespace

// Static initialisation runs on the thread that starts the program.
TThreadID MainThreadID = CurrentThreadID();
TNotifyEvent WakeMainThread;
namespace {
// Forces the id to be recorded during static initialisation; otherwise the first caller of
// InMainThread, perhaps a worker, would be taken for the main thread.
const bool mainThreadNoted = (MainThreadStdId(), true);
}

bool InMainThread() { return std::this_thread::get_id() == MainThreadStdId(); }

bool CheckSynchronize(int Timeout) {
  if (!InMainThread())
    throw EThread("CheckSynchronize called from a thread that is not the main thread");
  std::deque<SyncRequest*> items;
  {
    std::unique_lock<std::mutex> g(Sync().Lock);
    if (Sync().Items.empty() && Timeout > 0)
      Sync().Arrived.wait_for(g, std::chrono::milliseconds(Timeout), [] { return !Sync().Items.empty(); });
    // Taking the whole batch lets the methods run without the lock. Requests that arrive meanwhile
    // wait for the next call.
    items.swap(Sync().Items);
  }
  if (items.empty()) return false;
  while (!items.empty()) {
    SyncRequest* r = items.front();
    items.pop_front();
    if (r->Waited) {
      try {
        r->Method();
      } catch (...) {
        r->Error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> g(Sync().Lock);
        r->Done = true;
      }
      Sync().Ran.notify_all();
    } else {
      std::unique_ptr<SyncRequest> owned(r);
      try {
        r->Method();
      } catch (...) {
        // Put back what has not run yet, in order, before letting it out.
        std::lock_guard<std::mutex> g(Sync().Lock);
        // With A, B and C taken and D queued meanwhile, an exception from A leaves B, C, D; A
        // itself is already popped and is freed.
        Sync().Items.insert(Sync().Items.begin(), items.begin(), items.end());
        throw;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread() {
  if (FThread.joinable()) {
    if (std::this_thread::get_id() == FThread.get_id()) {
      // Freeing itself at the end of Run.
      FThread.detach();
    } else {
      Terminate();
      WaitEnded();
      FThread.join();
    }
  }
}

void TThread::AfterConstruction() {
  if (!FCreateSuspended && !FStarted) Start();
}

void TThread::Start() {
  if (FStarted) throw EThread("Cannot call Start on a running or terminated thread");
  FStarted = true;
  // The new thread waits for this lock, so that it cannot end (and perhaps
  // free the object) before FThread has been assigned.
  std::lock_guard<std::mutex> g(FLock);
  FThread = std::thread([this] { Run(); });
  FHandle = static_cast<std::uintptr_t>(FThread.native_handle());
}

void TThread::Run() {
  { std::lock_guard<std::mutex> g(FLock); }
  FThreadID = CurrentThreadID();
  try {
    // A thread terminated before it got here skips Execute but still goes through DoTerminate.
    if (!FTerminated) Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  // Read before DoTerminate, so an OnTerminate handler that changes FreeOnTerminate comes too
  // late.
  bool freeThread = FreeOnTerminate;
  FFinished = true;
  try {
    DoTerminate();
  } catch (...) {
    if (!FFatalException) FFatalException = std::current_exception();
  }
  if (freeThread) {
    // The destructor sees its own thread and detaches it; no member may be touched afterwards.
    delete this;
    return;
  }
  {
    std::lock_guard<std::mutex> g(FLock);
    FEnded = true;
  }
  FDone.notify_all();
}

void TThread::DoTerminate() {
  if (Assigned(OnTerminate)) Synchronize(TThreadMethod(this, &TThread::CallOnTerminate));
}

int TThread::WaitFor() {
  if (FreeOnTerminate && FStarted) throw EThread("Cannot call WaitFor on a thread that frees itself");
  if (!FStarted) throw EThread("Cannot call WaitFor on a thread that has not started");
  if (std::this_thread::get_id() == FThread.get_id()) throw EThread("A thread cannot wait for itself");
  WaitEnded();
  return ReturnValue;
}

// The main thread cannot simply block: the ending thread may itself be waiting in Synchronize, and
// both would hang. It therefore alternates between running requests and waits of up to 5 ms, since
// a new request does not signal FDone. FLock is released meanwhile because Run needs it to set
// FEnded.
void TThread::WaitEnded() {
  std::unique_lock<std::mutex> g(FLock);
  if (InMainThread()) {
    while (!FEnded) {
      g.unlock();
      CheckSynchronize(0);
      g.lock();
      if (FEnded) break;
      FDone.wait_for(g, std::chrono::milliseconds(5));
    }
  } else {
    FDone.wait(g, [this] { return FEnded; });
  }
}

void TThread::Synchronize(TThreadMethod Method) { Synchronize(this, Method); }

void TThread::Synchronize(TThread* Thread, TThreadMethod Method) {
  if (InMainThread()) {
    Method();
    return;
  }
  // The request can live on the stack because this call does not return before Done is set.
  SyncRequest r;
  r.Method = Method;
  r.Waited = true;
  Enqueue(&r, Thread);
  {
    std::unique_lock<std::mutex> g(Sync().Lock);
    // Ran is shared by all waiting senders, so each checks its own request.
    Sync().Ran.wait(g, [&] { return r.Done; });
  }
  if (r.Error) std::rethrow_exception(r.Error);
}

void TThread::Queue(TThreadMethod Method) { Queue(this, Method); }

void TThread::Queue(TThread* Thread, TThreadMethod Method) {
  if (InMainThread()) {
    Method();
    return;
  }
  // CheckSynchronize takes ownership and frees the request after running it, even if the method
  // throws.
  auto* r = new SyncRequest;
  r->Method = Method;
  Enqueue(r, Thread);
}

// ---------------------------------------------------------------------------

TEvent::TEvent(void*, bool ManualReset, bool InitialState, const String&)
    : FManualReset(ManualReset), FSignaled(InitialState) {}

void TEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FSignaled = true;
  }
  if (FManualReset) FChanged.notify_all();
  else FChanged.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> g(FLock);
  FSignaled = false;
}

TWaitResult TEvent::WaitFor(DWORD Timeout) {
  std::unique_lock<std::mutex> g(FLock);
  auto ready = [this] { return FSignaled; };
  if (Timeout == INFINITE) {
    FChanged.wait(g, ready);
  } else if (!FChanged.wait_for(g, std::chrono::milliseconds(Timeout), ready)) {
    return wrTimeout;
  }
  // An auto-reset event is used up by the one waiter that gets through; a manual one stays
  // signaled until ResetEvent.
  if (!FManualReset) FSignaled = false;
  return wrSignaled;
}
